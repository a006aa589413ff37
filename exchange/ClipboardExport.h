#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class CCacheMan;
class CKLayerList;

// The pictures a copy offers other programs, drawn from the selected layers of
// a list (all of them when none is selected; the list's render marks change)
// over the area they cover: the whole canvas when the canvas is among them,
// else the union of their boxes.

// The copied area with its transparency, premultiplied; null when it cannot
// be drawn.
QImage RenderCopiedArea(const std::shared_ptr<CKLayerList>& list,
                        const std::shared_ptr<CCacheMan>& cacheMan);

// The copied area as a PNG file written into the export folder; its path, or
// nothing when it cannot be written.
std::optional<QString> WriteExportFile(const QImage& area);

// The copied area drawn over white, for programs that take a plain bitmap.
QImage OnWhite(const QImage& area);

// "ovrela_MMDDhhmmssmmm.png" for the local time.
QString ExportFileName(const QDateTime& time);
