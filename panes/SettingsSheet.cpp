/*
 * Builds the settings dialog as three pages in tabs above an OK/Cancel button box. Pages fill
 * themselves when first shown, except the display page, which is filled at construction because
 * its tab is the one visible on opening. OK saves only the pages that were filled, then syncs the
 * store once; Cancel goes straight to QDialog::reject, so nothing is written.
 */
#include "panes/SettingsSheet.h"

#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"
#include "panes/EditSettingDialog.h"
#include "panes/PerformanceSettingDialog.h"
#include "panes/SettingDialog.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CSettingsSheet::CSettingsSheet(CAppSettings& settings, CUserPrompt& prompt, QWidget* mainWindow,
                               ColorChooser chooser)
    : QDialog(mainWindow), store(settings.Store()) {
    setWindowTitle(tr("設定"));
    tabs = new QTabWidget;
    display = new CSettingDialog(settings, prompt, std::move(chooser), mainWindow);
    edit = new CEditSettingDialog(settings);
    performance = new CPerformanceSettingDialog(settings);
    for (CSettingsPage* page : std::initializer_list<CSettingsPage*>{display, edit, performance})
        tabs->addTab(page, page->windowTitle());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    display->EnsureInitialized(); // the first page is shown first
}

void CSettingsSheet::accept() {
    for (CSettingsPage* page : std::initializer_list<CSettingsPage*>{display, edit, performance}) {
        if (page->WasShown())
            page->Save();
    }
    // Sync runs even when no page was saved.
    store.Sync();
    QDialog::accept();
}
