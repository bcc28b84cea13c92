# Taking items in, selling and reclaiming them in the real program.
if(TARGET kesbo)
  kesbo_add_e2e_test(items_e2e_test SOURCES items_e2e_test.cpp)
endif()
