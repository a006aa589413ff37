#pragma once

#include <QString>

// The clipboard and drag formats of the program's own layer blocks: the
// self-contained block other instances read, and the block naming store files
// that only the same instance may take.
inline const QString layerClipboardFormat = QStringLiteral("pelmora:ovrela");
inline const QString internalClipboardFormat = QStringLiteral("pelmora:ovrela_internal");
// Asked for by an instance that took dragged layers as a move, once it holds
// them: the source deletes its layers only then.
inline const QString moveConfirmationFormat = QStringLiteral("pelmora:ovrela_moved");

// Formats other programs offer under names of the Windows clipboard; Qt on
// Windows hands them over under these MIME names.
inline QString WindowsClipboardFormat(const QString& name) {
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(name);
}
inline const QString fileGroupDescriptorFormat =
    WindowsClipboardFormat(QStringLiteral("FileGroupDescriptorW"));
inline const QString fileContentsFormat = WindowsClipboardFormat(QStringLiteral("FileContents"));
inline const QString dibFormat = WindowsClipboardFormat(QStringLiteral("DeviceIndependentBitmap"));

// A link dragged from a browser: the URL, a line break and the title, in UTF-16.
inline const QString mozUrlFormat = QStringLiteral("text/x-moz-url");
