/*
 * Keeps a newest-first list of file paths, no longer than capacity, mirrored into the settings
 * keys File1 to FileN. Load reads it back; Add and Remove change it, and each rewrites every key.
 */
#include "app/RecentFiles.h"

#include "gui/SettingsStore.h"

#include <QFileInfo>

namespace {

QString FileKey(int index) {
    // Keys are one-based: index 0 becomes "File1".
    return QStringLiteral("File%1").arg(index + 1);
}

} // namespace

CRecentFiles::CRecentFiles(CSettingsStore& store, int capacity)
    : store(store), capacity(capacity) {}

void CRecentFiles::Load() {
    paths.clear();
    for (int i = 0; i < capacity; ++i) {
        const QString path = store.ReadString(sectionRecentFiles, FileKey(i));
        // Empty entries are skipped, so gaps close up on loading.
        if (!path.isEmpty())
            paths << path;
    }
}

void CRecentFiles::Add(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    // Removing before prepending keeps each path only once: a path that stood third moves to
    // first.
    paths.removeAll(full);
    paths.prepend(full);
    while (paths.size() > capacity)
        paths.removeLast();
    Store();
}

void CRecentFiles::Remove(int index) {
    if (index < 0 || index >= paths.size())
        return;
    paths.removeAt(index);
    Store();
}

void CRecentFiles::Store() {
    // Keys past the list's end, up to capacity, are removed, so a shortened list leaves no old
    // entries behind.
    for (int i = 0; i < capacity; ++i) {
        if (i < paths.size())
            store.WriteString(sectionRecentFiles, FileKey(i), paths[i]);
        else
            store.Remove(sectionRecentFiles, FileKey(i));
    }
}
