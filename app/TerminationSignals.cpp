/*
 * Watches the signal pipe's reading end with a socket notifier and emits each signal number as
 * received on this object's thread.
 */
#include "app/TerminationSignals.h"

#include "app/Platform.h"

#include <QSocketNotifier>

CTerminationSignals::CTerminationSignals(QObject* parent)
    : QObject(parent), readEnd(os::RouteTerminationSignals()) {
    // When routing fails, no notifier is made and the destructor leaves the signals alone.
    if (readEnd < 0)
        return;
    notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &CTerminationSignals::Read);
}

CTerminationSignals::~CTerminationSignals() {
    if (readEnd >= 0)
        os::RestoreTerminationSignals();
}

void CTerminationSignals::Read() {
    // One notification may stand for several signals, so the loop reads until the empty pipe gives
    // 0.
    while (const int signal = os::TakeTerminationSignal())
        Q_EMIT received(signal);
}
