/*
 * Tests the POSIX bootpack launcher from end to end. Each test builds an installer in a fresh
 * Workspace, either with packed() or with writeInstaller() from a Crafted anchor, and runs it
 * through Workspace::run. It then checks three things: the exact message and exit status in
 * Result, what the recorder script saw (its cwd, argv and the copies under out/seen), and what is
 * left in the workspace's tmp folder. Failures the launcher detects before it has read the anchor
 * show an empty title, and later failures show title. Several failure cases also check that
 * already extracted files stay behind.
 */
#include "BootpackKit.h"
#include "common/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bootpack_test;

namespace {

// Expected message texts, compared verbatim through shown(); cannotCreate ends in a blank line
// because the tests append the offending path to it.
const QString noTempPath = QStringLiteral("テンポラリフォルダのパス名を取得できません。");
const QString cannotOpen = QStringLiteral("インストールファイルを開けません。");
const QString noAnchor = QStringLiteral("アンカーがありません。");
const QString cannotCreate = QStringLiteral("テンポラリファイルを作成できません。\r\n\r\n");
const QString cannotRead = QStringLiteral("インストールファイルを読み取れません。");
const QString cannotWrite = QStringLiteral("テンポラリファイルに書き込めません。");
const QString cannotStart = QStringLiteral("インストーラーを起動できません。");

// A user other than the one running the tests (nobody, unless that is us).
uid_t otherUser() {
    // Picks 65533 when the effective uid already is 65534, so the result always differs from the
    // user running the tests; callers use it as both uid and gid.
    return ::geteuid() == 65534 ? 65533 : 65534;
}

mode_t modeOf(const QString& path) {
    // Zero-initialised so that a failed lstat gives mode 0; lstat rather than stat so that a
    // symbolic link reports its own mode.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // Drops the file type bits but keeps setuid, setgid and sticky, so an expected 0700 also fails
    // if any of those are set.
    return info.st_mode & 07777;
}

QString extractedIn(const Workspace& ws) {
    // The folder the launcher extracts into when TMPDIR points at the workspace's tmp: that
    // directory joined with the default folder name.
    return ws.tmp() + '/' + folder;
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extractsRunsAndCleansUp() {
        Workspace ws;
        const QByteArray program = recorderScript();
        const QByteArray package = randomBytes(1000, 1);
        Result result = ws.run(ws.packed(program, package));

        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);
        const QString extracted = extractedIn(ws);
        QCOMPARE(ws.recorded("cwd"), extracted);
        QCOMPARE(ws.recorded("argv0"), extracted + '/' + name1);
        QCOMPARE(ws.recorded("argc"), "0");
        // Only the two payload files were present while the script ran, so nothing else was
        // extracted beside them.
        QCOMPARE(entries(ws.path("out/seen")), QStringList({name1, name2}));
        QCOMPARE(readAll(ws.seen(name1)), program);
        QCOMPARE(readAll(ws.seen(name2)), package);
        // The program is executable by its owner alone, and the package gets no execute bit at
        // all.
        QCOMPARE(modeOf(ws.seen(name1)), mode_t(0700));
        QCOMPARE(modeOf(ws.seen(name2)), mode_t(0600));
        QCOMPARE(modificationNs(ws.seen(name1)), packedTime1);
        QCOMPARE(modificationNs(ws.seen(name2)), packedTime2);
        // The emptied extraction folder itself is removed as well, not just its files.
        QCOMPARE(entries(ws.tmp()), QStringList());
    }

