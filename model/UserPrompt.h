#pragma once

#include <QString>

#include <memory>
#include <optional>

// Everything the document must ask the user goes through this interface: the
// window program shows real dialogs, tests and the command-line tool answer
// without blocking.
class CUserPrompt {
public:
    enum Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum Icon { NoIcon, Exclamation, Question };
    enum Answer { AnswerOk, AnswerYes, AnswerNo, AnswerCancel };

    // A save-file dialog: filter entries as "label|pattern|label|pattern||",
    // filterIndex counts from 1.
    struct SaveDialog {
        QString initialName;
        QString defaultExtension;
        QString filter;
        int filterIndex = 1;
    };

    virtual ~CUserPrompt() = default;
    virtual Answer ShowMessage(const QString& text, Buttons buttons, Icon icon) = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> AskSaveFileName(const SaveDialog& dialog) = 0;
    // Asked after the save dialog when a file the save would write exists
    // already (the dialog itself asks nothing): Yes replaces it.
    virtual Answer AskReplace(const QString& question) {
        return ShowMessage(question, YesNo, Exclamation);
    }
    // An open-file dialog for one existing file; nothing when the user cancels,
    // which is all a prompt without a user can answer.
    virtual std::optional<QString> AskOpenFileName(const QString& /*filter*/) {
        return std::nullopt;
    }
    // The wait cursor around long work.
    virtual void BeginWait() {}
    virtual void EndWait() {}

    // Long work the user may stop, shown once it lasts (the window program
    // shows a dialog after 200 ms) until the object goes.
    class Progress {
    public:
        virtual ~Progress() = default;
        // Told the share of the work done, 0 to 1; false once the user asked
        // to stop.
        virtual bool Update(double share) = 0;
    };
    // Nothing when the work can be neither shown nor stopped, which is all a
    // prompt without a user can offer.
    virtual std::unique_ptr<Progress> BeginProgress(const QString& /*text*/) { return nullptr; }
};
