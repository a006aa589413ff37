/*
 * Stacks two arrow buttons that fill the widget and turns each click into a Stepped signal of +1
 * or -1.
 */
#include "panes/UpDownCtrl.h"

#include <QToolButton>
#include <QVBoxLayout>

CUpDownCtrl::CUpDownCtrl(int controlId, QWidget* parent)
    : QWidget(parent), controlId(controlId), up(new QToolButton(this)),
      down(new QToolButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {up, down}) {
        // Auto-repeat makes a held button emit clicked again and again, each one a step.
        button->setAutoRepeat(true);
        // Clicking a button leaves keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    connect(up, &QToolButton::clicked, this, [this] { Q_EMIT Stepped(1); });
    connect(down, &QToolButton::clicked, this, [this] { Q_EMIT Stepped(-1); });
}
