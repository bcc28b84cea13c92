// What both PDF writers (the document pages and the label sheet) hand cairo: a stream that
// collects the file in a string, and text it can draw.
#pragma once
#include <cairo.h>

#include <string>
#include <string_view>

namespace pdf {

// A cairo write function appending to the std::string `closure` points at.
cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length);

// Control bytes print as blanks; the rest goes from code page 437 to the UTF-8 cairo draws.
std::string Drawable(std::string_view text);

}  // namespace pdf
