#pragma once

#include <QString>

// The clipboard and drag formats of the program's own layer blocks: the
// self-contained block other instances read, and the block naming store files
// that only the same instance may take.
inline const QString layerClipboardFormat = QStringLiteral("pelmora:ovrela");
inline const QString internalClipboardFormat = QStringLiteral("pelmora:ovrela_internal");
// Virtual files dragged from other programs.
inline const QString fileGroupDescriptorFormat = QStringLiteral("FileGroupDescriptorW");
inline const QString fileContentsFormat = QStringLiteral("FileContents");
