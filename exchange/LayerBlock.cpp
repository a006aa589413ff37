/*
 * Writes and reads the layer block used for the clipboard and for drags, through CArchive: a
 * header with a tag and a version, the store identity for internal blocks, a layer count, then
 * each layer's type and record, and finally the extension block. The writer works on clones placed
 * relative to the block origin, so the source list is never changed. The reader creates each layer
 * from its type number on cacheMan and reads the records in the same order. ReadHeader is given
 * the tag of the mode being asked for. When the read of a self-contained block fails, the picture
 * files it had already made are deleted.
 */
#include "exchange/LayerBlock.h"

#include "imaging/CacheMan.h"
#include "model/Archive.h"
#include "model/ExtensionBlock.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"
#include "model/ProjectRecords.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

constexpr uint8_t tagInternal = 0x99;
constexpr uint8_t tagSelfContained = 0x8D;
constexpr uint16_t blockVersion = 0;

void WriteIdentity(CArchive& ar, const CCacheMan* cacheMan) {
    // With no cacheMan or no identity, zero and two empty strings are written in the same order
    // that IdentityMatches reads them.
    const std::shared_ptr<const CTempAnchor> identity =
        cacheMan ? cacheMan->GetStore().GetIdentity() : nullptr;
    ar.WriteI32(identity ? identity->processId : 0);
    ar.WriteString(identity ? identity->computerName : QString());
    ar.WriteString(identity ? identity->folder : QString());
}

bool IdentityMatches(CArchive& ar, const CCacheMan& cacheMan) {
    const int32_t processId = ar.ReadI32();
    const QString computerName = ar.ReadString();
    const QString folder = ar.ReadString();
    const std::shared_ptr<const CTempAnchor> own = cacheMan.GetStore().GetIdentity();
    // When this store has no identity, the result is false, so no internal block is accepted.
    return own && processId == own->processId && computerName == own->computerName &&
           folder == own->folder;
}

// The block's origin: the smallest position of the selected layers other than
// the canvas, which has no position of its own.
QPoint BlockOrigin(const CKLayerList& list) {
    int minX = INT_MAX;
    int minY = INT_MAX;
    for (uint32_t index : list.selection) {
        const CKLayer& layer = *list.layers.at(index);
        if (layer.GetType() == LayerTypeCanvas)
            continue;
        minX = std::min(minX, int(layer.x));
        minY = std::min(minY, int(layer.y));
    }
    // With only the canvas selected, no position was taken and the origin is (0, 0). For example,
    // layers at (30, 40) and (10, 90) give an origin of (10, 40).
    return minX == INT_MAX ? QPoint() : QPoint(minX, minY);
}

// The store files an abandoned read made are not wanted by anyone.
void RemovePictureFiles(const std::vector<LayerPtr>& layers) {
    for (const LayerPtr& layer : layers) {
        // Only image layers own store files; any other layer type is skipped.
        if (const auto* image = dynamic_cast<const CKLayerI*>(layer.get())) {
            if (const auto path = image->cacheMan->GetStore().FindFile(image->imageKey))
                QFile::remove(*path);
        }
    }
}

// The selected layers front to back, whatever order they were selected in:
// a reader inserts a block in reverse, which gives back the stacking order.
std::vector<uint32_t> FrontToBack(const std::vector<uint32_t>& selection) {
    std::vector<uint32_t> order = selection;
    // Indices are sorted high to low and duplicates removed. For example, {2, 5, 2, 0} becomes {5,
    // 2, 0}; higher indices are nearer the front.
    std::sort(order.begin(), order.end(), std::greater<>());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    return order;
}

} // namespace

QByteArray WriteLayerBlock(const CKLayerList& list, bool internal) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        // Any CArchiveException leads to an empty QByteArray, never to a partly written block.
        CArchive ar(buffer, CArchive::Store);
        ar.WriteHeader(internal ? tagInternal : tagSelfContained, blockVersion);
        if (internal)
            WriteIdentity(ar, list.cacheMan.get());
        const QPoint origin = BlockOrigin(list);
        const std::vector<uint32_t> order = FrontToBack(list.selection);
        // The count is that of the deduplicated order, which matches the number of records written
        // below.
        ar.WriteI32(int32_t(order.size()));
        std::vector<LayerPtr> written;
        for (uint32_t index : order) {
            const LayerPtr& layer = list.layers.at(index);
            // A clone is shifted instead of the layer itself, so the document's layers keep their
            // positions.
            LayerPtr placed = layer->Clone();
            if (placed->GetType() != LayerTypeCanvas) {
                // The subtraction is done in 64 bits and then narrowed. For example, a layer at
                // (30, 40) with origin (10, 40) is written at (20, 0).
                placed->x = int32_t(int64_t(placed->x) - origin.x());
                placed->y = int32_t(int64_t(placed->y) - origin.y());
            }
            ar.WriteI32(placed->GetType());
            placed->SerializeRecord(ar, internal);
            // The placed clones are kept so that the extension block is written for the same
            // layers the records describe.
            written.push_back(placed);
        }
        // Readers before the block stop after the layers and never see it.
        WriteExtensionBlock(ar, written);
        ar.Flush();
    } catch (const CArchiveException&) {
        return {};
    }
    return bytes;
}

std::optional<std::vector<LayerPtr>>
ReadLayerBlock(const QByteArray& block, const std::shared_ptr<CCacheMan>& cacheMan, bool internal) {
    // Without a store there is nowhere to put the layers or their pictures, so nothing is read.
    if (!cacheMan)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(block);
    buffer.open(QIODevice::ReadOnly);
    std::vector<LayerPtr> layers;
    // An internal block names files of the store itself, which stay; pictures
    // a self-contained block brought along go again.
    const auto fail = [&]() -> std::optional<std::vector<LayerPtr>> {
        if (!internal)
            RemovePictureFiles(layers);
        return std::nullopt;
    };
    try {
        CArchive ar(buffer, CArchive::Load);
        ar.ReadHeader(internal ? tagInternal : tagSelfContained, blockVersion);
        if (internal && !IdentityMatches(ar, *cacheMan))
            return std::nullopt;
        const int32_t count = ar.ReadI32();
        if (count < 0)
            return std::nullopt;
        for (int32_t i = 0; i < count; ++i) {
            const LayerPtr layer = CreateLayer(ar.ReadI32(), cacheMan);
            // An unknown type number rejects the whole block; no partial list is returned.
            if (!layer)
                return fail();
            // The layer is added before its record is read, so that fail() also deletes files of a
            // record that throws partway through.
            layers.push_back(layer);
            layer->SerializeRecord(ar, internal);
        }
        // The extension block is read after all the records, matching the order in which the
        // writer puts it there.
        ReadExtensionBlock(ar, layers);
    } catch (const CArchiveException&) {
        return fail();
    }
    return layers;
}
