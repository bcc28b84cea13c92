# Files that are not what they seem at start and under a dialog, an unreadable configuration
# as an ordinary user, and the DOS shell's EXIT and environment; settings, accounts, record and
# ledger files that are links into another directory; settings files cut short; files the user
# may not write, each through its writer.
kesbo_add_e2e_test(files_e2e_test
  SOURCES
    files_start_e2e_test.cpp
    files_dos_shell_e2e_test.cpp
    files_links_e2e_test.cpp
    files_damaged_settings_e2e_test.cpp
    files_read_only_e2e_test.cpp
  PROGRAMS wiper ledgr)
