#include "imaging/UserTempFolder.h"

#include "imaging/PathNames.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder is ours when it is a real directory owned by this user; looser
// permissions of our own folder are tightened.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat info {};
    if (lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    if ((info.st_mode & 0077) != 0 && chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

std::optional<QString> UserTempFolder() {
    const QString path =
        JoinPath(QDir::tempPath(), QStringLiteral("vitrelle-%1").arg(qulonglong(getuid())));
    const QByteArray native = QFile::encodeName(path);
    // mkdir never follows a symbolic link planted at the name; it fails with
    // EEXIST, and the check below then rejects the link.
    mkdir(native.constData(), 0700);
    if (!IsPrivateFolder(native))
        return std::nullopt;
    return path;
}
