/*
 * Provides the factory checker patterns and converts patterns and colours between the stored text
 * form, 0x00BBGGRR values and QColor.
 */
#include "render/CheckerPattern.h"

#include <QCoreApplication>

#include "model/NumberText.h"

CheckerPatternList FactoryCheckerPatterns() {
    // Made on each call: the names are in the language the program shows.
    return {
        {QCoreApplication::translate("CheckerPattern", "明"), ColorRefFromRgb(245, 245, 245),
         ColorRefFromRgb(235, 235, 235)},
        {QCoreApplication::translate("CheckerPattern", "中"), ColorRefFromRgb(128, 128, 128),
         ColorRefFromRgb(118, 118, 118)},
        {QCoreApplication::translate("CheckerPattern", "暗"), ColorRefFromRgb(64, 64, 64),
         ColorRefFromRgb(54, 54, 54)},
        {QCoreApplication::translate("CheckerPattern", "赤"), ColorRefFromRgb(183, 98, 94),
         ColorRefFromRgb(178, 93, 89)},
        {QCoreApplication::translate("CheckerPattern", "緑"), ColorRefFromRgb(66, 155, 82),
         ColorRefFromRgb(61, 150, 77)},
        {QCoreApplication::translate("CheckerPattern", "青"), ColorRefFromRgb(91, 140, 185),
         ColorRefFromRgb(86, 135, 180)},
    };
}

// Each channel is masked to one byte, so an out-of-range input cannot spill into its neighbour:
// (245, 245, 245) gives 0x00F5F5F5.
uint32_t ColorRefFromRgb(int red, int green, int blue) {
    return uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16;
}

QColor CheckerColor(uint32_t colorRef) {
    // The high byte is ignored, and the colour is always opaque.
    return QColor(int(colorRef & 0xFF), int(colorRef >> 8 & 0xFF), int(colorRef >> 16 & 0xFF));
}

// Only the length is checked: the first 8 characters are color1, the next 8 are color2, and the
// rest, possibly empty, is the name.
std::optional<CCheckerPatternColors> ParseCheckerPattern(const QString& stored) {
    if (stored.size() < 16)
        return std::nullopt;
    return CCheckerPatternColors{stored.mid(16), LeadingHex(stored.left(8)).value,
                                 LeadingHex(stored.mid(8, 8)).value};
}

QString FormatCheckerPattern(const CCheckerPatternColors& pattern) {
    // Each colour is zero-padded to 8 lowercase hex digits, so parsing finds color2 at offset 8:
    // 0x00F5F5F5 becomes 00f5f5f5.
    return QStringLiteral("%1%2")
               .arg(pattern.color1, 8, 16, QLatin1Char('0'))
               .arg(pattern.color2, 8, 16, QLatin1Char('0')) +
           pattern.name;
}
