/*
 * Calls Initialize at most once per page, on first show or earlier call.
 */
#include "panes/SettingsPage.h"

void CSettingsPage::EnsureInitialized() {
    if (initialized)
        return;
    initialized = true;
    Initialize();
}

void CSettingsPage::showEvent(QShowEvent* event) {
    EnsureInitialized();
    QWidget::showEvent(event);
}
