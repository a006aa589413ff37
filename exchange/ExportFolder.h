#pragma once

#include <QString>

#include <optional>

class QMimeData;

// The folder of PNG files offered to other programs through the clipboard, in
// the user's private temporary folder; nothing when that folder is unusable.
std::optional<QString> ExportFolder();

// Does a file name look like one this program writes there: "ovra" … then
// thirteen digits from the eighth character on and ".p" after them.
bool IsExportFileName(const QString& name);

// Removes the folder's PNG files unless the clipboard still offers them: while
// it holds the program's layers, or a file list whose first file is one of
// them, nothing is removed. clipboard may be null (no clipboard).
void CleanExportFolder(const QMimeData* clipboard);
