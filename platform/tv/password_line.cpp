#include "platform/tv/password_line.h"

namespace tv {

TPasswordLine::TPasswordLine(const TRect& bounds, std::size_t maxLen) : TInputLine(bounds, maxLen) {}
std::string TPasswordLine::displayText() const { return std::string(data_.size(), '*'); }

}  // namespace tv
