# Where `cmake --install` (and so the Debian package) puts the programs and their files. The
# build tree keeps its own layout (build/dist stands for the distribution disk); this is only
# the installed one, below CMAKE_INSTALL_PREFIX:
#   bin/                kesbo, kesbo-install, ledgr, wiper, kesbo-import
#   share/kesbo/        the questionnaire and the handbook in the stall's own format
#   share/kesbo/dist/   the distribution disk, from which kesbo-install installs a stall
#   share/doc/kesbo/    the README and the handbook to read on this machine
#   share/man/man1/     a page for each program
include(GNUInstallDirs)

set(KESBO_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/kesbo)
set(KESBO_INSTALL_DIST_DIR ${KESBO_INSTALL_DATA_DIR}/dist)
# The distribution disk as seen from the directory of the programs. The installer looks for it
# there, so a tree unpacked under another root finds its own disk.
file(RELATIVE_PATH KESBO_PACKAGED_DIST /${CMAKE_INSTALL_BINDIR} /${KESBO_INSTALL_DIST_DIR})

# Installed directories are 755 whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# kesbo_install_link(LINK TARGET): installs a relative symbolic link LINK (a path below the
# prefix) pointing at TARGET (another path below the prefix), so the link stays right wherever
# the tree is unpacked.
function(kesbo_install_link link target)
  get_filename_component(link_dir ${link} DIRECTORY)
  file(RELATIVE_PATH relative /${link_dir} /${target})
  install(CODE "
    set(kesbo_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${link}\")
    message(STATUS \"Installing: \${kesbo_link} -> ${relative}\")
    get_filename_component(kesbo_link_dir \"\${kesbo_link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${kesbo_link_dir}\")
    file(CREATE_LINK \"${relative}\" \"\${kesbo_link}\" SYMBOLIC)
  ")
endfunction()

# The hardening Debian asks of a packaged program, the flags `dpkg-buildflags` gives with
# hardening=+all, set here by hand so that every build (and so the package made from the main
# build) has them without a packaging tool: stack protector and stack-clash checks, the
# checked forms of the C library's string and memory functions (which need optimisation, so
# not in a Debug build), and a read-only relocation table bound at start. A sanitizer build
# keeps its own instrumentation instead; Windows has none of these in this form.
option(KESBO_HARDENING "Build with the Debian hardening flags" ON)
if(KESBO_HARDENING AND NOT WIN32 AND NOT KESBO_SANITIZE)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
