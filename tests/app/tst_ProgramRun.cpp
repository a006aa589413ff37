#include "common/TestRegistry.h"
#include "common/XServer.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#if !defined(OVRELA_PATH) || !defined(OVRELA_CLI_PATH)
#error "OVRELA_PATH and OVRELA_CLI_PATH must name the programs"
#endif

using namespace fixtures;

// The real program, started from the command line on a virtual X display as a
// user or a file manager starts it.
class TestProgramRun : public QObject {
    Q_OBJECT

    DesktopSession desktop;

    QProcessEnvironment Environment() const {
        QProcessEnvironment variables = desktop.Display();
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"),
                         desktop.tmp.filePath(QStringLiteral("config")));
        return variables;
    }

    // Waits for a top-level window whose title matches the pattern.
    bool WaitForWindow(const QString& pattern, QString* windowId) {
        QProcess search;
        search.setProcessEnvironment(Environment());
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                 QStringLiteral("--name"), pattern});
        if (!search.waitForFinished(30000)) {
            search.kill();
            return false;
        }
        *windowId = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').first();
        return search.exitCode() == 0 && !windowId->isEmpty();
    }

    // Ends the program as a user does: File, then Exit, by the menus' keys.
    void ChooseExit(const QString& windowId) {
        for (const QStringList& step : {QStringList{"windowfocus", "--sync", windowId},
                                        QStringList{"key", "alt+f"}, QStringList{"key", "x"}}) {
            RunXdotool(Environment(), step);
            QTest::qWait(300);
        }
    }

    QString Picture(const QString& name, QColor color) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        const QString path = desktop.tmp.filePath(name);
        image.save(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        if (const QString why = desktop.Start({QStringLiteral("xdotool")}); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void helpNeedsNoDisplay() {
        QProcess program;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.remove(QStringLiteral("DISPLAY"));
        variables.remove(QStringLiteral("WAYLAND_DISPLAY"));
        variables.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(variables);
        program.start(QStringLiteral(OVRELA_PATH), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardOutput().startsWith("Usage: ovrela"));
        program.start(QStringLiteral(OVRELA_PATH), {QStringLiteral("--version")});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.readAllStandardOutput().trimmed(), QByteArray("Vitrelle 1.4.1.1"));
    }

    void opensPicturesAsNewProject() {
        QProcess program;
        program.setProcessEnvironment(Environment());
        program.start(QStringLiteral(OVRELA_PATH), {Picture(QStringLiteral("red.png"), Qt::red),
                                                    Picture(QStringLiteral("blue.png"), Qt::blue)});
        QString window;
        const bool shown = WaitForWindow(QStringLiteral("^無題 \\* - Vitrelle$"), &window);
        program.kill();
        program.waitForFinished(5000);
        QVERIFY2(shown, program.readAllStandardError().constData());
    }

    void opensProjectAndClosesCleanly() {
        const QString composer = QStringLiteral(OVRELA_CLI_PATH);
        const QString picture = desktop.tmp.filePath(QStringLiteral("stack.png"));
        QCOMPARE(
            QProcess::execute(composer, {QStringLiteral("compose"), QStringLiteral("-o"), picture,
                                         Picture(QStringLiteral("back.png"), Qt::green)}),
            0);

        QProcess program;
        program.setProcessEnvironment(Environment());
        program.start(QStringLiteral(OVRELA_PATH), {picture + QStringLiteral(".ovrelaproj")});
        QString window;
        const bool shown =
            WaitForWindow(QStringLiteral("^stack\\.png\\.ovrelaproj - Vitrelle$"), &window);
        if (shown)
            ChooseExit(window);
        const bool ended =
            program.state() == QProcess::NotRunning || program.waitForFinished(15000);
        if (!ended)
            program.kill();
        QVERIFY2(shown, program.readAllStandardError().constData());
        QVERIFY(ended);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

VITRELLE_TEST(TestProgramRun);
#include "tst_ProgramRun.moc"
