# Configure, Printer and the questionnaire in the real program.
if(TARGET kesbo)
  kesbo_add_e2e_test(settings_e2e_test SOURCES settings_e2e_test.cpp)
endif()
