#include "CanvasFixtures.h"
#include "common/TestRegistry.h"

#include "align/LayerPlacement.h"
#include "canvas/PointPairPanel.h"
#include "canvas/tools/PointPairTool.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

using namespace fixtures;

namespace {

using Points = QList<QPointF>;

// A click is a whole window pixel, so a point clicked where the picture shows
// lies up to half a pixel off the one meant, and the layer's position is whole
// pixels: the applied picture may miss a target by this much.
constexpr double missAllowed = 1.0;

// A picture behind at the canvas's corner and an 80 × 60 picture over it at
// 20, 30, selected, with the point-pair tool current.
struct AligningKit : CanvasKit {
    AligningKit() {
        QImage behind(300, 220, QImage::Format_ARGB32);
        behind.fill(qRgb(40, 90, 140));
        AddImage(behind);
        QImage picture(80, 60, QImage::Format_ARGB32);
        picture.fill(qRgb(220, 180, 60));
        AddImage(picture, {20, 30});
        Select({2});
        PointerOverApp(true);
        Ctrl().SetTool(CanvasToolId::PointPairs);
        startState = List();
        startSteps = Steps();
    }

    CPointPairTool& Tool() const { return dynamic_cast<CPointPairTool&>(*Ctrl().CurrentTool()); }
    CPointPairPanel& Panel() const { return *view->PointPairs(); }
    const CKLayerI& Picture() const { return dynamic_cast<const CKLayerI&>(*Layer(2)); }
    // Where the canvas shows a point of the picture now, previews included.
    QPointF Shown(QPointF picture) const {
        const LayerListPtr shown = Tool().Shown(List());
        return LayerTransform(dynamic_cast<const CKLayerI&>(*shown->layers[2])).Map(picture);
    }
    QPoint ClientOf(QPointF doc) const { return At(float(doc.x()), float(doc.y())); }
    void Click(QPointF doc, Qt::KeyboardModifiers keys = {}) {
        const QPoint at = ClientOf(doc);
        Press(at, keys);
        Release(at, keys);
    }
    // A pair: a click on the picture's point where it shows, then on the target.
    void AddPair(QPointF picture, QPointF target) {
        Click(Shown(picture));
        Click(target);
    }
    void Key(int key) { QTest::keyClick(&Ctrl(), Qt::Key(key)); }
    // How far the picture as the document has it puts each pair's picture
    // point (as clicked) from its target.
    static QList<double> Misses(const std::vector<CPointPairTool::Pair>& pairs,
                                const CKLayerI& layer) {
        const PictureTransform placed = LayerTransform(layer);
        QList<double> misses;
        for (const CPointPairTool::Pair& pair : pairs) {
            const QPointF d = placed.Map(pair.picture) - *pair.target;
            misses << std::hypot(d.x(), d.y());
        }
        return misses;
    }
    // Applies the pairs with Enter; the largest miss once applied.
    double ApplyWithEnter() {
        const std::vector<CPointPairTool::Pair> pairs = Tool().Pairs();
        Key(Qt::Key_Return);
        const QList<double> misses = Misses(pairs, Picture());
        return *std::max_element(misses.begin(), misses.end());
    }

    LayerListPtr startState;
    int startSteps = 0;
};

} // namespace

