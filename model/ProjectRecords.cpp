/*
 * Writes and reads the records of layers and layer lists. A list record holds the layer count,
 * then each layer's type code followed by its record, then the selection and the pivot. Each layer
 * class writes CKLayer's base part first and then its own tagged, versioned part. A reader
 * therefore creates each layer from its type code with CreateLayer and lets the same
 * SerializeRecord fill it in stream order. The internal flag decides whether a picture is named by
 * its store key or carried as embedded bytes.
 */
#include "model/ProjectRecords.h"

#include "imaging/CacheMan.h"
#include "model/Archive.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"

#include <QFile>

namespace {

// Each record part starts with one of these tags; image records use a different tag in each of the
// two picture modes.
enum RecordTag : uint8_t {
    TagLayerList = 0x36,
    TagLayerBase = 0x3D,
    TagCanvas = 0x33,
    TagFill = 0x9E,
    TagImageSelfContained = 0xF8,
    TagImageInternal = 0x4D,
};

// Storing always writes these newest versions. Reading uses the version found, and the branches
// below fill in what older versions lack.
enum RecordVersion : uint16_t {
    LayerListVersion = 1,
    LayerBaseVersion = 1,
    CanvasVersion = 0,
    FillVersion = 2,
    ImageVersion = 5,
};

// The existing store file of a key, found without regard to case as keys are.
std::optional<QString> ExistingStoreFile(const std::shared_ptr<CCacheMan>& cacheMan,
                                         const QString& key) {
    // Without a cache manager there is no store, so these helpers give nothing and their callers
    // fail with a format error.
    return cacheMan ? cacheMan->GetStore().FindFile(key) : std::nullopt;
}

std::optional<QString> StoreFilePath(const std::shared_ptr<CCacheMan>& cacheMan,
                                     const QString& key) {
    return cacheMan ? cacheMan->GetStore().FullPath(key) : std::nullopt;
}

std::optional<QString> NewStoreFileName(const std::shared_ptr<CCacheMan>& cacheMan) {
    return cacheMan ? cacheMan->GetStore().NewFileName() : std::nullopt;
}

[[noreturn]] void FormatError(const char* what) {
    throw CArchiveException(CArchiveException::Generic, what);
}

// The count must be at most 8, the size of the buffer. Callers skip only 1, 4 or 5 bytes that
// older versions held and that no field reads now.
void SkipBytes(CArchive& ar, int count) {
    char ignored[8];
    ar.Read(ignored, count);
}

} // namespace

// Each layer gets the list's cache manager; LoadImage passes it on to ReadEmbeddedPicture.
LayerPtr CreateLayer(int type, std::shared_ptr<CCacheMan> cacheMan) {
    switch (type) {
    case LayerTypeCanvas:
        return std::make_shared<CKLayerC>(std::move(cacheMan));
    case LayerTypeImage:
        return std::make_shared<CKLayerI>(std::move(cacheMan));
    case LayerTypeFill:
        return std::make_shared<CKLayerF>(std::move(cacheMan));
    default:
        return {};
    }
}

void CKLayer::SerializeRecord(CArchive& ar, bool /*internal*/) {
    if (ar.IsStoring()) {
        ar.WriteHeader(TagLayerBase, LayerBaseVersion);
        ar.WriteI32(x);
        ar.WriteI32(y);
        ar.WriteI32(width);
        ar.WriteI32(height);
        return;
    }
    const uint16_t version = ar.ReadHeader(TagLayerBase, LayerBaseVersion);
    x = ar.ReadI32();
    y = ar.ReadI32();
    width = ar.ReadI32();
    height = ar.ReadI32();
    // Version 0 base parts carry five more bytes after the size; skipping them puts the next part
    // in place.
    if (version == 0)
        SkipBytes(ar, 1 + 4);
}

void CKLayerC::SerializeRecord(CArchive& ar, bool internal) {
    // The base part comes first in both directions, so the canvas part always follows x, y, width
    // and height.
    CKLayer::SerializeRecord(ar, internal);
    if (ar.IsStoring()) {
        ar.WriteHeader(TagCanvas, CanvasVersion);
        ar.WriteBool(autoSize);
        ar.WriteI32(fixedWidth);
        ar.WriteI32(fixedHeight);
        ar.WriteColor(color);
        return;
    }
    ar.ReadHeader(TagCanvas, CanvasVersion);
    autoSize = ar.ReadBool();
    fixedWidth = ar.ReadI32();
    fixedHeight = ar.ReadI32();
    color = ar.ReadColor();
}

