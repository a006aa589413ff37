#include "Version.h"
#include "app/CommandLine.h"
#include "app/FontWarmUp.h"
#include "app/MainFrame.h"
#include "app/OvrelaApp.h"
#include "app/StartupProbe.h"
#include "gui/SettingsStore.h"
#include "gui/WidgetPrompt.h"
#include "imaging/FastPng.h"
#include "imaging/Platform.h"
#include "imaging/UiLanguage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QPixmap>
#include <QTranslator>

#include <optional>

namespace {

// The interface is Japanese unless the settings choose English or the
// system's language; Qt's own dialogs and buttons (OK, キャンセル, file and
// colour dialogs) follow it. Read once: a change shows from the next start.
void InstallLanguage(QApplication& application, const CSettingsStore& store) {
    const UiLanguage chosen =
        UiLanguageFromStored(store.ReadInt(sectionSettings, uiLanguageKey, 0));
    if (InstallUiLanguage(application, chosen) == UiLanguage::English)
        return; // Qt's texts are English by themselves
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

// The program's icon in every size it comes in. Our own decoder reads them:
// the general one would first load every image format plugin.
QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QFile file(QStringLiteral(":/icons/vitrelle-%1.png").arg(size));
        if (file.open(QIODevice::ReadOnly))
            icon.addPixmap(QPixmap::fromImage(DecodeFastPng(file.readAll())));
    }
    return icon;
}

// The start-up benchmark's baseline: the application and an empty main window,
// with one line of Japanese text when asked.
int ShowBareWindow() {
    QMainWindow bare;
    if (StartupProbeWantsText())
        bare.setCentralWidget(new QLabel(QCoreApplication::translate("main", "レディ")));
    bare.show();
    ReportFirstPaintAndQuit(&bare);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    os::ShareHeapsBetweenThreads();
    if (const std::optional<int> status = AnswerOnTerminal(argc, argv))
        return *status;

    // The bare window of the start-up benchmark shows no text to load fonts for.
    std::optional<CFontWarmUp> fonts;
    if (!StartupProbeWantsBareWindow())
        fonts.emplace();
    QApplication application(argc, argv);
    if (StartupProbeWantsBareWindow())
        return ShowBareWindow();
    if (fonts)
        fonts->ContinueWithApplication();
    QApplication::setOrganizationName(QStringLiteral("Pelmora"));
    QApplication::setApplicationName(QStringLiteral("Vitrelle(x64)"));
    QApplication::setApplicationVersion(QString::fromLatin1(vitrelleVersion));
    CSettingsStore store;
    InstallLanguage(application, store);
    QApplication::setDesktopFileName(QStringLiteral("vitrelle"));
    QApplication::setWindowIcon(ApplicationIcon());

    CWidgetPrompt prompt;
    COvrelaApp app(store, prompt, StartupServices::System());
    if (!app.InitInstance(CommandLinePaths(QApplication::arguments())))
        return 1;
    prompt.SetParent(app.MainFrame());
    if (StartupProbeRequested())
        ReportFirstPaintAndQuit(app.MainFrame());
    const int status = QApplication::exec();
    app.ExitInstance();
    return status;
}
