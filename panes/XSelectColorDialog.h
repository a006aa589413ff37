#pragma once

#include "gui/AppEvents.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <optional>

class CColorPickerCtrl;
class CEditX;
class CLightnessPickerCtrl;
class CSettingsStore;
class CXColorSampleCtrl;
class QLabel;
class QSlider;
struct PickerNotification;

// What the colour dialog tells its owner; the colour comes with COLOR_CHANGED.
enum ColorNotification : int {
    COLOR_CLOSED = 0,
    COLOR_BEGIN = 1,
    COLOR_CHANGED = 2,
    COLOR_END = 3,
};

struct ColorMessage {
    static constexpr AppMessage message = WM_APP_COLORNOTIFY;
    ColorNotification what = COLOR_CLOSED;
    uint32_t argb = 0;
};

// The colour a text of the hexadecimal field stands for: blanks and one "#"
// are skipped; up to six digits are RRGGBB (opaque), more are AARRGGBB.
// Without alpha the colour is always opaque.
uint32_t ColorFromHexText(QStringView text, bool alphaEnabled);
// "#RRGGBB", or "#AARRGGBB" for a colour that is not opaque when alpha is on.
QString HexTextOf(uint32_t argb, bool alphaEnabled);

// The program's own colour chooser, a floating tool window without OK or
// Cancel: a hue-saturation field, a lightness strip, an opacity slider, number
// fields for A, R, G, B, H, S, L and a hexadecimal field. The owner writes a
// colour and asks for a refresh; every change the user makes is reported to
// the owner at once, a drag as one begin … end group, a typed change as a
// group of its own. It remembers its place relative to the main window in the
// settings section "XColorDialog" under keys made from its title. Esc or the
// close box destroy it; it tells the owner so.
class CXSelectColorDialog : public QDialog {
    Q_OBJECT
public:
    // Control ids of the form.
    enum Control : int {
        idAlpha = 1020,
        idRed = 1021,
        idGreen = 1022,
        idBlue = 1025,
        idHue = 1102,
        idSaturation = 1103,
        idLightness = 1104,
        idHex = 1106,
        idOpacity = 1101,
        idField = 1105,
        idStrip = 1107,
        idSample = 1056,
    };

    // Made modeless and owned by mainWindow, placed where it was last time.
    // alphaEnabled false hides the opacity controls and keeps colours opaque.
    CXSelectColorDialog(const QString& title, QObject* owner, CSettingsStore& store,
                        QWidget* mainWindow, bool alphaEnabled = true);
    ~CXSelectColorDialog() override;

    uint32_t Color() const { return color; }
    // The owner writes the colour, then refreshes; nothing is reported.
    void SetColor(uint32_t argb) { color = argb; }
    void RefreshFromColor();
    // The checkerboard behind the swatch, as ARGB colours.
    void SetCheckerboard(uint32_t first, uint32_t second);

    bool IsDragging() const { return dragging; }
    CEditX* Field(Control id) const;
    QSlider* OpacitySlider() const { return opacity; }
    CColorPickerCtrl* HueSaturationPicker() const { return field; }
    CLightnessPickerCtrl* LightnessPicker() const { return strip; }
    CXColorSampleCtrl* Sample() const { return sample; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What ShowParts rewrites.
    enum Parts : unsigned {
        PartAlphaField = 1,
        PartSlider = 2,
        PartRgb = 4,
        PartHls = 8,
        PartHex = 16,
        PartPickers = 32,
    };

    void BuildForm();
    CEditX* AddNumberField(Control id);
    void PlaceOnCreation(QWidget* mainWindow);
    void StorePlacement();
    QPoint MainWindowOrigin() const;

    void OnPicker(int controlId, const PickerNotification& note);
    void OnOpacityMoved();
    void OnOpacityChanged(int position);
    void OnOpacityReleased();
    void OnFieldEdited(Control id);
    void OnFieldLeft(Control id);
    void OnHexEdited();
    void CancelDrags();

    void ShowParts(unsigned parts);
    // After r, g, b changed: h, s, l follow, and the parts given are rewritten.
    void RgbChanged(unsigned parts);
    // After h, s or l changed: r, g, b follow and are shown with the parts given.
    void HlsChanged(unsigned parts);
    void ComposeAndReport();
    void Report(ColorNotification what, uint32_t argb = 0);
    void ReportColor(uint32_t argb);

    QString title;
    QPointer<QObject> owner;
    CSettingsStore& store;
    QPointer<QWidget> mainWindow;
    bool alphaEnabled;

    uint32_t color = 0xFFFFFFFF;
    int a = 255, r = 255, g = 255, b = 255;
    int h = 0, s = 0, l = 0;
    std::optional<uint32_t> lastReported;
    bool dragging = false;
    bool sliderDragging = false;
    int internal = 0;

    CColorPickerCtrl* field = nullptr;
    CLightnessPickerCtrl* strip = nullptr;
    CXColorSampleCtrl* sample = nullptr;
    QSlider* opacity = nullptr;
    QLabel* opacityLabel = nullptr;
    std::array<std::pair<Control, CEditX*>, 8> fields{};
};
