/*
 * Turns clipboard and drag data into layers and puts them into the document as a single edit.
 * Paste and PerformDrop first try the program's own layer blocks through ReadOwnLayers, and
 * otherwise use ImportData, which tries virtual files, then a file list, then a bitmap.
 * ClassifyDrop must run before PerformDrop, because it records in doc.drop the kind of drop, the
 * project path and whether the right button was used; OfferedDropEffect and PerformDrop read that
 * state. Layers from this instance's own internal block are duplicated before they are inserted,
 * or are moved within the list. MoveBlockToward can then shift the selected block toward a point.
 */
#include "exchange/Import.h"

#include "document/OvrelaDoc.h"
#include "exchange/ClipboardFormats.h"
#include "exchange/Dib.h"
#include "exchange/FileGroupDescriptor.h"
#include "exchange/LayerBlock.h"
#include "imaging/BitmapHolder.h"
#include "imaging/ImageCodec.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace {

// The name a pasted picture's layer gets, in the language the program shows.
QString PastedPictureName() {
    return QCoreApplication::translate("Import", "貼り付けた画像");
}

const QString pngFormat = QStringLiteral("image/png");

// A picture from bytes: decoded, turned upright by its tag when asked, and
// copied into a holder; nothing when it does not decode.
BitmapPtr HolderFromBytes(const QByteArray& bytes) {
    DecodedImage decoded = DecodeImageData(bytes);
    // The orientation is applied before the copy, so the holder receives the picture already
    // turned upright.
    ApplyExifOrientation(decoded);
    auto holder = std::make_shared<CBitmapHolder>();
    // When CopyFrom reports failure, the holder is dropped and nullptr goes back to the caller.
    return holder->CopyFrom(std::move(decoded.image)) ? holder : nullptr;
}

bool Append(std::vector<LayerPtr>& layers, const ImageLayerPtr& layer) {
    // A null layer returns false, so the callers' "any |=" counts only layers that were actually
    // added.
    if (!layer)
        return false;
    layers.push_back(layer);
    return true;
}

// Called with null layers, this is the probe that ClassifyDrop uses: it returns true at the first
// name with an image extension, without reading any contents. It returns false when the descriptor
// is absent or does not parse, which lets ImportData go on to the file list.
bool ImportVirtualFiles(const QMimeData& data, const std::shared_ptr<CCacheMan>& cacheMan,
                        std::vector<LayerPtr>* layers) {
    if (!data.hasFormat(fileGroupDescriptorFormat))
        return false;
    const std::optional<QStringList> names =
        ParseFileGroupDescriptor(data.data(fileGroupDescriptorFormat));
    if (!names)
        return false;
    bool any = false;
    for (int i = 0; i < names->size(); ++i) {
        if (!HasImageFileExtension(names->at(i)))
            continue;
        if (!layers)
            return true;
        // Only index 0 has contents. If the image name is at index 1, contents is empty and that
        // file is skipped.
        const std::optional<QByteArray> contents = VirtualFileContents(data, i);
        const BitmapPtr holder = contents ? HolderFromBytes(*contents) : nullptr;
        if (holder)
            any |= Append(*layers, CreateImageLayer(cacheMan, holder, names->at(i)));
    }
    return any;
}

