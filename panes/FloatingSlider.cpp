/*
 * Implements the pop-up slider and the button that opens it. The trigger keeps at most one dialog,
 * anchored at its own top-left corner; the dialog turns slider positions into numbers through
 * sliderScale, writes them into the target field and reports thumb drags to the notify window as a
 * begin and end pair. A timer polls the pointer and closes the dialog, which deletes itself on
 * close, so the trigger's QPointer reads null and a later click opens a new one.
 */
#include "panes/FloatingSlider.h"

#include "gui/AppEvents.h"
#include "model/NumberText.h"
#include "panes/DialogUnits.h"
#include "panes/EditX.h"
#include "panes/SliderScale.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionMenuItem>

CFloatingSliderDialog::CFloatingSliderDialog(QWidget* mainWindow, QPoint anchor, double minimum,
                                             double maximum, CEditX* target, QObject* notifyWindow)
    : QFrame(mainWindow, Qt::Tool | Qt::FramelessWindowHint), minimum(minimum), maximum(maximum),
      target(target), notifyWindow(notifyWindow), slider(new QSlider(Qt::Vertical, this)) {
    // Deletion on close is what clears the trigger's pointer and runs the destructor that ends an
    // open drag.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("floatingSlider"));
    setFrameShape(QFrame::Box);
    sliderScale::Configure(slider);

    const CDialogUnits dlu(this);
    // Sized in dialog units so the pop-up grows with the font: 8 units on either side and 15 below
    // the slider, inside a 36 × 187 frame.
    slider->setFixedSize(dlu.Size(20, 172));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(dlu.X(8), 0, dlu.X(8), dlu.Y(15));
    layout->addWidget(slider);
    setFixedSize(dlu.Size(36, 187));

    // The thumb starts at the field's number; valueChanged is not connected yet, so this writes
    // nothing back.
    if (target)
        slider->setValue(sliderScale::PositionFor(target->GetNumber(), minimum, maximum));
    // sliderMoved marks a user drag; valueChanged follows every position change, keys and page
    // clicks included.
    connect(slider, &QSlider::sliderMoved, this, &CFloatingSliderDialog::OnThumbMoved);
    connect(slider, &QSlider::valueChanged, this, &CFloatingSliderDialog::OnPositionChanged);
    connect(slider, &QSlider::sliderReleased, this, &CFloatingSliderDialog::OnThumbReleased);
    connect(&timer, &QTimer::timeout, this, &CFloatingSliderDialog::CheckPointer);
    timer.start(autoCloseMs);
    PlaceAt(anchor);
}

CFloatingSliderDialog::~CFloatingSliderDialog() {
    // An open drag is always closed, so the owner's continuous edit ends.
    if (dragging) {
        dragging = false;
        Notify(SLIDER_DRAG_ENDS);
    }
}

void CFloatingSliderDialog::PlaceAt(QPoint anchor) {
    QPoint place = anchor;
    // Never below the main window's bottom edge.
    if (const QWidget* main = parentWidget()) {
        // With the main window's frame ending at 799 and a pop-up 400 high anchored at y 500,
        // excess is 100 and it moves up to 400; only the bottom edge is checked.
        const int excess = place.y() + height() - (main->frameGeometry().bottom() + 1);
        if (excess > 0)
            place.ry() -= excess;
    }
    move(place);
}

void CFloatingSliderDialog::OnThumbMoved() {
    // Every thumb move comes here, so only the first after a release sends a begin.
    if (dragging)
        return;
    dragging = true;
    Notify(SLIDER_DRAG_BEGINS);
}

void CFloatingSliderDialog::OnPositionChanged(int position) {
    if (!target)
        return;
    // Setting only a different text avoids a redundant change and commit for the same number.
    const QString text = DecimalText(sliderScale::ValueAt(position, minimum, maximum));
    // The ordinary setter, so the field's owner commits the value.
    if (text != target->text())
        target->setText(text);
}

void CFloatingSliderDialog::OnThumbReleased() {
    // A press and release without a move sends nothing, keeping begins and ends paired.
    if (!dragging)
        return;
    dragging = false;
    Notify(SLIDER_DRAG_ENDS);
}

void CFloatingSliderDialog::Notify(SliderNotification what) {
    // A notify window that is gone reads as null, and the notification is dropped.
    if (notifyWindow)
        SendAppMessage(notifyWindow, SliderMessage{what});
}

void CFloatingSliderDialog::CheckPointer() {
    // During a drag the pop-up stays even when the pointer wanders off it.
    if (dragging)
        return;
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    // widgetAt gives null outside the program's windows, and isAncestorOf(nullptr) is false, so
    // that closes too.
    if (under != this && !isAncestorOf(under))
        close();
}

void CFloatingSliderDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        close();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

CFloatingSliderTriggerCtrl::CFloatingSliderTriggerCtrl(CEditX* target, QObject* notifyWindow,
                                                       QWidget* parent)
    : QWidget(parent), target(target), notifyWindow(notifyWindow) {
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
    if (target)
        setFont(target->font());
}

void CFloatingSliderTriggerCtrl::SetRange(double minimum, double maximum) {
    this->minimum = minimum;
    this->maximum = maximum;
}

void CFloatingSliderTriggerCtrl::Open() {
    // A slider already open makes the click do nothing.
    if (slider)
        return;
    // Anchored at the trigger's top-left in screen coordinates and parented to the top-level
    // window, not the trigger.
    slider = new CFloatingSliderDialog(window(), mapToGlobal(QPoint(0, 0)), minimum, maximum,
                                       target, notifyWindow);
    slider->show();
    slider->activateWindow();
}

void CFloatingSliderTriggerCtrl::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!hover) {
        hover = true;
        // repaint draws the highlight at once instead of waiting for a queued update.
        repaint();
    }
}

void CFloatingSliderTriggerCtrl::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (hover) {
        hover = false;
        repaint();
    }
}

void CFloatingSliderTriggerCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Open();
    QWidget::mousePressEvent(event);
}

void CFloatingSliderTriggerCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    if (hover) {
        // The highlight of a menu bar item under the pointer.
        QStyleOptionMenuItem option;
        option.initFrom(this);
        option.rect = rect();
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.state |= QStyle::State_Selected | QStyle::State_Sunken;
        style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
    }
    painter.setPen(Qt::black);
    // The arrow is drawn last, in black, over any highlight.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("▼"));
}
