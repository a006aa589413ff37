#include "panes/FormRows.h"

#include "panes/DialogUnits.h"
#include "panes/EditX.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace {

// The room a line edit keeps beside its text on either side, and its cursor.
constexpr int textPadding = 3;

} // namespace

QLabel* AddLabelRow(QBoxLayout* form, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    form->addWidget(label);
    return label;
}

CEditX* NewField(int controlId, int widthUnits, const CDialogUnits& dlu, QWidget* parent) {
    auto* edit = new CEditX(controlId, parent);
    // Never so narrow that a percentage such as 100.000000 does not show whole.
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const int fits = edit->fontMetrics().horizontalAdvance(QStringLiteral("100.000000")) +
                     2 * (frame + textPadding);
    edit->setFixedWidth(std::max(dlu.X(widthUnits), fits));
    return edit;
}

void SpanPair(CEditX* field, const CEditX* pairField, const CDialogUnits& dlu) {
    field->setFixedWidth(std::max(field->width(), 2 * pairField->width() + dlu.X(4)));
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
