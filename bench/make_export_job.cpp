// Writes the export job that bench/export_vs_peers.sh measures: a white 4000 x 3000
// canvas under eight photos, each at half size, half opaque and turned between
// -7 and +7 degrees, laid out in two rows of four.
//
//   make_export_job OUT.ovrelaproj layer0.jpg ... layer7.jpg

#include "BenchFixtures.h"
#include "document/OvrelaDoc.h"
#include "imaging/CacheMan.h"
#include "model/KLayerC.h"
#include "model/KLayerI.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kCanvasWidth = 4000;
constexpr int kCanvasHeight = 3000;

// Layer i is centred at (1100 + (i mod 4) * 600, 800 + (i div 4) * 1400) and
// turned by -7 + 2i degrees.
void Place(CKLayerI& layer, int i) {
    layer.SetScaleXValue(0.5f, true);
    const double cx = 1100 + (i % 4) * 600;
    const double cy = 800 + (i / 4) * 1400;
    layer.x = int32_t(std::lround(cx - (layer.naturalWidth * 0.5 - 1) / 2));
    layer.y = int32_t(std::lround(cy - (layer.naturalHeight * 0.5 - 1) / 2));
    layer.opacity = 50;
    layer.rotation = float((-7 + 2 * i) * 100);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: make_export_job OUT.ovrelaproj PICTURE...\n", stderr);
        return 2;
    }
    bench::SilentPrompt prompt;
    COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(512));
    doc.OnNewDocument();
    doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
        CKLayerC& canvas = *list.Canvas();
        canvas.autoSize = false;
        canvas.fixedWidth = kCanvasWidth;
        canvas.fixedHeight = kCanvasHeight;
        canvas.color = 0xFFFFFFFF;
    });
    for (qsizetype i = 1; i < args.size(); ++i) {
        const ImageLayerPtr layer = CreateImageLayer(doc.cacheMan, nullptr, args[i]);
        if (!layer) {
            std::fprintf(stderr, "cannot add %s\n", qPrintable(args[i]));
            return 1;
        }
        Place(*layer, int(i - 1));
        doc.DoEdit(nullptr, HINT_ALL,
                   [&](CKLayerList& list) { list.InsertLayers({layer}, -1, false); });
    }
    return doc.WriteProjectFile(args[0]) ? 0 : 1;
}
