#include "settings/default_password.h"

#include <cstdlib>
#include <string_view>

#include "platform/os/cp437.h"

#ifndef KESBO_BUILD_DEFAULT_PASSWORD
#error "KESBO_BUILD_DEFAULT_PASSWORD comes from the build setting KESBO_DEFAULT_PASSWORD"
#endif

namespace {

// The environment and the build setting are UTF-8 on the host, while a typed password is code
// page 437 bytes ("£" is 0x9C): convert, so the default can be typed at the stall. A text
// that is not UTF-8 of code page 437 characters is taken byte for byte.
std::string AsTyped(std::string_view hostText) {
    return os::Utf8ToCp437(hostText).value_or(std::string(hostText));
}

}  // namespace

std::string DefaultPassword() {
    if (const char* value = std::getenv("KESBO_DEFAULT_PASSWORD")) return AsTyped(value);
    return AsTyped(KESBO_BUILD_DEFAULT_PASSWORD);
}
