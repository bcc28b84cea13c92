# The Win32 console screen, part of kesbo_tv in the Windows build.
target_sources(kesbo_tv PRIVATE console_screen.cpp)
