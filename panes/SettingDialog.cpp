/*
 * Builds the display settings page: pane arrangement, default zoom, interface language, and rows
 * of checkerboard colour patterns. The patterns are edited in a working copy that the swatches
 * read by reference. Initialize copies it from the settings, the colour buttons and reset change
 * it, and Save writes it back. Save always stores the arrangement, language and zoom. It writes
 * the patterns and notifies the main window's descendants only when they differ from the settings.
 */
#include "panes/SettingDialog.h"

#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"
#include "gui/WindowMessages.h"
#include "gui/ZoomLevels.h"
#include "imaging/UiLanguage.h"
#include "model/UserPrompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Two colours in the quarters of its rectangle, split at the integer midpoints:
// the first top-left and bottom-right, the second in the other two.
class CPatternSwatch : public QWidget {
public:
    // The reference is to the page's working list, so update() is enough to show a changed or
    // reset pattern; row must stay below the list's size when painting, or at() throws.
    CPatternSwatch(const CheckerPatternList& patterns, int row) : patterns(patterns), row(row) {
        setFixedSize(32, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const CCheckerPatternColors& pattern = patterns.at(size_t(row));
        const QRect r = rect();
        // For the fixed 32 by 28 rectangle, midX = (0 + 31 + 1) / 2 = 16 and midY = (0 + 27 + 1) /
        // 2 = 14. The first colour then fills columns 0–15 of rows 0–13 and columns 16–31 of rows
        // 14–27.
        const int midX = (r.left() + r.right() + 1) / 2;
        const int midY = (r.top() + r.bottom() + 1) / 2;
        QPainter painter(this);
        const QColor first = CheckerColor(pattern.color1);
        const QColor second = CheckerColor(pattern.color2);
        painter.fillRect(QRect(QPoint(r.left(), r.top()), QPoint(midX - 1, midY - 1)), first);
        painter.fillRect(QRect(QPoint(midX, midY), r.bottomRight()), first);
        painter.fillRect(QRect(QPoint(midX, r.top()), QPoint(r.right(), midY - 1)), second);
        painter.fillRect(QRect(QPoint(r.left(), midY), QPoint(midX - 1, r.bottom())), second);
    }

private:
    const CheckerPatternList& patterns;
    int row;
};

} // namespace

CSettingDialog::CSettingDialog(CAppSettings& settings, CUserPrompt& prompt, ColorChooser chooser,
                               QWidget* mainWindow)
    : settings(settings), prompt(prompt), chooser(std::move(chooser)), mainWindow(mainWindow),
      working(settings.checkerPatterns) {
    setWindowTitle(tr("表示"));

    auto* arrangement = new QVBoxLayout;
    arrangement->addWidget(new QLabel(tr("ペインの配置　（次回起動時から有効）")));
    propertyLeft = new QRadioButton(tr("左にプロパティ　右に画像"));
    propertyRight = new QRadioButton(tr("左に画像　右にプロパティ"));
    arrangement->addWidget(propertyLeft);
    arrangement->addWidget(propertyRight);
    for (QRadioButton* radio : {propertyLeft, propertyRight})
        radio->setContentsMargins(24, 0, 0, 0);

    auto* zoom = new QVBoxLayout;
    zoom->addWidget(new QLabel(tr("拡大表示の既定値")));
    zoomList = new QComboBox;
    // Each item's index equals its zoom index, which Initialize and Save rely on.
    for (int i = 0; i <= zoomIndexMax; ++i)
        zoomList->addItem(ZoomLabel(i));
    zoom->addWidget(zoomList);
    zoom->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(arrangement);
    top->addSpacing(24);
    top->addLayout(zoom);
    top->addStretch();

    auto* rows = new QGridLayout;
    rows->setColumnMinimumWidth(0, 16);
    // Column 0 stays empty as an indent; each row holds a name, a swatch and two colour buttons in
    // columns 1 to 4.
    for (int row = 0; row < patternRows; ++row) {
        nameEdits[size_t(row)] = new QLineEdit;
        nameEdits[size_t(row)]->setFixedWidth(
            nameEdits[size_t(row)]->fontMetrics().horizontalAdvance(tr("明るい")) + 12);
        swatches[size_t(row)] = new CPatternSwatch(working, row);
        auto* first = new QPushButton(tr("色1..."));
        auto* second = new QPushButton(tr("色2..."));
        connect(first, &QPushButton::clicked, this, [this, row] { ChooseColor(row, 1); });
        connect(second, &QPushButton::clicked, this, [this, row] { ChooseColor(row, 2); });
        rows->addWidget(nameEdits[size_t(row)], row, 1);
        rows->addWidget(swatches[size_t(row)], row, 2);
        rows->addWidget(first, row, 3);
        rows->addWidget(second, row, 4);
    }
    auto* reset = new QPushButton(tr("出荷時設定に戻す"));
    connect(reset, &QPushButton::clicked, this, &CSettingDialog::ResetPatterns);
    rows->setColumnMinimumWidth(5, 16);
    rows->addWidget(reset, 0, 6, Qt::AlignTop);
    rows->setColumnStretch(7, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(CreateLanguageRow());
    layout->addSpacing(12);
    layout->addWidget(new QLabel(tr("市松模様の色")));
    layout->addLayout(rows);
    layout->addStretch();
}

QLayout* CSettingDialog::CreateLanguageRow() {
    languageList = new QComboBox;
    //: The language's own name, which stays Japanese in every language.
    languageList->addItem(tr("日本語"), int(UiLanguage::Japanese));
    languageList->addItem(QStringLiteral("English"), int(UiLanguage::English));
    //: The environment (LANGUAGE, LC_ALL, LANG) decides the language.
    languageList->addItem(tr("システムに従う"), int(UiLanguage::System));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("表示言語")));
    row->addWidget(languageList);
    row->addWidget(new QLabel(tr("（次回起動時から有効）")));
    row->addStretch();
    return row;
}

