#pragma once

#include "model/KLayer.h"

#include <QString>

#include <cstdint>

class CDocView;
class CKLayerI;
class CKLayerList;
class COvrelaDoc;

// The values of the one selected layer, as the property pane and the dialogs
// set them. Each edit of the document is one undo step. A typed value the
// layer cannot take (a number beyond 32 bits, a size that would not fit) is
// refused and nothing changes; one that leaves the layer as it was makes no
// step.

enum class EditOutcome { Changed, Unchanged, Refused };
enum class Axis { Across, Down };
enum class FillValue { X, Y, Width, Height };
enum class ImageFlag { Interpolate, FlipVertical, FlipHorizontal, Negative };

EditOutcome RenameLayer(COvrelaDoc& doc, CDocView* sender, const QString& name);
// Sizes are taken as absolute values.
EditOutcome SetFillValue(COvrelaDoc& doc, CDocView* sender, FillValue which, int64_t typed);
// The canvas's fixed size.
EditOutcome SetCanvasSize(COvrelaDoc& doc, CDocView* sender, Axis axis, int64_t typed);
// Switched off, the canvas keeps the size it had while automatic.
void SetCanvasAutoSize(COvrelaDoc& doc, CDocView* sender, bool on);

// A picture's place, size and scale (percent). Sizes and scales are absolute
// values and keep each other coupled; with keepAspect the other axis follows;
// the picture is moved so that its pivot stays put.
EditOutcome SetImagePosition(COvrelaDoc& doc, CDocView* sender, Axis axis, int64_t typed);
EditOutcome SetImageSize(COvrelaDoc& doc, CDocView* sender, Axis axis, int64_t typed,
                         bool keepAspect);
EditOutcome SetImageScale(COvrelaDoc& doc, CDocView* sender, Axis axis, double percent,
                          bool keepAspect);
// A typed rotation in degrees; turning about the pivot moves the picture.
EditOutcome SetImageRotation(COvrelaDoc& doc, CDocView* sender, double degrees);
// Turns the picture to a rotation in hundredths of a degree: a step even when
// it is turned so already (the step buttons).
void TurnImageTo(COvrelaDoc& doc, CDocView* sender, float hundredths);
void SetImageFlag(COvrelaDoc& doc, CDocView* sender, ImageFlag flag, bool on);
// A typed opacity in percent: a step every time.
void SetImageOpacity(COvrelaDoc& doc, CDocView* sender, float opacity);

// Inside a continuous edit the sender opened (a slider dragged, a colour
// picked): the open edit's state takes the value and the other views are told.
void SetImageOpacityInOpenEdit(COvrelaDoc& doc, CDocView* sender, float opacity);
// The colour of the selected fill or canvas layer.
void SetLayerColorInOpenEdit(COvrelaDoc& doc, CDocView* sender, uint32_t argb);

// A layer a dialog gives back in place of the selected one.
EditOutcome ReplaceSelectedLayer(COvrelaDoc& doc, CDocView* sender, const LayerPtr& replacement);

// The same rules on a picture that is not in the document yet (the size
// dialog's copy), turning about the pivot of list. False, and nothing changed,
// when the value does not fit.
bool ApplyImagePosition(CKLayerList& list, CKLayerI& layer, Axis axis, int64_t typed);
bool ApplyImageSize(CKLayerList& list, CKLayerI& layer, Axis axis, int64_t typed, bool keepAspect);
bool ApplyImageScale(CKLayerList& list, CKLayerI& layer, Axis axis, double percent,
                     bool keepAspect);
void ApplyImageFlag(CKLayerI& layer, ImageFlag flag, bool on);
void ApplyImageOpacity(CKLayerI& layer, float opacity);

// Would an integer size of natural pixels at scale fit in 32 bits?
bool ScaledSizeFits(int32_t natural, float scale);
