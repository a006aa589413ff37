#include "gui/AppEvents.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

unsigned CAppEvent::MessageOf(const QEvent* event) {
    const unsigned type = event->type();
    return type >= WM_APP_VALUECOMMIT && type <= WM_APP_PLACEDROPPED ? type : 0;
}

qintptr SendAppMessage(QObject* receiver, AppMessage message, qintptr wParam, std::any lParam) {
    CAppEvent event(message, wParam, std::move(lParam));
    QCoreApplication::sendEvent(receiver, &event);
    return event.result;
}

void PostAppMessage(QObject* receiver, AppMessage message, qintptr wParam, std::any lParam) {
    QCoreApplication::postEvent(receiver, new CAppEvent(message, wParam, std::move(lParam)));
}

void SendToDescendants(QWidget* root, AppMessage message, qintptr wParam, const std::any& lParam) {
    // A receiver may create or delete widgets while handling the message, so
    // every receiver is held by a guard and the list is taken up front.
    const QList<QWidget*> found = root->findChildren<QWidget*>();
    std::vector<QPointer<QWidget>> receivers(found.begin(), found.end());
    for (const QPointer<QWidget>& receiver : receivers) {
        if (receiver)
            SendAppMessage(receiver, message, wParam, lParam);
    }
}
