/*
 * Prints messages on standard error under a program prefix and answers the document's prompts
 * without a user, using fixed answers and the save path given at construction.
 */
#include "cli/ConsolePrompt.h"

#include <cstdio>

void PrintError(const QString& text) {
    QString line = text;
    // A CRLF pair becomes a single LF, so the lines are not broken twice.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "ovrela-cli: %s\n", line.toLocal8Bit().constData());
}

CUserPrompt::Answer CConsolePrompt::ShowMessage(const QString& text, Buttons buttons, Icon) {
    PrintError(text);
    told = true;
    // A question left unanswered must not change anything.
    switch (buttons) {
    case Ok:
        return AnswerOk;
    case YesNo:
        return AnswerNo;
    default:
        return AnswerCancel;
    }
}

std::optional<QString> CConsolePrompt::AskSaveFileName(const SaveDialog&) {
    return savePath;
}
