#pragma once

#include <QSize>

class QFont;
class QWidget;

// The arrangement of the program's forms is given in dialog units: a quarter of
// the font's average Latin letter width across, an eighth of its height down.
// Sizes taken from them grow with the font, so a form reads the same at any
// font size.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    explicit CDialogUnits(const QWidget* widget);

    int X(int units) const { return (units * baseX + 2) / 4; }
    int Y(int units) const { return (units * baseY + 4) / 8; }
    QSize Size(int width, int height) const { return {X(width), Y(height)}; }

private:
    int baseX;
    int baseY;
};
