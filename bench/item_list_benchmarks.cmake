# Item list: a full redraw of a list window zoomed to the whole desktop.
kesbo_add_benchmark(item_list_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/item_list_bench.cpp LIBS kesbo_items_dialogs)
# The same over a large directory that a second process keeps changing.
kesbo_add_benchmark(item_list_busy_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/item_list_busy_bench.cpp LIBS kesbo_items_dialogs)
