# The Win32 console screen, the Windows build's screen back-end beside kesbo_tv.
add_library(kesbo_tv_console STATIC console_screen.cpp)
target_link_libraries(kesbo_tv_console PUBLIC kesbo_tv kesbo_os)
