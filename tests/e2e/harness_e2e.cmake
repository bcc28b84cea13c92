# The harness itself, tried on plain shell commands and on the framework's demo program.
kesbo_add_e2e_test(e2e_harness_test SOURCES harness_test.cpp PROGRAMS tv_terminal_demo)
