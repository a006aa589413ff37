/*
 * Tests a temporary picture store. Each CTempStore makes its own folder under a fixed root inside
 * the user's private temporary folder, marks it with a check.dat file, hands out five-digit TMP
 * names by reserving empty files, resolves names only to paths inside that folder, and removes
 * only files named in its own pattern when destroyed. CleanStaleStores removes stores whose
 * process has ended and keeps stores of living processes, this one included. A helper program at
 * STORE_HOLDER_PATH acts as another instance: it prints its store folder and, given "clean",
 * cleans stale stores over and over. Each case runs under a fresh ScopedTmpDir, which
 * userFolderIsPrivate shows becomes the parent of the user's temporary folder.
 */
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "imaging/TempStore.h"
#include "imaging/UserTempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Makes an empty file, or empties an existing one, and reports whether it opened; it fails where
// the path is a folder or its parent is missing.
bool Touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

// Store folders, picture names, ownership and the clean-up of stores left
// behind by other instances.
class TestTempStore : public QObject {
    Q_OBJECT

    std::unique_ptr<fixtures::ScopedTmpDir> temp;

    // The root's path, without making the root as RootFolder does.
    static QString Root() { return *UserTempFolder() + "/{CA0FD978-D98D-468B-8684-B8541258A4F1}"; }

private Q_SLOTS:
    // Every case gets a temporary folder of its own.
    void init() { temp = std::make_unique<fixtures::ScopedTmpDir>(); }
    // Destroying the ScopedTmpDir here means the next case's init starts from a new folder rather
    // than one holding this case's stores.
    void cleanup() { temp.reset(); }

    // A store is not ready until CreateStore succeeds; its identity then records the folder, this
    // process's id and the computer name as CTempStore reports it.
    void createsNamedFolder() {
        CTempStore store;
        QVERIFY(!store.IsReady());
        QVERIFY(store.CreateStore());
        QVERIFY(store.IsReady());
        const auto identity = store.GetIdentity();
        QVERIFY(identity);
        const QFileInfo folder(identity->folder);
        QVERIFY(folder.isDir());
        QCOMPARE(folder.absolutePath(), Root());
        QVERIFY(CTempStore::IsStoreFolderName(folder.fileName()));
        QVERIFY(QFileInfo(folder.absoluteFilePath() + "/check.dat").isFile());
        QCOMPARE(identity->processId, int32_t(getpid()));
        QCOMPARE(identity->computerName, CTempStore::ComputerName());
        // The folder's name begins with the local date and time it was made.
        const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd");
        // Only the date part of the stamp is compared, since the hour and seconds may have moved
        // on since the folder was made.
        QVERIFY(folder.fileName().startsWith("F" + stamp));
    }

