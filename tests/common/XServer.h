#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace fixtures {

// A virtual X server of the test's own, started on a free display and stopped
// with the object. Where none can start, Display() is empty and Why() says why.
class XServer {
public:
    XServer() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            why = QStringLiteral("Xvfb is not installed");
            return;
        }
        // Xvfb writes the display number it took to the descriptor given.
        server.setProgram(program);
        server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                             QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        server.start();
        if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000)) {
            why = QStringLiteral("Xvfb did not start: ") + server.errorString() +
                  QString::fromLocal8Bit(server.readAllStandardError());
            server.kill();
            return;
        }
        display = u':' + QString::fromLatin1(server.readAllStandardOutput().trimmed());
    }
    ~XServer() {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000))
                server.kill();
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const QString& Display() const { return display; }

    // This process's environment for a program on the server, its temporary
    // folder at tmp.
    QProcessEnvironment Environment(const QString& tmp) const {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("DISPLAY"), display);
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        variables.insert(QStringLiteral("TMPDIR"), tmp);
        return variables;
    }
    const QString& Why() const { return why; }

private:
    QProcess server;
    QString display;
    QString why;
};

} // namespace fixtures
