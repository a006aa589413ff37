// Drawing speed of the compositor and the canvas caches, in source pixels per
// second (items/s). Compare within one run:
//   CalibrationRasterTarget / CalibrationDirectPainter   (goal: at least 0.95)
//   RepaintFromResizeCache / RenderDocumentBitmap
#include "imaging/CacheMan.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerC.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"
#include "render/ApplyEffectCache.h"
#include "render/Calibration.h"
#include "render/Compositor.h"
#include "render/ImageResizeCache.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Each calibration iteration counts as kSide × kSide = 2,560,000 items, the same in both
// calibration runs, so their items/s ratio compares time alone.
constexpr int kSide = 1600;
constexpr int kLayers = 8;
constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;
constexpr float kRepaintZoom = 0.5f;

// Both calibration runs draw this same premultiplied copy, so their ratio differs only in the
// drawing path.
QImage CalibrationSource() {
    return CalibrationPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage EmptySurface(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void CalibrationRasterTarget(benchmark::State& state) {
    const QImage source = CalibrationSource();
    QImage canvas = EmptySurface(kSide, kSide);
    for (auto _ : state) {
        // The target is built anew in each iteration, so its setup cost is part of the measured
        // time, as the QPainter's is in the direct run.
        CRasterTarget target(canvas);
        DrawCalibration(target, source);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// The same draw straight through the raster engine, in its own coordinates.
void CalibrationDirectPainter(benchmark::State& state) {
    const QImage source = CalibrationSource();
    QImage canvas = EmptySurface(kSide, kSide);
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(0.5);
        painter.translate(10, 10);
        painter.scale(0.9, 0.9);
        painter.drawImage(0, 0, source);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// Eight large decoded pictures, each scaled 0.5, turned 3 degrees, half opaque.
struct Document {
    QTemporaryDir folder;
    std::shared_ptr<CCacheMan> cacheMan;
    std::shared_ptr<CApplyEffectCache> effects = std::make_shared<CApplyEffectCache>();
    LayerListPtr list;

    Document() {
        // TMPDIR points at the temporary folder before the cache manager exists, so temporary
        // files that follow TMPDIR land there and go with the folder.
        qputenv("TMPDIR", QFile::encodeName(folder.path()));
        // 2 << 30 is a budget of 2 GiB.
        cacheMan = std::make_shared<CCacheMan>(qint64(2) << 30);
        QImage picture(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
        for (int y = 0; y < kPictureHeight; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < kPictureWidth; ++x)
                row[x] = qRgba(x & 255, y & 255, (x + y) & 255, 255);
        }
        // One picture is added once; every layer below shares its key, so the cache holds a single
        // 4000 × 3000 picture.
        auto holder = std::make_shared<CBitmapHolder>();
        holder->CopyFrom(picture);
        QString key;
        cacheMan->AddImage(holder, key);
        list = std::make_shared<CKLayerList>(cacheMan);
        list->Canvas()->color = 0xFFFFFFFF;
        for (int i = 0; i < kLayers; ++i) {
            auto layer = std::make_shared<CKLayerI>(cacheMan);
            layer->imageKey = key;
            layer->naturalWidth = kPictureWidth;
            layer->naturalHeight = kPictureHeight;
            // Offsets grow by (100, 60), so the eighth layer sits at (700, 420) and the layers
            // overlap.
            layer->x = 100 * i;
            layer->y = 60 * i;
            layer->SetScaleXValue(0.5f, true);
            // Rotation is in hundredths of a degree: 300 is 3 degrees, as DegreesFromHundredths
            // reads it in DrawCached.
            layer->rotation = 300;
            layer->opacity = 50;
            list->layers.push_back(layer);
        }
    }
};

Document& TheDocument() {
    static Document document;
    return document;
}

// 8 × 4000 × 3000 = 96,000,000 source pixels per pass, the item count of both document benchmarks.
constexpr int64_t kDocumentPixels = int64_t(kLayers) * kPictureWidth * kPictureHeight;

void RenderDocument(benchmark::State& state) {
    Document& doc = TheDocument();
    for (auto _ : state) {
        bool hasTransparency = false;
        benchmark::DoNotOptimize(
            RenderDocumentBitmap(doc.list, doc.cacheMan, doc.effects, hasTransparency));
    }
    state.SetItemsProcessed(state.iterations() * kDocumentPixels);
}

// The canvas's cached drawing of a turned layer at zoom f below 1: the entry
// is already scaled, so it maps one to one onto the back buffer before turning.
void DrawCached(CRasterTarget& target, const CKLayerI& layer, const QImage& picture, float f) {
    float angle = 0;
    bool flipV = false;
    bool flipH = false;
    layer.GetEffectiveRotation(angle, flipV, flipH);
    // The centre of the scaled picture with pixel centres at whole coordinates: 4000 × 0.5 / 2 -
    // 0.5 = 999.5.
    const qreal gx = layer.naturalWidth * layer.scaleX / 2 - 0.5;
    const qreal gy = layer.naturalHeight * layer.scaleY / 2 - 0.5;
    QTransform chain;
    // Turns about that centre: move the centre to its place, rotate, then move back.
    chain.translate(layer.x + gx, layer.y + gy);
    chain.rotate(DegreesFromHundredths(angle));
    chain.translate(-gx, -gy);
    // With f = 0.5, cached pixel i lands at 2i + 0.5, the middle of the two layer pixels it stands
    // for; ScaleWorld(0.5) in RepaintPass then brings it back to i on the back buffer.
    chain.translate((1 / f - 1) / 2, (1 / f - 1) / 2);
    chain.scale(1 / f, 1 / f);
    // The source rectangle starts at -0.5 so pixel centres stay at whole coordinates.
    target.DrawImage(picture, QRectF(-0.5, -0.5, picture.width(), picture.height()), chain);
}

void RepaintPass(Document& doc, CImageResizeCache& cache, QImage& backBuffer) {
    CRasterTarget target(backBuffer);
    target.ScaleWorld(kRepaintZoom, kRepaintZoom);
    target.Clear(doc.list->Canvas()->color);
    // Each cache's BeginPass comes before its handle, and both handles live until the function
    // ends, across every layer's draw.
    doc.effects->BeginPass();
    const CApplyEffectCacheHandle effectPass(doc.effects.get(), false);
    cache.BeginPass();
    const CImageResizeCacheHandle resizePass(&cache);
    // layers[0] is skipped; later entries are cast without a type check, so each of them must be a
    // CKLayerI.
    for (int i = 1; i < doc.list->Count(); ++i) {
        const auto layer = std::static_pointer_cast<const CKLayerI>(doc.list->layers[i]);
        std::optional<QImage> picture = cache.Find(*layer, kRepaintZoom);
        if (!picture)
            picture = cache.Create(*doc.cacheMan, *doc.effects, layer, kRepaintZoom);
        DrawCached(target, *layer, *picture, kRepaintZoom);
    }
}

void RepaintFromResizeCache(benchmark::State& state) {
    Document& doc = TheDocument();
    const QSize canvas = doc.list->GetCanvasSize();
    // int() truncates the scaled size; the extra pixel keeps the last partly covered row and
    // column.
    QImage backBuffer = EmptySurface(int(canvas.width() * kRepaintZoom) + 1,
                                     int(canvas.height() * kRepaintZoom) + 1);
    CImageResizeCache cache;
    // After this warm-up, the timed passes only find and draw entries already in the cache.
    RepaintPass(doc, cache, backBuffer); // fills the cache
    for (auto _ : state)
        RepaintPass(doc, cache, backBuffer);
    state.counters["entries"] = double(cache.Entries().size());
    state.SetItemsProcessed(state.iterations() * kDocumentPixels);
}

} // namespace

BENCHMARK(CalibrationRasterTarget)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(CalibrationDirectPainter)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(RenderDocument)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(RepaintFromResizeCache)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
