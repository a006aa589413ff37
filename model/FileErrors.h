#pragma once

#include <QString>

// The message for a project file that cannot be opened, by the system's error
// number, with the file's full path in it.
QString FileErrorText(int errorNumber, const QString& fullPath);
