/*
 * Watches every key event in the application for one key. It calls peek(true) on a press and
 * peek(false) on a release or when the canvas's window is deactivated. A press counts only at the
 * focused widget of the canvas's window, without modifiers, and outside fields that take typed
 * text.
 */
#include "canvas/PeekKey.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

CPeekKey::CPeekKey(QWidget& canvas, int key, std::function<bool(bool down)> peek)
    : QObject(&canvas), canvas(canvas), key(key), peek(std::move(peek)) {
    // The filter is installed on the application rather than on the canvas, so the key is heard
    // wherever the focus is. Having the canvas as parent ends the filter together with the canvas.
    qApp->installEventFilter(this);
}

bool TakesTypedText(const QWidget* widget) {
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->isEditable();
    return qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           widget->inherits("QKeySequenceEdit");
}

bool CPeekKey::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowDeactivate && watched == canvas.window()) {
        peek(false);
        return false;
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    const auto* keyEvent = static_cast<const QKeyEvent*>(event);
    if (keyEvent->key() != key || keyEvent->isAutoRepeat())
        return false;
    // Heard once, where the key goes first: at the window's focus, not again
    // as the event travels up to the parents of a field that ignored it.
    auto* widget = static_cast<QWidget*>(watched);
    const QWidget* focus = widget->window()->focusWidget();
    if (focus && focus != widget)
        return false;
    if (type == QEvent::KeyRelease) {
        peek(false);
        return false;
    }
    if (widget->window() != canvas.window() || TakesTypedText(widget) ||
        keyEvent->modifiers() != Qt::NoModifier)
        return false;
    // Returning peek's answer stops a press that was taken, so the focused widget never sees it.
    return peek(true);
}
