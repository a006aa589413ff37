/*
 * Builds the performance settings page and moves its values between the page and the settings
 * store. Initialize fills the field, box and radio buttons from the store, and Save writes them
 * back. A stored pixel count of -1 stands for "measure again at the next start", so the page shows
 * it as an empty field with the box checked. Save writes the reverse of that: an empty field or a
 * checked box stores -1.
 */
#include "panes/PerformanceSettingDialog.h"

#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

CPerformanceSettingDialog::CPerformanceSettingDialog(CAppSettings& settings) : settings(settings) {
    setWindowTitle(tr("パフォーマンス"));
    pixels = new QLineEdit;
    // Only whole pixel counts a 32-bit setting holds can be typed.
    pixels->setValidator(new QIntValidator(0, 2147483647, pixels));
    pixels->setMaximumWidth(pixels->fontMetrics().horizontalAdvance(QStringLiteral("2147483647")) +
                            16);
    measureAgain = new QCheckBox(tr("次回起動時に再測定"));
    deferred = new QRadioButton(tr("変更が確定してから表示します。（旧版互換）"));
    lowRes =
        new QRadioButton(tr("変更中は解像度を下げた画像を表示して見当をつけられるようにします。"));

    auto* field = new QHBoxLayout;
    field->addSpacing(16);
    field->addWidget(pixels);
    field->addSpacing(12);
    field->addWidget(measureAgain);
    field->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        tr("以下のピクセル数以下の画像は大きさ、不透過率の変更をリアルタイムで表示します。")));
    layout->addLayout(field);
    layout->addSpacing(8);
    layout->addWidget(
        new QLabel(tr("大きい画像の拡大率や不透過率を変更するとき\n"
                      "リアルタイムで表示すると動きが重くなるので上のピクセル数より大きい画像は")));
    for (QRadioButton* radio : {deferred, lowRes}) {
        radio->setContentsMargins(8, 0, 0, 0);
        layout->addWidget(radio);
    }
    layout->addSpacing(8);
    layout->addWidget(
        new QLabel(tr("本ソフトはパソコンのパフォーマンスを自動測定して推奨値を決めますが\n"
                      "上の欄で変更することもできます。\n"
                      "または、上のチェックで次回起動時に再測定できます。")));
    layout->addSpacing(8);
    layout->addWidget(new QLabel(tr("この項目の変更は次回起動時から有効になります。")));
    layout->addStretch();
}

void CPerformanceSettingDialog::Initialize() {
    CSettingsStore& store = settings.Store();
    // A missing key reads as -1, which shows the same as an explicit request to measure again.
    const int stored = store.ReadInt(sectionSettings, settingsKey::pixelsRealTime, -1);
    pixels->setText(stored < 0 ? QString() : QString::number(stored));
    measureAgain->setChecked(stored < 0);
    // With no stored choice, the low-resolution option is selected.
    const bool useLowRes = store.ReadInt(sectionSettings, settingsKey::useLowRes, 1) != 0;
    (useLowRes ? lowRes : deferred)->setChecked(true);
}

void CPerformanceSettingDialog::Save() {
    CSettingsStore& store = settings.Store();
    const QString text = pixels->text().trimmed();
    bool ok = false;
    // The field takes digits only, but a number typed past the largest count
    // stops at it rather than reaching the store.
    const qlonglong typed = text.toLongLong(&ok);
    // Non-empty text that does not parse stores 0. For example, "99999999999" parses as a long
    // long and is clamped to 2147483647.
    const int count = ok ? int(std::clamp<qlonglong>(typed, 0, INT32_MAX)) : 0;
    // The running program keeps what it loaded; −1 asks the next start to measure.
    const int value = measureAgain->isChecked() || text.isEmpty() ? -1 : count;
    store.WriteInt(sectionSettings, settingsKey::pixelsRealTime, value);
    store.WriteInt(sectionSettings, settingsKey::useLowRes, lowRes->isChecked() ? 1 : 0);
}
