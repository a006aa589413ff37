#pragma once

// What the programs the desktop tests start beside them share: they print
// what they see line by line and run until their standard input closes.

#include "model/KLayerList.h"
#include "model/UserPrompt.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace fixtures {

// Writes a message to standard error and answers Cancel, so that a test never
// waits on a dialog it cannot see.
class QuietPrompt : public CUserPrompt {
public:
    Answer ShowMessage(const QString& text, Buttons, Icon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return AnswerCancel;
    }
    std::optional<QString> AskSaveFileName(const SaveDialog&) override { return std::nullopt; }
};

// Every layer but the canvas as "NAME X Y W H", back to front.
inline QStringList LayerLines(const CKLayerList& list) {
    QStringList layers;
    for (const LayerPtr& layer : list.layers) {
        if (layer->GetType() != LayerTypeCanvas)
            layers << QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(layer->GetDisplayName())
                          .arg(layer->x)
                          .arg(layer->y)
                          .arg(layer->width)
                          .arg(layer->height);
    }
    return layers;
}

// One line to the test, at once.
inline void PrintLine(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Runs the event loop until the test closes the program's standard input.
inline int RunUntilInputCloses(QCoreApplication& app) {
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}

// The same, answering every line the test writes to the standard input.
inline int RunAnsweringInput(QCoreApplication& app,
                             const std::function<void(const QString& line)>& answer) {
    QSocketNotifier input(0, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got <= 0)
            return QCoreApplication::quit();
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            answer(QString::fromUtf8(pending.left(end)).trimmed());
            pending.remove(0, end + 1);
        }
    });
    return app.exec();
}

} // namespace fixtures
