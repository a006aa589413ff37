#include "canvas/OvrelaViewBar.h"

#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"
#include "gui/WindowMessages.h"
#include "gui/ZoomLevels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QComboBox* AddList(QHBoxLayout* layout, const QString& label, const QString& name) {
    auto* caption = new QLabel(label);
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
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    zoomList = AddList(layout, QStringLiteral("拡大表示"), QStringLiteral("zoomList"));
    patternList = AddList(layout, QStringLiteral("背景模様"), QStringLiteral("patternList"));
    layout->addStretch(1);
    for (int i = 0; i <= zoomIndexMax; ++i)
        zoomList->addItem(ZoomLabel(i));
    // After the levels, the fits; a fitted zoom between the levels shows as
    // the list's placeholder.
    zoomList->addItem(QStringLiteral("ウィンドウに合わせる"), int(ZoomFit::Window));
    zoomList->addItem(QStringLiteral("選択レイヤーに合わせる"), int(ZoomFit::Selection));
    zoomList->setCurrentIndex(zoomIndex100);
    FillPatternList();
    // Only the user's choices count; the canvas's zoom reports change the
    // selection without being taken for one.
    connect(zoomList, &QComboBox::activated, this, &COvrelaViewBar::OnZoomChosen);
    connect(patternList, &QComboBox::activated, this, &COvrelaViewBar::OnPatternChosen);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void COvrelaViewBar::FillPatternList() {
    patternList->clear();
    for (const CCheckerPatternColors& pattern : settings.checkerPatterns)
        patternList->addItem(pattern.name);
    patternList->setCurrentIndex(settings.checkerPatternIndex);
}

void COvrelaViewBar::OnZoomChosen(int index) {
    const ZoomFit fit =
        index > zoomIndexMax ? ZoomFit(zoomList->itemData(index).toInt()) : ZoomFit::None;
    if (canvas)
        SendAppMessage(canvas, SetZoomMessage{index, fit});
}

void COvrelaViewBar::OnPatternChosen(int index) {
    if (index < 0 || index >= int(settings.checkerPatterns.size()))
        return;
    settings.checkerPatternIndex = index;
    settings.Store().WriteInt(sectionSettings, settingsKey::checkerPattern, index);
    SendToDescendants(window(), LayoutChangedMessage{false});
}

bool COvrelaViewBar::event(QEvent* event) {
    if (const auto* zoom = PayloadOf<ZoomChangedMessage>(event)) {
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
