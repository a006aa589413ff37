#pragma once

#include "PaneFixtures.h"
#include "common/AppFixtures.h"
#include "panes/LayerPropertyView.h"

#include <memory>
#include <vector>

namespace fixtures {

// A property pane on a document of its own, with settings in a temporary file.
// Pictures up to a million pixels are live-editable; reduced copies are off.
struct PaneKit {
    PaneKit() {
        settings.pixelsRealTime = 1'000'000;
        settings.useLowRes = false;
        doc.OnNewDocument();
        pane = std::make_unique<CLayerPropertyView>(doc, settings);
        pane->resize(pane->sizeHint().width(), 500);
        pane->show();
    }

    // Makes [canvas, layers...] the document's only state, with a selection.
    void Load(const std::vector<LayerPtr>& layers, std::vector<uint32_t> selection) {
        auto list = std::make_shared<CKLayerList>(doc.cacheMan);
        for (const LayerPtr& layer : layers)
            list->layers.push_back(layer);
        list->selection = std::move(selection);
        doc.undo->Reset(list);
        doc.UpdateAllViews(nullptr, HINT_ALL);
    }
    // A 640 × 480 picture at (10, 20), selected.
    void LoadImage(int naturalWidth = 640, int naturalHeight = 480) {
        Load({Image(naturalWidth, naturalHeight, 10, 20)}, {1});
    }

    int Steps() const { return doc.undo->currentIndex; }
    const CKLayerList& Current() const { return *doc.Current(); }
    CKLayerI& ImageLayer(int index = 1) const {
        return static_cast<CKLayerI&>(*doc.Current()->layers[index]);
    }
    CKLayerF& FillLayer(int index = 1) const {
        return static_cast<CKLayerF&>(*doc.Current()->layers[index]);
    }
    CKLayerC& CanvasLayer() const { return *doc.Current()->Canvas(); }
    CEditX* Field(int id) const { return pane->Field(id); }
    QString Text(int id) const { return Field(id)->text(); }

    TempSettings temp;
    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};
    CAppSettings settings{temp.store};
    std::unique_ptr<CLayerPropertyView> pane;
};

} // namespace fixtures
