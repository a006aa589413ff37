// What the pointer reads on the canvas (the pixel of every visible layer
// under it and the composite's colour) and the snapping toggle.
#include "canvas/OvrelaCtrl.h"

#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "gui/SettingsStore.h"
#include "imaging/CacheMan.h"
#include "model/KLayerI.h"

CPixelReadout COvrelaCtrl::ReadoutAt(QPoint doc) const {
    const COvrelaDoc* document = Document();
    const LayerListPtr list = document ? tool->Shown(document->Current()) : nullptr;
    if (!list)
        return {doc, {}, std::nullopt};
    // The pictures looked at stay held until the readout is made.
    std::vector<BitmapPtr> held;
    const CCacheMan* cacheMan = document->cacheMan.get();
    const auto lookup = [&](const CKLayerI& layer) -> const QImage* {
        BitmapPtr picture = cacheMan ? cacheMan->HeldImage(layer.imageKey) : nullptr;
        if (!picture || !picture->HasBitmap())
            return nullptr;
        held.push_back(std::move(picture));
        return &held.back()->Bitmap();
    };
    return ReadPixel(*list, doc, lookup);
}

void COvrelaCtrl::AddSnapCommand(CCommandTable& table) {
    table.Add(
        ID_SNAP,
        [this] {
            settings.snapToLayers = !settings.snapToLayers;
            settings.Store().WriteInt(sectionSettings, settingsKey::snapToLayers,
                                      settings.snapToLayers ? 1 : 0);
        },
        [this] {
            return CommandState{true, settings.snapToLayers};
        });
}
