#pragma once

#include <QStringList>

#include <functional>

// ovrela-cli align BASE MOVING -o OUTPUT [--points ...] [--opacity P]
// [--keep-aspect] [--json]: the arguments after "align"; usageError reports
// a malformed command line and gives the exit status.
int RunAlignCommand(QStringList args, const std::function<int(const char*)>& usageError);
