# The companion programs in a real terminal: the ledger, the wiper, and the main program
# started after a wipe.
if(TARGET kesbo AND TARGET ledgr AND TARGET wiper)
  kesbo_add_e2e_test(companions_programs_e2e_test SOURCES companions_programs_e2e_test.cpp PROGRAMS ledgr wiper)
endif()
