#include "CanvasFixtures.h"
#include "common/AlignFixtures.h"
#include "common/TestRegistry.h"

#include "align/AutoAlign.h"
#include "align/LayerPlacement.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"

#include <QSignalSpy>

using namespace fixtures;
using namespace alignment;

namespace {

constexpr QSize behindSize(480, 360);

// The scene's picture behind, and over it at 10, 10 a picture selected that
// shows the scene through toScene; the canvas answers the frame's commands.
struct AutoAlignKit : CanvasKit {
    AutoAlignKit(const QImage& picture) {
        AddImage(scene.Picture(behindSize.width(), behindSize.height(), PictureTransform{}));
        AddImage(picture, {10, 10});
        Select({2});
        Ctrl().SetCommandTable(&table);
        startState = List();
        startSteps = Steps();
    }
    const CKLayerI& Picture() const { return dynamic_cast<const CKLayerI&>(*Layer(2)); }

    static inline const Scene scene{7, 220, 480};
    CCommandTable table;
    LayerListPtr startState;
    int startSteps = 0;
};

} // namespace

// "自動位置合わせ" on the real canvas: the selected picture placed over the
// one behind as one undo step, the result on the status bar; pictures that
// share nothing get a message, and a stopped alignment changes nothing.
class TestAutoAlignCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void alignsAKnownPair_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<PictureTransform>("toScene");
        QTest::newRow("shift") << QSize(260, 200) << Transform(0, 1, 1, false, 130, 80);
        QTest::newRow("turn and scale")
            << QSize(240, 180) << Transform(10, 1.2, 1.2, false, 150, 40);
    }
    void alignsAKnownPair() {
        QFETCH(QSize, size);
        QFETCH(PictureTransform, toScene);
        AutoAlignKit kit(AutoAlignKit::scene.Picture(size.width(), size.height(), toScene));
        QSignalSpy status(&kit.Ctrl(), &COvrelaCtrl::statusMessage);
        QVERIFY(kit.table.State(ID_AUTO_ALIGN).enabled);
        QVERIFY(kit.table.Run(ID_AUTO_ALIGN));
        QCOMPARE(kit.Steps(), kit.startSteps + 1);
        const CornerError error =
            CornerErrorOf(LayerTransform(kit.Picture()), toScene, size.width(), size.height());
        QVERIFY2(error.mean <= 0.6, qPrintable(QString::number(error.mean)));
        QVERIFY(kit.prompt.messages.isEmpty());
        QCOMPARE(status.count(), 1);
        QVERIFY(status.front().front().toString().contains(QStringLiteral("残差")));
        kit.doc.Undo();
        QCOMPARE(kit.List(), kit.startState);
    }

    // Another scene, or the user stopping the work: the picture stays, with
    // a message only for the pictures that share nothing.
    void leavesThePicture_data() {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no common content")
            << false << QStringList{AutoAlignMessage(AutoAlignStatus::NoCommonContent)};
        QTest::newRow("stopped") << true << QStringList{};
    }
    void leavesThePicture() {
        QFETCH(bool, stop);
        const QImage other = Scene(12345, 220, 480).Picture(260, 200, PictureTransform{});
        const QImage same =
            AutoAlignKit::scene.Picture(260, 200, Transform(0, 1, 1, false, 130, 80));
        AutoAlignKit kit(stop ? same : other);
        const ImageLayerPlacement before = PlacementOf(kit.Picture());
        kit.prompt.stopWork = stop;
        QVERIFY(kit.table.Run(ID_AUTO_ALIGN));
        QTEST(kit.prompt.messages, "messages");
        QCOMPARE(kit.prompt.progressTexts.size(), 1);
        QCOMPARE(kit.List(), kit.startState);
        QCOMPARE(kit.Steps(), kit.startSteps);
        QCOMPARE(PlacementOf(kit.Picture()), before);
        QVERIFY(!kit.doc.InteractionOpen());
    }

    // Only a picture with something behind it but the canvas can be aligned.
    void needsAPictureOverAnother() {
        CanvasKit kit;
        CCommandTable table;
        kit.Ctrl().SetCommandTable(&table);
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        kit.AddImage(picture);
        kit.Select({1});
        QVERIFY(!table.State(ID_AUTO_ALIGN).enabled);
        kit.AddFill({0, 0, 20, 20});
        kit.Select({2});
        QVERIFY(!table.State(ID_AUTO_ALIGN).enabled);
        kit.Select({1});
        QVERIFY(!table.State(ID_AUTO_ALIGN).enabled);
    }
};

VITRELLE_TEST(TestAutoAlignCommand);
#include "tst_AutoAlignCommand.moc"
