#include "imaging/TempStore.h"

#include "imaging/PathNames.h"
#include "imaging/Platform.h"
#include "imaging/UserTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <ctime>

namespace {

const QString rootName = QStringLiteral("{CA0FD978-D98D-468B-8684-B8541258A4F1}");
const QString lockName = QStringLiteral("check.dat");
constexpr int lastFileNumber = 99999;
constexpr int maxComputerNameLength = 14;
constexpr qint64 copyPieceSize = 65536;
// Another instance's clean-up may lock a new store's folder in the moment
// between its making and its locking; the store then tries a new name.
constexpr int creationAttempts = 8;

// Removes a store folder whose lock this process holds: its own files, the
// lock file, the lock, then the folder, which stays if anything else is in it.
// Failures are harmless and ignored.
void CleanFolder(const QString& folder, int lockFd) {
    QDir dir(folder);
    const auto entries = dir.entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : entries) {
        if (CTempStore::IsStoreFileName(name))
            dir.remove(name);
    }
    // The lock file goes while still locked, so no other instance can take the
    // folder for a stale one in between.
    dir.remove(lockName);
    os::CloseFile(lockFd);
    QDir().rmdir(folder);
}

int HighestStoreNumber(const QString& folder) {
    int highest = -1;
    const auto entries = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : entries) {
        if (CTempStore::IsStoreFileName(name))
            highest = std::max(highest, QStringView(name).mid(3, 5).toInt());
    }
    return highest;
}

// Copies a file's bytes into an existing file, in pieces.
bool CopyContent(const QString& sourcePath, const QString& targetPath) {
    QFile source(sourcePath);
    QFile target(targetPath);
    if (!source.open(QIODevice::ReadOnly) ||
        !target.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        return false;
    QByteArray piece(copyPieceSize, Qt::Uninitialized);
    qint64 got = 0;
    while ((got = source.read(piece.data(), piece.size())) > 0) {
        if (target.write(piece.constData(), got) != got)
            return false;
    }
    return got == 0 && target.flush();
}

QString NewFolderName() {
    std::tm local{};
    if (const auto now = os::LocalTime(std::time(nullptr))) {
        local = *now;
    } else {
        local.tm_year = -1900;
        local.tm_mon = -1;
        local.tm_mday = local.tm_hour = local.tm_min = local.tm_sec = -1;
    }
    const quint32 random = QRandomGenerator::system()->generate();
    return QString::asprintf("F%04d%02d%02d%02d%02d%02d%08x", local.tm_year + 1900,
                             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             local.tm_sec, random);
}

} // namespace

CTempStore::~CTempStore() {
    DestroyStore();
}

bool CTempStore::CreateStore() {
    for (int attempt = 0; attempt < creationAttempts && !ready; ++attempt)
        TryCreateStore();
    return ready;
}

// The lock file goes with its folder, and so does its last name.
bool CTempStore::Vanished() const {
    return ready && os::FileRemoved(lockFd);
}

bool CTempStore::Recreate() {
    const int counting = nextNumber;
    if (ready)
        os::CloseFile(lockFd);
    lockFd = -1;
    ready = false;
    folder.clear();
    anchor.reset();
    if (!CreateStore())
        return false;
    nextNumber = counting;
    return true;
}

// One attempt under a new name. The root is made again each time, as a
// clean-up removes it when it finds it empty.
void CTempStore::TryCreateStore() {
    const auto root = RootFolder();
    if (!root)
        return;
    const QString path = JoinPath(*root, NewFolderName());
    if (!os::MakePrivateFolder(path))
        return;
    // Even a second store of this same process is refused while the first lives.
    const int fd = os::LockFile(JoinPath(path, lockName));
    if (fd < 0) {
        QDir().rmdir(path);
        return;
    }
    folder = path;
    lockFd = fd;
    anchor = std::make_shared<CTempAnchor>(CTempAnchor{os::ProcessId(), ComputerName(), path});
    nextNumber = -1;
    ready = true;
}

std::optional<QString> CTempStore::NewFileName() {
    if (!ready)
        return std::nullopt;
    if (nextNumber < 0)
        nextNumber = HighestStoreNumber(folder) + 1;
    // A sixth digit would make a name that no longer counts as the store's own.
    while (nextNumber <= lastFileNumber) {
        const QString name = QString::asprintf("TMP%05d", nextNumber++);
        const int error = os::CreateNewFile(JoinPath(folder, name));
        if (error == 0)
            return name;
        if (error != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> CTempStore::CopyToNewFile(const QString& name) {
    const std::optional<QString> source = FindFile(name);
    const std::optional<QString> copy = source ? NewFileName() : std::nullopt;
    if (!copy)
        return std::nullopt;
    const QString target = JoinPath(folder, *copy);
    if (!CopyContent(*source, target)) {
        QFile::remove(target);
        return std::nullopt;
    }
    return copy;
}

std::optional<QString> CTempStore::FullPath(const QString& name) const {
    if (!ready || name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return std::nullopt;
    return JoinPath(folder, name);
}

std::optional<QString> CTempStore::FindFile(const QString& name) const {
    const auto path = FullPath(name);
    if (!path || QFileInfo::exists(*path))
        return path;
    const auto entries = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return JoinPath(folder, entry);
    }
    return std::nullopt;
}

void CTempStore::DestroyStore() {
    if (!ready)
        return;
    CleanFolder(folder, lockFd);
    lockFd = -1;
    ready = false;
    folder.clear();
    anchor.reset();
}

void CTempStore::CleanStaleStores() {
    const auto root = RootFolder();
    if (!root)
        return;
    QDir rootDir(*root);
    const auto entries =
        rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : entries) {
        if (!IsStoreFolderName(name))
            continue;
        const QString path = JoinPath(*root, name);
        const int fd = os::LockFile(JoinPath(path, lockName));
        if (fd >= 0)
            CleanFolder(path, fd);
    }
    QDir().rmdir(*root);
}

std::optional<QString> CTempStore::RootFolder() {
    const auto base = UserTempFolder();
    if (!base)
        return std::nullopt;
    const QString root = JoinPath(*base, rootName);
    os::MakePrivateFolder(root);
    if (!os::IsRealFolder(root))
        return std::nullopt;
    return root;
}

bool CTempStore::IsStoreFileName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^TMP[0-9]{5}(\\.|\\z)"));
    return pattern.match(name).hasMatch();
}

bool CTempStore::IsStoreFolderName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^F[0-9]{14}[0-9A-Fa-f]{8}\\z"));
    return pattern.match(name).hasMatch();
}

QString CTempStore::ComputerName() {
    return IdentityComputerName(QSysInfo::machineHostName());
}

// The name is read into a buffer of 15 characters, so a longer one comes back
// empty rather than cut short.
QString CTempStore::IdentityComputerName(const QString& systemName) {
    return systemName.size() > maxComputerNameLength ? QString() : systemName;
}
