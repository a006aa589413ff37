#include "CanvasFixtures.h"
#include "common/PictureFixtures.h"
#include "common/TestRegistry.h"

#include "exchange/LayerCommands.h"
#include "imaging/PictureWorkers.h"
#include "render/CheckerPattern.h"

#include <QFileInfo>
#include <QImageWriter>

#include <cstdlib>

using namespace fixtures;

namespace {

constexpr QRgb blue = 0xFF2040C0;
constexpr QRgb red = 0xFFE02020;
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb frameGrey = 0xFF808080;

// The checkerboard's colour at a window pixel when scrolled by scroll, at a
// zoom whose back buffer is not enlarged.
QRgb CheckerAt(const CanvasKit& kit, QPoint window, QPoint scroll = {}) {
    const CCheckerPatternColors& pattern = kit.settings.CurrentPattern();
    const int column = (window.x() + scroll.x()) / 16;
    const int row = (window.y() + scroll.y()) / 16;
    return CheckerColor((column + row) % 2 == 0 ? pattern.color2 : pattern.color1).rgb();
}

// Straight src blended over an opaque dst.
QRgb Over(QRgb src, QRgb dst) {
    const int a = qAlpha(src);
    const auto mix = [a](int s, int d) { return (s * a + d * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)),
                mix(qBlue(src), qBlue(dst)));
}

// A picture with every pixel different.
QImage Gradient(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) * 4 % 256));
    }
    return image;
}

void SetCanvasColour(CanvasKit& kit, uint32_t colour) {
    kit.doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) { list.Canvas()->color = colour; });
}

// A picture too large to be scaled or decoded during a repaint.
constexpr QSize large(2000, 1100);

// The same scene shown by a canvas that makes everything during its repaint.
void WorkAtOnce(CanvasKit& kit) {
    kit.doc.SetDecodeInBackground(false);
    kit.doc.OnNewDocument();
    kit.doc.InitialUpdateAllViews();
    kit.Ctrl().SetBackgroundWork(false);
}

// Adds the large picture, in memory or from a JPEG file, at (30, 20).
void AddLarge(CanvasKit& kit, bool fromFile) {
    if (!fromFile) {
        kit.AddImage(Gradient(large.width(), large.height()), {30, 20});
        return;
    }
    const QString path = kit.tmp.filePath(QStringLiteral("photo.jpg"));
    if (!QFileInfo::exists(path))
        QImageWriter(path, "jpeg").write(Gradient(large.width(), large.height()));
    QVERIFY(AddImageFile(kit.doc, nullptr, path));
    kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
        list.layers.back()->x = 30;
        list.layers.back()->y = 20;
    });
}

// Repaints until nothing stands in for a picture any more.
bool Completes(CanvasKit& kit) {
    for (int tries = 0; tries < 400; ++tries) {
        QApplication::processEvents(); // the scroll bars settle first
        kit.Grab();
        if (kit.Ctrl().CompositeComplete())
            return true;
        QTest::qWait(25);
    }
    return false;
}

} // namespace

