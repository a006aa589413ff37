/*
 * Checks the Debian package that package/Build made and unpacked into the scratch root. It covers
 * the file name and control fields, the dependencies, which files are installed and where, the
 * icon sizes, the programs' terminal answers, and whether the desktop entry, MIME package and
 * metainfo agree with each other. initTestCase fails the run first if no single .deb or root is
 * present. Each *_data slot adds rows that the slot of the same name fetches with QFETCH.
 */
#include "common/TestRegistry.h"
#include "imaging/ImageCodec.h"
#include "package/PackageFiles.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>

using namespace package;

namespace {

// These paths are relative to the package root, and InRoot turns them into scratch-root paths.
const QString desktopEntry = QStringLiteral("usr/share/applications/vitrelle.desktop");
const QString mimePackage = QStringLiteral("usr/share/mime/packages/vitrelle.xml");
const QString metainfo = QStringLiteral("usr/share/metainfo/org.pelmora.vitrelle.metainfo.xml");
// For each size N, iconsHaveTheSizeOfTheirFolder reads the icon from the NxN folder.
const QList<int> iconSizes = {16, 24, 32, 48, 64, 128, 256};

// Runs dpkg-deb -f on the .deb and returns only its trimmed standard output. The exit status is
// ignored, so a failed run shows up as a field that does not match.
QString ControlField(const QString& field) {
    return RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), DebFile(), field})
        .out.trimmed();
}

// Every file and symbolic link in the package, relative to its root.
QStringList PackagedFiles() {
    QStringList files;
    // Files also takes symbolic links to files, and System adds the other entries, such as broken
    // links. Hidden keeps dot files. Directories themselves are not listed.
    QDirIterator it(Root(), QDir::Files | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(Root()).relativeFilePath(it.next());
    // Sorting gives failures and loops a stable order.
    files.sort();
    return files;
}

// The MIME type the package declares for projects.
QString ProjectMimeType() {
    const QList<XmlElement> types =
        ReadXmlElements(InRoot(mimePackage), QStringLiteral("mime-type"));
    // Zero or several mime-type elements, or an unreadable file, give an empty string, which fails
    // the comparison in desktopEntryOpensProjects.
    return types.size() == 1 ? types.first().attributes.value(QStringLiteral("type")) : QString();
}

QStringList ListValue(const QString& value) {
    // Desktop entry lists end in ';'. SkipEmptyParts drops the empty piece after it, so
    // "image/png;image/jpeg;" gives two names.
    return value.split(u';', Qt::SkipEmptyParts);
}

} // namespace

