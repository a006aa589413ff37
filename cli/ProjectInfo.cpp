/*
 * Turns a layer list into the JSON object the command line prints for a project. ProjectInfo
 * writes the canvas with the size GetCanvasSize works out, then one object for each entry of the
 * layer list in order, then the selected indices and the pivot. LayerInfo picks a builder by
 * GetType. Each builder starts from BaseFields, so every layer object carries its type, rectangle
 * and hidden flag, and then adds its own fields. Floats go through Number so they print in their
 * shortest form, and colours go through Color as eight hex digits.
 */
#include "cli/ProjectInfo.h"

#include "imaging/CacheMan.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"

#include <QFileInfo>
#include <QJsonArray>

#include <charconv>

namespace {

// The shortest decimal that reads back as the same float: 0.1f prints as 0.1,
// not as the double nearest to it.
QJsonValue Number(float value) {
    // to_chars writes no terminating null, so the length comes from result.ptr. Reading the text
    // back as a double puts the short decimal into the JSON; widening the float directly would
    // give 0.100000001490116… for 0.1f.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, result.ptr - text).toDouble();
}

// Padding to eight digits keeps alpha in the first two places even when it is small: 0xFF gives
// #000000FF, and 0x80FF0000 gives #80FF0000.
QString Color(uint32_t argb) {
    return u'#' + QString::number(argb, 16).rightJustified(8, u'0').toUpper();
}

QJsonObject BaseFields(const CKLayer& layer, const char* type) {
    return {{"type", QString::fromLatin1(type)},
            {"x", layer.x},
            {"y", layer.y},
            {"width", layer.width},
            {"height", layer.height},
            {"hidden", layer.hidden}};
}

// The result is 0 both when there is no cache manager and when the store has no file for imageKey.
// Otherwise it is the size of the stored file on disk, not of the decoded picture.
qint64 PictureBytes(const CKLayerI& layer) {
    if (!layer.cacheMan)
        return 0;
    const std::optional<QString> path = layer.cacheMan->GetStore().FindFile(layer.imageKey);
    return path ? QFileInfo(*path).size() : 0;
}

QJsonObject CanvasInfo(const CKLayerC& canvas) {
    QJsonObject info = BaseFields(canvas, "canvas");
    info["autoSize"] = canvas.autoSize;
    info["fixedWidth"] = canvas.fixedWidth;
    info["fixedHeight"] = canvas.fixedHeight;
    info["color"] = Color(canvas.color);
    return info;
}

QJsonObject FillInfo(const CKLayerF& fill) {
    QJsonObject info = BaseFields(fill, "fill");
    info["color"] = Color(fill.color);
    info["ellipse"] = fill.ellipse;
    info["name"] = fill.name;
    return info;
}

QJsonObject ImageInfo(const CKLayerI& image) {
    QJsonObject info = BaseFields(image, "image");
    info["name"] = image.name;
    info["naturalWidth"] = image.naturalWidth;
    info["naturalHeight"] = image.naturalHeight;
    info["scaleX"] = Number(image.scaleX);
    info["scaleY"] = Number(image.scaleY);
    info["interpolate"] = image.interpolate;
    info["opacity"] = Number(image.opacity);
    info["rotation"] = Number(image.rotation);
    info["flipVertical"] = image.flipVertical;
    info["flipHorizontal"] = image.flipHorizontal;
    info["negative"] = image.negative;
    info["hasPivot"] = image.hasPivot;
    info["layerPivotX"] = Number(image.layerPivotX);
    info["layerPivotY"] = Number(image.layerPivotY);
    info["imageBytes"] = PictureBytes(image);
    return info;
}

// Each case casts to the class that GetType names, so the type tag and the fields written always
// agree.
QJsonObject LayerInfo(const CKLayer& layer) {
    switch (layer.GetType()) {
    case LayerTypeCanvas:
        return CanvasInfo(static_cast<const CKLayerC&>(layer));
    case LayerTypeFill:
        return FillInfo(static_cast<const CKLayerF&>(layer));
    case LayerTypeImage:
        return ImageInfo(static_cast<const CKLayerI&>(layer));
    default:
        return BaseFields(layer, "unknown"); // its rectangle is all it is known to have
    }
}

} // namespace

// canvasWidth and canvasHeight are added because GetCanvasSize can differ from fixedWidth and
// fixedHeight, for example when autoSize lets the layers decide the size.
QJsonObject ProjectInfo(const CKLayerList& list) {
    QJsonObject canvas = CanvasInfo(*list.Canvas());
    const QSize size = list.GetCanvasSize();
    canvas["canvasWidth"] = size.width();
    canvas["canvasHeight"] = size.height();

    QJsonArray layers;
    // The canvas is layers[0], so it appears both under "canvas" and as the first entry of
    // "layers".
    for (const LayerPtr& layer : list.layers)
        layers.append(LayerInfo(*layer));
    QJsonArray selection;
    // Widening to qint64 holds every uint32_t exactly in the JSON number. The indices point into
    // "layers", where 0 is the canvas.
    for (uint32_t index : list.selection)
        selection.append(qint64(index));

    return {{"canvas", canvas},
            {"layers", layers},
            {"selection", selection},
            {"pivotMode", list.pivotMode},
            {"pivotPlaced", list.pivotPlaced},
            {"pivotX", Number(list.pivotX)},
            {"pivotY", Number(list.pivotY)}};
}
