# The sales desk in the real program: a basket paid with change and one receipt.
if(TARGET kesbo)
  kesbo_add_e2e_test(desk_e2e_test SOURCES desk_e2e_test.cpp)
endif()
# Two tills paying for one item at once, and kesbo killed in the middle of a Pay twenty times
# (under kill_at_step, the program of tills_e2e.cmake): real processes, slow.
if(TARGET kesbo)
  kesbo_add_e2e_test(desk_tills_e2e_test SOURCES desk_tills_e2e_test.cpp PROGRAMS kill_at_step
    SLOW_CASES "DeskTills.*")
endif()