// What the canvas shows: the checkerboard, the canvas colour, the layers as
// the composite has them, enlarged by pixel replication, and the frames only
// while the pointer is over the program.
class TestOvrelaCtrl_Paint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Scrolled to (20, 0), the first column of cells starts at x = -4 and
    // the first row's cells 0, 2, 4 ... keep the background colour.
    void checkerboardMovesWithScrolling() {
        CanvasKit kit;
        kit.AddFill({2000, 0, 10, 10}, 0);
        kit.Ctrl().horizontalScrollBar()->setValue(20);
        QCOMPARE(kit.Ctrl().Geometry().ScrollPosition(), QPoint(20, 0));
        const QImage shot = kit.Grab();
        const CCheckerPatternColors& pattern = kit.settings.CurrentPattern();
        const QRgb c1 = CheckerColor(pattern.color1).rgb();
        const QRgb c2 = CheckerColor(pattern.color2).rgb();
        QCOMPARE(shot.pixel(0, 0), c1);
        QCOMPARE(shot.pixel(11, 0), c1);
        QCOMPARE(shot.pixel(12, 0), c2);
        QCOMPARE(shot.pixel(27, 15), c2);
        QCOMPARE(shot.pixel(28, 0), c1);
        QCOMPARE(shot.pixel(0, 16), c2);
        QCOMPARE(shot.pixel(12, 16), c1);
    }

    void canvasColourIsBlended_data() {
        QTest::addColumn<uint>("colour");
        QTest::newRow("transparent: the checkerboard") << 0x00FF0000u;
        QTest::newRow("opaque: no checkerboard") << 0xFFFF0000u;
        QTest::newRow("half: both") << 0x80FF0000u;
    }
    void canvasColourIsBlended() {
        QFETCH(uint, colour);
        CanvasKit kit;
        SetCanvasColour(kit, colour);
        const QImage shot = kit.Grab();
        // The canvas alone is 100 × 100 pixels, from client (8, 8).
        for (const QPoint window : {QPoint(8, 8), QPoint(30, 20), QPoint(107, 107)}) {
            const QRgb expected = Over(colour, CheckerAt(kit, window));
            QVERIFY2(render::Near(shot.pixel(window), expected, 1),
                     qPrintable(QString::number(shot.pixel(window), 16)));
        }
        QCOMPARE(shot.pixel(108, 50), CheckerAt(kit, {108, 50}));
    }

    // At 100 % the canvas shows exactly the saved composite over the checkerboard.
    void compositeAsSavedOverTheCheckerboard() {
        CanvasKit kit;
        SetCanvasColour(kit, 0x80FFFFFF);
        kit.AddImage(Gradient(60, 40), {10, 10});
        kit.AddImage(Gradient(30, 30), {90, 20});
        kit.AddImage(Gradient(24, 16), {20, 70});
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            static_cast<CKLayerI&>(*list.layers[1]).opacity = 60;
            static_cast<CKLayerI&>(*list.layers[2]).rotation = 1500;
            auto& third = static_cast<CKLayerI&>(*list.layers[3]);
            third.flipHorizontal = true;
            third.negative = true;
            third.rotation = 18000;
        });
        kit.AddFill({30, 30, 40, 30}, 0x8000FF00);
        kit.AddFill({5, 60, 30, 20}, 0xC0C02080);
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            static_cast<CKLayerF&>(*list.layers.back()).ellipse = true;
        });
        bool transparent = false;
        const BitmapPtr composite = kit.doc.RenderDocumentBitmap(transparent);
        QVERIFY(composite && transparent);
        const QImage shot = kit.Grab();
        const QImage& saved = composite->Bitmap();
        int worst = 0;
        for (int y = 0; y < saved.height(); ++y) {
            for (int x = 0; x < saved.width(); ++x) {
                const QPoint window(x + 8, y + 8);
                const QRgb expected = Over(saved.pixel(x, y), CheckerAt(kit, window));
                const QRgb shown = shot.pixel(window);
                worst = std::max(worst, render::ColourDifference(shown, expected));
            }
        }
        QVERIFY2(worst <= 3, qPrintable(QStringLiteral("off by %1").arg(worst)));
    }

    // Over other programs the canvas leaves its empty parts clear: no
    // checkerboard and no canvas colour, while the layers are drawn as ever;
    // back in the window the checkerboard returns.
    void seeThroughCanvasIsClearWhereEmpty() {
        CanvasKit kit;
        SetCanvasColour(kit, 0xFFFF0000);
        kit.AddFill({20, 20, 30, 30}, 0xFF3060C0);
        const auto drawn = [&] {
            QImage shot(kit.Viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            shot.fill(Qt::transparent);
            kit.Viewport()->render(&shot, {}, {}, QWidget::DrawChildren);
            return shot.convertToFormat(QImage::Format_ARGB32);
        };
        kit.Ctrl().SetSeeThrough(true);
        QImage shot = drawn();
        // The canvas alone is 100 × 100 pixels, from client (8, 8).
        QCOMPARE(shot.pixel(8 + 20 + 5, 8 + 20 + 5), 0xFF3060C0u);
        for (const QPoint empty : {QPoint(2, 2), QPoint(8 + 5, 8 + 5), QPoint(8 + 90, 8 + 90)})
            QCOMPARE(qAlpha(shot.pixel(empty)), 0);
        kit.Ctrl().SetSeeThrough(false);
        shot = drawn();
        QCOMPARE(shot.pixel(8 + 5, 8 + 5), 0xFFFF0000u);
        QCOMPARE(qAlpha(shot.pixel(2, 2)), 255);
    }
    // What lies behind an opaque picture or fill is left out, and nothing
    // shows that: the same scene with one pixel of the front picture just
    // short of opaque, which makes it see-through, looks the same.
    void hiddenLayersLeaveNoTrace_data() {
        QTest::addColumn<int>("zoomIndex");
        QTest::newRow("25 %") << 1;
        QTest::newRow("50 %") << 2;
        QTest::newRow("100 %") << 3;
        QTest::newRow("300 %") << 5;
    }
    void hiddenLayersLeaveNoTrace() {
        QFETCH(int, zoomIndex);
        const auto shoot = [zoomIndex](QRgb frontCorner) {
            CanvasKit kit;
            SetCanvasColour(kit, 0xC0FFFFFF);
            kit.AddImage(Gradient(90, 70), {7, 9});
            kit.AddFill({40, 50, 70, 45}, blue);
            QImage front = Gradient(77, 61);
            front.setPixel(76, 60, frontCorner);
            kit.AddImage(front, {21, 23});
            kit.AddFill({30, 5, 33, 27}, 0x80E02020);
            SendAppMessage(&kit.Ctrl(), SetZoomMessage{zoomIndex});
            return kit.Grab();
        };
        const QImage culled = shoot(qRgba(9, 9, 9, 255));
        const QImage whole = shoot(qRgba(9, 9, 9, 254));
        QCOMPARE(culled.size(), whole.size());
        const int worst = render::LargestColourDifference(culled, whole);
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("off by %1").arg(worst)));
    }

    // At 200 % every canvas pixel covers 2 × 2 window pixels and the
    // checkerboard's cells are 32 pixels wide.
    void enlargingReplicatesPixels() {
        CanvasKit kit;
        const QImage picture = Gradient(4, 4);
        kit.AddImage(picture);
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{4});
        const QImage shot = kit.Grab();
        for (int v = 0; v < 4; ++v) {
            for (int u = 0; u < 4; ++u) {
                const QRgb colour = picture.pixel(u, v);
                for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                    QCOMPARE(shot.pixel(QPoint(16 + 2 * u, 16 + 2 * v) + corner), colour);
            }
        }
        const CCheckerPatternColors& pattern = kit.settings.CurrentPattern();
        QCOMPARE(shot.pixel(0, 0), CheckerColor(pattern.color2).rgb());
        QCOMPARE(shot.pixel(31, 0), CheckerColor(pattern.color2).rgb());
        QCOMPARE(shot.pixel(32, 0), CheckerColor(pattern.color1).rgb());
        QCOMPARE(shot.pixel(0, 32), CheckerColor(pattern.color1).rgb());
    }

    // At 50 % the checkerboard keeps its 16 pixels and layers are half as large.
    void reducingKeepsTheCheckerboard() {
        CanvasKit kit;
        kit.AddFill({0, 0, 40, 40}, blue);
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{2});
        const QImage shot = kit.Grab();
        QCOMPARE(shot.pixel(8, 8), blue);
        QCOMPARE(shot.pixel(27, 27), blue);
        QCOMPARE(shot.pixel(28, 20), CheckerAt(kit, {28, 20}));
        QCOMPARE(shot.pixel(15, 40), CheckerAt(kit, {15, 40}));
        QVERIFY(CheckerAt(kit, {15, 40}) != CheckerAt(kit, {16, 40}));
        QCOMPARE(shot.pixel(16, 40), CheckerAt(kit, {16, 40}));
    }

    // The frames show only while the pointer is over the program; coming and
    // going, they do not render the composite again.
    void framesOnlyWhilePointerOverProgram() {
        CanvasKit kit;
        kit.AddFill({20, 20, 50, 50}, blue);
        kit.Select({1});
        const QPoint corner = kit.At(20, 20);
        QCOMPARE(kit.Grab().pixel(corner), blue);

        kit.PointerOverApp(true);
        QImage shot = kit.Grab();
        QSet<QRgb> frame;
        for (int x = corner.x(); x < corner.x() + 50; ++x)
            frame << shot.pixel(x, corner.y());
        QCOMPARE(frame, (QSet<QRgb>{white, frameGrey}));
        QCOMPARE(shot.pixel(kit.At(45, 45)), blue);

        // A change no view was told of stays unseen: only the frames went.
        static_cast<CKLayerF&>(*kit.Layer(1)).color = red;
        kit.PointerOverApp(false);
        shot = kit.Grab();
        QCOMPARE(shot.pixel(corner), blue);
        QCOMPARE(shot.pixel(kit.At(45, 45)), blue);
    }

    void framesStayDuringADrag() {
        CanvasKit kit;
        kit.AddFill({20, 20, 50, 50}, blue);
        kit.Select({1});
        const QPoint from = kit.At(40, 40);
        kit.Press(from);
        kit.MoveTo(from + QPoint(10, 0));
        kit.PointerOverApp(false);
        const QImage shot = kit.Grab();
        const QRgb cornerColour = shot.pixel(kit.At(30, 20));
        QVERIFY(cornerColour == white || cornerColour == frameGrey);
        kit.Release(from + QPoint(10, 0));
    }

    // A layer with the pivot on it is framed in red; the pivot's guides cross
    // the whole window.
    void pivotFramesAndGuides() {
        CanvasKit kit;
        kit.AddImage(Gradient(60, 60), {20, 20});
        kit.AddFill({200, 20, 30, 30}, blue);
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            list.pivotMode = true;
            list.SetPivotPoint({50, 50});
        });
        kit.Select({1, 2});
        kit.PointerOverApp(true);
        const QImage shot = kit.Grab();
        const QSet<QRgb> redDots{white, 0xFFFF0000};
        const QSet<QRgb> greyDots{white, frameGrey};
        const int guideX = int(kit.Ctrl().DocToClient({50.5f, 50.5f}).x);
        QSet<QRgb> pictureFrame, fillFrame, guide;
        for (int i = 0; i < 30; ++i) {
            pictureFrame << shot.pixel(kit.At(21 + i, 20));
            fillFrame << shot.pixel(kit.At(201 + i, 20));
            guide << shot.pixel(guideX, 150 + i);
        }
        QCOMPARE(pictureFrame, redDots);
        QCOMPARE(fillFrame, greyDots);
        QCOMPARE(guide, redDots);
    }

    // The wait cursor shows while pictures are scaled for a new zoom, and not
    // when a repaint only reuses them.
    void waitCursorWhileBuildingPictures() {
        CanvasKit kit;
        kit.AddImage(Gradient(80, 60), {10, 10});
        kit.Grab();
        const int before = kit.prompt.waits;
        kit.Ctrl().SetCompositeDirty();
        kit.Grab();
        QCOMPARE(kit.prompt.waits, before);
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{2});
        kit.Grab();
        QCOMPARE(kit.prompt.waits, before + 1);
        QVERIFY(!kit.prompt.waiting);
        QCOMPARE(kit.Ctrl().ResizeCache().Entries().size(), size_t(1));
        QCOMPARE(kit.Ctrl().ResizeCache().Entries().front()->picture.size(), QSize(40, 30));
    }

    // A picture resized live from a reduced copy, turned about the drag-start
    // centre: the edges the user does not drag stay where they were.
    void liveResizeOfATurnedPicture() {
        CanvasKit kit;
        SetCanvasColour(kit, white);
        kit.settings.useLowRes = true;
        kit.settings.pixelsRealTime = 1000; // 80 × 60 is drawn from a sixteenth of its pixels
        auto picture = QImage(80, 60, QImage::Format_ARGB32);
        picture.fill(red);
        kit.AddImage(picture, {60, 60});
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            static_cast<CKLayerI&>(*list.layers[1]).rotation = 3000;
        });
        kit.Select({1});
        // Points in the picture's own axes, turned with it about its centre.
        const KPointF centre{60 + 39.5f, 60 + 29.5f};
        const auto onScreen = [&](float x, float y) {
            const KPointF p = RotatePoint(centre, {x, y}, 30);
            return kit.At(p.x, p.y);
        };
        const QImage before = kit.Grab();
        const QPoint from = onScreen(139, 75);
        kit.Press(from);
        kit.MoveTo(from + QPoint(26, 15)); // 30 pixels along the picture
        const QImage during = kit.Grab();
        QCOMPARE(kit.Ctrl().LowResCache().Entries().size(), size_t(1));
        QCOMPARE(kit.Ctrl().LowResCache().Entries().front()->picture.size(), QSize(20, 15));
        for (const QImage& shot : {before, during}) {
            QVERIFY(render::Near(shot.pixel(onScreen(66, 89.5f)), red, 40)); // inside the left edge
            QVERIFY(render::Near(shot.pixel(onScreen(53, 89.5f)), white, 40)); // outside it
        }
        // The far side grew.
        QCOMPARE(before.pixel(onScreen(145, 80)), white);
        QCOMPARE(during.pixel(onScreen(145, 80)), red);
        kit.Release(from + QPoint(26, 15));
    }

    // A large picture is shown without waiting for its decode or its scaled
    // copy; once they are made, the canvas shows exactly what it shows when
    // it makes them during the repaint. Its layer has the picture's full size
    // from the start.
    void exactPictureReplacesWhatStoodIn_data() {
        QTest::addColumn<int>("zoomIndex");
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("in memory, 50 %") << 2 << false;
        QTest::newRow("in memory, 100 %") << 3 << false;
        QTest::newRow("jpeg file, 25 %") << 1 << true;
        QTest::newRow("jpeg file, 100 %") << 3 << true;
    }
    void exactPictureReplacesWhatStoodIn() {
        QFETCH(int, zoomIndex);
        QFETCH(bool, fromFile);
        CanvasKit atOnce;
        WorkAtOnce(atOnce);
        SendAppMessage(&atOnce.Ctrl(), SetZoomMessage{zoomIndex});
        AddLarge(atOnce, fromFile);
        QVERIFY(Completes(atOnce)); // at the first repaint
        const QImage expected = atOnce.Grab();

        CanvasKit kit;
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{zoomIndex});
        AddLarge(kit, fromFile);
        const auto layer = std::static_pointer_cast<CKLayerI>(kit.Layer(1));
        QCOMPARE(QSize(layer->naturalWidth, layer->naturalHeight), large);
        QCOMPARE(RectOf(*layer), QRect(QPoint(30, 20), large));
        kit.Grab();
        QVERIFY(!kit.Ctrl().CompositeComplete());
        QVERIFY(Completes(kit));
        QCOMPARE(kit.Grab(), expected);
    }

    // Zoomed to a level not made yet, the level made before stands in,
    // scaled, until the new one is there.
    void nearestLevelStandsInWhileZooming() {
        CanvasKit atOnce;
        WorkAtOnce(atOnce);
        SetCanvasColour(atOnce, white);
        atOnce.AddFill({30, 20, 1, 1});
        AddLarge(atOnce, false);
        SendAppMessage(&atOnce.Ctrl(), SetZoomMessage{2});
        QVERIFY(Completes(atOnce));
        const QImage expected = atOnce.Grab();

        CanvasKit kit;
        SetCanvasColour(kit, white);
        // A fill hidden behind the picture first, so that the picture is not
        // a new project's first and the view stays at 100 % instead of fitting.
        kit.AddFill({30, 20, 1, 1});
        AddLarge(kit, false);
        QVERIFY(Completes(kit));
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{2});
        const QImage standIn = kit.Grab();
        QVERIFY(!kit.Ctrl().CompositeComplete());
        // Inside the picture the level standing in shows nearly what the
        // new one will; outside it the canvas is as it will be.
        for (const QPoint at : {QPoint(100, 100), QPoint(300, 200), QPoint(400, 250)})
            QVERIFY(render::Near(standIn.pixel(at), expected.pixel(at), 16));
        QCOMPARE(standIn.pixel(18, 100), expected.pixel(18, 100));
        QVERIFY(Completes(kit));
        QCOMPARE(kit.Grab(), expected);
    }

    // The layer, the document or the window may go while a picture is still
    // being decoded and scaled; what was under way is dropped unseen.
    void goesWhilePicturesAreMade_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("layer deleted") << "layer";
        QTest::newRow("document closed") << "document";
        QTest::newRow("window closed") << "window";
    }
    void goesWhilePicturesAreMade() {
        QFETCH(QString, what);
        CanvasKit kit;
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{2});
        AddLarge(kit, true);
        kit.Grab();
        if (what == "layer") {
            kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) { list.layers.pop_back(); });
        } else if (what == "document") {
            kit.doc.OnNewDocument();
            kit.doc.InitialUpdateAllViews();
        } else {
            kit.view.reset();
        }
        PictureWorkers().waitForDone();
        QTest::qWait(50);
        if (!kit.view)
            return;
        const QImage shot = kit.Grab();
        QVERIFY(Completes(kit));
        QCOMPARE(shot.pixel(300, 200), CheckerAt(kit, {300, 200}));
    }
};

VITRELLE_TEST(TestOvrelaCtrl_Paint);
#include "tst_OvrelaCtrl_Paint.moc"
