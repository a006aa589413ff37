/*
 * Sets up throwaway documents for the exchange tests. Each ExchangeDoc owns a temporary folder, a
 * prompt that records messages and a freshly created document. Its helpers write pictures into
 * that folder, turn them, or filled rectangles, into layers appended on top of the stack, and set
 * the selection. They also report the undo step count and the store's temporary files. Names joins
 * display names so a whole stack can be compared as one string.
 */
#pragma once

#include "common/FakePrompt.h"
#include "common/ScopedTmpDir.h"
#include "document/OvrelaDoc.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QDir>
#include <QImage>

namespace fixtures {

// A document in a private temporary folder, with helpers to add layers and to
// look at its store.
struct ExchangeDoc {
    // Declared first, so it is destroyed last, after the document whose layers were made from
    // files in it.
    ScopedTmpDir tmp;
    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};

    ExchangeDoc() { doc.OnNewDocument(); }

    QString WritePicture(const QString& name, QImage image) {
        const QString path = tmp.filePath(name);
        image.save(path);
        return path;
    }
    static QImage Picture(int w, int h, QRgb colour) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    // The picture is saved under the given name in the temporary folder, so two calls with the
    // default name write the same file.
    ImageLayerPtr AddImage(int x, int y, QImage picture, const QString& name = "picture.png") {
        const ImageLayerPtr layer =
            CreateImageLayer(doc.cacheMan, nullptr, WritePicture(name, std::move(picture)));
        layer->x = x;
        layer->y = y;
        Insert(layer);
        return layer;
    }
    std::shared_ptr<CKLayerF> AddFill(int x, int y, int w, int h, const QString& name) {
        auto fill = std::make_shared<CKLayerF>(doc.cacheMan);
        fill->x = x;
        fill->y = y;
        fill->width = w;
        fill->height = h;
        fill->name = name;
        Insert(fill);
        return fill;
    }
    void Insert(const LayerPtr& layer) {
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) { list.layers.push_back(layer); });
    }
    void Select(std::vector<uint32_t> selection) {
        doc.Current()->selection = std::move(selection);
    }

    // Finds the store's folder by asking for the full path of an arbitrary name and taking its
    // directory. It then lists that folder's TMP* files, sorted so tests can compare them
    // directly.
    QStringList StoreFiles() const {
        const auto folder = doc.cacheMan->GetStore().FullPath(QStringLiteral("x"));
        QDir dir = QFileInfo(folder.value_or(QString())).dir();
        QStringList names = dir.entryList({QStringLiteral("TMP*")}, QDir::Files);
        names.sort();
        return names;
    }
    int Steps() const { return int(doc.undo->states.size()); }
};

inline QString Names(const CKLayerList& list) {
    QStringList names;
    for (const LayerPtr& layer : list.layers)
        names << layer->GetDisplayName();
    return names.join(u',');
}

} // namespace fixtures
