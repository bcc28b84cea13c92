# The build holds the layers: the plain libraries, and the programs that stand on them alone,
# never link the framework or the terminal. Configuring fails when one of them does, directly
# or through a library it links.

# Every library `target` links, directly or through others, in *out.
function(kesbo_linked_libraries target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# kesbo_forbid_links(TARGETS t... LIBS l...): none of the targets that exist links any of LIBS.
function(kesbo_forbid_links)
  cmake_parse_arguments(F "" "" "TARGETS;LIBS" ${ARGN})
  foreach(target ${F_TARGETS})
    if(NOT TARGET ${target})
      continue()
    endif()
    kesbo_linked_libraries(${target} linked)
    foreach(lib ${F_LIBS})
      if(lib IN_LIST linked)
        message(FATAL_ERROR "${target} links ${lib}: a plain library or program must not stand on it")
      endif()
    endforeach()
  endforeach()
endfunction()

kesbo_forbid_links(
  TARGETS kesbo_os kesbo_common kesbo_settings kesbo_accounts kesbo_items kesbo_printing
          kesbo_companions kesbo_installer kesbo_dist ledgr wiper kesbo-import kesbo-install kesbo-newcfg kesbo-dostext
          kesbo_sfx kesbo-sfx kesbo-sfxpack
  LIBS kesbo_tv kesbo_tv_terminal PkgConfig::NCURSESW)
# The framework's views and headless screen stand on no terminal either.
kesbo_forbid_links(TARGETS kesbo_tv kesbo_shell LIBS kesbo_tv_terminal PkgConfig::NCURSESW)
