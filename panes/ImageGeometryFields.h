#pragma once

#include <QObject>

#include <array>
#include <cstdint>

class CDialogUnits;
class CEditX;
class CKLayerI;
class CKLayerList;
class QBoxLayout;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QWidget;

// The place, size and scale of an image layer as the property pane and the
// size dialog show them: "位置　X,Y", "大きさ　X,Y", "拡大率　X,Y" with two
// fields each, then "縦横比維持" and "補間". Both apply typed values by the same
// rules: sizes and scales are taken as absolute values and keep each other
// coupled, with keep-aspect the other axis follows, and the layer is moved so
// that its pivot stays put.
class CImageGeometryFields {
public:
    enum Control : int {
        idX = 1001,
        idY = 1002,
        idWidth = 1003,
        idHeight = 1004,
        idScaleX = 1005,
        idScaleY = 1006,
        idKeepAspect = 1007,
        idInterpolate = 1008,
        idPositionLabel = 1023,
    };

    // What the fields show: the layer's geometry, or its pending geometry.
    struct Values {
        bool positionKnown = true; // false shows empty X and Y
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        float scaleX = 1;
        float scaleY = 1;
    };
    static Values Committed(const CKLayerI& layer);

    // Adds the rows to form; the fields and boxes are children of parent.
    CImageGeometryFields(QBoxLayout* form, QWidget* parent, const CDialogUnits& dlu);

    CEditX* Field(int id) const;
    bool IsField(int id) const { return id >= idX && id <= idScaleY; }
    QLabel* PositionLabel() const { return positionLabel; }
    QCheckBox* KeepAspect() const { return keepAspect; }
    QCheckBox* Interpolate() const { return interpolate; }
    // The row of the two check boxes, for what the pane adds after them.
    QHBoxLayout* CheckRow() const { return checkRow; }

    // Writes the values without reporting them.
    void Show(const Values& values);
    void ShowPosition(const CKLayerI& layer);
    // Applies the text of field id to layer (the size dialog's copy), writing
    // the values that follow into the other fields. False, and nothing
    // changed, when the value does not fit: a number beyond 32 bits, or a
    // size that would.
    bool Apply(int id, CKLayerList& list, CKLayerI& layer);
    // After field typedId was applied to layer: the values that follow from
    // it in the other fields of the same axis, and with keepAspect of the
    // other axis too.
    void ShowFollowing(int typedId, const CKLayerI& layer, bool keepAspect);

private:
    std::array<CEditX*, 6> fields{};
    QLabel* positionLabel = nullptr;
    QCheckBox* keepAspect = nullptr;
    QCheckBox* interpolate = nullptr;
    QHBoxLayout* checkRow = nullptr;
};