class TestPackageContents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Without the package every other test would fail on missing files, so the run stops here
        // with the way to build it.
        QVERIFY2(!DebFile().isEmpty() && QFileInfo(Root()).isDir(),
                 "package/Build made no package: run it, or the tests with -L package");
    }

    void isNamedAfterVersionAndArchitecture() {
        // The architecture dpkg reports for this machine, such as amd64, is expected in the file
        // name and the control field.
        const QString architecture =
            RunProgram(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")})
                .out.trimmed();
        QCOMPARE(QFileInfo(DebFile()).fileName(),
                 QStringLiteral("vitrelle_%1_%2.deb")
                     .arg(QStringLiteral(VITRELLE_VERSION), architecture));
        QCOMPARE(ControlField(QStringLiteral("Package")), QStringLiteral("vitrelle"));
        QCOMPARE(ControlField(QStringLiteral("Version")), QStringLiteral(VITRELLE_VERSION));
        QCOMPARE(ControlField(QStringLiteral("Architecture")), architecture);
    }

    // What the linker sees comes from dpkg-shlibdeps; the plugins Qt loads
    // at run time are named by hand.
    void dependsOnWhatTheProgramsLoad_data() {
        QTest::addColumn<QString>("package");
        QTest::newRow("C library, from the linked libraries") << "libc6";
        QTest::newRow("Qt Widgets, from the linked libraries") << "libqt6widgets6";
        QTest::newRow("window system plugins, loaded at run time") << "qt6-qpa-plugins";
        QTest::newRow("TIFF and WebP plugins, loaded at run time") << "qt6-image-formats-plugins";
    }
    void dependsOnWhatTheProgramsLoad() {
        QFETCH(QString, package);
        QStringList names;
        // Each Depends entry is cut at its first space, so "libc6 (>= 2.34)" gives "libc6". In an
        // alternative "a | b", only a is kept.
        for (const QString& dependency : ControlField(QStringLiteral("Depends")).split(u','))
            names << dependency.trimmed().section(u' ', 0, 0);
        QVERIFY2(names.contains(package), qPrintable(names.join(u' ')));
    }

    void holdsFile_data() {
        QTest::addColumn<QString>("path");
        for (const char* path :
             {"usr/bin/ovrela", "usr/bin/ovrela-cli",
              "usr/share/icons/hicolor/scalable/apps/vitrelle.svg",
              "usr/share/doc/vitrelle/copyright", "usr/share/doc/vitrelle/changelog.gz"})
            QTest::newRow(path) << QString::fromLatin1(path);
        // These rows reuse the path constants, and qPrintable gives newRow its name.
        for (const QString& path : {desktopEntry, mimePackage, metainfo})
            QTest::newRow(qPrintable(path)) << path;
    }
    void holdsFile() {
        QFETCH(QString, path);
        const QFileInfo file(InRoot(path));
        QVERIFY2(file.isFile(), qPrintable(path));
        // An empty file passes isFile, so the size is checked as well.
        QVERIFY(file.size() > 0);
    }

    // Each size folder holds the picture of its size, so that a desktop never
    // scales a wrong one.
    void iconsHaveTheSizeOfTheirFolder_data() {
        QTest::addColumn<int>("size");
        for (int size : iconSizes)
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void iconsHaveTheSizeOfTheirFolder() {
        QFETCH(int, size);
        QImageReader reader(
            InRoot(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/vitrelle.png").arg(size)));
        // A missing or unreadable file gives an empty format and fails here.
        QCOMPARE(reader.format(), QByteArray("png"));
        // QImageReader reads the size from the header without decoding the picture.
        QCOMPARE(reader.size(), QSize(size, size));
    }

    // The window program and the command-line tool; Bootpack, the Windows
    // installer launcher, and the test programs stay out.
    void installsOnlyTheTwoPrograms() {
        // Files | System also counts links and other entries in usr/bin, so nothing extra can slip
        // in. The default name sort puts ovrela before ovrela-cli.
        QCOMPARE(QDir(InRoot(QStringLiteral("usr/bin"))).entryList(QDir::Files | QDir::System),
                 QStringList({QStringLiteral("ovrela"), QStringLiteral("ovrela-cli")}));
        for (const QString& program : {QStringLiteral("ovrela"), QStringLiteral("ovrela-cli")})
            QVERIFY(QFileInfo(InRoot(QStringLiteral("usr/bin/") + program)).isExecutable());
    }

    // A Debian package of a program installs below /usr only, never into
    // /usr/local, which belongs to the machine's administrator.
    void installsBelowUsrOnly() {
        const QStringList files = PackagedFiles();
        QVERIFY(!files.isEmpty());
        for (const QString& file : files) {
            // Any path outside usr/bin/ and usr/share/, such as usr/lib/…, fails with that path in
            // the message.
            QVERIFY2(file.startsWith(QLatin1String("usr/bin/")) ||
                         file.startsWith(QLatin1String("usr/share/")),
                     qPrintable(file));
        }
    }

    void everyProgramHasAManualPage() {
        // The program list comes from usr/bin itself, so a program added later needs a page as
        // well.
        const QStringList programs = QDir(InRoot(QStringLiteral("usr/bin"))).entryList(QDir::Files);
        QVERIFY(!programs.isEmpty());
        for (const QString& program : programs) {
            // The page must be gzipped in man1 and named after the program, as in
            // usr/share/man/man1/ovrela.1.gz.
            const QString page = QStringLiteral("usr/share/man/man1/%1.1.gz").arg(program);
            QVERIFY2(QFileInfo(InRoot(page)).size() > 0, qPrintable(page));
        }
    }

    // The packaged programs, stripped, answer on the terminal.
    void programsRunFromTheScratchRoot_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("answerStart");
        QTest::newRow("ovrela --version")
            << "ovrela"
            << "--version" << QStringLiteral("Vitrelle " VITRELLE_VERSION "\n");
        QTest::newRow("ovrela --help") << "ovrela"
                                       << "--help"
                                       << "Usage: ovrela ";
        QTest::newRow("ovrela-cli --version")
            << "ovrela-cli"
            << "--version" << QStringLiteral(VITRELLE_VERSION "\n");
        QTest::newRow("ovrela-cli --help") << "ovrela-cli"
                                           << "--help"
                                           << "Usage:\n  ovrela-cli ";
    }
    void programsRunFromTheScratchRoot() {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(QString, answerStart);
        // The stripped binary runs in place from the scratch root with the system environment,
        // within RunProgram's two-minute limit.
        const Run run = RunProgram(InRoot(QStringLiteral("usr/bin/") + program), {option});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith(answerStart), qPrintable(run.out));
        if (option == QLatin1String("--version"))
            QCOMPARE(run.out, answerStart);
    }

    // A file manager offers the program for every kind of picture it opens.
    void desktopEntryListsEveryPictureTypeTheProgramOpens_data() {
        QTest::addColumn<QString>("extension");
        // Each extension in imageFileExtensions from imaging/ImageCodec.h becomes one row.
        for (const QString& extension : imageFileExtensions)
            QTest::newRow(qPrintable(extension)) << extension;
    }
    void desktopEntryListsEveryPictureTypeTheProgramOpens() {
        QFETCH(QString, extension);
        // MatchExtension looks only at the name, so the file "picture.<ext>" does not need to
        // exist.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(
            QStringLiteral("picture.") + extension, QMimeDatabase::MatchExtension);
        // An unknown extension maps to the default type, application/octet-stream, which no
        // desktop entry should list.
        if (type.isDefault())
            QSKIP("no picture type is known for this extension");
        const QStringList listed =
            ListValue(ReadDesktopEntry(InRoot(desktopEntry)).value(QStringLiteral("MimeType")));
        // The canonical name or any alias counts, because the entry may list either.
        QStringList names = type.aliases();
        names << type.name();
        const bool found = std::any_of(names.cbegin(), names.cend(),
                                       [&](const QString& name) { return listed.contains(name); });
        QVERIFY2(found, qPrintable(type.name()));
    }

    // A file manager offers the program for its projects: the desktop entry
    // starts a packaged program, names a packaged icon and lists the project
    // type the MIME package declares for *.ovrelaproj.
    void desktopEntryOpensProjects() {
        const QMap<QString, QString> entry = ReadDesktopEntry(InRoot(desktopEntry));
        // Only the first word of Exec is the program, so field codes after it are dropped: "ovrela
        // %F" gives "ovrela".
        const QString program = entry.value(QStringLiteral("Exec")).section(u' ', 0, 0);
        QVERIFY2(QFileInfo(InRoot(QStringLiteral("usr/bin/") + program)).isExecutable(),
                 qPrintable(program));
        const QString icon = entry.value(QStringLiteral("Icon"));
        // The Icon value is a bare name, looked up as the scalable SVG in the hicolor theme.
        QVERIFY(QFileInfo::exists(
            InRoot(QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(icon))));

        const QString projectType = ProjectMimeType();
        QCOMPARE(projectType, QStringLiteral("application/x-vitrelle-project"));
        QVERIFY(ListValue(entry.value(QStringLiteral("MimeType"))).contains(projectType));
        const QList<XmlElement> globs =
            ReadXmlElements(InRoot(mimePackage), QStringLiteral("glob"));
        // Exactly one glob, for the project extension, is allowed.
        QCOMPARE(globs.size(), 1);
        QCOMPARE(globs.first().attributes.value(QStringLiteral("pattern")),
                 QStringLiteral("*.ovrelaproj"));
    }

    // Software centres join the metainfo to the desktop entry: it must name
    // the packaged entry, the packaged programs and the project type, and say
    // what the entry says, in English and Japanese.
    void metainfoAgreesWithTheDesktopEntry() {
        const QString path = InRoot(metainfo);
        const QList<XmlElement> launchables = ReadXmlElements(path, QStringLiteral("launchable"));
        QCOMPARE(launchables.size(), 1);
        // The launchable holds a desktop file id. Placed in the applications folder, it must give
        // the packaged entry's path.
        QCOMPARE(QStringLiteral("usr/share/applications/") + launchables.first().text,
                 desktopEntry);

        QSet<QString> binaries;
        for (const XmlElement& binary : ReadXmlElements(path, QStringLiteral("binary")))
            binaries << binary.text;
        // A set makes order and repeats irrelevant, but a missing or extra binary fails.
        QCOMPARE(binaries, QSet<QString>({QStringLiteral("ovrela"), QStringLiteral("ovrela-cli")}));
        const QList<XmlElement> types = ReadXmlElements(path, QStringLiteral("mediatype"));
        QCOMPARE(types.size(), 1);
        QCOMPARE(types.first().text, ProjectMimeType());

        const QMap<QString, QString> entry = ReadDesktopEntry(InRoot(desktopEntry));
        QMap<QString, QString> summaries;
        for (const XmlElement& summary : ReadXmlElements(path, QStringLiteral("summary")))
            summaries.insert(summary.attributes.value(QStringLiteral("xml:lang")), summary.text);
        // Summaries are keyed by xml:lang, and the untranslated one gets the empty key. A second
        // summary with the same language replaces the first. QMap sorts its keys, so the empty key
        // comes before "ja".
        QCOMPARE(summaries.keys(), QStringList({QString(), QStringLiteral("ja")}));
        QCOMPARE(summaries.value(QString()), entry.value(QStringLiteral("Comment")));
        // Each language's summary must match the desktop entry's Comment in that language.
        QCOMPARE(summaries.value(QStringLiteral("ja")), entry.value(QStringLiteral("Comment[ja]")));

        // The description, paragraph by paragraph in both languages.
        int english = 0;
        int japanese = 0;
        for (const XmlElement& paragraph : ReadXmlElements(path, QStringLiteral("p"))) {
            QVERIFY(!paragraph.text.isEmpty());
            // Any paragraph not marked "ja", including one with another language, counts as
            // English.
            paragraph.attributes.value(QStringLiteral("xml:lang")) == QLatin1String("ja")
                ? ++japanese
                : ++english;
        }
        QVERIFY(english > 0);
        // Every English paragraph needs a Japanese counterpart, so the counts must match.
        QCOMPARE(japanese, english);
    }
};

VITRELLE_TEST(TestPackageContents);
#include "tst_PackageContents.moc"
