# Owner Statement in the real program: two tills, the hand back against a sale at the same
# moment, Paid across a restart and in LEDGR.
if(TARGET kesbo AND TARGET ledgr)
  kesbo_add_e2e_test(statement_e2e_test SOURCES statement_e2e_test.cpp PROGRAMS ledgr
    SLOW_CASES "*StatementE2E.*")
endif()
