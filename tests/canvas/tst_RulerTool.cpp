/*
 * Tests the ruler tool on the canvas, driven through a command table. A drag records a measured
 * line between pixel centres without adding an undo step. The ruler commands are enabled only
 * while a line exists and a single picture is selected. Choosing the tool again returns to Select
 * and forgets the line. Level and length change the picture's rotation or scale as one undo step.
 * RulerKit attaches its table before running ID_TOOL_RULER, since the tool is chosen through that
 * table, and the picture shape is layer 1.
 */
#include "CanvasFixtures.h"
#include "common/TestRegistry.h"

#include "canvas/tools/RulerTool.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"

using namespace fixtures;

namespace {

// A canvas with the frame's command table and a 200 × 100 picture shape at
// 50, 40, selected, and the ruler chosen through its command.
struct RulerKit : CanvasKit {
    RulerKit() {
        Ctrl().SetCommandTable(&commands);
        AddImageShape({200, 100}, {50, 40});
        Select({1});
        // Running the command here is what makes the ruler the current tool for every test.
        QVERIFY(commands.Run(ID_TOOL_RULER));
    }
    const CKLayerI& Picture() const { return dynamic_cast<const CKLayerI&>(*Layer(1)); }
    CCommandTable commands;
};

} // namespace

// The ruler on the real canvas: a drag measures without changing the
// document, and the commands work from the line it leaves.
class TestRulerTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dragMeasuresBetweenPixelCentres() {
        RulerKit kit;
        QVERIFY(kit.commands.State(ID_TOOL_RULER).checked);
        // Before any drag there is no line, so level is disabled.
        QVERIFY(!kit.commands.State(ID_RULER_LEVEL).enabled);
        const int steps = kit.Steps();
        kit.Drag(kit.At(60, 50), kit.At(90, 90));
        const std::optional<CMeasuredLine> line = kit.Ctrl().RulerLine();
        QVERIFY(line);
        // Window positions land on pixel centres, so 60, 50 is stored as 60.5, 50.5.
        QCOMPARE(QPointF(line->from.x, line->from.y), QPointF(60.5, 50.5));
        QCOMPARE(QPointF(line->to.x, line->to.y), QPointF(90.5, 90.5));
        // dx 30 and dy 40 give sqrt(900 + 1600) = 50.
        QCOMPARE(line->Length(), 50.0);
        // Falling to the right: a negative angle as the view shows it.
        QCOMPARE(CRulerTool::Describe(*line), QStringLiteral("長さ 50.0 px  角度 -53.1°"));
        QCOMPARE(kit.Steps(), steps);
        QVERIFY(kit.commands.State(ID_RULER_LEVEL).enabled);
        // The line needs a single picture to act on.
        kit.Select({0});
        // With index 0 selected there is no single picture, so upright is disabled.
        QVERIFY(!kit.commands.State(ID_RULER_UPRIGHT).enabled);
    }

    void leavingTheToolForgetsTheLine() {
        RulerKit kit;
        kit.Drag(kit.At(60, 50), kit.At(90, 50));
        QVERIFY(kit.Ctrl().RulerLine());
        // Running the tool command a second time toggles back to Select.
        QVERIFY(kit.commands.Run(ID_TOOL_RULER));
        QCOMPARE(kit.Ctrl().Tool(), CanvasToolId::Select);
        QVERIFY(!kit.Ctrl().RulerLine());
        QVERIFY(!kit.commands.State(ID_RULER_LENGTH).enabled);
    }

    void straightenIsOneStep() {
        RulerKit kit;
        kit.Drag(kit.At(60, 60), kit.At(160, 70));
        const int steps = kit.Steps();
        QVERIFY(kit.commands.Run(ID_RULER_LEVEL));
        QCOMPARE(kit.Steps(), steps + 1);
        // The line rises 10 over 100, so level turns the picture by -atan(0.1), about -5.71°.
        // Rotation is kept in hundredths of a degree wrapped into 0..36000, so expected is 36000 -
        // 571.06, about 35428.94.
        const double expected = 36000.0 - std::atan(0.1) * 18000.0 / 3.14159265358979;
        QVERIFY2(std::abs(kit.Picture().rotation - expected) < 0.05,
                 qPrintable(QString::number(kit.Picture().rotation)));
        kit.doc.Undo();
        QCOMPARE(kit.Picture().rotation, 0.f);
    }

    void scaleToATypedLength_data() {
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<QSizeF>("scale");
        QTest::newRow("both axes") << true << QSizeF(1.5, 1.5);
        QTest::newRow("along the line") << false << QSizeF(1.5, 1);
    }
    void scaleToATypedLength() {
        QFETCH(bool, keepAspect);
        QFETCH(QSizeF, scale);
        RulerKit kit;
        // A horizontal 40 px line, so askLength must be handed 40.0.
        kit.Drag(kit.At(60, 60), kit.At(100, 60));
        double asked = 0;
        // The stub stands in for the length dialog and asks for 60 px, so the scale is 60 / 40 =
        // 1.5. With keepAspect off only x scales, because the line is horizontal.
        kit.Ctrl().askLength = [&](double measured) {
            asked = measured;
            return std::optional<CLengthRequest>({60.0, keepAspect});
        };
        QVERIFY(kit.commands.Run(ID_RULER_LENGTH));
        QCOMPARE(asked, 40.0);
        QCOMPARE(QSizeF(kit.Picture().scaleX, kit.Picture().scaleY), scale);
        QCOMPARE(kit.prompt.messages, QStringList());
    }

    void aLengthThatCannotBeIsTold() {
        RulerKit kit;
        kit.Drag(kit.At(60, 60), kit.At(90, 100));
        // The line is 50 px (30 by 40) and 10 px is asked. Run still reports true, but no step is
        // added and one message goes through the prompt.
        kit.Ctrl().askLength = [](double) { return std::optional<CLengthRequest>({10.0, false}); };
        const int steps = kit.Steps();
        QVERIFY(kit.commands.Run(ID_RULER_LENGTH));
        QCOMPARE(kit.Steps(), steps);
        QCOMPARE(kit.prompt.messages.size(), 1);
    }
};

VITRELLE_TEST(TestRulerTool);
#include "tst_RulerTool.moc"
