#include "gui/AppEvents.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

qintptr SendAppEvent(QObject* receiver, CAppEvent& event) {
    event.result = 0;
    QCoreApplication::sendEvent(receiver, &event);
    return event.result;
}

void PostAppEvent(QObject* receiver, CAppEvent* event) {
    QCoreApplication::postEvent(receiver, event);
}

void SendToEachDescendant(QWidget* root, CAppEvent& event) {
    // A receiver may create or delete widgets while handling the message, so
    // every receiver is held by a guard and the list is taken up front.
    const QList<QWidget*> found = root->findChildren<QWidget*>();
    std::vector<QPointer<QWidget>> receivers(found.begin(), found.end());
    for (const QPointer<QWidget>& receiver : receivers) {
        if (receiver)
            SendAppEvent(receiver, event);
    }
}
