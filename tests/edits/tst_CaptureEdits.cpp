/*
 * Tests turning a captured screen area into a layer. They cover where it lands on the canvas for a
 * given window position, scroll and zoom, the rectangle a drag selects, and the name made from the
 * capture time. They also check the single undo step that adds the picture. A helper document
 * starts new and can add fills as separate edits, while Pattern makes pictures whose pixel colours
 * come from their coordinates, so the stored bitmap can be compared pixel for pixel.
 */
#include "common/FakePrompt.h"
#include "common/TestRegistry.h"
#include "document/OvrelaDoc.h"
#include "edits/CaptureEdits.h"
#include "imaging/BitmapHolder.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QTest>

using namespace fixtures;

namespace {

// A picture whose every pixel tells where it is.
QImage Pattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    }
    return image;
}

// Front() gives null when the top layer is not an image layer, so tests check it before use;
// Count() includes the new document's first layer.
struct Document {
    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};

    Document() { doc.OnNewDocument(); }
    // A fill at (x, y), 200 × 100, as one edit.
    void AddFill(int x, int y) {
        auto fill = std::make_shared<CKLayerF>(nullptr);
        fill->x = x;
        fill->y = y;
        fill->width = 200;
        fill->height = 100;
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) { list.layers.push_back(fill); });
    }
    const CKLayerI* Front() const {
        return dynamic_cast<const CKLayerI*>(doc.Current()->layers.back().get());
    }
    int Count() const { return doc.Current()->Count(); }
};

} // namespace

