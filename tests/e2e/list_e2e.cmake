# End-to-end tests of the item list windows and the accounts in the real program.
if(TARGET kesbo)
  kesbo_add_e2e_test(list_e2e_test SOURCES list_e2e_test.cpp)
endif()
