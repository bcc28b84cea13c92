# Sales desk: a scan to its line on the screen with 499 items registered, and Pay of 20 lines.
kesbo_add_benchmark(sales_desk_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sales_desk_bench.cpp LIBS kesbo_items_dialogs)
