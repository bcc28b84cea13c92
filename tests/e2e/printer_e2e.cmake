# The printer in the real program: the feed of a long job with the keys still answered, and
# the faults of real targets (commands that end or never read, a FIFO without a reader, a slow
# reader, a printer file renamed away mid-job, a file under /dev/shm).
kesbo_add_e2e_test(printer_e2e_test
  SOURCES
    printer_feed_e2e_test.cpp)
# A private cupsd with a PDF queue (Debian cups, cups-client, cups-filters, poppler-utils; the
# scripts install them).
kesbo_add_e2e_test(printer_cups_e2e_test
  SOURCES
    printer_cups_e2e_test.cpp)
# "Printer not ready!!" at a person's pace with a printer that stays off line, and a slow
# printer that is never called off line.
kesbo_add_e2e_test(printer_reminder_e2e_test
  SOURCES
    printer_reminder_e2e_test.cpp
  SLOW_CASES "*PrinterStaysOffLine.*")
# Tickets on ESC/POS rolls, read back and scanned (zbar-tools).
kesbo_add_e2e_test(printer_kinds_e2e_test
  SOURCES
    printer_kinds_e2e_test.cpp)
