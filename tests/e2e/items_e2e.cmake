# Taking items in, selling and reclaiming them in the real program.
if(TARGET kesbo)
  kesbo_add_e2e_test(items_e2e_test SOURCES items_e2e_test.cpp)
endif()
# Owner Intake: one owner's items row after row, the owner found by callsign, prepared lists.
if(TARGET kesbo)
  kesbo_add_e2e_test(intake_e2e_test SOURCES intake_e2e_test.cpp)
endif()
