#include "app/FontWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

#include <system_error>

CFontWarmUp::CFontWarmUp() {
    try {
        configurationLoaded = std::async(std::launch::async, [] { FcInit(); }).share();
    } catch (const std::system_error&) {
        // Without a second thread Qt loads everything itself when needed.
    }
}

void CFontWarmUp::ContinueWithApplication() {
    QThreadPool::globalInstance()->start([loaded = configurationLoaded] {
        if (loaded.valid())
            loaded.wait();
        QFontDatabase::families();
        QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("レディ"));
    });
}
