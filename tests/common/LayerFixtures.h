#pragma once

#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"

#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(LayerPtr)
Q_DECLARE_METATYPE(LayerListPtr)

// Small layers made without pictures: the model never decodes anything itself.
namespace fixtures {

inline std::shared_ptr<CKLayerF> Fill(int x, int y, int w, int h, const QString& name = {}) {
    auto fill = std::make_shared<CKLayerF>(nullptr);
    fill->x = x;
    fill->y = y;
    fill->width = w;
    fill->height = h;
    fill->name = name;
    return fill;
}

inline std::shared_ptr<CKLayerI> Image(int naturalWidth, int naturalHeight, int x = 0, int y = 0,
                                       float scale = 1) {
    auto image = std::make_shared<CKLayerI>(nullptr);
    image->naturalWidth = naturalWidth;
    image->naturalHeight = naturalHeight;
    image->x = x;
    image->y = y;
    image->SetScaleXValue(scale, true);
    return image;
}

// A list [canvas, A, B, ...] of fill layers named by letters, for ordering tests.
inline LayerListPtr LetteredList(int count) {
    auto list = std::make_shared<CKLayerList>(nullptr);
    for (int i = 0; i < count; ++i)
        list->layers.push_back(Fill(0, 0, 10, 10, QString(QChar(u'A' + i))));
    return list;
}

// The names of a list's layers back to front after the canvas, e.g. "BDAC".
inline QString Names(const CKLayerList& list) {
    QString names;
    for (int i = 1; i < list.Count(); ++i)
        names += list.layers[i]->GetDisplayName();
    return names;
}

} // namespace fixtures
