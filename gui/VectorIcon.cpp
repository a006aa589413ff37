/*
 * Draws toolbar icons in code rather than from images. Each glyph is a function that paints in a
 * 16-unit square, and CVectorIconEngine maps that square onto whatever rectangle or pixmap size Qt
 * asks for, so icons stay sharp at any size and device pixel ratio. GlyphIcon picks the drawing
 * for a catalog glyph, and CommandIcon looks up a command's glyph first. Disabled icons are the
 * same drawing at lower opacity.
 */
#include "gui/VectorIcon.h"

#include "gui/CommandCatalog.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Holds one drawing function; every request for a picture, whether painted directly or as a
// pixmap, goes through paint.
class CVectorIconEngine : public QIconEngine {
public:
    explicit CVectorIconEngine(IconPainter draw) : draw(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // save and restore keep the transform, opacity and render hints that this method and the
        // drawing functions change from leaking into the caller's painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        const qreal side = qMin(rect.width(), rect.height());
        // Fits the 16-unit square into the largest centred square of rect. For a 24×16 rect, side
        // is 16, the drawing moves 4 to the right and is scaled by 1. For a 32×32 rect it is
        // scaled by 2.
        painter->translate((rect.width() - side) / 2, (rect.height() - side) / 2);
        painter->scale(side / 16.0, side / 16.0);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        draw(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The pixmap has size*scale device pixels but, with its device pixel ratio set, is painted
        // in the logical units of size. For 16×16 at scale 2 it holds 32×32 pixels, painted
        // through a 16×16 rectangle.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        // The pixmap starts transparent, so only the drawn shapes show.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // The copy shares only the drawing function.
    QIconEngine* clone() const override { return new CVectorIconEngine(draw); }

private:
    IconPainter draw;
};

const QColor ink(40, 48, 60);
const QColor accent(36, 120, 200);
const QColor paper(250, 250, 250);

// Widths are in the 16-unit space, so strokes scale with the icon; caps and joins are round.
QPen Pen(const QColor& color, qreal width = 1.2) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Save(QPainter& p) {
    p.setPen(Pen(ink));
    p.setBrush(accent);
    // The shapes are drawn in order, so the light rectangle at the top and the dark one at the
    // bottom lie over the filled body.
    p.drawRoundedRect(QRectF(2, 2, 12, 12), 1.5, 1.5);
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 2, 7, 5));
    p.setBrush(ink);
    p.drawRect(QRectF(5, 10, 6, 4));
}

