/*
 * Holds the factory checkerboard colours and converts patterns to and from their stored text. A
 * colour is packed with red in the low byte, then green, then blue. The text is each of the two
 * colours as 8 hex digits, followed by the name.
 */
#include "gui/CheckerPattern.h"

const CheckerPatternList& FactoryCheckerPatterns() {
    static const CheckerPatternList patterns{
        {QStringLiteral("明"), ColorRefFromRgb(245, 245, 245), ColorRefFromRgb(235, 235, 235)},
        {QStringLiteral("中"), ColorRefFromRgb(128, 128, 128), ColorRefFromRgb(118, 118, 118)},
        {QStringLiteral("暗"), ColorRefFromRgb(64, 64, 64), ColorRefFromRgb(54, 54, 54)},
        {QStringLiteral("赤"), ColorRefFromRgb(183, 98, 94), ColorRefFromRgb(178, 93, 89)},
        {QStringLiteral("緑"), ColorRefFromRgb(66, 155, 82), ColorRefFromRgb(61, 150, 77)},
        {QStringLiteral("青"), ColorRefFromRgb(91, 140, 185), ColorRefFromRgb(86, 135, 180)},
    };
    return patterns;
}

// Example: (183, 98, 94) packs to 0x005E62B7. Each component is masked to 8 bits, so 256 becomes
// 0.
uint32_t ColorRefFromRgb(int red, int green, int blue) {
    return uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16;
}

QColor CheckerColor(uint32_t colorRef) {
    return QColor(int(colorRef & 0xFF), int(colorRef >> 8 & 0xFF), int(colorRef >> 16 & 0xFF));
}

namespace {

int HexDigit(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

uint32_t ParseHexColor(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Skips leading spaces and the control characters from tab to carriage return.
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // "0x" counts as a prefix only when a digit follows it.
    if (i + 2 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    uint64_t value = 0;
    // Reading stops at the first character that is not a hex digit. Once the value passes 32 bits
    // it stops growing, so a long string cannot overflow the 64-bit accumulator.
    for (int digit; i < n && (digit = HexDigit(text[i])) >= 0; ++i) {
        if (value <= 0xFFFFFFFFu)
            value = value * 16 + uint64_t(digit);
    }
    if (value > 0xFFFFFFFFu)
        return 0xFFFFFFFFu;
    // A minus sign wraps the value, so "-1" gives 0xFFFFFFFF. A number past 32 bits saturates to
    // 0xFFFFFFFF whatever its sign.
    return negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
}

// The first 8 characters are color1, the next 8 are color2 and the rest is the name. Text that is
// not hex gives colour 0, not nullopt; only a string shorter than 16 characters is refused.
std::optional<CCheckerPatternColors> ParseCheckerPattern(const QString& stored) {
    if (stored.size() < 16)
        return std::nullopt;
    return CCheckerPatternColors{stored.mid(16), ParseHexColor(stored.left(8)),
                                 ParseHexColor(stored.mid(8, 8))};
}

// Inverse of ParseCheckerPattern: each colour becomes 8 zero-padded lowercase hex digits, so
// 0xF5F5F5 is written as 00f5f5f5.
QString FormatCheckerPattern(const CCheckerPatternColors& pattern) {
    return QStringLiteral("%1%2")
               .arg(pattern.color1, 8, 16, QLatin1Char('0'))
               .arg(pattern.color2, 8, 16, QLatin1Char('0')) +
           pattern.name;
}
