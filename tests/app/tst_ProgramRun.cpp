/*
 * Runs the built program and its command-line companion as separate processes on a virtual X
 * display and steers them with xdotool. The environment points the configuration and data folders
 * into the session's temporary folder, so settings and recovery copies stay inside the test. The
 * recovery folder is emptied before each test so that no earlier copy brings up the start-up
 * question. Tests cover help without a display, opening pictures and a project, a clean exit
 * through the menus, exiting on ending signals with a recovery copy left behind, and taking that
 * copy on the next start.
 */
#include "common/TestRegistry.h"
#include "common/XServer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <csignal>

#include <unistd.h>

#if !defined(OVRELA_PATH) || !defined(OVRELA_CLI_PATH)
#error "OVRELA_PATH and OVRELA_CLI_PATH must name the programs"
#endif

using namespace fixtures;

// The real program, started from the command line on a virtual X display as a
// user or a file manager starts it.
class TestProgramRun : public QObject {
    Q_OBJECT

    DesktopSession desktop;

    // Starts from the display session's variables and adds the XDG folders; each call builds a
    // fresh copy.
    QProcessEnvironment Environment() const {
        QProcessEnvironment variables = desktop.Display();
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"),
                         desktop.tmp.filePath(QStringLiteral("config")));
        variables.insert(QStringLiteral("XDG_DATA_HOME"),
                         desktop.tmp.filePath(QStringLiteral("data")));
        return variables;
    }

    // Waits for a top-level window whose title matches the pattern.
    bool WaitForWindow(const QString& pattern, QString* windowId) {
        // With --sync, xdotool's search waits until a matching window exists, so the 30 s process
        // timeout is the only limit; on timeout the search is killed and false is returned. Only
        // the first window id printed is kept.
        QProcess search;
        search.setProcessEnvironment(Environment());
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                 QStringLiteral("--name"), pattern});
        if (!search.waitForFinished(30000)) {
            search.kill();
            return false;
        }
        *windowId = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').first();
        // A non-zero exit code or empty output means no window matched.
        return search.exitCode() == 0 && !windowId->isEmpty();
    }

    // Ends the program as a user does: File, then Exit, by the menus' keys.
    void ChooseExit(const QString& windowId) {
        // Each step runs as its own xdotool call followed by a 300 ms pause, giving focus and each
        // menu time to open before the next key.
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

    // Lies under the XDG_DATA_HOME that Environment() sets, so it matches only instances started
    // with that environment.
    QString RecoveryFolder() const {
        return desktop.tmp.filePath(QStringLiteral("data/Pelmora/Vitrelle(x64)/recovery"));
    }

    // The stores of running and ended instances in the temporary folder.
    QStringList Stores() const {
        const QString root =
            QStringLiteral("vitrelle-%1/{CA0FD978-D98D-468B-8684-B8541258A4F1}").arg(getuid());
        // Only directories count; an empty list means no instance left a store.
        return QDir(desktop.tmp.filePath(root)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void initTestCase() {
        // Skips the whole test case when the display or xdotool cannot be had.
        if (const QString why = desktop.Start({QStringLiteral("xdotool")}); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    // A program ended by the test leaves its recovery copy, which the next
    // start would offer first.
    void init() { QDir(RecoveryFolder()).removeRecursively(); }

    void helpNeedsNoDisplay() {
        QProcess program;
        // All display variables are removed so that no GUI platform could connect; --help and
        // --version must still print and exit.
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
        // The program is killed before the check, so a failed wait does not leave it running.
        program.kill();
        program.waitForFinished(5000);
        // Standard error is read after the program has ended and serves as the failure message.
        QVERIFY2(shown, program.readAllStandardError().constData());
    }

    void opensProjectAndClosesCleanly() {
        const QString composer = QStringLiteral(OVRELA_CLI_PATH);
        const QString picture = desktop.tmp.filePath(QStringLiteral("stack.png"));
        // The command-line program writes the composed picture; the test then opens that same path
        // with .ovrelaproj appended as the project.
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
        // waitForFinished returns false for a process that is no longer running, so an early exit
        // is checked through the state first.
        const bool ended =
            program.state() == QProcess::NotRunning || program.waitForFinished(15000);
        // The program is killed only if it is still running after 15 s, so the checks below always
        // run on a stopped process.
        if (!ended)
            program.kill();
        QVERIFY2(shown, program.readAllStandardError().constData());
        QVERIFY(ended);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    void endingSignalsKeepUnsavedWork_data() {
        QTest::addColumn<int>("signal");
        // Each signal must end the program normally with exit code 0, not through the signal's
        // default action.
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    // A session that ends by a signal (a logout, a shutdown, a service
    // manager) with unsaved changes: the program ends at once and cleanly,
    // leaving a recovery copy of the project and no store.
    void endingSignalsKeepUnsavedWork() {
        QFETCH(int, signal);
        QProcess program;
        program.setProcessEnvironment(Environment());
        program.start(QStringLiteral(OVRELA_PATH), {Picture(QStringLiteral("red.png"), Qt::red)});
        QString window;
        QVERIFY(WaitForWindow(QStringLiteral("^無題 \\* - Vitrelle$"), &window));
        // The signal goes straight to the program's process id, with no window or menu involved.
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // No store of this or any earlier instance may remain after the exit.
        QVERIFY(Stores().isEmpty());

        const QStringList copies =
            QDir(RecoveryFolder()).entryList({QStringLiteral("*.ovrelaproj")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QProcess info;
        // The companion program's info on the copy must name the picture that was opened, showing
        // the copy holds that project.
        info.start(QStringLiteral(OVRELA_CLI_PATH),
                   {QStringLiteral("info"), QDir(RecoveryFolder()).filePath(copies.first())});
        QVERIFY(info.waitForFinished(20000));
        QVERIFY(info.readAllStandardOutput().contains("red.png"));
    }

    // The next start offers the copy; taken, the project is back with its
    // unsaved changes, and the copy it came from is gone.
    void theNextStartOffersTheCopy() {
        QProcess first;
        first.setProcessEnvironment(Environment());
        first.start(QStringLiteral(OVRELA_PATH), {Picture(QStringLiteral("blue.png"), Qt::blue)});
        QString window;
        QVERIFY(WaitForWindow(QStringLiteral("^無題 \\* - Vitrelle$"), &window));
        // SIGTERM leaves a recovery copy, as the previous test checks, which the next start should
        // offer.
        QCOMPARE(::kill(pid_t(first.processId()), SIGTERM), 0);
        QVERIFY(first.waitForFinished(10000));

        QProcess next;
        next.setProcessEnvironment(Environment());
        next.start(QStringLiteral(OVRELA_PATH), {});
        QString question;
        // The question window's title is the bare program name; pressing Return accepts its
        // default button.
        const bool asked = WaitForWindow(QStringLiteral("^Vitrelle$"), &question);
        if (asked) {
            RunXdotool(Environment(), {"windowfocus", "--sync", question});
            RunXdotool(Environment(), {"key", "Return"});
        }
        const bool restored = WaitForWindow(QStringLiteral("^無題 \\* - Vitrelle$"), &window);
        // The copies are listed before the kill, and the instance is killed before any check so it
        // never outlives a failing test.
        const QStringList left =
            QDir(RecoveryFolder()).entryList({QStringLiteral("*.ovrelaproj")}, QDir::Files);
        // Recovery copies of an instance are named with its process id and a dash, so this prefix
        // tells the new instance's own copy apart from the one that was taken.
        const QString nextId = QString::number(next.processId());
        next.kill();
        next.waitForFinished(5000);
        QVERIFY(asked);
        QVERIFY(restored);
        // The copy taken is gone; at most the new instance's own copy is there.
        for (const QString& copy : left)
            QVERIFY(copy.startsWith(nextId + u'-'));
    }
};

VITRELLE_TEST(TestProgramRun);
#include "tst_ProgramRun.moc"