// The point-pair tool on the real canvas: pairs placed by clicks fit the
// picture live without touching the document; Enter applies the fit as one
// undo step, Esc leaves the picture as it was.
class TestPointPairTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appliesTheFit_data() {
        QTest::addColumn<Points>("pictures");
        QTest::addColumn<Points>("targets");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<double>("scaleX");
        QTest::addColumn<double>("scaleY");
        QTest::addColumn<double>("degrees");
        // The picture's points (0, 0), (40, 0), (0, 30) lie at 20, 30 / 60, 30 / 20, 60.
        QTest::newRow("one pair moves")
            << Points{{10, 10}} << Points{{55, 75}} << false << 1.0 << 1.0 << 0.0;
        QTest::newRow("two pairs scale") << Points{{0, 0}, {40, 0}} << Points{{100, 50}, {180, 50}}
                                         << false << 2.0 << 2.0 << 0.0;
        QTest::newRow("two pairs turn") << Points{{0, 0}, {40, 0}} << Points{{150, 20}, {150, 60}}
                                        << false << 1.0 << 1.0 << 90.0;
        QTest::newRow("three pairs scale per axis")
            << Points{{0, 0}, {40, 0}, {0, 30}} << Points{{100, 50}, {160, 50}, {100, 74}} << false
            << 1.5 << 0.8 << 0.0;
        QTest::newRow("three pairs keep the aspect")
            << Points{{0, 0}, {40, 0}, {0, 40}} << Points{{100, 50}, {160, 50}, {100, 110}} << true
            << 1.5 << 1.5 << 0.0;
    }
    void appliesTheFit() {
        QFETCH(Points, pictures);
        QFETCH(Points, targets);
        QFETCH(bool, keepAspect);
        QFETCH(double, scaleX);
        QFETCH(double, scaleY);
        QFETCH(double, degrees);
        AligningKit kit;
        const ImageLayerPlacement before = PlacementOf(kit.Picture());
        if (keepAspect)
            kit.Panel().KeepAspectBox()->click();
        for (qsizetype i = 0; i < pictures.size(); ++i)
            kit.AddPair(pictures[i], targets[i]);
        // Shown where it will go, the picture itself is untouched until Enter.
        QCOMPARE(kit.List(), kit.startState);
        QCOMPARE(PlacementOf(kit.Picture()), before);
        QVERIFY(kit.Tool().Shown(kit.List()) != kit.List());

        QVERIFY(kit.ApplyWithEnter() <= missAllowed);
        QCOMPARE(kit.Steps(), kit.startSteps + 1);
        const PictureTransform placed = LayerTransform(kit.Picture());
        QVERIFY2(std::fabs(placed.scaleX - scaleX) < 0.02,
                 qPrintable(QString::number(placed.scaleX)));
        QVERIFY2(std::fabs(placed.scaleY - scaleY) < 0.02,
                 qPrintable(QString::number(placed.scaleY)));
        QVERIFY(std::fabs(std::remainder(placed.rotation - degrees, 360.0)) < 0.5);
        if (keepAspect)
            QVERIFY(std::fabs(placed.scaleX - placed.scaleY) < 0.005);
        QVERIFY(!placed.mirrored);
        QVERIFY(kit.Tool().Pairs().empty());

        kit.doc.Undo();
        QCOMPARE(PlacementOf(kit.Picture()), before);
    }

    // Esc, the cancel button and another layer selected forget the pairs and
    // leave the document as it was.
    void cancelLeavesThePicture_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("button") << "button";
        QTest::newRow("another layer") << "select";
    }
    void cancelLeavesThePicture() {
        QFETCH(QString, how);
        AligningKit kit;
        const ImageLayerPlacement before = PlacementOf(kit.Picture());
        kit.AddPair({0, 0}, {100, 50});
        kit.AddPair({40, 0}, {180, 50});
        QCOMPARE(kit.Tool().Pairs().size(), size_t(2));
        if (how == u"esc")
            kit.Key(Qt::Key_Escape);
        else if (how == u"button")
            kit.Panel().CancelButton()->click();
        else
            kit.Select({1});
        QVERIFY(kit.Tool().Pairs().empty());
        QCOMPARE(kit.Tool().Shown(kit.List()), kit.List());
        QCOMPARE(kit.List(), kit.startState);
        QCOMPARE(kit.Steps(), kit.startSteps);
        QCOMPARE(PlacementOf(kit.Picture()), before);
        // Enter has nothing left to apply.
        kit.Key(Qt::Key_Return);
        QCOMPARE(kit.Steps(), kit.startSteps);
    }

    // Each change to the pairs is taken back in turn, by Backspace or the
    // panel's button, without any step of the document.
    void undoesPairsWithinTheTool_data() {
        QTest::addColumn<bool>("button");
        QTest::newRow("Backspace") << false;
        QTest::newRow("button") << true;
    }
    void undoesPairsWithinTheTool() {
        QFETCH(bool, button);
        AligningKit kit;
        kit.AddPair({10, 10}, {55, 75});
        kit.Click(kit.Shown({40, 0}));
        const auto undo = [&] {
            if (button)
                kit.Panel().UndoButton()->click();
            else
                kit.Key(Qt::Key_Backspace);
        };
        QCOMPARE(kit.Tool().Pairs().size(), size_t(2));
        undo();
        QCOMPARE(kit.Tool().Pairs().size(), size_t(1));
        QVERIFY(kit.Tool().Pairs()[0].target.has_value());
        undo();
        QCOMPARE(kit.Tool().Pairs().size(), size_t(1));
        QVERIFY(!kit.Tool().Pairs()[0].target.has_value());
        undo();
        QVERIFY(kit.Tool().Pairs().empty());
        QVERIFY(!kit.Panel().UndoButton()->isEnabled());
        QCOMPARE(kit.List(), kit.startState);
        QCOMPARE(kit.Steps(), kit.startSteps);
    }

    // A target dragged elsewhere moves the fit with it; Ctrl+click on a
    // marker removes its pair, and so does the panel's button.
    void dragsAndRemovesMarkers() {
        AligningKit kit;
        kit.AddPair({10, 10}, {55, 75});
        kit.Drag(kit.ClientOf({55, 75}), kit.ClientOf({65, 95}));
        QCOMPARE(kit.Shown({10, 10}), QPointF(65, 95));
        QCOMPARE(kit.List(), kit.startState);

        kit.AddPair({40, 0}, {150, 80});
        kit.AddPair({0, 30}, {100, 120});
        QCOMPARE(kit.Tool().Pairs().size(), size_t(3));
        kit.Click({150, 80}, Qt::ControlModifier);
        QCOMPARE(kit.Tool().Pairs().size(), size_t(2));
        kit.Panel().PairList()->selectRow(0);
        kit.Panel().RemoveButton()->click();
        QCOMPARE(kit.Tool().Pairs().size(), size_t(1));
        QCOMPARE(*kit.Tool().Pairs()[0].target, QPointF(100, 120));
        QVERIFY(kit.ApplyWithEnter() <= missAllowed);
        QCOMPARE(kit.Steps(), kit.startSteps + 1);
    }

    // The list gives each pair's distance from its target once applied.
    void listsEachPairsResidual() {
        AligningKit kit;
        const Points pictures{{0, 0}, {40, 0}, {0, 30}, {40, 30}};
        const Points targets{{100, 50}, {140, 50}, {100, 80}, {146, 86}};
        for (qsizetype i = 0; i < pictures.size(); ++i)
            kit.AddPair(pictures[i], targets[i]);
        QTableWidget& list = *kit.Panel().PairList();
        QCOMPARE(list.rowCount(), 4);
        QList<double> listed;
        for (int row = 0; row < list.rowCount(); ++row)
            listed << list.item(row, 1)->text().toDouble();
        QVERIFY(*std::max_element(listed.begin(), listed.end()) > 1);

        const std::vector<CPointPairTool::Pair> pairs = kit.Tool().Pairs();
        kit.Key(Qt::Key_Enter);
        QCOMPARE(kit.Steps(), kit.startSteps + 1);
        const QList<double> misses = AligningKit::Misses(pairs, kit.Picture());
        for (qsizetype i = 0; i < misses.size(); ++i)
            QVERIFY(std::fabs(misses[i] - listed[i]) < 0.01);
    }

    // Points that ask for a mirror: the flip is offered, and taken it fits
    // them all.
    void offersTheFlip() {
        AligningKit kit;
        const Points pictures{{0, 0}, {40, 0}, {0, 30}};
        const Points targets{{140, 50}, {100, 50}, {140, 80}};
        for (qsizetype i = 0; i < pictures.size(); ++i)
            kit.AddPair(pictures[i], targets[i]);
        QCheckBox& flip = *kit.Panel().FlipBox();
        QVERIFY(flip.isEnabled());
        QVERIFY(!flip.isChecked());
        flip.click();
        QVERIFY(kit.Tool().Flipped());
        QVERIFY(kit.ApplyWithEnter() <= missAllowed);
        QCOMPARE(kit.Steps(), kit.startSteps + 1);
        QVERIFY(LayerTransform(kit.Picture()).mirrored);
    }

    // The command chooses the tool and, chosen again, gives it up; the panel
    // shows only meanwhile.
    void commandChoosesTheTool() {
        CanvasKit kit;
        CCommandTable table;
        kit.Ctrl().SetCommandTable(&table);
        QVERIFY(!table.State(ID_ALIGN_POINTS).checked);
        QVERIFY(table.Run(ID_ALIGN_POINTS));
        QCOMPARE(kit.Ctrl().Tool(), CanvasToolId::PointPairs);
        QVERIFY(table.State(ID_ALIGN_POINTS).checked);
        QVERIFY(kit.view->PointPairs()->isVisible());
        QVERIFY(table.Run(ID_ALIGN_POINTS));
        QCOMPARE(kit.Ctrl().Tool(), CanvasToolId::Select);
        QVERIFY(!kit.view->PointPairs()->isVisible());
    }
};

VITRELLE_TEST(TestPointPairTool);
#include "tst_PointPairTool.moc"
