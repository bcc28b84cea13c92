# The application shell in a real terminal: start, exit, DOS shell, colours, printer not ready.
kesbo_add_e2e_test(shell_e2e_test
  SOURCES
    shell_start_e2e_test.cpp
    shell_commands_e2e_test.cpp)
