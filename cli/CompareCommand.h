#pragma once

#include <QStringList>

// ovrela-cli compare A B [--threshold T] [--antialiasing] [--diff OUT] [--json]
//
// Compares two pictures, or the composites of two projects, over the size of
// the larger and prints the differing pixels, their percentage and the largest
// difference. Exit status 0 when they match, 1 when they differ, 2 on any
// error (a usage error, a file that is missing, unreadable or not a picture, a
// highlight picture that cannot be written).
int RunCompare(QStringList args);
