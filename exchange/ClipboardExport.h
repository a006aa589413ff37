#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class CCacheMan;
class CKLayerList;

// The pictures a copy offers other programs, drawn from the selected layers of
// a list (all of them when none is selected; the list's render marks change)
// over the area they cover: the whole canvas when the canvas is among them,
// else the union of their boxes.

// The area a copy of list covers; its pictures are offered only when a bitmap
// of that size fits under the pixel memory ceiling.
QRect CopiedAreaOf(CKLayerList& list);
bool CopiedAreaFits(CKLayerList& list);

// The copied area with its transparency, premultiplied; null when it cannot
// be drawn or would pass the pixel memory ceiling.
QImage RenderCopiedArea(const std::shared_ptr<CKLayerList>& list,
                        const std::shared_ptr<CCacheMan>& cacheMan);

// The copied area as PNG bytes with its transparency; empty when it cannot be
// encoded.
QByteArray EncodeAreaPng(const QImage& area);

// PNG bytes written as a file into the export folder; its path, or nothing
// when it cannot be written.
std::optional<QString> WriteExportFile(const QByteArray& png);

// The copied area drawn over white, for programs that take a plain bitmap.
QImage OnWhite(const QImage& area);

// A bitmap as the bytes of a BMP file; empty when it cannot be encoded.
QByteArray EncodeBmp(const QImage& bitmap);

// "ovrela_MMDDhhmmssmmm.png" for the local time.
QString ExportFileName(const QDateTime& time);
