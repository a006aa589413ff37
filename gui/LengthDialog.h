#pragma once

#include "edits/MeasureEdits.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDoubleSpinBox;

// "長さを指定": asks for the length a measured line should have, starting
// from its measured length, with 縦横比維持 checked.
class CLengthDialog : public QDialog {
    Q_OBJECT
public:
    CLengthDialog(double measured, QWidget* parent = nullptr);

    CLengthRequest Request() const;
    QDoubleSpinBox* LengthField() const { return lengthField; }
    QCheckBox* KeepAspect() const { return keepAspect; }

    // Shows the dialog; nothing when it is cancelled.
    static std::optional<CLengthRequest> Ask(double measured, QWidget* parent);

private:
    QDoubleSpinBox* lengthField;
    QCheckBox* keepAspect;
};
