#pragma once

#include "panes/SettingsPage.h"

class CAppSettings;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The performance page "パフォーマンス": the largest picture shown live at full
// resolution and what larger pictures show while they change. Both take effect
// at the next start, which measures the machine again when asked to.
class CPerformanceSettingDialog : public CSettingsPage {
    Q_OBJECT
public:
    explicit CPerformanceSettingDialog(CAppSettings& settings);

    void Save() override;
    QLineEdit* PixelsEdit() const { return pixels; }
    QCheckBox* MeasureAgainBox() const { return measureAgain; }
    QRadioButton* DeferredButton() const { return deferred; }
    QRadioButton* LowResButton() const { return lowRes; }

protected:
    void Initialize() override;

private:
    CAppSettings& settings;
    QLineEdit* pixels;
    QCheckBox* measureAgain;
    QRadioButton* deferred;
    QRadioButton* lowRes;
};
