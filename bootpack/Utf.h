#pragma once

#include <string>
#include <string_view>

namespace bootpack {

// Conversions between UTF-8 and UTF-16; anything malformed becomes U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);
std::u16string utf16FromUtf8(std::string_view text);

} // namespace bootpack
