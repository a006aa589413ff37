/*
 * Manages a folder of exported files inside the user's temporary folder and empties it once the
 * clipboard no longer needs it. ExportFolder joins a fixed subfolder name to the result of
 * UserTempFolder. IsExportFileName decides which files in that folder belong to the program.
 * CleanExportFolder deletes only those files, and only when the clipboard holds neither the layer
 * format nor a file list whose first entry is one of them.
 */
#include "exchange/ExportFolder.h"

#include "exchange/ClipboardFormats.h"
#include "imaging/PathNames.h"
#include "imaging/UserTempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

std::optional<QString> ExportFolder() {
    const std::optional<QString> temp = UserTempFolder();
    if (!temp)
        return std::nullopt;
    // The subfolder name is a fixed literal, so every call yields the same path as long as
    // UserTempFolder does.
    return JoinPath(*temp, QStringLiteral("{311FF85E-B1D0-441E-953C-CBAE415012C0}"));
}

bool IsExportFileName(const QString& name) {
    // The 22-character minimum makes the index checks below stay within the string; characters 4
    // to 6 are not checked at all.
    if (name.size() < 22 || !name.startsWith(QLatin1String("ovre")))
        return false;
    // Indices 7 to 19 must all be digits. For example, "ovreXYZ0123456789012.png" passes: the
    // digits fill indices 7 to 19, then ".p" follows at 20 and 21.
    for (int i = 7; i < 20; ++i) {
        if (name[i] < u'0' || name[i] > u'9')
            return false;
    }
    return name[20] == u'.' && name[21] == u'p';
}

namespace {

// Is the clipboard still offering one of the folder's files to other programs?
bool OffersExportFile(const QMimeData& clipboard, const QString& folder) {
    if (!clipboard.hasUrls())
        return false;
    const QList<QUrl> urls = clipboard.urls();
    // Only the first URL is looked at; later entries of the list do not count.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    const QFileInfo first(urls.first().toLocalFile());
    // The folders are compared without regard to case, so a path that differs only in letter case
    // still counts as the export folder.
    return first.absolutePath().compare(QDir(folder).absolutePath(), Qt::CaseInsensitive) == 0 &&
           IsExportFileName(first.fileName());
}

} // namespace

void CleanExportFolder(const QMimeData* clipboard) {
    const std::optional<QString> folder = ExportFolder();
    if (!folder)
        return;
    // A null clipboard is treated as one that offers nothing, so the folder gets cleaned.
    if (clipboard &&
        (clipboard->hasFormat(layerClipboardFormat) || OffersExportFile(*clipboard, *folder)))
        return;
    QDir dir(*folder);
    if (!dir.exists())
        return;
    // Hidden and system files are listed too, so that every export-named file can be found; files
    // with any other name are left in place.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (IsExportFileName(name))
            dir.remove(name);
    }
    // QDir::rmdir removes only an empty directory, so the folder stays whenever some other file is
    // still in it.
    QDir().rmdir(*folder);
}