// A captured screen area becomes a layer: where it lies on the canvas, its
// name, and the one undo step that adds it.
class TestCaptureEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placement_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QPoint>("windowOrigin");
        QTest::addColumn<QPointF>("docAtOrigin");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<double>("scaleX");
        QTest::addColumn<double>("scaleY");
        // The canvas's window shows document point (-8, -8) at its top-left
        // at 100 % unscrolled: its margin.
        QTest::newRow("100 %") << QRect(300, 200, 64, 32) << QSize(64, 32) << QPoint(100, 50)
                               << QPointF(-8, -8) << 1.0 << QPoint(192, 142) << 1.0 << 1.0;
        // Rows follow position = (area corner − window origin) / zoom + document point at the
        // window's corner, rounded: at 100 % (300, 200) − (100, 50) + (−8, −8) gives (192, 142),
        // and scrolled to (492, 12) it gives (692, 162).
        QTest::newRow("scrolled") << QRect(300, 200, 64, 32) << QSize(64, 32) << QPoint(100, 50)
                                  << QPointF(492, 12) << 1.0 << QPoint(692, 162) << 1.0 << 1.0;
        QTest::newRow("left of and above the window")
            << QRect(40, 20, 10, 10) << QSize(10, 10) << QPoint(100, 50) << QPointF(-8, -8) << 1.0
            << QPoint(-68, -38) << 1.0 << 1.0;
        // At 200 %, (200, 150) / 2 + (−8, −8) is (92, 67), and the scale is the area width over
        // picture width times zoom: 64 / (64 × 2) = 0.5.
        QTest::newRow("200 %: half the size")
            << QRect(300, 200, 64, 32) << QSize(64, 32) << QPoint(100, 50) << QPointF(-8, -8) << 2.0
            << QPoint(92, 67) << 0.5 << 0.5;
        QTest::newRow("50 %: twice the size")
            << QRect(300, 200, 64, 32) << QSize(64, 32) << QPoint(100, 50) << QPointF(-16, -16)
            << 0.5 << QPoint(384, 284) << 2.0 << 2.0;
        // (100, 101) / 3 is about (33.3, 33.7), rounded to (33, 34), and the scale is 30 / (30 ×
        // 3) = 1/3.
        QTest::newRow("300 %: to the nearest pixel")
            << QRect(200, 151, 30, 30) << QSize(30, 30) << QPoint(100, 50) << QPointF(0, 0) << 3.0
            << QPoint(33, 34) << 1.0 / 3 << 1.0 / 3;
        // A picture with twice the area's pixels gets scale 64 / (128 × 1) = 0.5 and keeps the 100
        // % position.
        QTest::newRow("two pixels a point")
            << QRect(300, 200, 64, 32) << QSize(128, 64) << QPoint(100, 50) << QPointF(-8, -8)
            << 1.0 << QPoint(192, 142) << 0.5 << 0.5;
    }
    void placement() {
        QFETCH(QRect, area);
        QFETCH(QSize, picture);
        QFETCH(QPoint, windowOrigin);
        QFETCH(QPointF, docAtOrigin);
        QFETCH(double, zoom);
        QFETCH(QPoint, position);
        QFETCH(double, scaleX);
        QFETCH(double, scaleY);
        // The middle field is the document point shown at the window's top-left, passed as floats.
        const CScreenView view{
            windowOrigin, {float(docAtOrigin.x()), float(docAtOrigin.y())}, zoom};
        const CCapturePlacement placed = PlaceCapture(area, picture, view);
        QCOMPARE(placed.position, position);
        QCOMPARE(placed.scaleX, scaleX);
        QCOMPARE(placed.scaleY, scaleY);
    }

    void draggedArea_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("area");
        QTest::newRow("down right") << QPoint(10, 20) << QPoint(110, 70) << QRect(10, 20, 100, 50);
        QTest::newRow("up left") << QPoint(110, 70) << QPoint(10, 20) << QRect(10, 20, 100, 50);
        QTest::newRow("up right") << QPoint(10, 70) << QPoint(110, 20) << QRect(10, 20, 100, 50);
        // Any drag direction gives the same normalised rectangle; a click or a straight line gives
        // zero width or height, which counts as empty.
        QTest::newRow("a click: nothing")
            << QPoint(10, 20) << QPoint(10, 20) << QRect(10, 20, 0, 0);
        QTest::newRow("a line: nothing")
            << QPoint(10, 20) << QPoint(90, 20) << QRect(10, 20, 80, 0);
    }
    void draggedArea() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRect, area);
        QCOMPARE(DraggedArea(from, to), area);
        QCOMPARE(DraggedArea(from, to).isEmpty(), area.width() == 0 || area.height() == 0);
    }

    // The name holds the capture's date and time, with dots between the parts of the time, and
    // becomes the new layer's display name unchanged.
    void nameTellsTheTime() {
        const QDateTime when(QDate(2026, 12, 17), QTime(9, 41, 5));
        QCOMPARE(CaptureLayerName(when), QStringLiteral("画面 2026-12-17 09.41.05"));
        // The name is kept whole as the layer's name.
        Document d;
        QVERIFY(AddCapturedPicture(d.doc, nullptr, Pattern(4, 4), CaptureLayerName(when),
                                   std::nullopt, std::nullopt));
        QCOMPARE(d.Front()->GetDisplayName(), CaptureLayerName(when));
    }

    // The picture enters the store with exactly its pixels, in front and
    // selected, as one step that undo takes back.
    void addsOneStep() {
        Document d;
        d.AddFill(0, 0);
        const int steps = d.doc.undo->currentIndex;
        const QImage picture = Pattern(37, 23);
        // The placement holds the position and the horizontal and vertical scales; the layer takes
        // them as given, with its natural size from the picture, 37 × 23.
        const CCapturePlacement placed{QPoint(-5, 40), 0.5, 2};
        QVERIFY(AddCapturedPicture(d.doc, nullptr, picture, QStringLiteral("画面"), placed,
                                   std::nullopt));
        QCOMPARE(d.doc.undo->currentIndex, steps + 1);
        // Three layers: the first layer, the fill and the capture, which lies at index 2 and is
        // the only one selected.
        QCOMPARE(d.Count(), 3);
        const CKLayerI* layer = d.Front();
        QVERIFY(layer);
        QCOMPARE(d.doc.Current()->selection, std::vector<uint32_t>{2});
        QCOMPARE(QRect(layer->x, layer->y, layer->naturalWidth, layer->naturalHeight),
                 QRect(-5, 40, 37, 23));
        QCOMPARE(layer->scaleX, 0.5f);
        QCOMPARE(layer->scaleY, 2.0f);
        const BitmapPtr stored = d.doc.cacheMan->GetImage(layer->imageKey);
        QVERIFY(stored);
        // Converted to the pattern's format first, so that only the pixels are compared.
        QCOMPARE(stored->Bitmap().convertToFormat(QImage::Format_RGB32), picture);

        // One undo removes the capture and returns to the step after the fill.
        d.doc.Undo();
        QCOMPARE(d.doc.undo->currentIndex, steps);
        QCOMPARE(d.Count(), 2);
    }

    // Without a placement it goes toward a point as a pasted picture does:
    // right and down only, its centre on the point.
    void unplacedGoesTowardThePoint_data() {
        QTest::addColumn<QPoint>("toward");
        QTest::addColumn<QPoint>("position");
        // For a 40 × 20 picture the corner is the point minus half the size: (300, 200) gives
        // (280, 190), while (5, 5) would give (−15, −5) and is expected at (0, 0).
        QTest::newRow("centre on the point") << QPoint(300, 200) << QPoint(280, 190);
        QTest::newRow("never left or up") << QPoint(5, 5) << QPoint(0, 0);
    }
    void unplacedGoesTowardThePoint() {
        QFETCH(QPoint, toward);
        QFETCH(QPoint, position);
        Document d;
        d.AddFill(0, 0);
        QVERIFY(AddCapturedPicture(d.doc, nullptr, Pattern(40, 20), QStringLiteral("画面"),
                                   std::nullopt, toward));
        QCOMPARE(QPoint(d.Front()->x, d.Front()->y), position);
    }

    // A null picture makes the call return false, with no undo step and no layer added.
    void emptyPictureChangesNothing() {
        Document d;
        const int steps = d.doc.undo->currentIndex;
        QVERIFY(!AddCapturedPicture(d.doc, nullptr, QImage(), QStringLiteral("画面"), std::nullopt,
                                    std::nullopt));
        QCOMPARE(d.doc.undo->currentIndex, steps);
        QCOMPARE(d.Count(), 1);
    }
};

VITRELLE_TEST(TestCaptureEdits);
#include "tst_CaptureEdits.moc"
