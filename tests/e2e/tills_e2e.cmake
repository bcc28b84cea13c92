# Two and three tills at once on one item directory, in the real program.
if(TARGET kesbo)
  kesbo_add_e2e_test(tills_register_e2e_test SOURCES tills_register_e2e_test.cpp)
endif()
# Two tills in one start directory share the settings: changes reach the other and stay.
if(TARGET kesbo)
  kesbo_add_e2e_test(tills_settings_e2e_test SOURCES tills_settings_e2e_test.cpp LIBS kesbo_settings)
endif()
# A KESBO.LCK that cannot be a lock, made by another user: every operation refused.
if(TARGET kesbo)
  kesbo_add_e2e_test(tills_lock_refusal_e2e_test SOURCES tills_lock_refusal_e2e_test.cpp)
endif()
