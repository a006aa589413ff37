#pragma once

#include "panes/SettingsPage.h"

class CAppSettings;
class QRadioButton;

// The editing page "編集": whether a press inside a selected layer drags that
// layer or the front-most one at the point. Takes effect at the next drag.
class CEditSettingDialog : public CSettingsPage {
    Q_OBJECT
public:
    explicit CEditSettingDialog(CAppSettings& settings);

    void Save() override;
    QRadioButton* FrontMostButton() const { return frontMost; }
    QRadioButton* SelectedButton() const { return selected; }

protected:
    void Initialize() override;

private:
    CAppSettings& settings;
    QRadioButton* frontMost;
    QRadioButton* selected;
};
