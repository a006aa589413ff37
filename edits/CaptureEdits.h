#pragma once

#include "model/Geometry.h"

#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class CDocView;
class COvrelaDoc;

// Where the canvas's window shows the document on the screen: the screen
// point of its top-left window pixel, the document point there, and the
// zoom (window pixels a document pixel covers).
struct CScreenView {
    QPoint windowOrigin;
    KPointF docAtOrigin;
    double zoom = 1;
};

// A captured picture's place on the canvas: its top-left document pixel and
// the scale that makes it cover on the canvas the screen area it came from.
struct CCapturePlacement {
    QPoint position;
    double scaleX = 1;
    double scaleY = 1;

    bool operator==(const CCapturePlacement&) const = default;
};

// The placement of a picture of pictureSize pixels taken from area (screen
// points; the picture has more pixels than points on a high-density screen)
// so that the canvas, as view shows it, draws it right where it was.
CCapturePlacement PlaceCapture(const QRect& area, QSize pictureSize, const CScreenView& view);

// "画面 2026-12-17 09.41.05": a captured picture's layer name, by its time.
QString CaptureLayerName(const QDateTime& when);

// Adds picture as a new image layer named name, in front and selected, as
// one undo step: placed as given, or else moved toward the document point
// toward as pasted pictures are (right and down only). False, and nothing
// changed, when the picture cannot be stored.
bool AddCapturedPicture(COvrelaDoc& doc, CDocView* sender, const QImage& picture,
                        const QString& name, const std::optional<CCapturePlacement>& placement,
                        std::optional<QPoint> toward);

// The area a drag from one screen point to another chooses: the pixels
// between them, the far one excluded, in whichever direction it went.
QRect DraggedArea(QPoint from, QPoint to);
