/*
 * Reads the probe's environment variable and, when asked, watches a window for its first paint.
 * Then it prints the wall-clock time in nanoseconds since the epoch and quits the application. The
 * window owns the filter, which reports once and passes every event on.
 */
#include "app/StartupProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class CFirstPaintWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // reported keeps later paint events from queuing a second print and quit.
        if (event->type() == QEvent::Paint && !reported) {
            reported = true;
            // Reported once the paint has been handed to the window system.
            QTimer::singleShot(0, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf("%lld\n",
                            static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                // Flushing lets whoever reads standard output see the number before the process
                // exits.
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        // Returning false lets the paint reach the window as usual.
        return false;
    }

private:
    bool reported = false;
};

} // namespace

bool StartupProbeRequested() {
    return qEnvironmentVariableIsSet("VITRELLE_STARTUP_PROBE");
}

bool StartupProbeWantsBareWindow() {
    // "bare" and "bare-text" both start with "bare", so both give the empty window.
    return qEnvironmentVariable("VITRELLE_STARTUP_PROBE").startsWith(QLatin1String("bare"));
}

bool StartupProbeWantsText() {
    return qEnvironmentVariable("VITRELLE_STARTUP_PROBE") == QLatin1String("bare-text");
}

void ReportFirstPaintAndQuit(QWidget* window) {
    window->installEventFilter(new CFirstPaintWatcher(window));
}
