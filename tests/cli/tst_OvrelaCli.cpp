#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "imaging/TempStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

Run Cli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(OVRELA_CLI_PATH), args);
    process.waitForFinished(60000);
    Run run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The whole project file of a fresh project: 61 bytes.
const QByteArray freshProject =
    QByteArray::fromHex(QByteArray("8D0000 360100 01000000 00000000 3D0100 "
                                   "00000000000000000000000000000000 330000 01 00000000 "
                                   "00000000 00000000 0000 00 00 00000000 00000000")
                            .replace(' ', ""));

} // namespace

class TestOvrelaCli : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString red, blue, broken;

    QString PathOf(const QString& name) const { return folder.filePath(name); }

    static QString SavePicture(const QString& path, QSize size, QRgb colour) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        if (!image.save(path))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        red = SavePicture(PathOf(QStringLiteral("red.png")), {30, 20}, qRgb(255, 0, 0));
        blue = SavePicture(PathOf(QStringLiteral("blue.png")), {10, 40}, qRgb(0, 0, 255));
        broken = PathOf(QStringLiteral("broken.png"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    void helpAndVersion() {
        const Run version = Cli({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QByteArray("1.4.1.1\n"));
        const Run help = Cli({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains("compose -o OUTPUT"));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown command") << QStringList{QStringLiteral("paint")};
        QTest::newRow("info without project") << QStringList{QStringLiteral("info")};
        QTest::newRow("compose without output") << QStringList{QStringLiteral("compose")};
        QTest::newRow("opacity not a number")
            << QStringList{QStringLiteral("compose"), QStringLiteral("-o"), QStringLiteral("x.png"),
                           QStringLiteral("--opacity"), QStringLiteral("half")};
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        const Run run = Cli(args);
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains(QStringLiteral("Usage:")));
    }

    void composeThenInfoThenRender() {
        const QString out = PathOf(QStringLiteral("stack.png"));
        Run run = Cli({QStringLiteral("compose"), QStringLiteral("-o"), out,
                       QStringLiteral("--opacity"), QStringLiteral("50"), red, blue});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY(QFile::exists(out + ".ovrelaproj"));
        const QImage composite(out);
        QCOMPARE(composite.size(), QSize(30, 40));
        QCOMPARE(composite.pixel(20, 5), qRgb(255, 0, 0)); // red alone
        QCOMPARE(qAlpha(composite.pixel(20, 30)), 0);      // nothing there
        const QRgb mixed = composite.pixel(5, 5);          // blue at half over red
        QVERIFY(qAbs(qRed(mixed) - 128) <= 1 && qGreen(mixed) == 0 &&
                qAbs(qBlue(mixed) - 128) <= 1);

        run = Cli({QStringLiteral("info"), out + ".ovrelaproj"});
        QCOMPARE(run.status, 0);
        const QJsonObject info = QJsonDocument::fromJson(run.out).object();
        const QJsonObject canvas = info[QStringLiteral("canvas")].toObject();
        QCOMPARE(canvas[QStringLiteral("canvasWidth")].toInt(), 30);
        QCOMPARE(canvas[QStringLiteral("canvasHeight")].toInt(), 40);
        QCOMPARE(canvas[QStringLiteral("color")].toString(), QStringLiteral("#00000000"));
        const QJsonArray layers = info[QStringLiteral("layers")].toArray();
        QCOMPARE(layers.size(), 3);
        QCOMPARE(layers[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("canvas"));
        const QJsonObject back = layers[1].toObject();
        const QJsonObject front = layers[2].toObject();
        QCOMPARE(back[QStringLiteral("type")].toString(), QStringLiteral("image"));
        QCOMPARE(back[QStringLiteral("name")].toString(), QStringLiteral("red.png"));
        QCOMPARE(back[QStringLiteral("opacity")].toDouble(), 100.0);
        QCOMPARE(back[QStringLiteral("naturalWidth")].toInt(), 30);
        QCOMPARE(back[QStringLiteral("imageBytes")].toInteger(), QFile(red).size());
        QCOMPARE(front[QStringLiteral("name")].toString(), QStringLiteral("blue.png"));
        QCOMPARE(front[QStringLiteral("opacity")].toDouble(), 50.0);
        QCOMPARE(front[QStringLiteral("height")].toInt(), 40);
        QCOMPARE(info[QStringLiteral("selection")].toArray(), QJsonArray{2});
        QCOMPARE(info[QStringLiteral("pivotMode")].toBool(), false);

        const QString rendered = PathOf(QStringLiteral("again.png"));
        run = Cli({QStringLiteral("render"), out + ".ovrelaproj", rendered});
        QCOMPARE(run.status, 0);
        QCOMPARE(QImage(rendered).convertToFormat(QImage::Format_ARGB32),
                 composite.convertToFormat(QImage::Format_ARGB32));
    }

    void composeNothingWritesTheFreshProject() {
        const QString out = PathOf(QStringLiteral("empty.png"));
        QCOMPARE(Cli({QStringLiteral("compose"), QStringLiteral("-o"), out}).status, 0);
        QFile project(out + ".ovrelaproj");
        QVERIFY(project.open(QIODevice::ReadOnly));
        QCOMPARE(project.readAll(), freshProject);
        const QImage picture(out);
        QCOMPARE(picture.size(), QSize(100, 100));
        QCOMPARE(qAlpha(picture.pixel(50, 50)), 0);
    }

    void renderFormats_data() {
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString refusedTransparency = QStringLiteral("透明度を維持して保存するために");
        const QString refusedExtension = QStringLiteral("拡張子はpng、jpg、jpeg、bmpのいずれか");
        QTest::newRow("transparent into png") << true << "t.png" << 0 << "";
        QTest::newRow("transparent into jpg") << true << "t.jpg" << 1 << refusedTransparency;
        QTest::newRow("opaque into jpg") << false << "o.jpg" << 0 << "";
        QTest::newRow("opaque into BMP") << false << "o.BMP" << 0 << "";
        QTest::newRow("opaque into gif") << false << "o.gif" << 1 << refusedExtension;
        QTest::newRow("no extension") << false << "o" << 1 << refusedExtension;
    }
    void renderFormats() {
        QFETCH(bool, transparent);
        QFETCH(QString, output);
        QFETCH(int, status);
        QFETCH(QString, message);
        // A single opaque picture covers its whole canvas.
        const QString project =
            PathOf(transparent ? QStringLiteral("t-src.png") : QStringLiteral("o-src.png"));
        QStringList compose{QStringLiteral("compose"), QStringLiteral("-o"), project, red};
        if (transparent)
            compose << blue;
        QCOMPARE(Cli(compose).status, 0);

        const Run run = Cli({QStringLiteral("render"), project + ".ovrelaproj", PathOf(output)});
        QCOMPARE(run.status, status);
        QCOMPARE(QFile::exists(PathOf(output)), status == 0);
        if (!message.isEmpty())
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
        if (status == 0)
            QCOMPARE(QImage(PathOf(output)).hasAlphaChannel(), transparent);
    }

    // Stores left behind by killed instances are cleaned when the tool starts.
    void cleansStaleStoresAtStart() {
        const fixtures::ScopedTmpDir temp; // the tool inherits TMPDIR
        const QString stale = *CTempStore::RootFolder() + "/F20200101000000deadbeef";
        QVERIFY(QDir().mkpath(stale));
        for (const char* name : {"check.dat", "TMP00000"}) {
            QFile file(stale + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString project = temp.filePath(QStringLiteral("fresh.ovrelaproj"));
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(freshProject);
        file.close();
        QCOMPARE(Cli({QStringLiteral("info"), project}).status, 0);
        QVERIFY(!QFileInfo::exists(stale));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message"); // %1: the folder
        QTest::newRow("missing project")
            << QStringList{QStringLiteral("info"), QStringLiteral("%1/none.ovrelaproj")}
            << "%1/none.ovrelaproj が見つかりませんでした。";
        QTest::newRow("not a project file")
            << QStringList{QStringLiteral("info"), QStringLiteral("%1/red.png")}
            << "拡張子.ovrelaproj以外のファイルはプロジェクトとして開けません。";
        QTest::newRow("undecodable picture")
            << QStringList{QStringLiteral("compose"), QStringLiteral("-o"),
                           QStringLiteral("%1/x.png"), QStringLiteral("%1/broken.png")}
            << "%1/broken.pngを開けません。";
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        for (QString& arg : args)
            arg = arg.arg(folder.path());
        const Run run = Cli(args);
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(
                     message.contains(QStringLiteral("%1")) ? message.arg(folder.path()) : message),
                 qPrintable(run.err));
    }
};

VITRELLE_TEST(TestOvrelaCli);
#include "tst_OvrelaCli.moc"
