# Foundation: the start-up item scan, the password check and the printer feed.
kesbo_add_benchmark(foundation_scan_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/foundation_scan_bench.cpp
                    LIBS kesbo_shell)
kesbo_add_benchmark(foundation_password_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/foundation_password_bench.cpp
                    LIBS kesbo_settings OpenSSL::Crypto)
kesbo_add_benchmark(foundation_feed_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/foundation_feed_bench.cpp
                    LIBS kesbo_printing)
