/*
 * Tests aligning a picture layer: which selected layer may be aligned, and how placing an image
 * layer with a new position and scale changes the document. A helper builds a document from a
 * string of layer kinds and records the undo state count after setup. Each test can then check
 * both the outcome and how many undo steps the code under test added.
 */
#include "common/FakePrompt.h"
#include "common/TestRegistry.h"
#include "document/OvrelaDoc.h"
#include "edits/AlignEdits.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QTest>

// Lets EditOutcome serve as a QTest data column.
Q_DECLARE_METATYPE(EditOutcome)

using namespace fixtures;

namespace {

// A document of the canvas and the given layers in order: 'i' a 100 × 50
// image layer at 10, 20, 'f' a fill.
struct Stack {
    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};

    explicit Stack(const QString& kinds) {
        doc.OnNewDocument();
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            for (const QChar kind : kinds)
                list.layers.push_back(kind == u'i' ? Image()
                                                   : LayerPtr(std::make_shared<CKLayerF>(nullptr)));
        });
        // Taken after the setup edit, so NewSteps counts only states added by the code under test.
        steps = int(doc.undo->states.size());
    }
    static LayerPtr Image() {
        auto image = std::make_shared<CKLayerI>(nullptr);
        image->naturalWidth = image->width = 100;
        image->naturalHeight = image->height = 50;
        image->x = 10;
        image->y = 20;
        return image;
    }
    const CKLayerI& ImageAt(int index) const {
        return dynamic_cast<const CKLayerI&>(*doc.Current()->layers[size_t(index)]);
    }
    int NewSteps() const { return int(doc.undo->states.size()) - steps; }

    int steps = 0;
};

} // namespace

class TestAlignEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only one selected picture with a layer between it and the canvas.
    void alignableLayer_data() {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<std::vector<uint32_t>>("selection");
        QTest::addColumn<int>("alignable");
        // Index 0 is the document's first layer, so in "ii" the pictures are at 1 and 2; a picture
        // at 1 has only that first layer behind it and gives -1.
        QTest::newRow("picture over picture") << "ii" << std::vector<uint32_t>{2} << 2;
        QTest::newRow("picture over fill") << "fi" << std::vector<uint32_t>{2} << 2;
        QTest::newRow("nothing behind") << "ii" << std::vector<uint32_t>{1} << -1;
        QTest::newRow("a fill") << "if" << std::vector<uint32_t>{2} << -1;
        QTest::newRow("two selected") << "iii" << std::vector<uint32_t>{2, 3} << -1;
        QTest::newRow("none selected") << "ii" << std::vector<uint32_t>{} << -1;
    }
    void alignableLayer() {
        QFETCH(QString, kinds);
        QFETCH(std::vector<uint32_t>, selection);
        Stack stack(kinds);
        stack.doc.Current()->selection = selection;
        QTEST(AlignableLayer(*stack.doc.Current()), "alignable");
    }

    // A placement is one undo step; the same placement again is none, and one
    // whose size would not fit is refused.
    void placeImageLayer_data() {
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("x");
        QTest::addColumn<EditOutcome>("outcome");
        // Moving to x 40 at scale 1.5 widens the 100 wide picture to 150 in one undo step. x 10 at
        // scale 1 matches the layer as built, so nothing changes, and a scale of 1e8 is refused,
        // leaving the old placement.
        QTest::newRow("moved and scaled") << 1.5f << 40 << EditOutcome::Changed;
        QTest::newRow("as it is") << 1.0f << 10 << EditOutcome::Unchanged;
        QTest::newRow("too large") << 1e8f << 10 << EditOutcome::Refused;
    }
    void placeImageLayer() {
        QFETCH(float, scale);
        QFETCH(int, x);
        QFETCH(EditOutcome, outcome);
        Stack stack("ii");
        const LayerListPtr before = stack.doc.Current();
        ImageLayerPlacement placement = PlacementOf(stack.ImageAt(2));
        placement.x = x;
        placement.scaleX = placement.scaleY = scale;
        QCOMPARE(PlaceImageLayer(stack.doc, nullptr, 2, placement), outcome);
        const bool changed = outcome == EditOutcome::Changed;
        QCOMPARE(stack.NewSteps(), changed ? 1 : 0);
        QCOMPARE(PlacementOf(stack.ImageAt(2)) == placement, outcome != EditOutcome::Refused);
        if (changed) {
            QCOMPARE(stack.ImageAt(2).width, 150);
            stack.doc.Undo();
            // Undo gives back the very snapshot held before, not just an equal copy.
            QCOMPARE(stack.doc.Current(), before);
        }
    }
};

VITRELLE_TEST(TestAlignEdits);
#include "tst_AlignEdits.moc"
