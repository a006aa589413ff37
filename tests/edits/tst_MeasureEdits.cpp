/*
 * Tests two edits that use a measured line: turning a picture layer so the line becomes level or
 * upright, and scaling the layer so the line reaches a given length. StraighteningTurn is pure
 * arithmetic in degrees and is checked on its own. StraightenLayer and ScaleLayerToLength run on
 * OnePicture, a saved document with one selected 100 × 50 image layer. Steps reports the undo
 * index, which is 1 after setup, so a Changed edit makes it 2. Undo then gives back the exact
 * rotation or scale from before.
 */
#include "common/FakePrompt.h"
#include "common/TestRegistry.h"
#include "document/OvrelaDoc.h"
#include "edits/MeasureEdits.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(EditOutcome)
Q_DECLARE_METATYPE(LineDirection)

using namespace fixtures;

namespace {

// A saved document of the canvas and one selected 100 × 50 picture shape at
// 10, 20, scaled and turned as asked.
struct OnePicture {
    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};

    // The rotation is given in hundredths of a degree, the unit the layer stores, so 9000 is a
    // quarter turn.
    explicit OnePicture(float scaleX = 1, float scaleY = 1, float hundredths = 0) {
        doc.OnNewDocument();
        auto picture = std::make_shared<CKLayerI>(doc.cacheMan);
        // The natural size is the base that the scales multiply. The integer width checked later
        // is lround(100 × scaleX).
        picture->naturalWidth = 100;
        picture->naturalHeight = 50;
        picture->x = 10;
        picture->y = 20;
        picture->SetScaleXValue(scaleX, false);
        picture->SetScaleYValue(scaleY, false);
        picture->rotation = hundredths;
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            list.layers.push_back(picture);
            list.selection = {1};
        });
        doc.undo->MarkSaved();
        doc.RefreshModified();
    }
    const CKLayerI& Picture() const {
        return dynamic_cast<const CKLayerI&>(*doc.Current()->layers[1]);
    }
    // The undo index after setup is 1, from the setup edit. The no-step cases check for exactly
    // this value.
    int Steps() const { return doc.undo->currentIndex; }
};

// Converts the two points to the float pair pairs that CMeasuredLine holds.
CMeasuredLine Line(QPointF from, QPointF to) {
    return {{float(from.x()), float(from.y())}, {float(to.x()), float(to.y())}};
}

// atan(1/10) in degrees: the line (0, 0)-(100, 10) slopes by it.
const double tenthSlope = std::atan(0.1) * 180.0 / 3.14159265358979;

} // namespace

