#pragma once

// Wide (UTF-16) text of the substitute's narrow strings. A narrow string is
// taken as UTF-8; a byte that does not belong to a UTF-8 sequence becomes
// the lone surrogate U+DC80..U+DCFF and turns back into that byte, so any
// name of the file system survives the round trip.

#include "windows.h"

#include <string>

namespace winsub {

std::u16string WideFromNarrow(const std::string& text);
std::string NarrowFromWide(const std::u16string& text);

} // namespace winsub
