#pragma once

#include "model/UserPrompt.h"

// Answers the document without a display: messages go to standard error, every
// question is answered with its safe choice, and the save dialog returns the
// path given on the command line (or cancels when there is none), whose files
// are replaced.
class CConsolePrompt : public CUserPrompt {
public:
    explicit CConsolePrompt(std::optional<QString> savePath = std::nullopt)
        : savePath(std::move(savePath)) {}

    Answer ShowMessage(const QString& text, Buttons buttons, Icon icon) override;
    std::optional<QString> AskSaveFileName(const SaveDialog& dialog) override;
    // The command line named the files to write: replacing them is what was asked.
    Answer AskReplace(const QString&) override { return AnswerYes; }
    bool Told() const { return told; }

private:
    std::optional<QString> savePath;
    bool told = false;
};

// Prints a message of the program on standard error, line breaks as the
// platform writes them.
void PrintError(const QString& text);
