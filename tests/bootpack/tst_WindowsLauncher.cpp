/*
 * Runs the Windows build of the launcher under Wine. The test packs a batch script and a package
 * into installer.exe and runs it in a dedicated Wine prefix. It then checks the exit code, the cwd
 * the script wrote, the copies it made, the package's modification time, and that the extraction
 * folder under the prefix's drive_c is gone. It is skipped when the cross build or Wine is
 * missing.
 */
#include "BootpackKit.h"
#include "common/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace bootpack_test;

#ifdef BOOTPACK_WINDOWS_EXE
namespace {

// The Windows path under which Wine shows a Unix path.
QString windowsPath(const QString& unixPath) {
    // On Unix toNativeSeparators leaves slashes as they are, so the replace does the conversion,
    // for example /w/out becomes Z:\w\out.
    return "Z:" + QDir::toNativeSeparators(unixPath).replace('/', '\\');
}

} // namespace
#endif

// The Windows launcher, cross-compiled from the same sources, run under Wine.
class TestWindowsLauncher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extractsRunsAndCleansUp() {
#ifndef BOOTPACK_WINDOWS_EXE
        QSKIP("the Windows launcher was not built: x86_64-w64-mingw32-g++ is not installed");
#else
        const QString wine = QStandardPaths::findExecutable("wine");
        if (wine.isEmpty())
            QSKIP("Wine is not installed");
        Workspace ws;
        QDir().mkpath(ws.out() + "/seen");
        // The script writes its cwd to out/cwd, copies every file in its folder in binary mode
        // into out/seen, and exits 3, so that the exit code shows the status was passed through.
        const QByteArray script = "@echo off\r\n"
                                  "cd > \"" +
                                  windowsPath(ws.out()).toUtf8() +
                                  "\\cwd\"\r\n"
                                  "copy /b * \"" +
                                  windowsPath(ws.out()).toUtf8() +
                                  "\\seen\\\"\r\n"
                                  "exit 3\r\n";
        // Three bytes past one mebibyte, so the package needs a second piece.
        const QByteArray package = randomBytes(mebibyte + 3, 11);
        writeFile(ws.path("setup.cmd"), script);
        writeFile(ws.path("package"), package);
        setModificationNs(ws.path("package"), packedTime2);
        // Without --name2's counterpart --name1, the program keeps its input name setup.cmd, which
        // the copy check below relies on.
        Result packing = pack({"--title", title, "--folder", folder, "--name2", name2,
                               QStringLiteral(BOOTPACK_WINDOWS_EXE), ws.path("setup.cmd"),
                               ws.path("package"), ws.path("installer.exe")});
        QCOMPARE(packing.status, 0);

        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WINEPREFIX", QStringLiteral(BOOTPACK_WINEPREFIX));
        environment.insert("WINEDEBUG", "-all");
        process.setProcessEnvironment(environment);
        // The first run sets up the Wine prefix, which takes a while.
        process.start(wine, {ws.path("installer.exe")});
        QVERIFY(process.waitForFinished(300'000));

        QCOMPARE(process.exitCode(), 3);
        const QString cwd = QString::fromLocal8Bit(readAll(ws.out() + "/cwd")).trimmed();
        // Only the tail is checked, because where Temp lies depends on the prefix and its user.
        QVERIFY2(cwd.endsWith("\\Temp\\" + folder), qPrintable(cwd));
        QCOMPARE(readAll(ws.seen("setup.cmd")), script);
        QCOMPARE(readAll(ws.seen(name2)), package);
        QCOMPARE(modificationNs(ws.seen(name2)), packedTime2);
        // C: is the prefix's drive_c; the extraction folder is gone again.
        QString unixCwd = cwd.mid(2).replace('\\', '/');
        QVERIFY(!QDir(QStringLiteral(BOOTPACK_WINEPREFIX) + "/drive_c" + unixCwd).exists());
#endif
    }
};

VITRELLE_TEST(TestWindowsLauncher);
#include "tst_WindowsLauncher.moc"
