# The terminal screen (ncursesw) is kesbo_tv_terminal, the only library linking curses; the key
# decoder it reads through is pure and stays in kesbo_tv for every screen.
add_library(kesbo_tv_terminal STATIC
  terminal_host_screen.cpp
  terminal_guard.cpp
  terminal_screen.cpp
  terminal_terminfo.cpp
)
target_link_libraries(kesbo_tv_terminal PUBLIC kesbo_tv kesbo_os PkgConfig::NCURSESW)

kesbo_add_test(tv_terminal_wait_test SOURCES tests/terminal_wait_test.cpp LIBS kesbo_tv_terminal util)

if(KESBO_TESTS)
  # Programs the terminal tests run in tmux.
  add_executable(tv_terminal_probe tests/terminal_probe.cpp)
  target_link_libraries(tv_terminal_probe PRIVATE kesbo_tv_terminal)
endif()

# In a real terminal emulator (tmux), through the tmux harness of tests/support.
kesbo_add_test(tv_terminal_screen_test SOURCES tests/terminal_screen_test.cpp LIBS kesbo_tmux)
if(KESBO_TESTS)
  target_compile_definitions(tv_terminal_screen_test PRIVATE
    KESBO_PROGRAM_TV_TERMINAL_PROBE="$<TARGET_FILE:tv_terminal_probe>")
  add_dependencies(tv_terminal_screen_test tv_terminal_probe)
endif()

if(KESBO_TESTS OR KESBO_BENCH)
  # A small program on the framework: the terminal test drives it in tmux, the benchmarks
  # measure it.
  add_executable(tv_terminal_demo tests/terminal_demo.cpp)
  target_link_libraries(tv_terminal_demo PRIVATE kesbo_tv_terminal)
endif()

kesbo_add_test(tv_terminal_demo_test SOURCES tests/terminal_demo_test.cpp LIBS kesbo_tmux)
if(KESBO_TESTS)
  target_compile_definitions(tv_terminal_demo_test PRIVATE
    KESBO_PROGRAM_TV_TERMINAL_DEMO="$<TARGET_FILE:tv_terminal_demo>")
  add_dependencies(tv_terminal_demo_test tv_terminal_demo)
endif()
