# The terminal screen (ncursesw) and the key decoder, part of kesbo_tv.
target_sources(kesbo_tv PRIVATE
  key_decoder.cpp
)
target_link_libraries(kesbo_tv PUBLIC kesbo_os)

kesbo_add_test(tv_key_decoder_test SOURCES tests/key_decoder_test.cpp LIBS kesbo_tv)
