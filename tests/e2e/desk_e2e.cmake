# The sales desk in the real program: a basket paid with change and one receipt.
if(TARGET kesbo)
  kesbo_add_e2e_test(desk_e2e_test SOURCES desk_e2e_test.cpp)
endif()
# Two tills paying for one item at once, and kesbo killed in the middle of a Pay twenty times
# (under kill_at_step, the program of tills_e2e.cmake). Slow: one CTest test for the whole
# program, labelled so CI runs it in one stage only (a label given to cases found at test time
# is not seen by ctest -L).
if(TARGET kesbo AND KESBO_TESTS AND NOT WIN32)
  add_executable(desk_tills_e2e_test desk_tills_e2e_test.cpp)
  target_link_libraries(desk_tills_e2e_test PRIVATE kesbo_e2e GTest::gtest GTest::gtest_main)
  target_compile_definitions(desk_tills_e2e_test PRIVATE KESBO_BINARY="$<TARGET_FILE:kesbo>"
                             KESBO_PROGRAM_KILL_AT_STEP="$<TARGET_FILE:kill_at_step>")
  add_dependencies(desk_tills_e2e_test kesbo kill_at_step)
  add_test(NAME DeskTills COMMAND desk_tills_e2e_test)
  set_tests_properties(DeskTills PROPERTIES LABELS slow TIMEOUT 600 ENVIRONMENT
                       "KESBO_SOURCE_DIR=${PROJECT_SOURCE_DIR};KESBO_BINARY_DIR=${PROJECT_BINARY_DIR}")
endif()
