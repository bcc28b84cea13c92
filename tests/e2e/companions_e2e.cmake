# The companion programs in a real terminal: the ledger, the wiper, and the main program
# started after a wipe; and the wiper killed at random moments of a wipe.
if(TARGET kesbo AND TARGET ledgr AND TARGET wiper)
  kesbo_add_e2e_test(companions_programs_e2e_test SOURCES companions_programs_e2e_test.cpp PROGRAMS ledgr wiper
                     LIBS kesbo_settings)
endif()
if(TARGET ledgr AND TARGET wiper)
  kesbo_add_e2e_test(companions_wipe_kill_e2e_test SOURCES companions_wipe_kill_e2e_test.cpp PROGRAMS ledgr wiper)
endif()
# kesbo-import: prepared lists registered whole or refused whole, and their label sheet.
if(TARGET kesbo-import)
  kesbo_add_e2e_test(companions_import_e2e_test SOURCES companions_import_e2e_test.cpp PROGRAMS kesbo-import)
endif()
