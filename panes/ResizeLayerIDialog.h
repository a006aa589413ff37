#pragma once

#include "model/KLayerI.h"
#include "model/KLayerList.h"

#include <QDialog>

#include <memory>
#include <optional>

class CImageGeometryFields;

// "大きさ": the position, size, scale, keep-aspect and interpolation of a copy
// of an image layer, for pictures too large to change live. It changes only
// the copy it was given; on OK the caller records the copy as one edit.
class CResizeLayerIDialog : public QDialog {
    Q_OBJECT
public:
    // list is the current state, for the pivot; layer the copy to edit;
    // placement the top-left corner, kept inside the main window.
    CResizeLayerIDialog(LayerListPtr list, ImageLayerPtr layer, bool keepAspect,
                        std::optional<QPoint> placement, QWidget* parent);
    ~CResizeLayerIDialog() override;

    const ImageLayerPtr& Layer() const { return layer; }
    // The state of "縦横比維持" when OK was pressed; as given otherwise.
    bool KeepAspect() const { return keepAspect; }
    CImageGeometryFields& Fields() const { return *fields; }

    void accept() override;

private:
    void OnFieldChanged(int id);

    LayerListPtr list;
    ImageLayerPtr layer;
    bool keepAspect;
    std::unique_ptr<CImageGeometryFields> fields;
    int internal = 0;
};
