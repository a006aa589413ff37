/*
 * Tests CBackgroundLevels, which makes scaled copies of image layers on the shared PictureWorkers
 * pool. It puts each copy into a CImageResizeCache and records its opaque extent in COpaqueAreas.
 * A repaint brackets its requests with BeginPass and EndPass: repeated requests count once, and in
 * the tested case nothing runs on the pool until EndPass. Work that the next pass does not request
 * again, or that CancelAll drops, never arrives. Each result is compared with what
 * CImageResizeCache::Create makes directly, and levelBuilt signals each arrival.
 */
#include "RenderFixtures.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "imaging/PictureWorkers.h"
#include "render/ApplyEffectCache.h"
#include "render/BackgroundLevels.h"

#include <QSignalSpy>
#include <QTest>

using namespace render;

// Zoom levels made on the picture workers: the picture that arrives is the
// one the repaint would have made itself, and work no longer wanted goes.
class TestBackgroundLevels : public QObject {
    Q_OBJECT

    std::unique_ptr<fixtures::ScopedTmpDir> folder;
    std::shared_ptr<CCacheMan> cacheMan;
    // Only used to make the expected picture synchronously through Create.
    CApplyEffectCache effects;
    QImage photo;
    QString key;

    std::shared_ptr<CKLayerI> Layer() { return ImageLayer(cacheMan, key, photo); }
    QImage Stored() { return cacheMan->GetImage(key)->Bitmap(); }

private Q_SLOTS:
    void init() {
        folder = std::make_unique<fixtures::ScopedTmpDir>();
        cacheMan = NewCacheMan();
        // Every channel stays within 0..255 (x*2 up to 238, y*3 up to 237, alpha 255 − x from 255
        // down to 136), so scaling averages pixels of differing colour and transparency.
        photo = QImage(120, 80, QImage::Format_ARGB32);
        for (int y = 0; y < photo.height(); ++y) {
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgba(x * 2, y * 3, (x + y) % 256, 255 - x));
        }
        key = AddPicture(*cacheMan, photo);
    }
    void cleanup() {
        // The pool is waited on and queued events delivered before the cache manager goes, so no
        // late result reaches it or the next test.
        PictureWorkers().waitForDone();
        QCoreApplication::processEvents();
        cacheMan.reset();
        folder.reset();
    }

    void arrivesAsMadeAtOnce_data() {
        QTest::addColumn<QString>("look");
        QTest::addColumn<float>("zoom");
        QTest::newRow("half") << "" << 0.5f;
        QTest::newRow("scaled, faded, smooth") << "scaled" << 0.25f;
        QTest::newRow("negative and flipped") << "effects" << 0.5f;
        QTest::newRow("turned a half: both flips") << "half turn" << 0.125f;
    }
    void arrivesAsMadeAtOnce() {
        QFETCH(QString, look);
        QFETCH(float, zoom);
        const auto layer = Layer();
        // look selects what the layer carries besides its zoom; an empty look keeps the plain
        // layer.
        if (look == "scaled") {
            layer->SetScaleXValue(0.7f, false);
            layer->opacity = 60;
            layer->interpolate = true;
        }
        if (look == "effects") {
            layer->negative = true;
            layer->flipHorizontal = true;
        }
        if (look == "half turn")
            layer->rotation = 18000;
        // A separate cache makes the expected picture directly, so the background result is
        // compared against an independent build.
        CImageResizeCache atOnce;
        const QImage expected = atOnce.Create(*cacheMan, effects, layer, zoom);
        CImageResizeCache cache;
        COpaqueAreas opaque;
        CBackgroundLevels levels(cache, opaque);
        QSignalSpy built(&levels, &CBackgroundLevels::levelBuilt);
        // Earlier pool work is finished first, so the active thread count below reflects only this
        // request.
        PictureWorkers().waitForDone();
        levels.BeginPass();
        levels.Request(layer, zoom, Stored());
        QVERIFY(levels.IsPending(*layer, zoom));
        // Two requests during one pass still leave one pending job.
        levels.Request(layer, zoom, Stored()); // asked again: still one
        QCOMPARE(levels.PendingCount(), 1);
        // Nothing takes a core from the repaint that asked while it draws.
        QCOMPARE(PictureWorkers().activeThreadCount(), 0);
        levels.EndPass();
        // Waits up to 10 s for the pool to deliver the level.
        QVERIFY(built.wait(10000));
        QCOMPARE(levels.PendingCount(), 0);
        // The lookup is done inside a pass on the cache, as a repaint would do it.
        cache.BeginPass();
        const auto found = cache.Find(*layer, zoom);
        QVERIFY(found);
        QCOMPARE(*found, expected);
        // Worked out beside the picture, as a repaint would have found it.
        QCOMPARE(opaque.Of(*found), OpaqueExtent(expected));
    }

    // Work a repaint did not ask for again is dropped at its end, and all of
    // it when the cache is cleared; nothing arrives of it.
    void unaskedWorkIsCancelled_data() {
        QTest::addColumn<bool>("clear");
        QTest::newRow("a pass without it") << false;
        QTest::newRow("cleared") << true;
    }
    void unaskedWorkIsCancelled() {
        QFETCH(bool, clear);
        CImageResizeCache cache;
        COpaqueAreas opaque;
        CBackgroundLevels levels(cache, opaque);
        QSignalSpy built(&levels, &CBackgroundLevels::levelBuilt);
        const auto wanted = Layer();
        const auto gone = Layer();
        // Opacity 30 makes this a request distinct from wanted, though both use the same picture
        // and zoom.
        gone->opacity = 30;
        levels.BeginPass();
        levels.Request(wanted, 0.5f, Stored());
        levels.Request(gone, 0.5f, Stored());
        levels.EndPass();
        levels.BeginPass();
        // Only wanted is asked for again, so gone is dropped when this pass ends.
        levels.Request(wanted, 0.5f, Stored());
        // CancelAll also drops wanted, even though this pass requested it.
        if (clear)
            levels.CancelAll();
        levels.EndPass();
        QCOMPARE(levels.PendingCount(), clear ? 0 : 1);
        PictureWorkers().waitForDone();
        // The short wait and event processing give any stray arrival a chance to land before
        // counting.
        QTest::qWait(20);
        QCoreApplication::processEvents();
        QCOMPARE(built.count(), clear ? 0 : 1);
        QCOMPARE(cache.Entries().size(), size_t(clear ? 0 : 1));
        if (!clear)
            QVERIFY(cache.Entries().front()->Matches(*wanted, 0.5f));
    }

    // The levels may go with work under way, as the canvas may.
    void goesWithWorkUnderWay() {
        CImageResizeCache cache;
        COpaqueAreas opaque;
        auto levels = std::make_unique<CBackgroundLevels>(cache, opaque);
        // Six requests at zooms 1/2 through 1/7, made outside any pass, so work may be running
        // when the levels are destroyed.
        for (int i = 0; i < 6; ++i)
            levels->Request(Layer(), 1.0f / float(i + 2), Stored());
        levels.reset();
        PictureWorkers().waitForDone();
        QCoreApplication::processEvents();
        // An empty cache after the pool drains shows that no result was stored once the levels had
        // gone.
        QVERIFY(cache.Entries().empty());
    }
};

VITRELLE_TEST(TestBackgroundLevels);
#include "tst_BackgroundLevels.moc"
