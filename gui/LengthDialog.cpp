/*
 * Builds a modal dialog that shows a measured length and lets the user enter a new one and choose
 * whether to keep the aspect ratio. It returns both as a CLengthRequest. Ask is the one-call form
 * and returns nothing unless the dialog was accepted.
 */
#include "gui/LengthDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

CLengthDialog::CLengthDialog(double measured, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("長さを指定"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The measured value is shown rounded to one decimal: 123.456 becomes "123.5 px".
    form->addRow(tr("測った長さ:"), new QLabel(QStringLiteral("%1 px").arg(measured, 0, 'f', 1)));
    lengthField = new QDoubleSpinBox;
    lengthField->setObjectName(QStringLiteral("lengthField"));
    lengthField->setDecimals(1);
    // Decimals and range are set before the value, because the spin box's default limits would
    // otherwise round or clamp it, e.g. 250 to 99.99. A measured 0 still becomes 0.1.
    lengthField->setRange(0.1, 1e7);
    lengthField->setSuffix(QStringLiteral(" px"));
    lengthField->setValue(measured);
    form->addRow(tr("新しい長さ(&L):"), lengthField);
    layout->addLayout(form);
    keepAspect = new QCheckBox(tr("縦横比維持"));
    keepAspect->setChecked(true);
    layout->addWidget(keepAspect);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // With the proposed length selected, typing replaces it at once.
    lengthField->selectAll();
}

CLengthRequest CLengthDialog::Request() const {
    return {lengthField->value(), keepAspect->isChecked()};
}

std::optional<CLengthRequest> CLengthDialog::Ask(double measured, QWidget* parent) {
    CLengthDialog dialog(measured, parent);
    // Request reads the widgets after exec has returned, while the dialog on the stack is still
    // alive.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Request();
}
