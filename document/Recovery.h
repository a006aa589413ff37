#pragma once

#include "model/KLayerList.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class CCacheMan;
class COvrelaDoc;

// Recovery copies of projects with unsaved changes, so that a session that
// ends without asking (a logout, a shutdown, a signal) loses nothing. Each
// running instance keeps one copy in a folder of the user's data: the project
// written self-contained and atomically, with a note of the project's own
// path beside it. The instance holds a lock on its copy for its whole life; a
// copy whose lock nobody holds was left by an instance that ended without
// saving, and is offered on the next start.

// What a recovery write needs, taken on the interface thread: a copy of the
// current state, the store files of its pictures, and the cache manager that
// keeps those files for as long as the snapshot lives.
struct CRecoverySnapshot {
    LayerListPtr state;
    std::shared_ptr<CCacheMan> store;
    std::map<QString, QString> pictureFiles; // by picture key in capitals
    QString projectPath;                     // empty for a project never saved
};

// A copy left behind by an instance that ended without saving.
struct CLeftBehind {
    QString recoveryFile;
    QString projectPath;
    QDateTime written;
};

class CRecoveryFile {
public:
    // Takes a name of its own in folder, made if missing, and locks it.
    explicit CRecoveryFile(const QString& folder);
    // Lets the lock go; the files stay unless discarded.
    ~CRecoveryFile();
    CRecoveryFile(const CRecoveryFile&) = delete;
    CRecoveryFile& operator=(const CRecoveryFile&) = delete;

    bool IsUsable() const { return lockFd >= 0; }
    QString ProjectFile() const { return base + QStringLiteral(".ovrelaproj"); }

    // The document's current state to write. Without waiting, nothing while a
    // picture's store file is still being written; waiting, those writes are
    // finished first. Nothing when a picture has no file.
    static std::optional<CRecoverySnapshot> Take(COvrelaDoc& doc, bool wait);

    // Writes the snapshot as this instance's copy, replacing the one before
    // only once it is complete. Safe on any thread.
    bool Write(const CRecoverySnapshot& snapshot) const;
    // Removes this instance's copy.
    void Discard() const;

    // Copies of instances that ended without saving, newest first.
    static std::vector<CLeftBehind> FindLeftBehind(const QString& folder);
    static void Remove(const CLeftBehind& leftBehind);

private:
    QString base; // the copy's path without its extension
    int lockFd = -1;
};
