#pragma once

#include "panes/ColorChooser.h"
#include "panes/SettingsPage.h"
#include "render/CheckerPattern.h"

#include <array>

class CAppSettings;
class CUserPrompt;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The display page "表示": where the panes go, the zoom a new view starts at,
// the language of the interface, and the six checkerboard patterns, edited in
// a working copy until OK.
class CSettingDialog : public CSettingsPage {
    Q_OBJECT
public:
    static constexpr int patternRows = 6;

    CSettingDialog(CAppSettings& settings, CUserPrompt& prompt, ColorChooser chooser,
                   QWidget* mainWindow);

    void Save() override;

    // The working copy as the page shows it.
    const CheckerPatternList& WorkingPatterns() const { return working; }
    QRadioButton* PropertyLeftButton() const { return propertyLeft; }
    QRadioButton* PropertyRightButton() const { return propertyRight; }
    QComboBox* ZoomList() const { return zoomList; }
    // 日本語, English, システムに従う; the item data is the stored value (UiLanguage).
    QComboBox* LanguageList() const { return languageList; }
    QLineEdit* NameEdit(int row) const { return nameEdits[size_t(row)]; }
    // Opens the chooser for a row's first (1) or second (2) colour.
    void ChooseColor(int row, int which);
    void ResetPatterns();

protected:
    void Initialize() override;

private:
    QLayout* CreateLanguageRow();
    void ShowPatternNames();

    CAppSettings& settings;
    CUserPrompt& prompt;
    ColorChooser chooser;
    QWidget* mainWindow;
    CheckerPatternList working;
    QRadioButton* propertyLeft = nullptr;
    QRadioButton* propertyRight = nullptr;
    QComboBox* zoomList = nullptr;
    QComboBox* languageList = nullptr;
    std::array<QLineEdit*, patternRows> nameEdits{};
    std::array<QWidget*, patternRows> swatches{};
};