// The local files data names: a file list, or the link a browser drags.
QStringList LocalFiles(const QMimeData& data) {
    QList<QUrl> urls = data.urls();
    // The browser link is read only when there is no ordinary URL list.
    if (urls.isEmpty() && data.hasFormat(mozUrlFormat)) {
        const QByteArray raw = data.data(mozUrlFormat);
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
        urls << QUrl(text.section(u'\n', 0, 0).trimmed());
    }
    QStringList files;
    for (const QUrl& url : urls) {
        // Links that are not local files, such as web addresses, are dropped here.
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

// A null holder makes CreateImageLayer read the picture from the path itself, as AddImageFile also
// does. In probe mode the answer is true as soon as one path has an image extension, whether or
// not the file decodes.
bool ImportFileList(const QMimeData& data, const std::shared_ptr<CCacheMan>& cacheMan,
                    std::vector<LayerPtr>* layers) {
    bool any = false;
    for (const QString& path : LocalFiles(data)) {
        if (!HasImageFileExtension(path))
            continue;
        if (!layers)
            return true;
        any |= Append(*layers, CreateImageLayer(cacheMan, nullptr, path));
    }
    return any;
}

// A bitmap another program put there, without an orientation step.
QImage OfferedBitmap(const QMimeData& data) {
    // The order is DIB, then Qt's own image, then PNG bytes. The first format present decides,
    // even if it does not decode.
    if (data.hasFormat(dibFormat))
        return DecodeDib(data.data(dibFormat));
    if (data.hasImage())
        return qvariant_cast<QImage>(data.imageData());
    if (data.hasFormat(pngFormat))
        return DecodeImageData(data.data(pngFormat)).image;
    return {};
}

bool OffersBitmap(const QMimeData& data) {
    // This checks the same three formats as OfferedBitmap, so the probe and the import agree on
    // which formats count, though not on whether the data decodes.
    return data.hasFormat(dibFormat) || data.hasImage() || data.hasFormat(pngFormat);
}

bool ImportBitmap(const QMimeData& data, const std::shared_ptr<CCacheMan>& cacheMan,
                  std::vector<LayerPtr>* layers) {
    if (!OffersBitmap(data))
        return false;
    if (!layers)
        return true;
    auto holder = std::make_shared<CBitmapHolder>();
    // If CopyFrom refuses the offered bitmap, the result is false and no layer is added.
    if (!holder->CopyFrom(OfferedBitmap(data)))
        return false;
    return Append(*layers, CreateImageLayer(cacheMan, holder, PastedPictureName()));
}

bool HasProjectName(const QString& path) {
    // right(11) takes exactly the length of ".ovrelaproj", compared without regard to case. A
    // shorter path returns whole from right() and fails the comparison.
    return path.right(11).compare(QStringLiteral(".ovrelaproj"), Qt::CaseInsensitive) == 0;
}

// Layers read from the program's own internal block name files of the store
// that other states still show: each gets a copy of its own.
std::vector<LayerPtr> Duplicates(const std::vector<LayerPtr>& layers) {
    std::vector<LayerPtr> copies;
    for (const LayerPtr& layer : layers) {
        // A layer whose Duplicate returns null is left out of the copies.
        if (LayerPtr copy = layer->Duplicate())
            copies.push_back(std::move(copy));
    }
    return copies;
}

void InsertBlock(CKLayerList& list, const std::vector<LayerPtr>& block, const LayerPtr& canvas,
                 int position) {
    list.InsertLayers(block, position, false);
    if (canvas)
        list.layers.front() = canvas;
}

// Moves the selected layers within the list to target, keeping their order:
// they are taken front first, and the insertion reverses the block.
void MoveSelectedTo(CKLayerList& list, int target) {
    list.MarkSelectedForRender();
    std::vector<LayerPtr> moved;
    // The target is clamped before any removal, so a target past the end means the end. Each
    // removed layer below the target shifts the target down by one. For example, with a target of
    // 5, removing layers 3 and 2 leaves a target of 3.
    target = std::min(target, list.Count());
    // The loop stops at index 1, so the canvas at index 0 is never moved.
    for (int i = list.Count() - 1; i >= 1; --i) {
        if (!list.layers[i]->renderMark)
            continue;
        moved.push_back(list.layers[i]);
        list.layers.erase(list.layers.begin() + i);
        if (i < target)
            --target;
    }
    list.InsertLayers(moved, target, true);
}

} // namespace

std::optional<QByteArray> VirtualFileContents(const QMimeData& data, int index) {
    // Only index 0 is ever served, because Qt gives access to the first file's contents alone.
    if (index != 0 || !data.hasFormat(fileContentsFormat))
        return std::nullopt;
    return data.data(fileContentsFormat);
}

bool ImportData(const QMimeData& data, const std::shared_ptr<CCacheMan>& cacheMan,
                std::vector<LayerPtr>* layers) {
    // The || stops at the first source that succeeds. A file list is not looked at once virtual
    // files gave layers, and in probe mode the first source that looks importable decides.
    return ImportVirtualFiles(data, cacheMan, layers) || ImportFileList(data, cacheMan, layers) ||
           ImportBitmap(data, cacheMan, layers);
}

bool CanPaste(const QMimeData* clipboard) {
    if (!clipboard)
        return false;
    // hasUrls also accepts lists with no local image, so CanPaste can be true while Paste still
    // returns false.
    return clipboard->hasFormat(internalClipboardFormat) ||
           clipboard->hasFormat(layerClipboardFormat) ||
           clipboard->hasFormat(fileGroupDescriptorFormat) || clipboard->hasUrls() ||
           OffersBitmap(*clipboard);
}

std::optional<std::vector<LayerPtr>>
ReadOwnLayers(const QMimeData& data, const std::shared_ptr<CCacheMan>& cacheMan, bool& fromSelf) {
    fromSelf = false;
    // An internal block that fails to read, for example one written by another instance, falls
    // through to the self-contained block. fromSelf is set only when the internal read succeeds.
    if (data.hasFormat(internalClipboardFormat)) {
        if (auto layers = ReadLayerBlock(data.data(internalClipboardFormat), cacheMan, true)) {
            fromSelf = true;
            return layers;
        }
    }
    if (data.hasFormat(layerClipboardFormat))
        return ReadLayerBlock(data.data(layerClipboardFormat), cacheMan, false);
    return std::nullopt;
}

LayerPtr TakeCanvas(std::vector<LayerPtr>& layers) {
    LayerPtr canvas;
    for (auto it = layers.begin(); it != layers.end();) {
        if ((*it)->GetType() != LayerTypeCanvas) {
            ++it;
            continue;
        }
        // Only the first canvas is kept; any further canvases are erased and lost.
        if (!canvas)
            canvas = *it;
        it = layers.erase(it);
    }
    return canvas;
}

bool Paste(COvrelaDoc& doc, CDocView* sender, const QMimeData& clipboard,
           std::optional<QPoint> at) {
    bool fromSelf = false;
    std::vector<LayerPtr> layers =
        ReadOwnLayers(clipboard, doc.cacheMan, fromSelf).value_or(std::vector<LayerPtr>{});
    if (fromSelf)
        layers = Duplicates(layers);
    // ImportData is used only when no own layers were read, or when the block held none.
    if (layers.empty())
        ImportData(clipboard, doc.cacheMan, &layers);
    if (layers.empty())
        return false;
    // The emptiness check comes before this, so a block holding only a canvas still makes an edit,
    // which replaces the document's canvas and inserts nothing.
    const LayerPtr canvas = TakeCanvas(layers);
    doc.DoEdit(sender, HINT_ALL, [&](CKLayerList& list) {
        InsertBlock(list, layers, canvas, -1);
        if (at)
            MoveBlockToward(list, *at);
    });
    return true;
}

void MoveBlockToward(CKLayerList& list, QPoint point) {
    list.MarkSelectedForRender();
    bool anyMarked = false;
    bool anyUnmarked = false;
    // The bounds are kept in 64 bits, so that x + width cannot overflow when a layer sits near the
    // 32-bit limit.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (int i = 1; i < list.Count(); ++i) {
        const CKLayer& layer = *list.layers[i];
        if (!layer.renderMark) {
            anyUnmarked = true;
            continue;
        }
        anyMarked = true;
        left = std::min<int64_t>(left, layer.x);
        top = std::min<int64_t>(top, layer.y);
        right = std::max<int64_t>(right, int64_t(layer.x) + layer.width);
        bottom = std::max<int64_t>(bottom, int64_t(layer.y) + layer.height);
    }
    // The move happens only when there are both selected and unselected layers besides the canvas.
    if (!anyMarked || !anyUnmarked)
        return;
    // Negative offsets are clamped to 0. For example, a block from x 0 to 200 has its centre at
    // 100: a point at x 300 gives dx 200, while a point at x 50 gives dx 0.
    const int64_t dx = std::max<int64_t>(point.x() - (right + left) / 2, 0);
    const int64_t dy = std::max<int64_t>(point.y() - (bottom + top) / 2, 0);
    if (dx == 0 && dy == 0)
        return;
    for (uint32_t index : list.selection) {
        CKLayer& layer = *list.layers.at(index);
        if (index == 0 || layer.GetType() == LayerTypeCanvas)
            continue;
        // The new position is clamped to the 32-bit range before it is narrowed, so a large shift
        // stops at INT32_MAX instead of wrapping around.
        layer.x = int32_t(std::clamp<int64_t>(layer.x + dx, INT32_MIN, INT32_MAX));
        layer.y = int32_t(std::clamp<int64_t>(layer.y + dy, INT32_MIN, INT32_MAX));
    }
}

