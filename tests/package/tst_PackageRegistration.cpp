#include "common/TestRegistry.h"
#include "common/XServer.h"
#include "package/PackageFiles.h"

#include <QImage>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/prctl.h>
#include <sys/wait.h>

using namespace fixtures;
using namespace package;

namespace {

const QString projectType = QStringLiteral("application/x-vitrelle-project");

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes this process the parent of the orphans its children leave, so that a
// program a launcher started and left can be waited for.
class OrphanAdoption {
public:
    OrphanAdoption() : adopting(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {}
    ~OrphanAdoption() {
        if (adopting)
            prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    OrphanAdoption(const OrphanAdoption&) = delete;
    OrphanAdoption& operator=(const OrphanAdoption&) = delete;

    bool Adopting() const { return adopting; }

private:
    bool adopting;
};

// How the adopted process ended, once it ends within 20 s: "exit 0",
// "signal 11", or why it could not be waited for.
QString WaitForAdopted(pid_t pid) {
    for (int tries = 0; tries < 200; ++tries) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            return WIFEXITED(status) ? QStringLiteral("exit %1").arg(WEXITSTATUS(status))
                                     : QStringLiteral("signal %1").arg(WTERMSIG(status));
        }
        if (ended < 0)
            return QStringLiteral("not a child of the test: ") +
                   QString::fromLocal8Bit(strerror(errno));
        QThread::msleep(100);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return QStringLiteral("did not end");
}

} // namespace

// The package's project type and desktop entry registered as Debian's
// triggers register them on installation (update-mime-database,
// update-desktop-database), in a data folder of the test's own that holds
// nothing else, then looked up and opened through GIO as GNOME's and most
// other file managers do.
class TestPackageRegistration : public QObject {
    Q_OBJECT

    DesktopSession desktop;

    QString Share() const { return desktop.tmp.filePath(QStringLiteral("share")); }
    QString Project() const { return desktop.tmp.filePath(QStringLiteral("stack.png.ovrelaproj")); }

    // A desktop that knows nothing but the registered folder and finds the
    // package's programs first on its PATH.
    QProcessEnvironment Desktop(QProcessEnvironment variables) const {
        variables.insert(QStringLiteral("XDG_DATA_DIRS"), Share());
        variables.insert(QStringLiteral("XDG_DATA_HOME"),
                         desktop.tmp.filePath(QStringLiteral("data")));
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"),
                         desktop.tmp.filePath(QStringLiteral("config")));
        variables.insert(QStringLiteral("XDG_CONFIG_DIRS"),
                         desktop.tmp.filePath(QStringLiteral("config-dirs")));
        variables.insert(QStringLiteral("PATH"), InRoot(QStringLiteral("usr/bin")) + u':' +
                                                     variables.value(QStringLiteral("PATH")));
        return variables;
    }

    // gio's answer, in English whatever the machine's language.
    Run Gio(const QStringList& args) const {
        QProcessEnvironment variables = Desktop(QProcessEnvironment::systemEnvironment());
        variables.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return RunProgram(QStringLiteral("gio"), args, variables);
    }

