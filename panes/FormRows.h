#pragma once

#include <QString>

class CDialogUnits;
class CEditX;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QWidget;

// Small helpers for the forms of the panes and dialogs, which are laid out
// with Qt layouts in the arrangement of their dialog-unit forms.

// A label on a line of its own.
QLabel* AddLabelRow(QBoxLayout* form, const QString& text, QWidget* parent);
// A field width units wide, or as wide as a percentage needs, with a control id.
CEditX* NewField(int controlId, int widthUnits, const CDialogUnits& dlu, QWidget* parent);
// A field as wide as a row of two: the name above the pairs.
void SpanPair(CEditX* field, const CEditX* pairField, const CDialogUnits& dlu);
// Two fields side by side, 4 units apart, left-aligned.
QHBoxLayout* AddPairRow(QBoxLayout* form, CEditX* first, CEditX* second, const CDialogUnits& dlu);
