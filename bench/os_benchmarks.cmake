# Host services: the cost of the item list's existence tests.
kesbo_add_benchmark(os_file_exists_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/os_file_exists_bench.cpp LIBS kesbo_common)
