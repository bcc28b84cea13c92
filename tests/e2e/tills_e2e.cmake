# Two and three tills at once on one item directory, in the real program.
if(TARGET kesbo)
  kesbo_add_e2e_test(tills_register_e2e_test SOURCES tills_register_e2e_test.cpp)
endif()
# Two tills in one start directory share the settings: changes reach the other and stay.
if(TARGET kesbo)
  kesbo_add_e2e_test(tills_settings_e2e_test SOURCES tills_settings_e2e_test.cpp LIBS kesbo_settings)
endif()
