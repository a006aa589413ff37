/*
 * Tests the layer property edits on a document holding one selected layer, built by OneLayer and
 * marked saved so it starts unmodified. Each case checks three things: the EditOutcome returned,
 * the layer's values printed as text, and how many undo steps were added after the saved point. In
 * these cases a Changed outcome adds exactly one step and sets the modified flag, while Unchanged
 * and Refused add no step. After a change, Undo is used to show that the earlier state still holds
 * the original layer object.
 */
#include "common/FakePrompt.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"
#include "document/OvrelaDoc.h"
#include "edits/LayerEdits.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QImage>
#include <QTest>

#include <limits>

Q_DECLARE_METATYPE(EditOutcome)
Q_DECLARE_METATYPE(FillValue)
Q_DECLARE_METATYPE(Axis)

using namespace fixtures;

namespace {

// Equal to 2^31 = 2147483648, one more than the largest int32_t, so any value of this size cannot
// be stored in a 32-bit field.
constexpr qint64 beyond32Bits = qint64(std::numeric_limits<int32_t>::max()) + 1;

// A saved document of the canvas and one selected layer: a 10, 20, 30 × 40
// fill, or a 100 × 50 picture at 10, 20.
struct OneLayer {
    ScopedTmpDir tmp;
    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};

    // Setup is a single DoEdit that adds the layer at index 1 and selects it; index 0 is the
    // canvas. MarkSaved followed by RefreshModified makes IsModified false before any test edit
    // runs.
    explicit OneLayer(bool picture) {
        doc.OnNewDocument();
        const LayerPtr layer = picture ? Picture() : Fill();
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            list.layers.push_back(layer);
            list.selection = {1};
        });
        doc.undo->MarkSaved();
        doc.RefreshModified();
        // Stores the number of undo states after setup. NewSteps then counts from this point: if
        // setup leaves two states, currentIndex is 1 and NewSteps is 1 + 1 - 2 = 0. One more edit
        // gives 1.
        steps = int(doc.undo->states.size());
    }
    LayerPtr Fill() {
        auto fill = std::make_shared<CKLayerF>(doc.cacheMan);
        fill->x = 10;
        fill->y = 20;
        fill->width = 30;
        fill->height = 40;
        return fill;
    }
    LayerPtr Picture() {
        // The 100 × 50 red image is written to the temporary directory first, so the file exists
        // when CreateImageLayer is given its path.
        QImage image(100, 50, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = tmp.filePath("picture.png");
        image.save(path);
        ImageLayerPtr layer = CreateImageLayer(doc.cacheMan, nullptr, path);
        layer->x = 10;
        layer->y = 20;
        return layer;
    }
    // A dynamic_cast to a reference throws std::bad_cast when the layer is of the other kind, so a
    // wrongly built fixture fails loudly.
    const CKLayerF& FillLayer() const { return dynamic_cast<const CKLayerF&>(*Layer()); }
    const CKLayerI& ImageLayer() const { return dynamic_cast<const CKLayerI&>(*Layer()); }
    // Returns the shared pointer held by the current state, so pointer comparisons show whether
    // undo gave back the same object.
    LayerPtr Layer() const { return doc.Current()->layers[1]; }
    int NewSteps() const { return int(doc.undo->currentIndex) + 1 - steps; }

    int steps = 0;
};

// The fill as set up prints as "10,20 30x40".
QString FillText(const CKLayerF& fill) {
    return QStringLiteral("%1,%2 %3x%4").arg(fill.x).arg(fill.y).arg(fill.width).arg(fill.height);
}

// The scales are printed as percentages, so the unscaled 100 × 50 picture prints as "100x50
// 100%/100%".
QString ImageText(const CKLayerI& image) {
    return QStringLiteral("%1x%2 %3%/%4%")
        .arg(image.width)
        .arg(image.height)
        .arg(double(image.scaleX) * 100)
        .arg(double(image.scaleY) * 100);
}

} // namespace

class TestLayerEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillValues_data() {
        QTest::addColumn<FillValue>("which");
        QTest::addColumn<qint64>("typed");
        QTest::addColumn<EditOutcome>("outcome");
        QTest::addColumn<QString>("fill");
        QTest::newRow("x") << FillValue::X << qint64(-5) << EditOutcome::Changed << "-5,20 30x40";
        QTest::newRow("width drops the sign")
            << FillValue::Width << qint64(-70) << EditOutcome::Changed << "10,20 70x40";
        QTest::newRow("the same height")
            << FillValue::Height << qint64(40) << EditOutcome::Unchanged << "10,20 30x40";
        QTest::newRow("y beyond 32 bits")
            << FillValue::Y << beyond32Bits << EditOutcome::Refused << "10,20 30x40";
        // -2^31 fits in an int32_t, but its absolute value 2^31 does not, so the edit is refused.
        QTest::newRow("width beyond 32 bits once positive")
            << FillValue::Width << -beyond32Bits << EditOutcome::Refused << "10,20 30x40";
    }
    void fillValues() {
        QFETCH(FillValue, which);
        QFETCH(qint64, typed);
        QFETCH(EditOutcome, outcome);
        QFETCH(QString, fill);
        OneLayer doc(false);
        const LayerPtr before = doc.Layer();
        QCOMPARE(SetFillValue(doc.doc, nullptr, which, typed), outcome);
        QCOMPARE(FillText(doc.FillLayer()), fill);
        const bool changed = outcome == EditOutcome::Changed;
        // Only a Changed outcome may add a step and set the modified flag. Unchanged and Refused
        // must leave both exactly as they were.
        QCOMPARE(doc.NewSteps(), changed ? 1 : 0);
        QCOMPARE(doc.doc.IsModified(), changed);
        if (changed) {
            // The earlier state still holds the layer as it was.
            doc.doc.Undo();
            QCOMPARE(FillText(doc.FillLayer()), QStringLiteral("10,20 30x40"));
            // After undo the layer is the same object as before the edit. So the edit built a new
            // layer and did not write into the one the earlier state holds.
            QCOMPARE(doc.Layer(), before);
        }
    }

    void imageSizeAndScale_data() {
        QTest::addColumn<bool>("bySize");
        QTest::addColumn<Axis>("axis");
        QTest::addColumn<double>("typed");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<EditOutcome>("outcome");
        QTest::addColumn<QString>("image");
        QTest::newRow("width, height follows")
            << true << Axis::Across << 200.0 << true << EditOutcome::Changed << "200x100 200%/200%";
        QTest::newRow("width alone")
            << true << Axis::Across << 200.0 << false << EditOutcome::Changed << "200x50 200%/100%";
        QTest::newRow("negative height")
            << true << Axis::Down << -25.0 << true << EditOutcome::Changed << "50x25 50%/50%";
        QTest::newRow("scale across") << false << Axis::Across << 150.0 << false
                                      << EditOutcome::Changed << "150x50 150%/100%";
        QTest::newRow("scale down, width follows")
            << false << Axis::Down << 50.0 << true << EditOutcome::Changed << "50x25 50%/50%";
        QTest::newRow("the same scale") << false << Axis::Across << 100.0 << true
                                        << EditOutcome::Unchanged << "100x50 100%/100%";
        // Half of 2^31 - 1 across would need twice that across; the typed
        // height alone fits.
        QTest::newRow("height whose width would not fit")
            << true << Axis::Down << double(std::numeric_limits<int32_t>::max()) << true
            << EditOutcome::Refused << "100x50 100%/100%";
        // 3e9 percent is a scale of 3e7, and 100 × 3e7 = 3e9 pixels is more than 2^31 - 1.
        QTest::newRow("scale past 32 bits")
            << false << Axis::Across << 3e9 << false << EditOutcome::Refused << "100x50 100%/100%";
    }
    void imageSizeAndScale() {
        QFETCH(bool, bySize);
        QFETCH(Axis, axis);
        QFETCH(double, typed);
        QFETCH(bool, keepAspect);
        QFETCH(EditOutcome, outcome);
        QFETCH(QString, image);
        OneLayer doc(true);
        // The typed double is cut to an integer for SetImageSize. All the size rows use whole
        // numbers, so nothing is lost.
        const EditOutcome got =
            bySize ? SetImageSize(doc.doc, nullptr, axis, int64_t(typed), keepAspect)
                   : SetImageScale(doc.doc, nullptr, axis, typed, keepAspect);
        QCOMPARE(got, outcome);
        QCOMPARE(ImageText(doc.ImageLayer()), image);
        QCOMPARE(doc.NewSteps(), outcome == EditOutcome::Changed ? 1 : 0);
    }

    // Edits of one kind of layer leave another kind alone, without a step.
    void editsOfAnotherKindChangeNothing() {
        OneLayer fill(false);
        // An image-size edit on a fill returns Unchanged. The image-flag edit's result is not
        // checked here, but the step count below confirms that neither edit added a step.
        QCOMPARE(SetImageSize(fill.doc, nullptr, Axis::Across, 5, true), EditOutcome::Unchanged);
        SetImageFlag(fill.doc, nullptr, ImageFlag::Negative, true);
        QCOMPARE(fill.NewSteps(), 0);
        OneLayer image(true);
        QCOMPARE(SetFillValue(image.doc, nullptr, FillValue::X, 5), EditOutcome::Unchanged);
        // The selection is the image layer and not the canvas, so a canvas-size edit changes
        // nothing.
        QCOMPARE(SetCanvasSize(image.doc, nullptr, Axis::Across, 5), EditOutcome::Unchanged);
        QCOMPARE(image.NewSteps(), 0);
    }

    // The step buttons and typed opacities are steps even when nothing changes.
    void buttonsMakeAStepEachTime() {
        OneLayer doc(true);
        // The rotation is already 0 and the opacity is set to its own value, yet each call adds a
        // step, which makes 2.
        TurnImageTo(doc.doc, nullptr, 0);
        SetImageOpacity(doc.doc, nullptr, doc.ImageLayer().opacity);
        QCOMPARE(doc.NewSteps(), 2);
        // 9000 is a rotation in hundredths of a degree, a quarter turn. It becomes the third step.
        TurnImageTo(doc.doc, nullptr, 9000);
        QCOMPARE(doc.ImageLayer().rotation, 9000.0f);
        QCOMPARE(doc.NewSteps(), 3);
    }

    // Outside a continuous edit the open-edit setters must not touch the
    // current state, which other states may share.
    void openEditSettersNeedAnOpenEdit() {
        OneLayer doc(true);
        const float opacity = doc.ImageLayer().opacity;
        // No continuous edit has been opened, so halving the opacity here must leave the value
        // unchanged and the document unmodified.
        SetImageOpacityInOpenEdit(doc.doc, nullptr, opacity / 2);
        QCOMPARE(doc.ImageLayer().opacity, opacity);
        QVERIFY(!doc.doc.IsModified());
    }
};

VITRELLE_TEST(TestLayerEdits);
#include "tst_LayerEdits.moc"
