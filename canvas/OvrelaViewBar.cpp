/*
 * Builds the bar above the canvas in two rows. The first row holds the zoom and background-pattern
 * lists. The second row holds the threshold, anti-aliasing and blink-interval controls and stays
 * hidden until the canvas reports a compare view. A zoom the user picks goes to the canvas as a
 * SetZoomMessage; a pattern the user picks is stored in the settings and broadcast to the window
 * as a layout change. Zoom reports from the canvas arrive as events and only move the list's
 * selection.
 */
#include "canvas/OvrelaViewBar.h"

#include "canvas/CompareView.h"
#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"
#include "gui/WindowMessages.h"
#include "gui/ZoomLevels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Adds a caption, the list it names and 12 pixels of space to the row, and returns the list.
QComboBox* AddList(QHBoxLayout* layout, const QString& label, const QString& name) {
    auto* caption = new QLabel(label);
    // A caption is never squeezed; a narrow window scrolls the bar's lists instead.
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    caption->setBuddy(list);
    layout->addWidget(caption);
    layout->addWidget(list);
    layout->addSpacing(12);
    return list;
}

} // namespace

COvrelaViewBar::COvrelaViewBar(CAppSettings& settings, QWidget* parent)
    : QWidget(parent), settings(settings) {
    setObjectName(QStringLiteral("viewBar"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 2, 6, 2);
    rows->setSpacing(2);
    auto* layout = new QHBoxLayout;
    rows->addLayout(layout);
    zoomList = AddList(layout, tr("拡大表示"), QStringLiteral("zoomList"));
    patternList = AddList(layout, tr("背景模様"), QStringLiteral("patternList"));
    layout->addStretch(1);
    // The compare views' settings take a row of their own, shown with a view.
    compareSettings = new QWidget(this);
    auto* compareRow = new QHBoxLayout(compareSettings);
    compareRow->setContentsMargins(0, 0, 0, 0);
    AddCompareSettings(compareRow);
    compareRow->addStretch(1);
    compareSettings->hide();
    rows->addWidget(compareSettings);
    // Item i is zoom level i for i from 0 to zoomIndexMax, so a list index and a zoom index are
    // the same number. Only the two fit items after them carry data.
    for (int i = 0; i <= zoomIndexMax; ++i)
        zoomList->addItem(ZoomLabel(i));
    // After the levels, the fits; a fitted zoom between the levels shows as
    // the list's placeholder.
    zoomList->addItem(tr("ウィンドウに合わせる"), int(ZoomFit::Window));
    zoomList->addItem(tr("選択レイヤーに合わせる"), int(ZoomFit::Selection));
    zoomList->setCurrentIndex(zoomIndex100);
    FillPatternList();
    // Only the user's choices count; the canvas's zoom reports change the
    // selection without being taken for one.
    connect(zoomList, &QComboBox::activated, this, &COvrelaViewBar::OnZoomChosen);
    connect(patternList, &QComboBox::activated, this, &COvrelaViewBar::OnPatternChosen);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void COvrelaViewBar::AddCompareSettings(QHBoxLayout* layout) {
    const auto caption = [layout](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        label->setBuddy(buddy);
        layout->addWidget(label);
        layout->addWidget(buddy);
    };
    thresholdBox = new QDoubleSpinBox;
    thresholdBox->setObjectName(QStringLiteral("thresholdBox"));
    // The threshold runs from 0 to 1 in steps of 0.01, shown to two decimals.
    thresholdBox->setRange(0, 1);
    thresholdBox->setDecimals(2);
    thresholdBox->setSingleStep(0.01);
    // Both boxes get CCompareOptions' defaults before their signals are connected, so building the
    // row emits nothing.
    thresholdBox->setValue(CCompareOptions{}.threshold);
    thresholdBox->setToolTip(tr("差分とみなす色の差 (0～1、小さいほど敏感)"));
    caption(tr("しきい値"), thresholdBox);
    // A short text, so that the row fits beside the layer column in a small window.
    antialiasingBox = new QCheckBox(tr("AAを無視"));
    antialiasingBox->setToolTip(tr("アンチエイリアスの画素を差分に数えない"));
    antialiasingBox->setObjectName(QStringLiteral("antialiasingBox"));
    antialiasingBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(antialiasingBox);
    layout->addSpacing(12);
    blinkBox = new QSpinBox;
    blinkBox->setObjectName(QStringLiteral("blinkIntervalBox"));
    // The blink interval runs from 100 to 2000 ms in steps of 100.
    blinkBox->setRange(100, 2000);
    blinkBox->setSingleStep(100);
    blinkBox->setSuffix(QStringLiteral(" ms"));
    blinkBox->setValue(CCompareOptions{}.blinkInterval);
    caption(tr("点滅間隔"), blinkBox);
    // Each of the three controls sends the full set of values, so the receiver never has to
    // remember the other two.
    connect(thresholdBox, &QDoubleSpinBox::valueChanged, this,
            &COvrelaViewBar::OnCompareSettingChanged);
    connect(antialiasingBox, &QCheckBox::toggled, this, &COvrelaViewBar::OnCompareSettingChanged);
    connect(blinkBox, &QSpinBox::valueChanged, this, &COvrelaViewBar::OnCompareSettingChanged);
}

void COvrelaViewBar::OnCompareSettingChanged() {
    // Reads all three controls at once: a threshold of 0.10, AA unchecked and 500 ms is emitted as
    // (0.10, false, 500).
    Q_EMIT compareSettingsChanged(thresholdBox->value(), antialiasingBox->isChecked(),
                                  blinkBox->value());
}

void COvrelaViewBar::ShowCompareSettings(bool shown) {
    compareSettings->setVisible(shown);
}

void COvrelaViewBar::FillPatternList() {
    // Clearing and refilling keeps the list in step with settings.checkerPatterns after the
    // settings pages change it. An item's index is its pattern's index.
    patternList->clear();
    for (const CCheckerPatternColors& pattern : settings.checkerPatterns)
        patternList->addItem(pattern.name);
    patternList->setCurrentIndex(settings.checkerPatternIndex);
}

void COvrelaViewBar::OnZoomChosen(int index) {
    // Indexes above zoomIndexMax are the fit items, whose data holds their ZoomFit. A level keeps
    // ZoomFit::None and sends its index as the zoom index.
    const ZoomFit fit =
        index > zoomIndexMax ? ZoomFit(zoomList->itemData(index).toInt()) : ZoomFit::None;
    // The QPointer is null once the canvas is destroyed, so a choice made after that sends
    // nothing.
    if (canvas)
        SendAppMessage(canvas, SetZoomMessage{index, fit});
}

void COvrelaViewBar::OnPatternChosen(int index) {
    // An index outside the stored patterns, such as -1 from an empty list, changes nothing.
    if (index < 0 || index >= int(settings.checkerPatterns.size()))
        return;
    settings.checkerPatternIndex = index;
    settings.Store().WriteInt(sectionSettings, settingsKey::checkerPattern, index);
    // fromSettings is false, so this bar's own event() does not refill the list the pattern was
    // just picked from.
    SendToDescendants(window(), LayoutChangedMessage{false});
}

bool COvrelaViewBar::event(QEvent* event) {
    if (const auto* zoom = PayloadOf<ZoomChangedMessage>(event)) {
        // A free zoom between the levels has no item of its own. Its label becomes the
        // placeholder, which the list shows while its index is -1. Any other report is clamped
        // into the range of the levels.
        if (zoom->freeFactor > 0) {
            zoomList->setPlaceholderText(FreeZoomLabel(zoom->freeFactor));
            zoomList->setCurrentIndex(-1);
        } else {
            zoomList->setCurrentIndex(ClampZoomIndex(zoom->zoomIndex));
        }
        return true;
    }
    if (const auto* layout = PayloadOf<LayoutChangedMessage>(event)) {
        // The settings pages changed the patterns.
        if (layout->fromSettings)
            FillPatternList();
        return true;
    }
    return QWidget::event(event);
}
