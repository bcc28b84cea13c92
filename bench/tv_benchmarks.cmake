# The framework: idle CPU, drawing costs and the key-to-screen time (bench/README.md, "Framework").
kesbo_add_benchmark(tv_draw_bench SOURCES tv_draw_bench.cpp LIBS kesbo_tv_terminal)

foreach(bench tv_idle_bench tv_key_latency_bench)
  kesbo_add_benchmark(${bench} SOURCES ${bench}.cpp LIBS util)
  target_compile_definitions(${bench} PRIVATE KESBO_PROGRAM_TV_TERMINAL_DEMO="$<TARGET_FILE:tv_terminal_demo>")
  add_dependencies(${bench} tv_terminal_demo)
endforeach()
target_link_libraries(tv_draw_bench PRIVATE util)