    void Register(const QString& packaged, const QString& folder, const QString& updater) {
        const QString target = Share() + u'/' + folder;
        QVERIFY(QDir().mkpath(target));
        QVERIFY(QFile::copy(InRoot(packaged), target + u'/' + QFileInfo(packaged).fileName()));
        const QString updated = folder.section(u'/', 0, 0);
        const Run run = RunProgram(updater, {Share() + u'/' + updated});
        QVERIFY2(run.status == 0, qPrintable(run.err));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!DebFile().isEmpty() && QFileInfo(Root()).isDir(),
                 "package/Build made no package: run it, or the tests with -L package");
        const QList<std::pair<QString, QString>> tools = {
            {QStringLiteral("update-mime-database"), QStringLiteral("shared-mime-info")},
            {QStringLiteral("update-desktop-database"), QStringLiteral("desktop-file-utils")},
            {QStringLiteral("gio"), QStringLiteral("libglib2.0-bin")}};
        for (const auto& [tool, debianPackage] : tools) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + QStringLiteral(" is not installed (Debian package ") +
                                 debianPackage + u')'));
        }
        Register(QStringLiteral("usr/share/mime/packages/vitrelle.xml"),
                 QStringLiteral("mime/packages"), QStringLiteral("update-mime-database"));
        Register(QStringLiteral("usr/share/applications/vitrelle.desktop"),
                 QStringLiteral("applications"), QStringLiteral("update-desktop-database"));

        // A real project, made by the packaged command-line tool.
        const QString picture = desktop.tmp.filePath(QStringLiteral("back.png"));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(picture));
        const Run compose =
            RunProgram(InRoot(QStringLiteral("usr/bin/ovrela-cli")),
                       {QStringLiteral("compose"), QStringLiteral("-o"),
                        desktop.tmp.filePath(QStringLiteral("stack.png")), picture});
        QVERIFY2(compose.status == 0, qPrintable(compose.err));
        QVERIFY(QFileInfo(Project()).isFile());
    }

    // Projects copied from Windows may carry the suffix in capitals.
    void projectFilesHaveTheProjectType_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("as saved") << "stack.png.ovrelaproj";
        QTest::newRow("suffix in capitals") << "STACK.PNG.OVRELAPROJ";
    }
    void projectFilesHaveTheProjectType() {
        QFETCH(QString, name);
        const QString path = desktop.tmp.filePath(name);
        QVERIFY(path == Project() || QFile::copy(Project(), path));
        const Run run = Gio({QStringLiteral("info"), QStringLiteral("--attributes"),
                             QStringLiteral("standard::content-type"), path});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("standard::content-type: ") + projectType),
                 qPrintable(run.out));
    }

    void theProgramOpensProjectsByDefault() {
        const Run run = Gio({QStringLiteral("mime"), projectType});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.out.section(u'\n', 0, 0).endsWith(QLatin1String(": vitrelle.desktop")),
                 qPrintable(run.out));
    }

    // Opened as a file manager opens it, the project comes up in the
    // packaged program's window, and the program ends cleanly when the
    // session ends it.
    void opensAProjectThroughTheRegistration() {
        if (const QString why = desktop.Start({QStringLiteral("xdotool")}); !why.isEmpty())
            QSKIP(qPrintable(why));
        const OrphanAdoption adoption;
        QVERIFY(adoption.Adopting());
        const QProcessEnvironment session = Desktop(desktop.Display());
        // The program inherits the launcher's output, which must outlive the
        // launcher: a pipe closed behind it would end the program at its
        // first message.
        const QString log = desktop.tmp.filePath(QStringLiteral("opened.log"));
        QProcess open;
        open.setProcessEnvironment(session);
        open.setProcessChannelMode(QProcess::MergedChannels);
        open.setStandardOutputFile(log);
        open.start(QStringLiteral("gio"), {QStringLiteral("open"), Project()});
        QVERIFY(open.waitForFinished(30000));
        QCOMPARE(open.exitCode(), 0);

        const QString window =
            WaitForWindow(session, QStringLiteral("^stack\\.png\\.ovrelaproj - Vitrelle$"));
        QVERIFY2(!window.isEmpty(),
                 qPrintable(QStringLiteral("no window shows the project: ") + ReadText(log)));
        const Run owner = RunProgram(QStringLiteral("xdotool"),
                                     {QStringLiteral("getwindowpid"), window}, session);
        const pid_t pid = pid_t(owner.out.trimmed().toLongLong());
        QVERIFY2(pid > 0, qPrintable(owner.err));
        const QString program =
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
        QVERIFY(kill(pid, SIGTERM) == 0);
        const QString ended = WaitForAdopted(pid);
        QVERIFY2(ended == QLatin1String("exit 0"),
                 qPrintable(ended + QStringLiteral(": ") + ReadText(log)));
        QCOMPARE(program, QFileInfo(InRoot(QStringLiteral("usr/bin/ovrela"))).canonicalFilePath());
    }
};

VITRELLE_TEST(TestPackageRegistration);
#include "tst_PackageRegistration.moc"
