# A barcode scanner at the desktop and in the counter's dialogs of the real program.
if(TARGET kesbo)
  kesbo_add_e2e_test(scan_e2e_test SOURCES scan_e2e_test.cpp)
endif()
