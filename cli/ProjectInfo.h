#pragma once

#include <QJsonObject>

class CKLayerList;

// The project as JSON: the canvas, the layers back to front with their saved
// fields under their own names, the selection and the pivot.
QJsonObject ProjectInfo(const CKLayerList& list);
