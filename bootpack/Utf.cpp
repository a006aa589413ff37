/*
 * Converts text between UTF-8 and UTF-16 through single code points. Each direction decodes one
 * code point from the source and hands it to an appender for the target. Malformed input always
 * becomes U+FFFD, so both conversions accept any input and never fail.
 */
#include "Utf.h"

namespace bootpack {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        // Two bytes for U+0080..U+07FF: 5 high bits in the lead, 6 in the continuation byte.
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        // Four bytes carry 21 bits; callers pass at most U+10FFFF.
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(char16_t(c));
    } else {
        // Example: U+1F600 minus 0x10000 is 0xF600; its upper 10 bits 0x3D give 0xD83D, and its
        // lower 10 bits 0x200 give 0xDE00.
        c -= 0x10000;
        out.push_back(char16_t(0xD800 | (c >> 10)));
        out.push_back(char16_t(0xDC00 | (c & 0x3FF)));
    }
}

// Decodes one UTF-8 sequence at `pos` and moves past it; a malformed sequence
// yields U+FFFD and skips one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return char32_t(static_cast<unsigned char>(text[i])); };
    char32_t lead = byte(pos);
    // A continuation byte (0x80..0xBF) as a lead gets length 0.
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // A lead above 0xF4 would start a value beyond U+10FFFF, and a sequence that runs past the end
    // of the text is cut off; each gives one replacement.
    if (length == 1 || length == 0 || lead > 0xF4 || pos + length > text.size()) {
        ++pos;
        return length == 1 ? lead : replacement;
    }
    // Keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    char32_t c = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        char32_t next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return replacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 decoding to 0, below 0x80; UTF-8-encoded surrogates;
    // and values beyond U+10FFFF.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c)) {
        ++pos;
        return replacement;
    }
    pos += length;
    return c;
}

} // namespace

std::string utf8FromUtf16(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = replacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    // decodeUtf8 always advances pos by at least one, so the loop ends.
    for (std::size_t pos = 0; pos < text.size();)
        appendUtf16(out, decodeUtf8(text, pos));
    return out;
}

} // namespace bootpack
