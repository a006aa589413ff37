/*
 * Shows the Qt colour dialog for the settings pages and converts its custom colours to and from
 * their stored 64-byte form.
 */
#include "panes/ColorChooser.h"

#include "render/CheckerPattern.h"

#include <QColorDialog>

std::optional<uint32_t> ChooseSystemColor(QWidget* parent, uint32_t initial, CustomColors& custom) {
    // Qt keeps the custom colour slots for every dialog, so they are loaded from custom before the
    // dialog shows and read back after it closes.
    for (int i = 0; i < int(custom.size()); ++i)
        QColorDialog::setCustomColor(i, CheckerColor(custom[size_t(i)]));
    QColorDialog dialog(CheckerColor(initial), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    // The colours are read back even on cancel, so custom colours edited in a cancelled dialog are
    // kept.
    for (int i = 0; i < int(custom.size()); ++i) {
        const QColor c = QColorDialog::customColor(i);
        custom[size_t(i)] = ColorRefFromRgb(c.red(), c.green(), c.blue());
    }
    if (!chosen)
        return std::nullopt;
    const QColor c = dialog.selectedColor();
    return ColorRefFromRgb(c.red(), c.green(), c.blue());
}

CustomColors CustomColorsFromBytes(const QByteArray& bytes) {
    CustomColors colors;
    colors.fill(0xFFFFFF);
    if (bytes.size() != 64)
        return colors;
    for (size_t i = 0; i < colors.size(); ++i) {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + 4 * i;
        // The lowest byte comes first: 0x00336699 is stored as 0x99, 0x66, 0x33, 0. The fourth
        // byte is never read back.
        colors[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    return colors;
}

QByteArray BytesFromCustomColors(const CustomColors& colors) {
    QByteArray bytes;
    for (uint32_t c : colors) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8 & 0xFF);
        bytes += char(c >> 16 & 0xFF);
        bytes += char(0);
    }
    return bytes;
}
