#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One background pattern of the canvas: the checkerboard's background colour,
// the colour of its filled cells, and the name the lists show. Colours are
// 0x00BBGGRR values, red in the low byte, drawn opaque.
struct CCheckerPatternColors {
    QString name;
    uint32_t color1 = 0;
    uint32_t color2 = 0;

    bool operator==(const CCheckerPatternColors&) const = default;
};

using CheckerPatternList = std::vector<CCheckerPatternColors>;

// The six patterns a fresh installation has, "明" to "青" (their names in the
// language the program shows).
CheckerPatternList FactoryCheckerPatterns();

// A pattern as stored: both colours as 8 hexadecimal digits each, then the
// name. Shorter text (15 characters or fewer) is no pattern.
std::optional<CCheckerPatternColors> ParseCheckerPattern(const QString& stored);
QString FormatCheckerPattern(const CCheckerPatternColors& pattern);

// A 0x00BBGGRR value as the opaque colour it stands for.
QColor CheckerColor(uint32_t colorRef);
uint32_t ColorRefFromRgb(int red, int green, int blue);