void CurvedArrow(QPainter& p, bool mirrored) {
    // Mirroring maps x to 16 - x, so the redo arrow is the undo arrow flipped left to right. The
    // engine's restore removes this transform afterwards.
    if (mirrored) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(Pen(accent, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(4, 7);
    path.cubicTo(7, 3.5, 13, 4.5, 13, 9.5);
    path.cubicTo(13, 12, 11, 13.5, 9, 13.5);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    // The head is a filled triangle around the path's starting point at (4, 7).
    p.drawPolygon(QPolygonF({QPointF(1.5, 3), QPointF(7, 4.5), QPointF(3, 9.5)}));
}

void Cut(QPainter& p) {
    p.setPen(Pen(ink, 1.3));
    p.drawLine(QPointF(5, 1.5), QPointF(10.5, 10));
    p.drawLine(QPointF(11, 1.5), QPointF(5.5, 10));
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(accent, 1.5));
    p.drawEllipse(QPointF(4.5, 12), 2.3, 2.3);
    p.drawEllipse(QPointF(11.5, 12), 2.3, 2.3);
}

void Page(QPainter& p, const QRectF& r) {
    p.setPen(Pen(ink));
    p.setBrush(paper);
    p.drawRect(r);
    p.setPen(Pen(accent, 1));
    // Draws one line every 2.5 units while above the bottom margin. For the page with top 1.5 and
    // height 10, the lines fall at 4, 6.5 and 9, since 11.5 is not below 10.5.
    for (qreal y = r.top() + 2.5; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void Copy(QPainter& p) {
    Page(p, QRectF(2, 1.5, 8, 10));
    // The second page is drawn later, so it covers part of the first.
    Page(p, QRectF(6, 4.5, 8, 10));
}

void Paste(QPainter& p) {
    p.setPen(Pen(ink));
    p.setBrush(QColor(196, 150, 90));
    p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
    p.setBrush(ink);
    p.drawRect(QRectF(4, 1, 5, 3));
    Page(p, QRectF(7, 6.5, 7.5, 8.5));
}

void Picture(QPainter& p) {
    p.setPen(Pen(ink));
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 3, 11, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 160, 90));
    p.drawPolygon(
        QPolygonF({QPointF(2, 11.5), QPointF(6, 6.5), QPointF(9, 10), QPointF(12, 11.5)}));
    p.setBrush(QColor(240, 180, 40));
    p.drawEllipse(QPointF(9.5, 5.8), 1.3, 1.3);
}

// A small "+" in the bottom-right corner: the command adds a layer.
void PlusBadge(QPainter& p) {
    // The disc reaches 12.5 + 3.3 = 15.8, inside the 16-unit square. Callers draw the badge last
    // so that it covers their shape.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 150, 60));
    p.drawEllipse(QPointF(12.5, 12.5), 3.3, 3.3);
    p.setPen(Pen(Qt::white, 1.4));
    p.drawLine(QPointF(12.5, 10.7), QPointF(12.5, 14.3));
    p.drawLine(QPointF(10.7, 12.5), QPointF(14.3, 12.5));
}

void FillShape(QPainter& p, bool ellipse) {
    p.setPen(Pen(ink));
    // A translucent fill, with alpha 150 of 255, in the accent blue, so the outline and anything
    // beneath show through.
    p.setBrush(QColor(36, 120, 200, 150));
    const QRectF r(1.5, 2.5, 11, 9);
    if (ellipse)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

void Pivot(QPainter& p) {
    p.setPen(Pen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 50, 50));
    p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
}

// A straight rule lying diagonally, with its ticks.
void Ruler(QPainter& p) {
    p.save();
    // Rotating about the centre (8, 8) lays the rule diagonally. Its own save and restore keep the
    // rotation to the rule alone.
    p.translate(8, 8);
    p.rotate(-45);
    p.setPen(Pen(ink));
    p.setBrush(QColor(230, 190, 80));
    p.drawRect(QRectF(-7.5, -2.5, 15, 5));
    // Ticks fall at -5, -3, -1, 1, 3 and 5 along the rule's length, each starting at its top edge.
    for (int tick = -5; tick <= 5; tick += 2)
        p.drawLine(QPointF(tick, -2.5), QPointF(tick, tick % 4 == 1 ? 0.5 : -0.5));
    p.restore();
}

// Two boxes whose edges meet on a guide line.
void Snap(QPainter& p) {
    p.setPen(Pen(ink));
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 2.5, 6, 5));
    p.setBrush(QColor(230, 190, 80));
    p.drawRect(QRectF(7.5, 8.5, 6, 5));
    p.setPen(Pen(QColor(220, 0, 180), 1.4));
    // The guide runs at x = 7.5, where the first box's right edge and the second box's left edge
    // lie.
    p.drawLine(QPointF(7.5, 0.5), QPointF(7.5, 15.5));
}

} // namespace

QIcon VectorIcon(IconPainter paint) {
    return QIcon(new CVectorIconEngine(std::move(paint)));
}

QIcon GlyphIcon(CommandGlyph glyph) {
    // The switch has no default, so every glyph is listed. None leaves the switch and gets the
    // null icon below.
    switch (glyph) {
    case CommandGlyph::Save:
        return VectorIcon(Save);
    case CommandGlyph::Undo:
        return VectorIcon([](QPainter& p) { CurvedArrow(p, false); });
    case CommandGlyph::Redo:
        return VectorIcon([](QPainter& p) { CurvedArrow(p, true); });
    case CommandGlyph::Cut:
        return VectorIcon(Cut);
    case CommandGlyph::Copy:
        return VectorIcon(Copy);
    case CommandGlyph::Paste:
        return VectorIcon(Paste);
    case CommandGlyph::AddPicture:
        return VectorIcon([](QPainter& p) {
            Picture(p);
            PlusBadge(p);
        });
    case CommandGlyph::AddRect:
        return VectorIcon([](QPainter& p) {
            FillShape(p, false);
            PlusBadge(p);
        });
    case CommandGlyph::AddEllipse:
        return VectorIcon([](QPainter& p) {
            FillShape(p, true);
            PlusBadge(p);
        });
    case CommandGlyph::Pivot:
        return VectorIcon(Pivot);
    case CommandGlyph::Ruler:
        return VectorIcon(Ruler);
    case CommandGlyph::Snap:
        return VectorIcon(Snap);
    case CommandGlyph::None:
        break;
    }
    return {};
}

QIcon CommandIcon(int command) {
    // A command the catalog does not describe gets an empty description with glyph None, and
    // therefore a null icon.
    return GlyphIcon(DescribeCommand(command).glyph);
}