void CKLayerF::SerializeRecord(CArchive& ar, bool internal) {
    CKLayer::SerializeRecord(ar, internal);
    if (ar.IsStoring()) {
        ar.WriteHeader(TagFill, FillVersion);
        ar.WriteColor(color);
        ar.WriteBool(ellipse);
        ar.WriteString(name);
        return;
    }
    const uint16_t version = ar.ReadHeader(TagFill, FillVersion);
    color = ar.ReadColor();
    ellipse = ar.ReadBool();
    name = ar.ReadString();
    // Only version 1 fill parts hold four bytes after the name; versions 0 and 2 end there.
    if (version == 1)
        SkipBytes(ar, 4);
}

namespace {

// The picture travels as the exact bytes of its store file.
void WriteEmbeddedPicture(CArchive& ar, const CKLayerI& layer) {
    // An archive may name the file through its own callback; otherwise the existing store file of
    // the key is used. A file that cannot be opened aborts the whole write.
    const std::optional<QString> path = ar.embeddedPictureFile
                                            ? ar.embeddedPictureFile(layer.imageKey)
                                            : ExistingStoreFile(layer.cacheMan, layer.imageKey);
    QFile file(path.value_or(QString()));
    if (!path || !file.open(QIODevice::ReadOnly))
        FormatError("cannot open picture file");
    const qint64 size = file.size();
    // The 64-bit length before the bytes lets a reader copy or skip exactly that much.
    ar.WriteU64(uint64_t(size));
    ar.CopyFrom(file, uint64_t(size));
}

// Returns the key of the store file the picture is copied into; it is decoded
// only when first drawn. Read from a file, the picture's bytes are skipped and
// copied on another thread, so that a project of many large pictures opens at
// once; its length is checked against the file now, so that a cut-short file
// is still refused.
QString ReadEmbeddedPicture(CArchive& ar, const std::shared_ptr<CCacheMan>& cacheMan) {
    const uint64_t length = ar.ReadU64();
    // The deferred copy needs both a source file and a store. When SkipForLater gives no offset,
    // the bytes are copied here, as on any other archive.
    if (ar.pictureSource && cacheMan) {
        if (const std::optional<qint64> offset = ar.SkipForLater(length)) {
            QString key;
            if (!cacheMan->AddStoreFileFrom(ar.pictureSource, *offset, qint64(length), key))
                FormatError("cannot create picture file");
            return key;
        }
    }
    const std::optional<QString> key = NewStoreFileName(cacheMan);
    const std::optional<QString> path = key ? StoreFilePath(cacheMan, *key) : std::nullopt;
    QFile file(path.value_or(QString()));
    if (!path || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        FormatError("cannot create picture file");
    // Any archive error while copying removes the half-written store file before the error goes
    // on.
    try {
        ar.CopyTo(file, length);
        if (!file.flush())
            FormatError("cannot write picture file");
    } catch (const CArchiveException&) {
        // A picture cut short is of no use to anyone.
        file.remove();
        throw;
    }
    // key holds a value here, because path was built from it.
    return *key;
}

void StoreImage(CArchive& ar, const CKLayerI& layer, bool internal) {
    // Internal records carry the store key but no picture. Self-contained records carry no key and
    // end with the picture bytes, so they can be read where the store lacks the file.
    ar.WriteHeader(internal ? TagImageInternal : TagImageSelfContained, ImageVersion);
    ar.WriteString(layer.name);
    if (internal)
        ar.WriteString(layer.imageKey);
    ar.WriteI32(layer.naturalWidth);
    ar.WriteI32(layer.naturalHeight);
    ar.WriteF32(layer.scaleX);
    ar.WriteF32(layer.scaleY);
    ar.WriteBool(layer.interpolate);
    ar.WriteF32(layer.opacity);
    ar.WriteF32(layer.rotation);
    ar.WriteBool(layer.flipVertical);
    ar.WriteBool(layer.flipHorizontal);
    ar.WriteBool(layer.negative);
    ar.WriteBool(layer.hasPivot);
    ar.WriteF32(layer.layerPivotX);
    ar.WriteF32(layer.layerPivotY);
    if (!internal)
        WriteEmbeddedPicture(ar, layer);
}

void LoadImage(CArchive& ar, CKLayerI& layer, bool internal) {
    const uint16_t version =
        ar.ReadHeader(internal ? TagImageInternal : TagImageSelfContained, ImageVersion);
    layer.name = ar.ReadString();
    if (internal)
        layer.imageKey = ar.ReadString();
    layer.naturalWidth = ar.ReadI32();
    layer.naturalHeight = ar.ReadI32();
    if (version >= 1) {
        layer.scaleX = ar.ReadF32();
        layer.scaleY = ar.ReadF32();
    } else {
        // Version 0 has no scales, so they are derived from the base part already read. A width of
        // 200 over a natural width of 100 gives 2.0, and a natural size of 0 gives 1.
        layer.scaleX =
            layer.naturalWidth != 0 ? float(layer.width) / float(layer.naturalWidth) : 1.0f;
        layer.scaleY =
            layer.naturalHeight != 0 ? float(layer.height) / float(layer.naturalHeight) : 1.0f;
    }
    layer.interpolate = ar.ReadBool();
    layer.opacity = ar.ReadF32();
    // Versions 0 and 1 hold one byte after the opacity that is skipped.
    if (version <= 1)
        SkipBytes(ar, 1);
    if (version >= 3) {
        layer.rotation = ar.ReadF32();
        layer.flipVertical = ar.ReadBool();
        layer.flipHorizontal = ar.ReadBool();
    }
    // Fields are read in stored order, not in the order of the versions that added them. negative
    // (version 5) precedes the pivot (version 4) because StoreImage writes it there.
    if (version >= 5)
        layer.negative = ar.ReadBool();
    if (version >= 4) {
        layer.hasPivot = ar.ReadBool();
        layer.layerPivotX = ar.ReadF32();
        layer.layerPivotY = ar.ReadF32();
    }
    // In self-contained records the picture bytes come last, after every field.
    if (!internal)
        layer.imageKey = ReadEmbeddedPicture(ar, layer.cacheMan);
}

void StoreList(CArchive& ar, const CKLayerList& list, bool internal) {
    ar.WriteHeader(TagLayerList, LayerListVersion);
    // The layer count goes as a 32-bit integer but the selection count through WriteCount;
    // LoadList reads each with the matching call.
    ar.WriteI32(int32_t(list.layers.size()));
    for (const LayerPtr& layer : list.layers) {
        ar.WriteI32(layer->GetType());
        layer->SerializeRecord(ar, internal);
    }
    ar.WriteCount(list.selection.size());
    for (uint32_t index : list.selection)
        ar.WriteU32(index);
    ar.WriteBool(list.pivotMode);
    ar.WriteBool(list.pivotPlaced);
    ar.WriteF32(list.pivotX);
    ar.WriteF32(list.pivotY);
}

void LoadList(CArchive& ar, CKLayerList& list, bool internal) {
    // The list is emptied first; a format error part-way leaves it holding the layers read so far.
    list.layers.clear();
    list.selection.clear();
    const uint16_t version = ar.ReadHeader(TagLayerList, LayerListVersion);
    const int32_t count = ar.ReadI32();
    for (int32_t i = 0; i < count; ++i) {
        const LayerPtr layer = CreateLayer(ar.ReadI32(), list.cacheMan);
        if (!layer)
            FormatError("unknown layer type");
        // Everything else relies on the one canvas at the back.
        if ((i == 0) != (layer->GetType() == LayerTypeCanvas))
            FormatError("canvas missing or repeated");
        layer->SerializeRecord(ar, internal);
        list.layers.push_back(layer);
    }
    // A count of zero or less reads no layer and is refused here.
    if (list.layers.empty())
        FormatError("no layers");

    const uint64_t selected = ar.ReadCount();
    for (uint64_t i = 0; i < selected; ++i) {
        const uint32_t index = ar.ReadU32();
        // Entries out of range are dropped and the rest keep their order; duplicates are not
        // filtered.
        if (index < list.layers.size())
            list.selection.push_back(index);
    }
    if (version >= 1) {
        list.pivotMode = ar.ReadBool();
        list.pivotPlaced = ar.ReadBool();
        list.pivotX = ar.ReadF32();
        list.pivotY = ar.ReadF32();
    } else {
        // Version 0 lists have no pivot: pivot mode is off, nothing is placed and the point is at
        // the origin.
        list.pivotMode = list.pivotPlaced = false;
        list.pivotX = list.pivotY = 0;
    }
}

} // namespace

void CKLayerI::SerializeRecord(CArchive& ar, bool internal) {
    CKLayer::SerializeRecord(ar, internal);
    if (ar.IsStoring())
        StoreImage(ar, *this, internal);
    else
        LoadImage(ar, *this, internal);
}

void CKLayerList::SerializeList(CArchive& ar, bool internal) {
    if (ar.IsStoring())
        StoreList(ar, *this, internal);
    else
        LoadList(ar, *this, internal);
}
