#pragma once

#include <QObject>

class QSocketNotifier;

// The signals that end a session without asking (a logout, a shutdown or a
// service manager sends SIGTERM or SIGHUP, a terminal SIGINT), told on the
// interface thread, where the program can still keep the user's work.
class CTerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit CTerminationSignals(QObject* parent = nullptr);
    ~CTerminationSignals() override;

Q_SIGNALS:
    void received(int signal);

private:
    void Read();

    int readEnd = -1;
    QSocketNotifier* notifier = nullptr;
};
