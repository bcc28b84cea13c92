// KESBO_UNDER_ASAN is defined when the test is built with AddressSanitizer (g++ or clang), for
// the few tests whose subject the sanitizer itself changes: its own operator new, its quarantine
// of freed memory, its terabytes of shadow mappings.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KESBO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESBO_UNDER_ASAN 1
#endif
#endif