    // Names of up to 14 characters are kept whole; a 15-character name gives an empty name rather
    // than a shortened one.
    void computerNameFitsBuffer_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("identity");
        QTest::newRow("short") << "pc"
                               << "pc";
        QTest::newRow("14 characters") << "abcdefghijklmn"
                                       << "abcdefghijklmn";
        QTest::newRow("15 characters") << "abcdefghijklmno"
                                       << "";
    }
    void computerNameFitsBuffer() {
        QFETCH(QString, system);
        QFETCH(QString, identity);
        QCOMPARE(CTempStore::IdentityComputerName(system), identity);
    }

    // The next name is one past the highest number among names of exactly "TMP" and five digits,
    // with nothing after them or a dot and anything. For example, TMP00041.x.y and TMP00003 give
    // 41 + 1, so TMP00042. Names that do not match are ignored, so a store holding only those
    // starts at TMP00000.
    void namesPictures_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("next");
        QTest::newRow("fresh store") << QStringList() << "TMP00000";
        QTest::newRow("after 0 and 7.png") << QStringList{"TMP00000", "TMP00007.png"} << "TMP00008";
        QTest::newRow("short number ignored") << QStringList{"TMP12.png"} << "TMP00000";
        QTest::newRow("six digits ignored") << QStringList{"TMP000123"} << "TMP00000";
        QTest::newRow("lower case ignored") << QStringList{"tmp00005"} << "TMP00000";
        QTest::newRow("dot and more") << QStringList{"TMP00041.x.y", "TMP00003"} << "TMP00042";
        QTest::newRow("last number") << QStringList{"TMP99998"} << "TMP99999";
    }
    void namesPictures() {
        QFETCH(QStringList, present);
        QFETCH(QString, next);
        CTempStore store;
        QVERIFY(store.CreateStore());
        for (const QString& name : present)
            QVERIFY(Touch(*store.FullPath(name)));
        // NewFileName lists the folder the first time, so every name touched above is taken into
        // account.
        QCOMPARE(store.NewFileName(), std::optional<QString>(next));
    }

    // Names are handed out once each, reserved by an empty file; a name taken
    // meanwhile is passed over without listing the folder again.
    void namesAreReservedInTurn() {
        // The first two calls give consecutive numbers without the test making any files. TMP00002
        // as a file and TMP00003 as a folder are then made outside the store, and the next call
        // skips both to reach TMP00004.
        CTempStore store;
        QVERIFY(store.CreateStore());
        QCOMPARE(store.NewFileName(), std::optional<QString>("TMP00000"));
        QCOMPARE(store.NewFileName(), std::optional<QString>("TMP00001"));
        const QFileInfo reserved(*store.FullPath("TMP00001"));
        QVERIFY(reserved.isFile());
        QCOMPARE(reserved.size(), 0);
        QVERIFY(Touch(*store.FullPath("TMP00002")));
        QVERIFY(QDir().mkdir(*store.FullPath("TMP00003")));
        QCOMPARE(store.NewFileName(), std::optional<QString>("TMP00004"));
    }

    // The source is written into TMP00000, so the copy takes the next name, TMP00001, and holds
    // the same 13 bytes.
    void copiesIntoNewFile() {
        CTempStore store;
        QVERIFY(store.CreateStore());
        QFile original(*store.FullPath(*store.NewFileName()));
        QVERIFY(original.open(QIODevice::WriteOnly));
        QCOMPARE(original.write("picture bytes"), qint64(13));
        original.close();
        // The source is found without regard to case, as keys are.
        const auto copy = store.CopyToNewFile("tmp00000");
        QCOMPARE(copy, std::optional<QString>("TMP00001"));
        QFile copied(*store.FullPath(*copy));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("picture bytes"));
        // A source that does not exist gives nothing and uses up no number, so the following name
        // is still TMP00002.
        QCOMPARE(store.CopyToNewFile("TMP00042"), std::optional<QString>());
        QCOMPARE(store.NewFileName(), std::optional<QString>("TMP00002"));
    }

    // A sixth digit would make names that no longer count as the store's own.
    void numbersRunOut() {
        // With TMP99999 present, the next number would have six digits, so NewFileName gives
        // nothing.
        CTempStore store;
        QVERIFY(store.CreateStore());
        QVERIFY(Touch(*store.FullPath("TMP99999")));
        QCOMPARE(store.NewFileName(), std::optional<QString>());
    }

    // File names are "TMP", five digits, then either the end or a dot. Folder names are "F",
    // fourteen stamp digits and eight hexadecimal characters, with either case allowed in the hex
    // part. A trailing newline is refused in both, so matching runs to the true end of the name.
    void recognisesNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("storeFile");
        QTest::addColumn<bool>("storeFolder");
        QTest::newRow("picture") << "TMP00000" << true << false;
        QTest::newRow("picture with extension") << "TMP12345.png" << true << false;
        QTest::newRow("trailing dot") << "TMP12345." << true << false;
        QTest::newRow("four digits") << "TMP1234.png" << false << false;
        QTest::newRow("letter after digits") << "TMP12345a" << false << false;
        QTest::newRow("newline after digits") << "TMP12345\n" << false << false;
        QTest::newRow("lock file") << "check.dat" << false << false;
        QTest::newRow("folder") << "F20240131235959abcDEF01" << false << true;
        QTest::newRow("folder short random") << "F20240131235959abcDEF0" << false << false;
        QTest::newRow("folder not hex") << "F20240131235959abcDEFg1" << false << false;
        QTest::newRow("folder newline") << "F20240131235959abcDEF01\n" << false << false;
        QTest::newRow("folder lower f") << "f20240131235959abcDEF01" << false << false;
    }
    void recognisesNames() {
        QFETCH(QString, name);
        QFETCH(bool, storeFile);
        QFETCH(bool, storeFolder);
        QCOMPARE(CTempStore::IsStoreFileName(name), storeFile);
        QCOMPARE(CTempStore::IsStoreFolderName(name), storeFolder);
    }

    // Only plain names inside the folder are allowed. Empty, ".", ".." and anything with a slash
    // give nothing, and an allowed name becomes the folder, a slash and the name.
    void pathsStayInside_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("picture") << "TMP00001" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("climbing") << "../TMP00001" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
    }
    void pathsStayInside() {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        CTempStore store;
        QVERIFY(store.CreateStore());
        const auto path = store.FullPath(name);
        QCOMPARE(bool(path), allowed);
        if (allowed)
            QCOMPARE(*path, store.GetIdentity()->folder + "/" + name);
    }

    // Before CreateStore, every query gives nothing and DestroyStore does nothing.
    void notReadyGivesNothing() {
        CTempStore store;
        QCOMPARE(store.NewFileName(), std::optional<QString>());
        QCOMPARE(store.FullPath("TMP00000"), std::optional<QString>());
        QVERIFY(!store.GetIdentity());
        store.DestroyStore(); // harmless
    }

    // The lookup ignores case and returns the path with the name as it is spelled on disk.
    void findsFilesWithoutRegardToCase() {
        CTempStore store;
        QVERIFY(store.CreateStore());
        QVERIFY(Touch(*store.FullPath("TMP00003")));
        QCOMPARE(store.FindFile("tmp00003"), store.FullPath("TMP00003"));
        QCOMPARE(store.FindFile("TMP00003"), store.FullPath("TMP00003"));
        QCOMPARE(store.FindFile("TMP00004"), std::optional<QString>());
    }

    // A store holding only its own names loses them, its check.dat and the folder itself. A
    // foreign name such as TMP12.png stays behind, and so does the folder that holds it.
    void destroyRemovesOnlyOwnFiles() {
        CTempStore store;
        QVERIFY(store.CreateStore());
        const QString folder = store.GetIdentity()->folder;
        QVERIFY(Touch(folder + "/TMP00000"));
        QVERIFY(Touch(folder + "/TMP00001.png"));
        store.DestroyStore();
        QVERIFY(!store.IsReady());
        QVERIFY(!store.GetIdentity());
        QVERIFY(!QFileInfo::exists(folder));

        CTempStore keeper;
        QVERIFY(keeper.CreateStore());
        const QString kept = keeper.GetIdentity()->folder;
        QVERIFY(Touch(kept + "/TMP00000"));
        QVERIFY(Touch(kept + "/TMP12.png"));
        keeper.DestroyStore();
        QCOMPARE(QDir(kept).entryList(QDir::Files), QStringList{"TMP12.png"});
    }

    // Two stores of one process: separate folders, each locked against the other.
    void storesOfOneProcess() {
        // Two stores of one process get separate folders. Clean-up keeps both because their
        // process is alive. Resetting the pointer runs the first store's destructor, and the root
        // stays because the second store is still in it.
        auto first = std::make_unique<CTempStore>();
        CTempStore second;
        QVERIFY(first->CreateStore());
        QVERIFY(second.CreateStore());
        const QString a = first->GetIdentity()->folder;
        const QString b = second.GetIdentity()->folder;
        QVERIFY(a != b);
        CTempStore::CleanStaleStores();
        QVERIFY(QFileInfo(a).isDir());
        QVERIFY(QFileInfo(b).isDir());
        first.reset(); // the destructor cleans up
        QVERIFY(!QFileInfo::exists(a));
        QVERIFY(QFileInfo(b).isDir());
        QVERIFY(QFileInfo(Root()).isDir());
    }

    // A store of a living process survives clean-up; once it is killed, the
    // next clean-up removes it, but keeps a foreign file and so its folder.
    void cleansStoresOfEndedProcesses() {
        // The holder prints its folder once its store and first picture exist, so the test waits
        // for that line before checking.
        QProcess holder;
        holder.start(QStringLiteral(STORE_HOLDER_PATH), {});
        QVERIFY(holder.waitForReadyRead(10000));
        const QString folder = QString::fromLocal8Bit(holder.readLine()).trimmed();
        QVERIFY(QFileInfo(folder + "/TMP00000").isFile());
        QCOMPARE(QFileInfo(folder).absolutePath(), Root());

        // While the holder lives, clean-up leaves its store untouched.
        CTempStore::CleanStaleStores();
        QVERIFY(QFileInfo(folder + "/TMP00000").isFile());

        // Killing the holder stops it from cleaning up after itself, so check.dat is still there
        // until the next CleanStaleStores.
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(QFileInfo(folder + "/check.dat").isFile()); // left behind
        CTempStore::CleanStaleStores();
        QVERIFY(!QFileInfo::exists(folder));
        // The root goes too once it is empty.
        QVERIFY(!QFileInfo::exists(Root())); // nothing else was in it
    }

    // Many instances make their stores at once while another cleans stale
    // stores over and over: every store is made and stays whole.
    void creationSurvivesConcurrentCleanUp() {
        // The cleaner starts first. All 24 holders are then started without waiting on each other,
        // so their store creation overlaps with each other and with the cleaner's repeated
        // clean-ups.
        QProcess cleaner;
        cleaner.start(QStringLiteral(STORE_HOLDER_PATH), {QStringLiteral("clean")});
        QVERIFY(cleaner.waitForReadyRead(10000));
        std::vector<std::unique_ptr<QProcess>> holders(24);
        for (auto& holder : holders) {
            holder = std::make_unique<QProcess>();
            holder->start(QStringLiteral(STORE_HOLDER_PATH), {});
        }
        for (auto& holder : holders) {
            QVERIFY(holder->waitForReadyRead(30000));
            const QString folder = QString::fromLocal8Bit(holder->readLine()).trimmed();
            QVERIFY(QFileInfo(folder + "/check.dat").isFile());
            QVERIFY(QFileInfo(folder + "/TMP00000").isFile());
        }
        // The test closes each helper's input and then waits for it to finish, expecting every
        // holder to exit with code 0.
        cleaner.closeWriteChannel();
        QVERIFY(cleaner.waitForFinished(10000));
        for (auto& holder : holders) {
            holder->closeWriteChannel();
            QVERIFY(holder->waitForFinished(10000));
            QCOMPARE(holder->exitCode(), 0);
        }
    }

    // The stale folder, made by hand with a store name and check.dat, belongs to no running
    // instance. Clean-up removes its store-named files and check.dat but keeps TMP12.png, so the
    // folder stays. The foreign folder has only seven hex characters, so it is not a store, and
    // even its TMP00000 is left alone.
    void cleanUpKeepsForeignContent() {
        const QString root = *CTempStore::RootFolder();
        const QString stale = root + "/F20200101000000deadbeef";
        const QString foreign = root + "/F20200101000000deadbee"; // not a store name
        QVERIFY(QDir().mkpath(stale));
        QVERIFY(QDir().mkpath(foreign));
        QVERIFY(Touch(stale + "/check.dat"));
        QVERIFY(Touch(stale + "/TMP00000"));
        QVERIFY(Touch(stale + "/TMP12.png"));
        QVERIFY(Touch(foreign + "/TMP00000"));
        CTempStore::CleanStaleStores();
        QCOMPARE(QDir(stale).entryList(QDir::Files), QStringList{"TMP12.png"});
        QVERIFY(QFileInfo(foreign + "/TMP00000").isFile());
        QVERIFY(QFileInfo(root).isDir());
    }

    // The user's temporary folder is private: made with mode 0700, tightened if
    // looser, refused when it is a symbolic link.
    void userFolderIsPrivate() {
        // The folder must sit directly inside this case's temporary folder with no group or other
        // permission bits. Setting 0x7755 adds group and other read and execute, and the next
        // UserTempFolder call must clear them again.
        const auto folder = UserTempFolder();
        QVERIFY(folder);
        QCOMPARE(QFileInfo(*folder).absolutePath(), QDir(temp->path()).absolutePath());
        QCOMPARE(QFile::permissions(*folder) & 0x0077, QFileDevice::Permissions());
        QVERIFY(QFile::setPermissions(*folder, QFileDevice::Permissions(0x7755)));
        QVERIFY(UserTempFolder());
        QCOMPARE(QFile::permissions(*folder) & 0x0077, QFileDevice::Permissions());
    }

    // A system temporary folder that is unset, relative, missing or takes no
    // folders gives way to /tmp; nothing is ever made in the current folder.
    void unusableSystemFolderGivesWayToTmp_data() {
        QTest::addColumn<QByteArray>("tmpdir");
        QTest::newRow("unset") << QByteArray();
        QTest::newRow("missing") << QByteArray("/nonexistent/vitrelle-test");
        QTest::newRow("relative") << QByteArray("sub");
        QTest::newRow("relative, missing") << QByteArray("nowhere");
        QTest::newRow("takes no folders") << QByteArray("/proc");
        QTest::newRow("a file") << QByteArray("/proc/self/status");
    }
    // The case runs in a fresh current folder that holds "sub", so the relative values "sub" and
    // "nowhere" would resolve there if they were used.
    void unusableSystemFolderGivesWayToTmp() {
        QFETCH(QByteArray, tmpdir);
        QTemporaryDir current;
        QVERIFY(QDir(current.path()).mkdir("sub"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current.path()));
        // The empty row stands for TMPDIR being unset.
        if (tmpdir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdir);
        const auto folder = UserTempFolder();
        CTempStore store;
        const bool created = store.CreateStore();
        const QString storeFolder = created ? store.GetIdentity()->folder : QString();
        store.DestroyStore();
        // The current folder is restored before the checks, because a failing QCOMPARE returns
        // from the case and would otherwise leave it changed.
        QDir::setCurrent(before);

        // Every row must fall back to /tmp/vitrelle- followed by the user id, put the store inside
        // it, and leave both the current folder and "sub" as they were.
        QCOMPARE(folder, std::optional(QStringLiteral("/tmp/vitrelle-%1").arg(getuid())));
        QVERIFY(created);
        QVERIFY(storeFolder.startsWith(*folder + "/"));
        QCOMPARE(QDir(current.filePath("sub")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        QCOMPARE(QDir(current.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"sub"});
    }

    // The empty user folder is replaced by a link to "elsewhere". UserTempFolder must then give
    // nothing and CreateStore must fail, with nothing written through the link.
    void refusesLinkedUserFolder() {
        const QString name = QFileInfo(*UserTempFolder()).fileName();
        QVERIFY(QDir(temp->path()).rmdir(name));
        QVERIFY(QDir().mkpath(temp->filePath("elsewhere")));
        QVERIFY(QFile::link(temp->filePath("elsewhere"), temp->filePath(name)));
        QCOMPARE(UserTempFolder(), std::optional<QString>());
        CTempStore store;
        QVERIFY(!store.CreateStore());
        QVERIFY(QDir(temp->filePath("elsewhere")).isEmpty());
    }
};

VITRELLE_TEST(TestTempStore);
#include "tst_TempStore.moc"