void CSettingDialog::Initialize() {
    const bool right =
        settings.Store().ReadInt(sectionSettings, settingsKey::propertyRight, 0) != 0;
    (right ? propertyRight : propertyLeft)->setChecked(true);
    // Initialize throws away any unsaved working edits by copying the current settings again.
    zoomList->setCurrentIndex(ClampZoomIndex(settings.defaultZoomIndex));
    const UiLanguage language =
        UiLanguageFromStored(settings.Store().ReadInt(sectionSettings, uiLanguageKey, 0));
    // A language value with no matching item makes findData return -1, which leaves the list with
    // nothing selected.
    languageList->setCurrentIndex(languageList->findData(int(language)));
    working = settings.checkerPatterns;
    ShowPatternNames();
}

void CSettingDialog::ShowPatternNames() {
    for (int row = 0; row < patternRows; ++row) {
        // Rows beyond the end of the working list show an empty name.
        nameEdits[size_t(row)]->setText(size_t(row) < working.size() ? working[size_t(row)].name
                                                                     : QString());
        swatches[size_t(row)]->update();
    }
}

void CSettingDialog::ChooseColor(int row, int which) {
    CSettingsStore& store = settings.Store();
    CustomColors custom =
        CustomColorsFromBytes(store.ReadBinary(sectionSettings, settingsKey::customColors));
    CCheckerPatternColors& pattern = working.at(size_t(row));
    uint32_t& color = which == 1 ? pattern.color1 : pattern.color2;
    // The chooser may change custom in place; it is written back below whether the dialog was
    // confirmed or cancelled.
    const std::optional<uint32_t> chosen = chooser(this, color, custom);
    // The custom colours are kept whether or not a colour was chosen.
    store.WriteBinary(sectionSettings, settingsKey::customColors, BytesFromCustomColors(custom));
    if (chosen) {
        // Only the low 24 bits of the chosen colour are kept.
        color = *chosen & 0xFFFFFF;
        swatches[size_t(row)]->update();
    }
}

void CSettingDialog::ResetPatterns() {
    if (prompt.ShowMessage(tr("市松模様の色の設定をすべて出荷時設定に戻しますか？"),
                           CUserPrompt::YesNo, CUserPrompt::Question) != CUserPrompt::AnswerYes)
        return;
    // The reset replaces the working copy only after a Yes answer; nothing is stored until Save.
    working = FactoryCheckerPatterns();
    ShowPatternNames();
}

void CSettingDialog::Save() {
    CSettingsStore& store = settings.Store();
    store.WriteInt(sectionSettings, settingsKey::propertyRight, propertyRight->isChecked() ? 1 : 0);
    store.WriteInt(sectionSettings, uiLanguageKey, languageList->currentData().toInt());
    const int zoom = zoomList->currentIndex();
    // An index of -1 (no selection) leaves both the setting and the stored zoom unchanged.
    if (zoom >= 0 && zoom <= zoomIndexMax) {
        settings.defaultZoomIndex = zoom;
        store.WriteString(sectionSettings, settingsKey::defaultZoom, ZoomLabel(zoom));
    }
    // Names are copied only into rows that exist in the working list; extra edits are ignored.
    for (int row = 0; row < patternRows && size_t(row) < working.size(); ++row)
        working[size_t(row)].name = nameEdits[size_t(row)]->text();
    // Returning here skips only the pattern writes and the notification; the arrangement, language
    // and zoom are already stored.
    if (working == settings.checkerPatterns)
        return;
    settings.checkerPatterns = working;
    // Pattern keys are numbered from 1, so working[0] is stored under CheckerPatternColor(1).
    for (size_t i = 0; i < working.size(); ++i)
        store.WriteString(sectionSettings, settingsKey::CheckerPatternColor(int(i) + 1),
                          FormatCheckerPattern(working[i]));
    if (mainWindow)
        SendToDescendants(mainWindow, LayoutChangedMessage{true});
}
