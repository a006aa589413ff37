#include "app/FontWarmUp.h"

#include <QCoreApplication>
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
    // Fontconfig has no lock around its first load: a font asked for on this
    // thread meanwhile would load the whole configuration a second time.
    if (configurationLoaded.valid())
        configurationLoaded.wait();
    // The list of fonts and the fallbacks for Japanese are shared by all
    // threads; the font engines made on the way are this thread's own.
    QThreadPool::globalInstance()->start([] {
        QFontDatabase::families();
        QFontMetrics(QGuiApplication::font())
            .horizontalAdvance(QCoreApplication::translate("CFontWarmUp", "レディ"));
    });
}
