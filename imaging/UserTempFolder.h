#pragma once

#include <QString>

#include <optional>

// The program's temporary files live in a folder only this user can reach:
// <system temp>/vitrelle-<uid>, mode 0700, owned by the user and not a symbolic
// link. The system temporary folder is $TMPDIR, or /tmp when that is unset,
// relative, missing or takes no folders. It is shared between users, so a
// folder of a fixed name there is never trusted as found. Returns nothing when
// the folder cannot be made safe (for example when another user owns that name).
std::optional<QString> UserTempFolder();
