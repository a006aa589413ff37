/*
 * Checks ovrela-cli compare from the outside. Small pictures with known differences are written
 * once in initTestCase. Each test runs the tool and checks its exit status, its text or JSON
 * report, the highlight picture it writes, or its error messages: exit 0 means a match, 1 a
 * difference and 2 an error. The last test builds a project with a hidden layer through COvrelaDoc
 * and checks compare, render and info against it.
 */
#include "CliRun.h"
#include "common/FakePrompt.h"
#include "common/TestRegistry.h"

#include "document/OvrelaDoc.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using fixtures::Cli;
using fixtures::Run;

namespace {

// A fixture that cannot be written stops the whole run with qFatal, since every later check would
// depend on it.
QString Save(const QString& path, const QImage& image) {
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QImage Solid(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Black on the left, white on the right, with a grey edge pixel when grey.
QImage Edge(bool grey) {
    QImage image(6, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, x < 3 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    // Column 3 is the first white column, so the grey pixel sits on the black-to-white edge. That
    // is where the anti-aliasing option can leave it out of the count.
    if (grey)
        image.setPixel(3, 2, qRgb(128, 128, 128));
    return image;
}

} // namespace

// ovrela-cli compare: exit 0 when the pictures match, 1 when they differ, 2 on
// an error, always with a message that names the file.
class TestCompareCommand : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // redToo holds red's pixels saved as BMP, redWide is 10 pixels wider than red, and redSpot
    // differs from red in one pixel.
    QString red, redToo, redWide, redSpot, edge, edgeGrey, broken;

    QString PathOf(const QString& name) const { return folder.filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        red = Save(PathOf(QStringLiteral("red.png")), Solid({30, 20}, qRgb(255, 0, 0)));
        redToo = Save(PathOf(QStringLiteral("red.bmp")), Solid({30, 20}, qRgb(255, 0, 0)));
        redWide = Save(PathOf(QStringLiteral("wide.png")), Solid({40, 20}, qRgb(255, 0, 0)));
        QImage spot = Solid({30, 20}, qRgb(255, 0, 0));
        // One blue pixel among 30 x 20 = 600 gives 1/600 = 0.1667 % differing.
        spot.setPixel(4, 5, qRgb(0, 0, 255));
        redSpot = Save(PathOf(QStringLiteral("spot.png")), spot);
        edge = Save(PathOf(QStringLiteral("edge.png")), Edge(false));
        edgeGrey = Save(PathOf(QStringLiteral("edge-grey.png")), Edge(true));
        broken = PathOf(QStringLiteral("broken.png"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    void outcomes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("printed");
        QTest::newRow("equal pixels from two formats")
            << QStringList{red, redToo} << 0 << "differing pixels: 0 (0.0000%)";
        QTest::newRow("one pixel of 600")
            << QStringList{red, redSpot} << 1 << "differing pixels: 1 (0.1667%)";
        // With --threshold 1, the top of the allowed range, the single spot pixel is no longer
        // counted.
        QTest::newRow("below a threshold of 1")
            << QStringList{red, redSpot, "--threshold", "1"} << 0 << "differing pixels: 0";
        // Pictures of different sizes are compared over the larger one. That is 40 x 20 = 800
        // pixels, of which the 10 x 20 = 200 past red's width differ, or 25 %.
        QTest::newRow("over the larger size: 200 of 800")
            << QStringList{red, redWide} << 1 << "differing pixels: 200 (25.0000%)";
        QTest::newRow("size") << QStringList{redWide, red} << 1 << "size: 40 x 20";
        QTest::newRow("anti-aliasing counts")
            << QStringList{edge, edgeGrey} << 1 << "differing pixels: 1";
        // Options may come before the file names.
        QTest::newRow("anti-aliasing ignored") << QStringList{"--antialiasing", edge, edgeGrey} << 0
                                               << "anti-aliased pixels not counted: 1";
        QTest::newRow("largest difference")
            << QStringList{edge, edgeGrey} << 1
            << "largest difference: 0.4811"; // 127 · sqrt(0.5053 / 35215)
    }
    void outcomes() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, printed);
        const Run run = Cli(QStringList{QStringLiteral("compare")} + args);
        QCOMPARE(run.status, status);
        QVERIFY2(QString::fromUtf8(run.out).contains(printed), run.out.constData());
        // A difference is not an error: standard error stays empty even when the status is 1.
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    }

    void json() {
        const Run run = Cli({QStringLiteral("compare"), red, redSpot, QStringLiteral("--json"),
                             QStringLiteral("--threshold"), QStringLiteral("0.2")});
        QCOMPARE(run.status, 1);
        const QJsonObject json = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(json[QStringLiteral("width")].toInt(), 30);
        QCOMPARE(json[QStringLiteral("height")].toInt(), 20);
        // comparedPixels is 30 x 20 = 600, the size of both pictures.
        QCOMPARE(json[QStringLiteral("comparedPixels")].toInt(), 600);
        QCOMPARE(json[QStringLiteral("differingPixels")].toInt(), 1);
        QCOMPARE(json[QStringLiteral("threshold")].toDouble(), 0.2);
        QCOMPARE(json[QStringLiteral("match")].toBool(), false);
        QVERIFY(json[QStringLiteral("largestDifference")].toDouble() > 0.2);
    }

    // The highlight: the first picture as a faint grey, the differing pixel red.
    void highlightPicture() {
        const QString out = PathOf(QStringLiteral("diff.png"));
        const Run run =
            Cli({QStringLiteral("compare"), redSpot, red, QStringLiteral("--diff"), out});
        QCOMPARE(run.status, 1);
        const QImage diff(out);
        QCOMPARE(diff.size(), QSize(30, 20));
        QCOMPARE(diff.pixel(4, 5), qRgb(255, 0, 0));
        // 255 + (76.2 - 255) · 0.1 = 237.1 for red's brightness 0.2989 · 255.
        QCOMPARE(diff.pixel(0, 0), qRgb(237, 237, 237));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message"); // %1: the folder
        QTest::newRow("missing file")
            << QStringList{"%1/red.png", "%1/none.png"} << "%1/none.png が見つかりませんでした。";
        // A folder given where a picture is expected is refused with an access message.
        QTest::newRow("a folder is no file")
            << QStringList{"%1", "%1/red.png"} << "へのアクセスは拒否されました。";
        QTest::newRow("not a picture") << QStringList{"%1/broken.png", "%1/red.png"}
                                       << "%1/broken.png を画像として読み込めませんでした。";
        QTest::newRow("missing project") << QStringList{"%1/none.ovrelaproj", "%1/red.png"}
                                         << "%1/none.ovrelaproj が見つかりませんでした。";
        QTest::newRow("not a project")
            << QStringList{"%1/red.png", "%1/broken.png.ovrelaproj"}
            << "%1/broken.png.ovrelaproj をプロジェクトとして開けませんでした。";
        QTest::newRow("highlight not writable")
            << QStringList{"%1/red.png", "%1/spot.png", "--diff", "%1/no/such/folder/d.png"}
            << "%1/no/such/folder/d.png に差分画像を保存できません。";
        QTest::newRow("one file") << QStringList{"%1/red.png"} << "Usage: ovrela-cli compare";
        QTest::newRow("three files")
            << QStringList{"%1/red.png", "%1/red.png", "%1/red.png"} << "two pictures";
        // Out-of-range and non-numeric thresholds share one message.
        QTest::newRow("threshold past 1")
            << QStringList{"%1/red.png", "%1/red.png", "--threshold", "1.5"} << "from 0 to 1";
        QTest::newRow("threshold not a number")
            << QStringList{"%1/red.png", "%1/red.png", "--threshold", "low"} << "from 0 to 1";
        QTest::newRow("diff without a name")
            << QStringList{"%1/red.png", "%1/red.png", "--diff"} << "--diff needs a file name";
        QTest::newRow("unknown option")
            << QStringList{"%1/red.png", "%1/red.png", "--fast"} << "unknown option";
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // The file is written before each row, so the not-a-project row finds a file ending in
        // .ovrelaproj whose bytes are not a project. The other rows ignore it.
        QFile project(PathOf(QStringLiteral("broken.png.ovrelaproj")));
        QVERIFY(project.open(QIODevice::WriteOnly));
        project.write("\x8D\x00\x00garbage", 10);
        project.close();
        // %1 in each argument becomes the temporary folder's path.
        for (QString& arg : args)
            arg = arg.arg(folder.path());
        const Run run = Cli(QStringList{QStringLiteral("compare")} + args);
        // Every failure shares status 2 and an empty standard output, whether the cause is a file
        // or the command line.
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(message.arg(folder.path())), qPrintable(run.err));
    }

    // A project's composite leaves its hidden layers out, in compare, render
    // and info alike.
    void projectsHonourHiddenLayers() {
        // The project is built with the document classes so that its layer can be marked hidden
        // directly, without going through the tool.
        fixtures::FakePrompt prompt;
        COvrelaDoc doc(prompt, 64 << 20);
        doc.OnNewDocument();
        const ImageLayerPtr picture = CreateImageLayer(doc.cacheMan, nullptr, red);
        QVERIFY(picture);
        // The cover has red's size, so if it were drawn, every pixel would change and compare
        // against red would exit 1.
        auto cover = std::make_shared<CKLayerF>(doc.cacheMan);
        cover->width = 30;
        cover->height = 20;
        cover->color = 0xFF00FF00;
        cover->hidden = true;
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            list.layers.push_back(picture);
            list.layers.push_back(cover);
        });
        const QString project = PathOf(QStringLiteral("hidden.png.ovrelaproj"));
        // The name ends in .png.ovrelaproj, the same form compose gives a project next to its
        // picture.
        QVERIFY(doc.WriteProjectFile(project));

        QCOMPARE(Cli({QStringLiteral("compare"), project, red}).status, 0);
        const QString rendered = PathOf(QStringLiteral("rendered.png"));
        // render writes the composite as a picture, which must also equal red.
        QCOMPARE(Cli({QStringLiteral("render"), project, rendered}).status, 0);
        QCOMPARE(Cli({QStringLiteral("compare"), rendered, red}).status, 0);
        const Run info = Cli({QStringLiteral("info"), project});
        const QJsonArray layers =
            QJsonDocument::fromJson(info.out).object()[QStringLiteral("layers")].toArray();
        // There are three entries: the canvas entry, the picture and the cover. info still lists
        // the hidden layer and marks it as hidden.
        QCOMPARE(layers.size(), 3);
        QCOMPARE(layers[1].toObject()[QStringLiteral("hidden")].toBool(), false);
        QCOMPARE(layers[2].toObject()[QStringLiteral("hidden")].toBool(), true);
    }
};

VITRELLE_TEST(TestCompareCommand);
#include "tst_CompareCommand.moc"
