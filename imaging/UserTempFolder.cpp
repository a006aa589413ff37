#include "imaging/UserTempFolder.h"

#include "imaging/PathNames.h"
#include "imaging/Platform.h"

std::optional<QString> UserTempFolder() {
    const QString name = QStringLiteral("vitrelle-%1").arg(os::UserId());
    for (const QString& base : os::TempFolders()) {
        const QString path = JoinPath(base, name);
        // Making the folder never follows a symbolic link planted at the name.
        // A name already there is judged as it is, never passed over, so that
        // a planted one cannot send the program elsewhere; a system folder
        // that takes no folders at all is passed over.
        if (!os::MakePrivateFolder(path) && !os::NameTaken(path))
            continue;
        if (!os::IsUsersPrivateFolder(path))
            return std::nullopt;
        return path;
    }
    return std::nullopt;
}
