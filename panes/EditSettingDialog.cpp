/*
 * Builds the editing settings page from two radio buttons under one label. Initialize checks the
 * button that matches the shared settings, and Save copies the choice back into them and writes it
 * to the store as 1 for the selected layer or 0 for the front-most one.
 */
#include "panes/EditSettingDialog.h"

#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CEditSettingDialog::CEditSettingDialog(CAppSettings& settings) : settings(settings) {
    setWindowTitle(tr("編集"));
    frontMost = new QRadioButton(
        tr("その点の位置にある最も手前のレイヤーのドラッグとして扱う（旧版互換）"));
    selected = new QRadioButton(tr("選択されているレイヤーのドラッグとして扱う"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("選択されているレイヤーの中の一点をドラッグしたとき")));
    for (QRadioButton* radio : {frontMost, selected}) {
        // The left margin indents both choices under the label.
        radio->setContentsMargins(16, 0, 0, 0);
        layout->addWidget(radio);
    }
    layout->addStretch();
}

void CEditSettingDialog::Initialize() {
    (settings.hitInteriorOnSel ? selected : frontMost)->setChecked(true);
}

void CEditSettingDialog::Save() {
    settings.hitInteriorOnSel = selected->isChecked();
    settings.Store().WriteInt(sectionSettings, settingsKey::hitInteriorOnSel,
                              settings.hitInteriorOnSel ? 1 : 0);
}
