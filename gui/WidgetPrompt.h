#pragma once

#include "model/UserPrompt.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

// Asks the user with real message boxes and file dialogs, over the main window.
class CWidgetPrompt : public CUserPrompt {
public:
    void SetParent(QWidget* window) { parent = window; }

    Answer ShowMessage(const QString& text, Buttons buttons, Icon icon) override;
    std::optional<QString> AskSaveFileName(const SaveDialog& dialog) override;
    std::optional<QString> AskOpenFileName(const QString& filter) override;
    void BeginWait() override;
    void EndWait() override;
    // A dialog with a bar and a button that stops the work, shown after 200 ms.
    std::unique_ptr<Progress> BeginProgress(const QString& text) override;

private:
    QPointer<QWidget> parent;
};

// A filter of the form "label|patterns|label|patterns||" (patterns separated by
// ";", blanks around the parts allowed) as the name filters of a Qt file dialog.
QStringList QtNameFilters(const QString& filter);
