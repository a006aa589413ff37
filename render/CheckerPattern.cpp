#include "render/CheckerPattern.h"

#include "model/NumberText.h"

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

uint32_t ColorRefFromRgb(int red, int green, int blue) {
    return uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16;
}

QColor CheckerColor(uint32_t colorRef) {
    return QColor(int(colorRef & 0xFF), int(colorRef >> 8 & 0xFF), int(colorRef >> 16 & 0xFF));
}

std::optional<CCheckerPatternColors> ParseCheckerPattern(const QString& stored) {
    if (stored.size() < 16)
        return std::nullopt;
    return CCheckerPatternColors{stored.mid(16), LeadingHex(stored.left(8)).value,
                                 LeadingHex(stored.mid(8, 8)).value};
}

QString FormatCheckerPattern(const CCheckerPatternColors& pattern) {
    return QStringLiteral("%1%2")
               .arg(pattern.color1, 8, 16, QLatin1Char('0'))
               .arg(pattern.color2, 8, 16, QLatin1Char('0')) +
           pattern.name;
}
