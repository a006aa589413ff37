#pragma once

#include <QWidget>

// A page of the settings sheet: filled from the settings the first time it is
// shown, and saved on OK only if it was shown at all.
class CSettingsPage : public QWidget {
public:
    using QWidget::QWidget;

    bool WasShown() const { return initialized; }
    // Fills the page now if it has not been (tests, and the first show).
    void EnsureInitialized();
    virtual void Save() = 0;

protected:
    virtual void Initialize() = 0;
    void showEvent(QShowEvent* event) override;

private:
    bool initialized = false;
};
