#pragma once

#include "model/AppMessages.h"

#include <QEvent>

#include <utility>

class QObject;
class QWidget;

// A message between the program's own windows. Its event type is the message
// number, which lies inside Qt's user range; what it carries is a payload
// type of its own, which names its message number:
//
//   struct SetZoomMessage {
//       static constexpr AppMessage message = WM_APP_SETZOOM;
//       int zoomIndex;
//   };
//
// so that sender and receiver agree on what a message holds at compile time.
// A receiver may leave a result.
class CAppEvent : public QEvent {
public:
    AppMessage Message() const { return AppMessage(type()); }

    qintptr result = 0;

protected:
    explicit CAppEvent(AppMessage message) : QEvent(QEvent::Type(message)) {}
};

template <class Payload> class CAppMessageEvent final : public CAppEvent {
public:
    explicit CAppMessageEvent(Payload payload)
        : CAppEvent(Payload::message), payload(std::move(payload)) {}
    Payload payload;
};

// The payload when event carries one of this type, else nothing. Two payload
// types may share a message number; each finds only its own.
template <class Payload> const Payload* PayloadOf(const QEvent* event) {
    if (!event || event->type() != QEvent::Type(Payload::message))
        return nullptr;
    const auto* typed = dynamic_cast<const CAppMessageEvent<Payload>*>(event);
    return typed ? &typed->payload : nullptr;
}

// Leaves a result for the sender of a message.
inline void AnswerAppMessage(QEvent* event, qintptr result) {
    static_cast<CAppEvent*>(event)->result = result;
}

// Sends the message synchronously to one receiver and returns its result.
qintptr SendAppEvent(QObject* receiver, CAppEvent& event);
template <class Payload> qintptr SendAppMessage(QObject* receiver, Payload payload) {
    CAppMessageEvent<Payload> event(std::move(payload));
    return SendAppEvent(receiver, event);
}

// Posts the message; the receiver handles it once control returns to the
// event loop.
void PostAppEvent(QObject* receiver, CAppEvent* event);
template <class Payload> void PostAppMessage(QObject* receiver, Payload payload) {
    PostAppEvent(receiver, new CAppMessageEvent<Payload>(std::move(payload)));
}

// Sends the message synchronously to every descendant widget of root, not to
// root itself, parents before their children.
void SendToEachDescendant(QWidget* root, CAppEvent& event);
template <class Payload> void SendToDescendants(QWidget* root, Payload payload) {
    CAppMessageEvent<Payload> event(std::move(payload));
    SendToEachDescendant(root, event);
}
