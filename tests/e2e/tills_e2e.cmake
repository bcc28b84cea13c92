# Two and three tills at once on one item directory, in the real program.
if(TARGET kesbo)
  kesbo_add_e2e_test(tills_register_e2e_test SOURCES tills_register_e2e_test.cpp)
endif()
# Whole operations: tills started again, two edits, and kesbo killed in the middle of each
# (under kill_at_step, which stops it at a counted step as strace would).
if(TARGET kesbo)
  add_executable(kill_at_step kill_at_step_main.cpp)
  kesbo_add_e2e_test(tills_journal_e2e_test SOURCES tills_journal_e2e_test.cpp PROGRAMS kill_at_step
    SLOW_CASES "*TillKillE2E.*")
endif()
# Two tills in one start directory share the settings: changes reach the other and stay.
if(TARGET kesbo)
  kesbo_add_e2e_test(tills_settings_e2e_test SOURCES tills_settings_e2e_test.cpp LIBS kesbo_settings)
endif()
# A KESBO.LCK that cannot be a lock, made by another user: every operation refused.
if(TARGET kesbo)
  kesbo_add_e2e_test(tills_lock_refusal_e2e_test SOURCES tills_lock_refusal_e2e_test.cpp)
endif()
