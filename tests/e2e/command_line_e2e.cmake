# The command lines of kesbo, ledgr, wiper and kesbo-install: --help and --version, what they
# refuse, and where the installer looks for its disk.
if(TARGET kesbo AND TARGET ledgr AND TARGET wiper AND TARGET kesbo-install)
  kesbo_add_e2e_test(command_line_e2e_test SOURCES command_line_e2e_test.cpp PROGRAMS kesbo ledgr wiper kesbo-install)
  add_dependencies(command_line_e2e_test distribution)
  target_compile_definitions(command_line_e2e_test PRIVATE
    KESBO_VERSION="${PROJECT_VERSION}" KESBO_PACKAGED_DIST="${KESBO_PACKAGED_DIST}"
    KESBO_DIST_DIR="${KESBO_DIST_DIR}")
endif()
