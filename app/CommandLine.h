#pragma once

#include <QStringList>

#include <optional>

// Answers "--help" and "--version" on the terminal, before any window system is
// needed; the exit status when the program has nothing more to do, else nothing.
std::optional<int> AnswerOnTerminal(int argc, char** argv);

// The paths of the command line: options of the program are gone (Qt's own
// were taken by QApplication), "--" ends the options.
QStringList CommandLinePaths(const QStringList& arguments);
