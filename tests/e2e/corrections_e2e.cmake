# Void Sale and Undo Reclaim in the real program, and LEDGR's check of the journal after them.
if(TARGET kesbo AND TARGET ledgr)
  kesbo_add_e2e_test(corrections_e2e_test SOURCES corrections_e2e_test.cpp PROGRAMS ledgr)
endif()
