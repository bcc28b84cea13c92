# End-to-end tests of the installer, run from the distribution directory the build makes. An
# installation needs every file of the disk, so they come once every program of it is built.
if(TARGET kesbo-install AND TARGET kesbo AND TARGET wiper AND TARGET ledgr)
  kesbo_add_e2e_test(installer_e2e_test SOURCES installer_e2e_test.cpp LIBS kesbo_settings)
  add_dependencies(installer_e2e_test distribution)
  target_compile_definitions(installer_e2e_test PRIVATE KESBO_DIST_DIR="${KESBO_DIST_DIR}")
else()
  message(STATUS "installer end-to-end tests: waiting for every program of the distribution")
endif()
