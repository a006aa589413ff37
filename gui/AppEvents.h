#pragma once

#include "model/AppMessages.h"

#include <QEvent>

#include <any>

class QObject;
class QWidget;

// A message between the program's own windows. Its event type is the message
// number, which lies inside Qt's user range; wParam and lParam carry what the
// message's table says, and a receiver may leave a result.
class CAppEvent : public QEvent {
public:
    explicit CAppEvent(AppMessage message, qintptr wParam = 0, std::any lParam = {})
        : QEvent(QEvent::Type(message)), wParam(wParam), lParam(std::move(lParam)) {}

    AppMessage Message() const { return AppMessage(type()); }

    // The message number when event is one of ours, else 0.
    static unsigned MessageOf(const QEvent* event);

    qintptr wParam;
    std::any lParam;
    qintptr result = 0;
};

// Sends the message synchronously to one receiver and returns its result.
qintptr SendAppMessage(QObject* receiver, AppMessage message, qintptr wParam = 0,
                       std::any lParam = {});

// Posts the message; the receiver handles it once control returns to the event loop.
void PostAppMessage(QObject* receiver, AppMessage message, qintptr wParam = 0,
                    std::any lParam = {});

// Sends the message synchronously to every descendant widget of root, not to
// root itself, parents before their children.
void SendToDescendants(QWidget* root, AppMessage message, qintptr wParam = 0,
                       const std::any& lParam = {});
