#pragma once

#include <QIcon>

class CKLayer;

// The icon of a layer list row: which kind of layer it shows.
enum class LayerIconKind { Canvas, Image, Rectangle, Ellipse };

LayerIconKind IconKindOf(const CKLayer& layer);

// The row icons, drawn by code so they stay sharp at any pixel density.
QIcon LayerIcon(LayerIconKind kind);

// The eye of a row: open while the layer is shown, a closed lid while hidden.
QIcon EyeIcon(bool shown);
