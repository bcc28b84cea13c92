# Checking and editing items, the sale view with its receipt and the password, in the real program.
if(TARGET kesbo)
  kesbo_add_e2e_test(lookup_e2e_test SOURCES lookup_e2e_test.cpp)
endif()
