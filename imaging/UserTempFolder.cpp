#include "imaging/UserTempFolder.h"

#include "imaging/PathNames.h"
#include "imaging/Platform.h"

#include <QDir>

std::optional<QString> UserTempFolder() {
    const QString path =
        JoinPath(QDir::tempPath(), QStringLiteral("vitrelle-%1").arg(os::UserId()));
    // Making the folder never follows a symbolic link planted at the name; the
    // check below then rejects the link.
    os::MakePrivateFolder(path);
    if (!os::IsUsersPrivateFolder(path))
        return std::nullopt;
    return path;
}
