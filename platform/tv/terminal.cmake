# The terminal screen (ncursesw), part of kesbo_tv.
target_sources(kesbo_tv PRIVATE
  terminal_guard.cpp
  terminal_screen.cpp
  terminal_terminfo.cpp
)
target_link_libraries(kesbo_tv PUBLIC kesbo_os PkgConfig::NCURSESW)

if(KESBO_TESTS)
  # Programs the terminal tests run in tmux.
  add_executable(tv_terminal_probe tests/terminal_probe.cpp)
  target_link_libraries(tv_terminal_probe PRIVATE kesbo_tv)
endif()

# In a real terminal emulator (tmux), through the end-to-end harness.
kesbo_add_test(tv_terminal_screen_test SOURCES tests/terminal_screen_test.cpp LIBS kesbo_e2e)
if(KESBO_TESTS)
  target_compile_definitions(tv_terminal_screen_test PRIVATE
    KESBO_PROGRAM_TV_TERMINAL_PROBE="$<TARGET_FILE:tv_terminal_probe>")
  add_dependencies(tv_terminal_screen_test tv_terminal_probe)
endif()

if(KESBO_TESTS OR KESBO_BENCH)
  # A small program on the framework: the terminal test drives it in tmux, the benchmarks
  # measure it.
  add_executable(tv_terminal_demo tests/terminal_demo.cpp)
  target_link_libraries(tv_terminal_demo PRIVATE kesbo_tv)
endif()

kesbo_add_test(tv_terminal_demo_test SOURCES tests/terminal_demo_test.cpp LIBS kesbo_e2e)
if(KESBO_TESTS)
  target_compile_definitions(tv_terminal_demo_test PRIVATE
    KESBO_PROGRAM_TV_TERMINAL_DEMO="$<TARGET_FILE:tv_terminal_demo>")
  add_dependencies(tv_terminal_demo_test tv_terminal_demo)
endif()
target_sources(kesbo_tv PRIVATE terminal_host_screen.cpp)