    void exitStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("expected");
        QTest::newRow("success") << "0" << 0;
        QTest::newRow("failure") << "3" << 3;
        QTest::newRow("highest") << "255" << 255;
        // A program ended by a signal is expected to surface as 128 plus the signal number, the
        // shell convention, so SIGKILL gives 137.
        QTest::newRow("killed") << "kill" << 128 + SIGKILL;
    }
    // Whatever status the program ends with, the launcher returns it and still removes the
    // extraction folder.
    void exitStatus() {
        QFETCH(QString, status);
        QFETCH(int, expected);
        Workspace ws;
        Result result = ws.run(ws.packed(recorderScript(), "package"), status);
        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, expected);
        QCOMPARE(entries(ws.tmp()), QStringList());
    }

    void payloadSizes_data() {
        QTest::addColumn<qint64>("programSize");
        QTest::addColumn<qint64>("packageSize");
        const qint64 script = recorderScript().size();
        QTest::newRow("empty package") << script << qint64(0);
        QTest::newRow("one byte") << script << qint64(1);
        // The launcher copies in pieces of one mebibyte, so these rows sit on and just past a
        // piece boundary, and the last row gives both files several pieces with odd remainders.
        QTest::newRow("exactly one piece") << script << mebibyte;
        QTest::newRow("one piece and a byte") << script << mebibyte + 1;
        QTest::newRow("several pieces each") << 2 * mebibyte + 5 << 3 * mebibyte + 17;
    }
    void payloadSizes() {
        QFETCH(qint64, programSize);
        QFETCH(qint64, packageSize);
        Workspace ws;
        const QByteArray program = recorderScript(programSize);
        const QByteArray package = randomBytes(packageSize, 2);
        Result result = ws.run(ws.packed(program, package));

        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);
        QCOMPARE(readAll(ws.seen(name1)), program);
        QCOMPARE(readAll(ws.seen(name2)), package);
        QCOMPARE(modificationNs(ws.seen(name1)), packedTime1);
        QCOMPARE(modificationNs(ws.seen(name2)), packedTime2);
        QCOMPARE(entries(ws.tmp()), QStringList());
    }

    void recordedTimes_data() {
        QTest::addColumn<quint64>("fileTime");
        // The nanosecond values are whole multiples of 100 ns, so they convert to file time ticks
        // without rounding; the negative row lies 1.2345678 s before 1970.
        QTest::newRow("Unix epoch") << fileTimeFromUnixNs(0);
        QTest::newRow("100 ns digits") << fileTimeFromUnixNs(1'600'000'000'123'456'700);
        QTest::newRow("before 1970") << fileTimeFromUnixNs(-1'234'567'800);
        QTest::newRow("year 2200") << fileTimeFromUnixNs(7'258'118'400'000'000'000);
    }
    void recordedTimes() {
        QFETCH(quint64, fileTime);
        Workspace ws;
        Crafted crafted;
        crafted.texts = texts;
        crafted.time1 = fileTime;
        crafted.time2 = fileTime + 1; // apart by one tick, so that a swap shows
        writeInstaller(ws.path("installer"), crafted);
        Result result = ws.run(ws.path("installer"));

        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);
        // Compares against the conversion back rather than the original nanoseconds, so any
        // rounding to ticks applies to both sides alike.
        QCOMPARE(modificationNs(ws.seen(name1)), unixNsFromFileTime(fileTime));
        QCOMPARE(modificationNs(ws.seen(name2)), unixNsFromFileTime(fileTime + 1));
    }

    // The anchor is found only if it starts inside the last 128 KiB of the
    // file, the window's start rounded up to a multiple of 128.
    void scanWindow_data() {
        QTest::addColumn<qint64>("trailer");
        QTest::addColumn<bool>("found");
        // block is the byte length of the whole anchor record: its 44-byte fixed part plus each
        // text as utf16() encodes it.
        qint64 block = 44;
        for (const QString& text : texts)
            block += utf16(text).size();
        // File size is anchor start + block + trailer, so with this trailer the window start (size
        // - 0x20000) falls exactly on the anchor. The anchor sits on a 128 boundary: atAnchor - 1
        // rounds up onto it, and atAnchor + 1 rounds up to anchor + 128 and misses it.
        const qint64 atAnchor = 0x20000 - block; // window starts exactly at the anchor
        QTest::newRow("no trailer") << qint64(0) << true;
        QTest::newRow("signature of a few KiB") << qint64(6000) << true;
        QTest::newRow("window one block before") << atAnchor - 128 << true;
        QTest::newRow("window rounded up onto the anchor") << atAnchor - 1 << true;
        QTest::newRow("window starts at the anchor") << atAnchor << true;
        QTest::newRow("window rounded up past the anchor") << atAnchor + 1 << false;
        QTest::newRow("window one block past") << atAnchor + 128 << false;
    }
    void scanWindow() {
        QFETCH(qint64, trailer);
        QFETCH(bool, found);
        Workspace ws;
        const QString installer = ws.packed(recorderScript(), "package");
        QFile file(installer);
        QVERIFY(file.open(QIODevice::Append));
        // Simulates data appended after the anchor, such as a signature; the no-trailer row
        // appends nothing.
        file.write(randomBytes(trailer, 3));
        file.close();
        Result result = ws.run(installer);

        QCOMPARE(result.errors, found ? QString() : shown("", noAnchor));
        QCOMPARE(result.status, found ? 0 : 1);
        // out/cwd is only written by the recorder script, so its presence shows whether the
        // program was started.
        QCOMPARE(QFile::exists(ws.path("out/cwd")), found);
    }

    void damagedAnchor_data() {
        QTest::addColumn<QStringList>("strings");
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("terminated");
        // shift moves the anchor off its 128-byte boundary; even 2 bytes must make it unfindable,
        // because the scan only looks at multiples of 128.
        QTest::newRow("64 bytes off its boundary") << texts << 64 << true;
        QTest::newRow("2 bytes off its boundary") << texts << 2 << true;
        QTest::newRow("last string unterminated") << texts << 0 << false;
        // Empties each text in turn, in the order title, folder, name1, name2; any empty text
        // invalidates the anchor.
        for (int i = 0; i < 4; ++i) {
            QStringList empty = texts;
            empty[i].clear();
            QTest::addRow("string %d empty", i + 1) << empty << 0 << true;
        }
        const struct {
            const char* row;
            int index;
            QString name;
        } unsafe[] = {{"folder ..", 1, ".."},
                      {"folder .", 1, "."},
                      {"folder with a drive", 1, "C:x"},
                      {"file 1 climbing out", 2, "../escape.sh"},
                      {"file 1 with a backslash", 2, "a\\b"},
                      {"file 2 absolute", 3, "/escape"},
                      {"file 2 ending in a dot", 3, "package."},
                      {"file 2 with a line break", 3, "line\nbreak"}};
        // Names that could leave the extraction folder or be read differently are rejected as if
        // no anchor existed: parent or current references, a drive prefix, either separator, a
        // trailing dot, a line break.
        for (const auto& [row, index, name] : unsafe) {
            QStringList strings = texts;
            strings[index] = name;
            QTest::newRow(row) << strings << 0 << true;
        }
    }
    void damagedAnchor() {
        QFETCH(QStringList, strings);
        QFETCH(int, shift);
        QFETCH(bool, terminated);
        Workspace ws;
        Crafted crafted;
        crafted.texts = strings;
        crafted.shift = shift;
        crafted.terminated = terminated;
        writeInstaller(ws.path("installer"), crafted);
        Result result = ws.run(ws.path("installer"));

        QCOMPARE(result.errors, shown("", noAnchor));
        QCOMPARE(result.status, 1);
        QCOMPARE(entries(ws.tmp()), QStringList());
        // Nothing was created beside the installer either; the workspace holds only installer, out
        // and tmp.
        QCOMPARE(entries(ws.path(".")), QStringList({"installer", "out", "tmp"}));
        QCOMPARE(entries(ws.out()), QStringList());
    }

    void launcherWithoutPayload() {
        Workspace ws;
        // The bare launcher carries no anchor at all, so it fails the same way as a damaged one.
        Result result = ws.run(QStringLiteral(BOOTPACK_EXE));
        QCOMPARE(result.errors, shown("", noAnchor));
        QCOMPARE(result.status, 1);
        QCOMPARE(entries(ws.tmp()), QStringList());
    }

    void reusesExistingFolder_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("private") << 0700;
        QTest::newRow("readable by others") << 0755;
    }
    // A leftover folder is reused when it is ours and not writable by group or others, even if
    // others may read it (0755). The payload files are overwritten in place and a foreign file is
    // kept.
    void reusesExistingFolder() {
        QFETCH(int, mode);
        Workspace ws;
        const QString extracted = extractedIn(ws);
        QVERIFY(QDir().mkdir(extracted));
        QVERIFY(::chmod(QFile::encodeName(extracted).constData(), mode_t(mode)) == 0);
        writeFile(extracted + '/' + name1, QByteArray(5000, 'p'));
        writeFile(extracted + '/' + name2, QByteArray(5000, 'q'));
        writeFile(extracted + "/keep.txt", "left by someone");
        const QByteArray program = recorderScript();
        Result result = ws.run(ws.packed(program, "new package"));

        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);
        QCOMPARE(readAll(ws.seen(name1)), program);
        QCOMPARE(readAll(ws.seen(name2)), QByteArray("new package"));
        // The old 5000-byte files are longer than the new contents, so an exact match also shows
        // that no stale tail remains.
        QCOMPARE(modeOf(ws.seen(name1)), mode_t(0700));
        QCOMPARE(readAll(ws.seen("keep.txt")), QByteArray("left by someone"));
        // The payload is removed; the folder stays because it is not empty.
        QCOMPARE(entries(extracted), QStringList({"keep.txt"}));
    }

    void refusesUnsafeFolder_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("owned by another user") << "other";
        QTest::newRow("writable by everyone") << "world";
        QTest::newRow("writable by its group") << "group";
        QTest::newRow("symbolic link to a folder") << "link";
        QTest::newRow("regular file") << "file";
    }
    // Each planted variant must be refused with cannotCreate plus the folder path and status 1,
    // and nothing may be written through the link, into the file or into the folder.
    void refusesUnsafeFolder() {
        QFETCH(QString, planted);
        Workspace ws;
        const QString extracted = extractedIn(ws);
        const QByteArray path = QFile::encodeName(extracted);
        if (planted == "link") {
            QVERIFY(QDir().mkdir(ws.path("target")));
            QVERIFY(QFile::link(ws.path("target"), extracted));
        } else if (planted == "file") {
            writeFile(extracted, "planted");
        } else {
            QVERIFY(QDir().mkdir(extracted));
            // The "other" row also gets 0700, so its only fault is the owner set by chown below.
            mode_t mode = planted == "world" ? 0777 : planted == "group" ? 0770 : 0700;
            QVERIFY(::chmod(path.constData(), mode) == 0);
            // Giving a folder away needs root rights, so without them the row is skipped rather
            // than failed.
            if (planted == "other" && ::chown(path.constData(), otherUser(), otherUser()) != 0)
                QSKIP("cannot give a folder to another user without root rights");
        }
        Result result = ws.run(ws.packed(recorderScript(), "package"));

        QCOMPARE(result.errors, shown(title, cannotCreate + extracted));
        QCOMPARE(result.status, 1);
        QVERIFY(!QFile::exists(ws.path("out/cwd")));
        if (planted == "link")
            QCOMPARE(entries(ws.path("target")), QStringList());
        else if (planted == "file")
            QCOMPARE(readAll(extracted), QByteArray("planted"));
        else
            QCOMPARE(entries(extracted), QStringList());
    }

    void refusesPlantedPayloadFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pipe");
        QTest::newRow("program is a link") << name1 << false;
        QTest::newRow("package is a link") << name2 << false;
        QTest::newRow("package is a pipe") << name2 << true;
    }
    // A symbolic link or FIFO already sitting at a payload path must be refused with cannotCreate
    // and that path, and the victim file the link points to stays unchanged.
    void refusesPlantedPayloadFile() {
        QFETCH(QString, name);
        QFETCH(bool, pipe);
        Workspace ws;
        const QString extracted = extractedIn(ws);
        QVERIFY(QDir().mkdir(extracted));
        QVERIFY(::chmod(QFile::encodeName(extracted).constData(), 0700) == 0);
        const QString planted = extracted + '/' + name;
        writeFile(ws.path("victim"), "victim");
        if (pipe)
            QVERIFY(::mkfifo(QFile::encodeName(planted).constData(), 0600) == 0);
        else
            QVERIFY(QFile::link(ws.path("victim"), planted));
        const QByteArray program = recorderScript();
        Result result = ws.run(ws.packed(program, "package"));

        QCOMPARE(result.errors, shown(title, cannotCreate + planted));
        QCOMPARE(result.status, 1);
        QCOMPARE(readAll(ws.path("victim")), QByteArray("victim"));
        QVERIFY(!QFile::exists(ws.path("out/cwd")));
        if (name == name2) // file 1 was extracted before and stays
            QCOMPARE(readAll(extracted + '/' + name1), program);
    }

    void programCannotStart_data() {
        QTest::addColumn<QByteArray>("program");
        // Both rows make starting the program fail: contents the system cannot execute, and a
        // script line naming an interpreter that does not exist.
        QTest::newRow("not a program") << QByteArray("\x01\x02 no program at all", 20);
        QTest::newRow("missing interpreter") << QByteArray("#!/nonexistent/interpreter\n");
    }
    void programCannotStart() {
        QFETCH(QByteArray, program);
        Workspace ws;
        Result result = ws.run(ws.packed(program, "package"));

        QCOMPARE(result.errors, shown(title, cannotStart));
        QCOMPARE(result.status, 1);
        // Nothing is removed after a failure.
        const QString extracted = extractedIn(ws);
        QCOMPARE(entries(extracted), QStringList({name1, name2}));
        QCOMPARE(readAll(extracted + '/' + name1), program);
        QCOMPARE(readAll(extracted + '/' + name2), QByteArray("package"));
    }

    void payloadBeyondEndOfFile() {
        Workspace ws;
        Crafted crafted;
        crafted.texts = texts;
        // The package is 1.5 MiB, but size2 claims 64 MiB. The first 1 MiB piece is read and
        // written, and then the read runs past the end of the file.
        crafted.package = randomBytes(mebibyte + mebibyte / 2, 4);
        crafted.size2 = quint32(64 * mebibyte);
        writeInstaller(ws.path("installer"), crafted);
        Result result = ws.run(ws.path("installer"));

        QCOMPARE(result.errors, shown(title, cannotRead));
        QCOMPARE(result.status, 1);
        // The first piece was written before the second could not be read.
        const QString extracted = extractedIn(ws);
        QCOMPARE(readAll(extracted + '/' + name1), crafted.program);
        QCOMPARE(readAll(extracted + '/' + name2), crafted.package.left(mebibyte));
        QVERIFY(!QFile::exists(ws.path("out/cwd")));
    }

    void writeFails() {
        Workspace ws;
        const QByteArray package = randomBytes(3 * mebibyte, 5);
        const QString installer = ws.packed(recorderScript(), package);
        // Half of the 3 MiB package fits under the limit: the write that crosses it is cut short
        // at the limit and the next one fails, so the file ends exactly at limit bytes.
        constexpr rlim_t limit = 3 * mebibyte / 2;
        // Writing past the file size limit fails instead of raising SIGXFSZ.
        Result result = ws.run(installer, "0", std::nullopt, [] {
            const rlimit fileSize{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            ::signal(SIGXFSZ, SIG_IGN);
        });

        QCOMPARE(result.errors, shown(title, cannotWrite));
        QCOMPARE(result.status, 1);
        QCOMPARE(readAll(extractedIn(ws) + '/' + name2), package.left(qsizetype(limit)));
        QVERIFY(!QFile::exists(ws.path("out/cwd")));
    }

    void temporaryDirectory_data() {
        QTest::addColumn<QString>("tmpdir");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("cwd");
        // %1 stands for the workspace.
        QTest::newRow("trailing slash") << "%1/tmp/" << 0 << ""
                                        << "%1/tmp/" + folder;
        QTest::newRow("relative") << "relative/tmp" << 1 << shown("", noTempPath) << "";
        QTest::newRow("missing") << "%1/missing" << 1
                                 << shown(title, cannotCreate + "%1/missing/" + folder) << "";
    }
    void temporaryDirectory() {
        QFETCH(QString, tmpdir);
        QFETCH(int, status);
        QFETCH(QString, errors);
        QFETCH(QString, cwd);
        Workspace ws;
        const QString root = QDir(ws.path(".")).absolutePath();
        // Replaces %1 with the workspace's absolute path, because the rows are built before any
        // workspace exists.
        auto inWorkspace = [&](QString text) { return text.replace("%1", root); };
        Result result = ws.run(ws.packed(recorderScript(), "package"), "0", inWorkspace(tmpdir));

        QCOMPARE(result.errors, inWorkspace(errors));
        QCOMPARE(result.status, status);
        // Failing rows expect an empty cwd, because their script never ran to record one.
        QCOMPARE(ws.recorded("cwd"), inWorkspace(cwd));
    }

    void temporaryDirectoryUnset() {
        Workspace ws;
        Crafted crafted;
        // A folder of its own, so that concurrent test runs cannot meet in /tmp.
        const QString unique = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        crafted.texts = QStringList{title, unique, name1, name2};
        writeInstaller(ws.path("installer"), crafted);
        // A null string leaves TMPDIR unset, so the launcher falls back to /tmp, as the recorded
        // cwd shows.
        Result result = ws.run(ws.path("installer"), "0", QString());

        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);
        QCOMPARE(ws.recorded("cwd"), "/tmp/" + unique);
        // Cleanup also removed the uniquely named folder from /tmp.
        QVERIFY(!QFile::exists("/tmp/" + unique));
    }

    // With only execute bits set, the launcher can start but cannot open its own file for reading,
    // which must give cannotOpen with an empty title and no extraction.
    void unreadableInstaller() {
        Workspace ws;
        const QString installer = ws.packed(recorderScript(), "package");
        QVERIFY(
            QFile::setPermissions(installer, QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        std::function<void()> asOtherUser;
        if (::geteuid() == 0) {
            // Root reads any file; run as someone who may only execute it.
            QVERIFY(QFile::setPermissions(ws.path("."),
                                          QFile::permissions(ws.path(".")) | QFile::ExeOther));
            asOtherUser = [user = otherUser()] {
                // Supplementary groups and gid are dropped before setuid, since after it a
                // non-root process can no longer change them; exit status 99 reports that the
                // switch failed.
                if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
                    ::_exit(99);
            };
        }
        Result result = ws.run(installer, "0", std::nullopt, asOtherUser);
        if (result.status == 99)
            QSKIP("cannot run as another user");

        QCOMPARE(result.errors, shown("", cannotOpen));
        QCOMPARE(result.status, 1);
        QCOMPARE(entries(ws.tmp()), QStringList());
    }
};

VITRELLE_TEST(TestLauncher);
#include "tst_Launcher.moc"