int ClassifyDrop(COvrelaDoc& doc, const QMimeData& data, bool layersAllowed, bool ctrl,
                 bool rightButton) {
    CDropState& drop = doc.drop;
    // Each call clears the previous classification, so a stale project path or drop kind never
    // carries over.
    drop.kind = CDropState::None;
    drop.projectPath.clear();
    drop.rightButtonDrag = rightButton;
    if (layersAllowed &&
        (data.hasFormat(layerClipboardFormat) || data.hasFormat(internalClipboardFormat))) {
        drop.kind = CDropState::Layers;
    } else if (ImportData(data, nullptr, nullptr)) {
        drop.kind = CDropState::Pictures;
    } else if (const QStringList files = LocalFiles(data);
               data.urls().size() == 1 && files.size() == 1 && HasProjectName(files.first())) {
        drop.kind = CDropState::Project;
        drop.projectPath = files.first();
    }
    return OfferedDropEffect(doc, ctrl);
}

int OfferedDropEffect(const COvrelaDoc& doc, bool ctrl) {
    switch (doc.drop.kind) {
    case CDropState::Layers:
        // Ctrl turns a layer drag into a copy; without Ctrl it is offered as a move.
        return ctrl ? DropCopy : DropMove;
    case CDropState::Pictures:
    case CDropState::Project:
        return DropCopy;
    default:
        return DropNone;
    }
}

