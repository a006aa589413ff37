/*
 * Runs ovrela-cli as a separate process through Cli and checks its align command. One Scene is
 * drawn into a base picture unchanged and into a moving picture through the known transform
 * toBase, so every report can be checked against the exact answer. Successful runs are followed by
 * an info call on the saved project, which checks the layer order and the fields written. Failing
 * runs must exit 1, print nothing on standard output and leave neither the output picture nor its
 * project behind. All files live in one temporary folder filled by initTestCase, and every slot
 * relies on them.
 */
#include "CliRun.h"
#include "common/AlignFixtures.h"
#include "common/TestRegistry.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace alignment;

using fixtures::Cli;
using fixtures::Run;

namespace {

// A missing key gives an empty object, so later lookups in it read as 0 rather than stopping the
// test.
QJsonObject Object(const QJsonObject& o, const char* key) {
    return o[QLatin1String(key)].toObject();
}

// A missing or non-numeric value reads as 0.0, which then fails the tolerance checks that use it.
double Number(const QJsonObject& o, const char* key) {
    return o[QLatin1String(key)].toDouble();
}

} // namespace

// ovrela-cli align: a project with the base at the back and the moving
// picture placed over it, from point pairs or found from the pictures.
class TestCliAlign : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // other is drawn from a different Scene, so it shares no content with base. broken is a text
    // file given a .png name.
    QString base, moving, other, broken;
    // Where the moving picture's pixels lie on the base.
    const PictureTransform toBase = Transform(8, 1.2, 1.2, false, 60.3, 25.6);

    QString PathOf(const QString& name) const { return folder.filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        // base is 420 x 320 and untransformed, while moving is 260 x 200 and mapped by toBase, so
        // toBase is the answer align must find.
        const Scene scene(3, 200, 420);
        base = PathOf(QStringLiteral("base.png"));
        moving = PathOf(QStringLiteral("moving.png"));
        other = PathOf(QStringLiteral("other.png"));
        broken = PathOf(QStringLiteral("broken.png"));
        QVERIFY(scene.Picture(420, 320, PictureTransform{}).save(base));
        QVERIFY(scene.Picture(260, 200, toBase).save(moving));
        QVERIFY(Scene(77, 200, 420).Picture(260, 200, PictureTransform{}).save(other));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    // Found from the pictures, or from two exact pairs: the report tells the
    // transform, and the saved project holds the layer placed by it.
    void alignsAndSaves_data() {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("method");
        QTest::newRow("features") << QString() << "features";
        // Each pair is a point of the moving picture followed by where toBase puts it on the base,
        // so two pairs fit toBase exactly. For example, the first pair is 10,10 followed by
        // toBase.Map({10, 10}).
        const QPointF a = toBase.Map({10, 10}), b = toBase.Map({250, 190});
        QTest::newRow("two pairs") << QStringLiteral("10,10,%1,%2;250,190,%3,%4")
                                          .arg(a.x())
                                          .arg(a.y())
                                          .arg(b.x())
                                          .arg(b.y())
                                   << "points";
    }
    void alignsAndSaves() {
        QFETCH(QString, points);
        QFETCH(QString, method);
        // Each method writes its own output, so the rows never read each other's files.
        const QString out = PathOf(QStringLiteral("aligned-%1.png").arg(method));
        QStringList args{QStringLiteral("align"),
                         base,
                         moving,
                         QStringLiteral("-o"),
                         out,
                         QStringLiteral("--opacity"),
                         QStringLiteral("50"),
                         QStringLiteral("--json")};
        // An empty points value leaves --points off, so the tool must find the transform from the
        // pictures themselves.
        if (!points.isEmpty())
            args << QStringLiteral("--points") << points;
        const Run run = Cli(args);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QJsonObject report = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(report[QStringLiteral("method")].toString(), method);
        // Both methods are given exact data, so the fit must leave less than half a pixel of
        // error.
        QVERIFY(Number(report, "residual") < 0.5);
        const QJsonObject t = Object(report, "transform");
        // Rotations are compared through TurnBetween rather than by plain subtraction.
        QVERIFY(std::fabs(TurnBetween(Number(t, "rotation"), toBase.rotation)) < 0.01);
        QVERIFY(std::fabs(Number(t, "scaleX") - toBase.scaleX) < 0.001);
        QVERIFY(Distance({Number(t, "offsetX"), Number(t, "offsetY")}, toBase.offset) < 0.1);

        // The project: the base at the back, the moving picture over it with
        // the fields reported.
        const Run info = Cli({QStringLiteral("info"), out + QStringLiteral(".ovrelaproj")});
        QCOMPARE(info.status, 0);
        const QJsonArray layers =
            QJsonDocument::fromJson(info.out).object()[QStringLiteral("layers")].toArray();
        // info lists a canvas entry first, so index 1 is the base and index 2 the moving picture
        // placed over it.
        QCOMPARE(layers.size(), 3);
        const QJsonObject front = layers[2].toObject();
        const QJsonObject layer = Object(report, "layer");
        QCOMPARE(front[QStringLiteral("name")].toString(), QStringLiteral("moving.png"));
        // The project layer must sit at the integer x and y that the align report gave.
        QCOMPARE(front[QStringLiteral("x")].toInt(), layer[QStringLiteral("x")].toInt());
        QCOMPARE(front[QStringLiteral("y")].toInt(), layer[QStringLiteral("y")].toInt());
        QVERIFY(std::fabs(Number(front, "rotation") - 800) < 1);
        // The --opacity 50 passed to align must reach the project's layer.
        QCOMPARE(Number(front, "opacity"), 50.0);
        QCOMPARE(layers[1].toObject()[QStringLiteral("name")].toString(),
                 QStringLiteral("base.png"));
        // The composite picture itself is also written at out, next to its project.
        QVERIFY(!QImage(out).isNull());
    }

    // The plain report names the transform and the residual.
    void reportsInText() {
        const QString out = PathOf(QStringLiteral("text.png"));
        // A single pair maps 0,0 to 5,6, which leaves only a translation to fit. The layer
        // therefore lands at x 5, y 6, unscaled, with a zero residual.
        const Run run = Cli({QStringLiteral("align"), base, moving, QStringLiteral("-o"), out,
                             QStringLiteral("--points"), QStringLiteral("0,0,5,6")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(run.out.contains("fit: translation from 1 pairs"));
        QVERIFY(run.out.contains("residual: 0.000 px"));
        QVERIFY(run.out.contains("layer: x 5, y 6, scale 100.000 % x 100.000 %"));
    }

    // Bad input: a clear message, exit status 1 and nothing written.
    void badInputWritesNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message"); // %1: the folder
        // Rows about the files carry the tool's message with usage false. Rows about the arguments
        // must also print the usage text.
        QTest::addColumn<bool>("usage");
        QTest::newRow("missing base")
            << QStringList{"%1/none.png", "%1/moving.png"} << "%1/none.pngを開けません。" << false;
        QTest::newRow("undecodable moving") << QStringList{"%1/base.png", "%1/broken.png"}
                                            << "%1/broken.pngを開けません。" << false;
        // other shares no content with base, so matching the pictures finds nothing to align.
        QTest::newRow("no common content")
            << QStringList{"%1/base.png", "%1/other.png"}
            << "重なっている部分が見つからないため、位置を合わせられません。" << false;
        QTest::newRow("one picture")
            << QStringList{"%1/base.png"} << "align needs BASE and MOVING" << true;
        // A non-number and a count of three both fail the --points parse with the same message.
        QTest::newRow("points not numbers")
            << QStringList{"%1/base.png", "%1/moving.png", "--points", "1,2,x,4"}
            << "--points needs X1,Y1,X2,Y2" << true;
        QTest::newRow("three numbers")
            << QStringList{"%1/base.png", "%1/moving.png", "--points", "1,2,3"}
            << "--points needs X1,Y1,X2,Y2" << true;
    }
    void badInputWritesNothing() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QFETCH(bool, usage);
        const QString out = PathOf(QStringLiteral("never.png"));
        // -o comes first, so out is given in every row, even where BASE or MOVING is missing.
        QStringList command{QStringLiteral("align"), QStringLiteral("-o"), out};
        // %1 in each row stands for the temporary folder, whose path differs from run to run.
        for (const QString& arg : args)
            command << QString(arg).replace(QStringLiteral("%1"), folder.path());
        const Run run = Cli(command);
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(QString(message).replace(QStringLiteral("%1"), folder.path())),
                 qPrintable(run.err));
        // The usage text must appear exactly for the rows marked usage, and for no others.
        QCOMPARE(run.err.contains(QStringLiteral("Usage:")), usage);
        // The name never.png is used by no passing test, so any file at that name could only come
        // from this failed run.
        QVERIFY(!QFile::exists(out));
        QVERIFY(!QFile::exists(out + QStringLiteral(".ovrelaproj")));
    }

    // A missing -o is tested here on its own, because every row above passes -o.
    void withoutOutputIsAUsageError() {
        const Run run = Cli({QStringLiteral("align"), base, moving});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(QStringLiteral("align needs -o OUTPUT")));
    }
};

VITRELLE_TEST(TestCliAlign);
#include "tst_CliAlign.moc"
