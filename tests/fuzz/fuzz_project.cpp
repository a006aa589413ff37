#include "FuzzInput.h"

#include "imaging/CacheMan.h"
#include "imaging/MemoryCeiling.h"
#include "model/Archive.h"
#include "model/KLayerList.h"
#include "model/UndoBuffer.h"
#include "render/ApplyEffectCache.h"
#include "render/Compositor.h"

#include <QBuffer>
#include <QCoreApplication>

// Reads the bytes as a project file, as opening one does, then measures every
// layer and the canvas and draws the composite.

namespace {

// Each input may make pictures of at most 16 megapixels, so that one input
// never takes seconds; the checks are the same at any ceiling.
constexpr qint64 fuzzCeiling = qint64(64) << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    SetPixelMemoryCeiling(fuzzCeiling);
    SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto cacheMan = std::make_shared<CCacheMan>(CCacheMan::BudgetFromMegabytes(64));
    CUndoBuffer undo(cacheMan);
    QBuffer buffer;
    buffer.setData(FuzzBytes(data, size));
    buffer.open(QIODevice::ReadOnly);
    try {
        CArchive ar(buffer, CArchive::Load);
        undo.SerializeUndo(ar);
    } catch (const CArchiveException&) {
        return 0;
    }
    const LayerListPtr list = undo.Current();
    if (!list)
        return 0;
    qint64 area = 0;
    for (const LayerPtr& layer : list->layers)
        area += layer->GetBounds().width();
    bool hasTransparency = false;
    const BitmapPtr composite = RenderDocumentBitmap(
        list, cacheMan, std::make_shared<CApplyEffectCache>(), hasTransparency);
    if (composite && composite->Bitmap().size() != list->GetCanvasSize())
        __builtin_trap(); // the composite must have the canvas's size
    return area == -1;    // keeps the measuring from being optimised away
}