namespace {

int DropLayers(COvrelaDoc& doc, CDocView* sender, const QMimeData& data, int effect, int moveTarget,
               int insertPosition, const DropActions& actions) {
    bool fromSelf = false;
    std::vector<LayerPtr> layers =
        ReadOwnLayers(data, doc.cacheMan, fromSelf).value_or(std::vector<LayerPtr>{});
    LayerPtr canvas = TakeCanvas(layers);
    // A canvas from this instance's own block is thrown away, so dropping one's own layers never
    // replaces the document's canvas.
    if (fromSelf)
        canvas = nullptr;
    if (layers.empty() && !canvas)
        return DropNone;
    if (doc.drop.rightButtonDrag)
        effect = actions.askEffect ? actions.askEffect(true) : DropNone;
    if (effect == DropNone)
        return DropNone;
    // A move of this instance's own layers rearranges the existing list instead of inserting
    // copies. A negative moveTarget refuses that move outright.
    if (effect == DropMove && fromSelf) {
        if (moveTarget < 0)
            return DropNone;
        doc.DoEdit(sender, HINT_ALL, [&](CKLayerList& list) { MoveSelectedTo(list, moveTarget); });
        return DropMove;
    }
    if (fromSelf)
        layers = Duplicates(layers);
    doc.DoEdit(sender, HINT_ALL,
               [&](CKLayerList& list) { InsertBlock(list, layers, canvas, insertPosition); });
    // For a move from another instance, the layers are inserted first and the source is told
    // afterwards.
    if (effect != DropMove)
        return DropCopy;
    // The instance the layers came from deletes them once told they are here.
    if (data.hasFormat(moveConfirmationFormat))
        data.data(moveConfirmationFormat);
    return DropMove;
}

} // namespace

bool DeleteLayersMovedAway(COvrelaDoc& doc, CDocView* sender, const LayerListPtr& state,
                           const std::vector<uint32_t>& selection) {
    // Index 0, the canvas, and out-of-range indices do not count. A selection holding only those
    // deletes nothing.
    const bool anyLayer = std::any_of(selection.begin(), selection.end(), [&](uint32_t index) {
        return index >= 1 && index < uint32_t(state ? state->Count() : 0);
    });
    // The comparison is between pointers, so any edit made since the drag began swaps the state
    // and blocks the deletion.
    if (!state || doc.Current() != state || !anyLayer)
        return false;
    doc.DoEdit(sender, HINT_ALL, [&](CKLayerList& list) {
        list.selection = selection;
        list.DeleteSelected();
    });
    return true;
}

int PerformDrop(COvrelaDoc& doc, CDocView* sender, const QMimeData& data, int effect,
                int moveTarget, int insertPosition, const DropActions& actions) {
    if (doc.drop.kind == CDropState::Layers)
        return DropLayers(doc, sender, data, effect, moveTarget, insertPosition, actions);
    if (doc.drop.kind != CDropState::Pictures && doc.drop.kind != CDropState::Project)
        return DropNone;
    if (doc.drop.rightButtonDrag)
        effect = actions.askEffect ? actions.askEffect(false) : DropNone;
    if (effect == DropNone)
        return DropNone;
    // A project is opened through the callback but not inserted into the document, so the drop
    // reports no effect.
    if (doc.drop.kind == CDropState::Project) {
        if (actions.openProject)
            actions.openProject(doc.drop.projectPath);
        return DropNone;
    }
    std::vector<LayerPtr> layers;
    // This is the real import, with the document's cacheMan. If nothing decodes, the document is
    // left unchanged.
    if (!ImportData(data, doc.cacheMan, &layers))
        return DropNone;
    doc.DoEdit(sender, HINT_ALL, [&](CKLayerList& list) {
        list.InsertLayers(layers, insertPosition, false);
        if (actions.placeAt)
            MoveBlockToward(list, *actions.placeAt);
    });
    // A successful picture drop always reports a copy, whatever effect the caller passed in.
    return DropCopy;
}