// Straighten and scale-to-length from a measured line, on worked cases.
class TestMeasureEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Positive turns are clockwise on the screen, whose y axis points down.
    void straighteningTurns_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<LineDirection>("direction");
        QTest::addColumn<double>("turn");
        const auto level = LineDirection::Level;
        const auto upright = LineDirection::Upright;
        QTest::newRow("level already") << QPointF(0, 0) << QPointF(100, 0) << level << 0.0;
        // With y pointing down, the right end of this line is lower than the left. A turn of about
        // -5.71° (anticlockwise) brings it level.
        QTest::newRow("falling to the right")
            << QPointF(0, 0) << QPointF(100, 10) << level << -tenthSlope;
        QTest::newRow("rising to the right")
            << QPointF(0, 10) << QPointF(100, 0) << level << tenthSlope;
        // The same line drawn in the other direction needs the same turn, so the order of the
        // endpoints does not matter.
        QTest::newRow("drawn right to left, the same line")
            << QPointF(100, 0) << QPointF(0, 10) << level << tenthSlope;
        // The line falls at 45° to the right, so levelling it takes a 45° anticlockwise turn.
        QTest::newRow("diagonal") << QPointF(0, 0) << QPointF(100, 100) << level << -45.0;
        QTest::newRow("upright already") << QPointF(0, 0) << QPointF(0, -100) << upright << 0.0;
        QTest::newRow("leaning right at the bottom")
            << QPointF(0, 0) << QPointF(10, 100) << upright << tenthSlope;
        QTest::newRow("leaning left at the bottom")
            << QPointF(0, 0) << QPointF(-10, 100) << upright << -tenthSlope;
        // The line lies atan(100) ≈ 89.427° from level, so levelling it takes that whole turn, not
        // the 0.573° that would make it upright.
        QTest::newRow("nearly upright to level")
            << QPointF(0, 0) << QPointF(1, 100) << level << -89.427;
    }
    void straighteningTurns() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(LineDirection, direction);
        QFETCH(double, turn);
        // The turn must match to within 1e-3 degrees. On failure, the actual turn is printed.
        QVERIFY2(std::abs(StraighteningTurn(Line(from, to), direction) - turn) < 1e-3,
                 qPrintable(QString::number(StraighteningTurn(Line(from, to), direction))));
    }

    // The picture's rotation, in hundredths of a degree, before and after.
    void straightenLayer_data() {
        QTest::addColumn<float>("before");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<LineDirection>("direction");
        QTest::addColumn<double>("after");
        // A turn of -45° from 0 is -4500 hundredths, which folds to 36000 - 4500 = 31500.
        QTest::newRow("from 0 by -45")
            << 0.f << QPointF(100, 100) << LineDirection::Level << 31500.0;
        // 1000 - 100 × 5.71 ≈ 429 hundredths.
        QTest::newRow("from 10 by -5.71")
            << 1000.f << QPointF(100, 10) << LineDirection::Level << 1000.0 - tenthSlope * 100;
        // Making this line upright is a +45° turn, so 35000 + 4500 = 39500, which folds to 39500 -
        // 36000 = 3500.
        QTest::newRow("from 350 by +45, folded")
            << 35000.f << QPointF(100, 100) << LineDirection::Upright << 3500.0;
    }
    void straightenLayer() {
        QFETCH(float, before);
        QFETCH(QPointF, to);
        QFETCH(LineDirection, direction);
        QFETCH(double, after);
        OnePicture f(1, 1, before);
        QCOMPARE(StraightenLayer(f.doc, nullptr, Line({0, 0}, to), direction),
                 EditOutcome::Changed);
        // The rotation is a float, so it is compared to within 0.05 hundredths rather than
        // exactly.
        QVERIFY2(std::abs(f.Picture().rotation - after) < 0.05,
                 qPrintable(QString::number(f.Picture().rotation)));
        QCOMPARE(f.Steps(), 2);
        f.doc.Undo();
        QCOMPARE(f.Picture().rotation, before);
    }

    // Three edits must add no step: a line of zero length is refused, a line that is already level
    // leaves nothing to change, and a selection holding only the canvas has no picture to turn.
    void straightenNeedsALineAndAPicture() {
        OnePicture f;
        QCOMPARE(StraightenLayer(f.doc, nullptr, Line({5, 5}, {5, 5}), LineDirection::Level),
                 EditOutcome::Refused);
        QCOMPARE(StraightenLayer(f.doc, nullptr, Line({0, 0}, {9, 0}), LineDirection::Level),
                 EditOutcome::Unchanged);
        f.doc.Current()->selection = {0};
        QCOMPARE(StraightenLayer(f.doc, nullptr, Line({0, 0}, {9, 9}), LineDirection::Level),
                 EditOutcome::Unchanged);
        QCOMPARE(f.Steps(), 1);
    }

    void scaleToLength_data() {
        QTest::addColumn<QSizeF>("scale");
        QTest::addColumn<float>("hundredths");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<double>("length");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<EditOutcome>("outcome");
        QTest::addColumn<QSizeF>("scaled");
        const auto changed = EditOutcome::Changed;
        const auto refused = EditOutcome::Refused;
        QTest::newRow("3-4-5 doubled")
            << QSizeF(1, 1) << 0.f << QPointF(30, 40) << 100.0 << true << changed << QSizeF(2, 2);
        // The line (60,80) is 100 long, so asking for 50 halves each scale: 2 × 0.5 = 1 and 0.5 ×
        // 0.5 = 0.25.
        QTest::newRow("uneven scales halve alike") << QSizeF(2, 0.5) << 0.f << QPointF(60, 80)
                                                   << 50.0 << true << changed << QSizeF(1, 0.25);
        // The line is level and 60 long. Asking for 120 without keeping the aspect changes only
        // scaleX, to 2.
        QTest::newRow("level line, across only")
            << QSizeF(1, 1) << 0.f << QPointF(60, 0) << 120.0 << false << changed << QSizeF(2, 1);
        // sqrt(100² - 30²) / 40
        QTest::newRow("steep line, down only")
            << QSizeF(1, 1) << 0.f << QPointF(30, 40) << 100.0 << false << changed
            << QSizeF(1, std::sqrt(9100.0) / 40);
        // After a quarter turn, a level line on the screen runs along the picture's own down axis,
        // so scaleY doubles.
        QTest::newRow("turned a quarter: level line is its own down")
            << QSizeF(1, 1) << 9000.f << QPointF(60, 0) << 120.0 << false << changed
            << QSizeF(1, 2);
        // The across part is already 30, so the down part would have to become sqrt(30² - 30²) =
        // 0.
        QTest::newRow("shorter than the part that stays")
            << QSizeF(1, 1) << 0.f << QPointF(30, 40) << 30.0 << false << refused << QSizeF(1, 1);
        QTest::newRow("no length")
            << QSizeF(1, 1) << 0.f << QPointF(30, 40) << 0.0 << true << refused << QSizeF(1, 1);
        // A length of 1e10 for a line of 50 is a scale of 2e8, and 100 × 2e8 pixels is more than
        // 2^31 - 1.
        QTest::newRow("beyond 32 bits")
            << QSizeF(1, 1) << 0.f << QPointF(30, 40) << 1e10 << true << refused << QSizeF(1, 1);
        QTest::newRow("a line of no length")
            << QSizeF(1, 1) << 0.f << QPointF(0, 0) << 10.0 << true << refused << QSizeF(1, 1);
    }
    void scaleToLength() {
        QFETCH(QSizeF, scale);
        QFETCH(float, hundredths);
        QFETCH(QPointF, to);
        QFETCH(double, length);
        QFETCH(bool, keepAspect);
        QFETCH(EditOutcome, outcome);
        QFETCH(QSizeF, scaled);
        OnePicture f(float(scale.width()), float(scale.height()), hundredths);
        QCOMPARE(ScaleLayerToLength(f.doc, nullptr, Line({0, 0}, to), length, keepAspect), outcome);
        QVERIFY(std::abs(f.Picture().scaleX - scaled.width()) < 1e-4);
        QVERIFY(std::abs(f.Picture().scaleY - scaled.height()) < 1e-4);
        // A Changed scaling adds exactly one step. Any other outcome leaves the undo index at 1
        // from setup.
        QCOMPARE(f.Steps(), outcome == EditOutcome::Changed ? 2 : 1);
        if (outcome == EditOutcome::Changed) {
            // The integer size follows the scale; undo takes it all back.
            QCOMPARE(f.Picture().width, int(std::lround(100 * scaled.width())));
            f.doc.Undo();
            QCOMPARE(f.Picture().scaleX, float(scale.width()));
        }
    }
};

VITRELLE_TEST(TestMeasureEdits);
#include "tst_MeasureEdits.moc"
