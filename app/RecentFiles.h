#pragma once

#include <QStringList>

class CSettingsStore;

// The projects most recently opened or saved, newest first, kept in the
// settings section "Recent File List" as "File1" … "File4".
class CRecentFiles {
public:
    explicit CRecentFiles(CSettingsStore& store, int capacity);

    void Load();
    // Moves the path to the top, made absolute, and stores the list.
    void Add(const QString& path);
    void Remove(int index);
    const QStringList& Paths() const { return paths; }

private:
    void Store();

    CSettingsStore& store;
    int capacity;
    QStringList paths;
};
