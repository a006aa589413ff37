#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

// The names of the virtual files a file-group descriptor announces: a 32-bit
// count, then one 592-byte descriptor per file whose name (260 UTF-16 units,
// ended by a zero) starts at byte 72. Nothing when the count does not fit the
// bytes given.
std::optional<QStringList> ParseFileGroupDescriptor(const QByteArray& block);
