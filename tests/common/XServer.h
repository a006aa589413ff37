#pragma once

#include "common/ScopedTmpDir.h"

#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <memory>
#include <optional>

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
        // The programs are on this server alone, whatever desktop runs the test.
        variables.remove(QStringLiteral("WAYLAND_DISPLAY"));
        variables.remove(QStringLiteral("XDG_SESSION_TYPE"));
        return variables;
    }
    const QString& Why() const { return why; }

private:
    QProcess server;
    QString display;
    QString why;
};

// What a desktop test works in: an X server and a temporary folder of its own,
// for the programs it starts beside it and the files they share.
class DesktopSession {
public:
    // Starts the server; why the test must be skipped (no server can start, a
    // tool it drives the desktop with is missing), or nothing.
    QString Start(const QStringList& tools) {
        server = std::make_unique<XServer>();
        if (server->Display().isEmpty())
            return QStringLiteral("no X server can start: ") + server->Why();
        for (const QString& tool : tools) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool + QStringLiteral(" is not installed");
        }
        return {};
    }

    // The environment of a program on the display.
    QProcessEnvironment Display() const { return server->Environment(tmp.path()); }

    void Launch(QProcess& program, const QString& path, const QStringList& args) const {
        program.setProcessEnvironment(Display());
        program.start(path, args);
    }

    ScopedTmpDir tmp;

private:
    std::unique_ptr<XServer> server;
};

// The programs a desktop test starts beside it print what they see line by
// line and end when their standard input closes.

// The rest of the next line the peer prints that starts with prefix; null when
// none comes within 20 s.
inline QString LineStartingWith(QProcess& peer, const QString& prefix) {
    for (;;) {
        while (!peer.canReadLine()) {
            if (!peer.waitForReadyRead(20000))
                return {};
        }
        const QString line = QString::fromUtf8(peer.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
}

// A screen point as peers print it, "X Y".
inline std::optional<QPoint> PointFrom(const QString& text) {
    const QStringList parts = text.split(u' ');
    bool xRead = false, yRead = false;
    const QPoint point(parts.value(0).toInt(&xRead), parts.value(1).toInt(&yRead));
    if (parts.size() != 2 || !xRead || !yRead)
        return std::nullopt;
    return point;
}

inline void StopPeer(QProcess& peer) {
    peer.closeWriteChannel();
    if (!peer.waitForFinished(10000))
        peer.kill();
}

// Runs xdotool with the arguments on the display of the environment given.
inline bool RunXdotool(const QProcessEnvironment& display, const QStringList& arguments) {
    QProcess xdotool;
    xdotool.setProcessEnvironment(display);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(30000) && xdotool.exitCode() == 0;
}

// The id of a top-level window on the display of the environment given whose
// title matches the pattern, once one shows within 30 s; empty when none does.
inline QString WaitForWindow(const QProcessEnvironment& display, const QString& pattern) {
    QProcess search;
    search.setProcessEnvironment(display);
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                             QStringLiteral("--name"), pattern});
    if (!search.waitForFinished(30000)) {
        search.kill();
        search.waitForFinished();
        return {};
    }
    if (search.exitCode() != 0)
        return {};
    return QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0);
}

// Presses a button (1 left, 3 right) at from, pulls across in steps and
// releases at to, slowly enough for both programs to follow the drag.
inline bool DragWithPointer(const QProcessEnvironment& display, QPoint from, QPoint to,
                            int button = 1) {
    const auto number = [](int value) { return QString::number(value); };
    QStringList steps{"mousemove", number(from.x()), number(from.y()), "mousedown", number(button)};
    for (int i = 1; i <= 4; ++i) {
        const QPoint at = from + (to - from) * i / 4;
        steps += {"sleep", "0.2", "mousemove", number(at.x()), number(at.y())};
    }
    steps += {"sleep", "0.3", "mousemove", number(to.x()), number(to.y()),
              "sleep", "0.5", "mouseup",   number(button)};
    return RunXdotool(display, steps);
}

} // namespace fixtures
