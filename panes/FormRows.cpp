#include "panes/FormRows.h"

#include "panes/DialogUnits.h"
#include "panes/EditX.h"

#include <QBoxLayout>
#include <QLabel>

QLabel* AddLabelRow(QBoxLayout* form, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    form->addWidget(label);
    return label;
}

CEditX* NewField(int controlId, int widthUnits, const CDialogUnits& dlu, QWidget* parent) {
    auto* edit = new CEditX(controlId, parent);
    edit->setFixedWidth(dlu.X(widthUnits));
    return edit;
}

QHBoxLayout* AddPairRow(QBoxLayout* form, CEditX* first, CEditX* second, const CDialogUnits& dlu) {
    auto* row = new QHBoxLayout;
    row->setSpacing(dlu.X(4));
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch();
    form->addLayout(row);
    return row;
}
