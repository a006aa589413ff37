#pragma once

#include "panes/ColorChooser.h"

#include <QDialog>

class CAppSettings;
class CEditSettingDialog;
class CPerformanceSettingDialog;
class CSettingDialog;
class CSettingsStore;
class CUserPrompt;
class QTabWidget;

// The modal sheet "設定" with its three pages; OK saves every page that was
// shown, Cancel saves nothing.
class CSettingsSheet : public QDialog {
    Q_OBJECT
public:
    CSettingsSheet(CAppSettings& settings, CUserPrompt& prompt, QWidget* mainWindow,
                   ColorChooser chooser = ChooseSystemColor);

    CSettingDialog* DisplayPage() const { return display; }
    CEditSettingDialog* EditPage() const { return edit; }
    CPerformanceSettingDialog* PerformancePage() const { return performance; }
    QTabWidget* Tabs() const { return tabs; }

    void accept() override;

private:
    QTabWidget* tabs;
    CSettingDialog* display;
    CEditSettingDialog* edit;
    CPerformanceSettingDialog* performance;
    CSettingsStore& store;
};
