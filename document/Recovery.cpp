/*
 * Keeps one recovery copy for each running instance in a folder. The constructor picks a base name
 * of its own and locks base plus .lock for the object's life. Take, on the interface thread,
 * clones the current state and maps each image layer's key, in capitals, to its cache store file.
 * Write then streams that snapshot into base.ovrelaproj, embedding pictures from that map, and
 * writes the project's path as a note beside it. FindLeftBehind treats a copy whose lock can be
 * taken as abandoned, and Remove deletes its files.
 */
#include "document/Recovery.h"

#include "document/OvrelaDoc.h"
#include "imaging/CacheMan.h"
#include "imaging/PathNames.h"
#include "imaging/Platform.h"
#include "model/Archive.h"
#include "model/KLayerI.h"
#include "model/UndoBuffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString projectSuffix = QStringLiteral(".ovrelaproj");
const QString noteSuffix = QStringLiteral(".path");
const QString lockSuffix = QStringLiteral(".lock");

bool WriteAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed open,
    // short write or failed commit leaves any earlier file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString ReadNote(const QString& path) {
    QFile file;
    if (!os::OpenRegularFile(file, path))
        return {};
    // Reads at most 64 KiB of the note; a note that cannot be opened gives an empty path, which
    // reads as a project never saved.
    return QString::fromUtf8(file.read(64 * 1024)).trimmed();
}

} // namespace

CRecoveryFile::CRecoveryFile(const QString& folder) {
    // Without a folder, or when it cannot be made, lockFd stays -1 and IsUsable is false, so Write
    // and Discard do nothing.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    // The process id plus 32 random bits as eight zero-padded hex digits keeps two instances from
    // sharing a base name; process 4242 with random 0x1f gives 4242-0000001f.
    const QString name = QStringLiteral("%1-%2")
                             .arg(os::ProcessId())
                             .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    base = JoinPath(folder, name);
    lockFd = os::LockFile(base + lockSuffix);
}

CRecoveryFile::~CRecoveryFile() {
    if (lockFd < 0)
        return;
    // A copy that was discarded leaves nothing behind.
    if (!QFileInfo::exists(base + projectSuffix))
        QFile::remove(base + lockSuffix);
    // Closing the descriptor lets the lock go, so a copy still present afterwards shows as left
    // behind on the next start.
    os::CloseFile(lockFd);
}

std::optional<CRecoverySnapshot> CRecoveryFile::Take(COvrelaDoc& doc, bool wait) {
    if (!doc.cacheMan || !doc.Current())
        return std::nullopt;
    // Waiting finishes every picture's store write first; without waiting, a pending write means a
    // store file may be incomplete, so no snapshot is taken.
    if (wait)
        doc.cacheMan->StoreEveryPicture();
    else if (doc.cacheMan->WritesPending())
        return std::nullopt;
    // The clone lets editing go on while another thread writes, and holding cacheMan keeps the
    // store files for as long as the snapshot lives.
    CRecoverySnapshot snapshot{doc.Current()->Clone(), doc.cacheMan, {}, doc.GetPathName()};
    for (const LayerPtr& layer : snapshot.state->layers) {
        const auto* image = dynamic_cast<const CKLayerI*>(layer.get());
        if (!image)
            continue;
        const std::optional<QString> file = doc.cacheMan->GetStore().FindFile(image->imageKey);
        // One picture without a store file voids the whole snapshot, since the copy must hold
        // every picture.
        if (!file)
            return std::nullopt;
        // Keys are stored in capitals and looked up in capitals in Write, so keys differing only
        // in case still match.
        snapshot.pictureFiles[image->imageKey.toUpper()] = *file;
    }
    return snapshot;
}

bool CRecoveryFile::Write(const CRecoverySnapshot& snapshot) const {
    if (!IsUsable() || !snapshot.state)
        return false;
    QSaveFile file(base + projectSuffix);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    try {
        CArchive ar(file, CArchive::Store);
        // The archive asks for each picture's file by key; a key missing from the map gets
        // nothing.
        ar.embeddedPictureFile = [&](const QString& key) -> std::optional<QString> {
            const auto found = snapshot.pictureFiles.find(key.toUpper());
            return found != snapshot.pictureFiles.end() ? std::optional(found->second)
                                                        : std::nullopt;
        };
        CUndoBuffer::StoreSnapshot(ar, *snapshot.state);
        ar.Flush();
    } catch (const CArchiveException&) {
        return false;
    }
    // The project copy is committed before its note, so when the note fails the new copy stays
    // beside the older note, or none, and false is returned.
    return file.commit() && WriteAtomically(base + noteSuffix, snapshot.projectPath.toUtf8());
}

void CRecoveryFile::Discard() const {
    if (!IsUsable())
        return;
    QFile::remove(base + projectSuffix);
    QFile::remove(base + noteSuffix);
}

std::vector<CLeftBehind> CRecoveryFile::FindLeftBehind(const QString& folder) {
    std::vector<CLeftBehind> found;
    if (folder.isEmpty())
        return found;
    const QFileInfoList copies =
        QDir(folder).entryInfoList({QStringLiteral("*") + projectSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo& copy : copies) {
        const QString base = copy.absoluteFilePath().chopped(projectSuffix.size());
        // The owner holds the lock while it runs, this process included.
        const int lock = os::LockFile(base + lockSuffix);
        if (lock < 0)
            continue;
        // The lock is taken only as a test and let go at once; the lock file itself stays until
        // Remove.
        os::CloseFile(lock);
        found.push_back(
            {copy.absoluteFilePath(), ReadNote(base + noteSuffix), copy.lastModified()});
    }
    return found;
}

void CRecoveryFile::Remove(const CLeftBehind& leftBehind) {
    const QString base = leftBehind.recoveryFile.chopped(projectSuffix.size());
    // Removes the copy, its note and its lock file together.
    for (const QString& suffix : {projectSuffix, noteSuffix, lockSuffix})
        QFile::remove(base + suffix);
}
