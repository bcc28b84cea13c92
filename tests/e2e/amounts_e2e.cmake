# Amounts at the edge of what a total holds, through the real program and LEDGR.
if(TARGET kesbo)
  kesbo_add_e2e_test(amounts_e2e_test SOURCES amounts_e2e_test.cpp PROGRAMS ledgr)
endif()
