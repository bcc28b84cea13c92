# The printer feed in the real program: key-to-screen time while a job prints, and the feed's
# rate (bench/README.md, "Printer feed").
if(TARGET kesbo)
  kesbo_add_benchmark(printer_feed_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/printer_feed_bench.cpp LIBS util)
  target_include_directories(printer_feed_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(printer_feed_bench PRIVATE KESBO_BINARY="$<TARGET_FILE:kesbo>")
  add_dependencies(printer_feed_bench kesbo)
endif()
# A document to the bytes of each kind of printer (bench/README.md, "Printer kinds").
kesbo_add_benchmark(printer_document_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/printer_document_bench.cpp
  LIBS kesbo_items kesbo_printing)
target_include_directories(printer_document_bench PRIVATE ${PROJECT_SOURCE_DIR})
