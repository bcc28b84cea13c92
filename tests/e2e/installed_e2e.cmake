# The programs as installed: by `cmake --install` into a temporary prefix, or, when
# KESBO_INSTALLED_ROOT names one, the Debian package unpacked there (scripts/package-test).
if(TARGET kesbo AND TARGET kesbo-install AND TARGET ledgr AND TARGET wiper)
  kesbo_add_e2e_test(installed_e2e_test SOURCES installed_e2e_test.cpp)
  add_dependencies(installed_e2e_test distribution man_pages)
  list(JOIN KESBO_DIST_NAMES "," installed_dist_names)
  target_compile_definitions(installed_e2e_test PRIVATE
    KESBO_VERSION="${PROJECT_VERSION}" KESBO_CMAKE_COMMAND="${CMAKE_COMMAND}"
    KESBO_BUILD_DIR="${PROJECT_BINARY_DIR}" KESBO_DIST_NAMES="${installed_dist_names}"
    KESBO_INSTALL_BIN="${CMAKE_INSTALL_BINDIR}" KESBO_INSTALL_DATA="${KESBO_INSTALL_DATA_DIR}"
    KESBO_INSTALL_DIST="${KESBO_INSTALL_DIST_DIR}" KESBO_INSTALL_MAN="${CMAKE_INSTALL_MANDIR}" KESBO_INSTALL_DOC="${CMAKE_INSTALL_DOCDIR}")
endif()
