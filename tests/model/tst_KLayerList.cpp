/*
 * Checks the layer list against the rules its editing code keeps. Index 0 is always the canvas,
 * and selections are vectors of layer indices that reordering, deleting and inserting rewrite. The
 * canvas size follows the layers' boxes unless a fixed size is set. Most tests build a list
 * through the shared fixtures, set its public fields directly and call one method, then compare
 * the names in index order, the selection or the resulting geometry. The pivot tests cover how the
 * list's pivot point, its pivotMode and pivotPlaced flags and each image layer's own pivot feed
 * one another through insertion, rotation, resizing and canvas commits.
 */
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include <QTest>

#include <climits>

#include <functional>

using fixtures::Fill;
using fixtures::Image;
using fixtures::LetteredList;
using fixtures::Names;

using Selection = std::vector<uint32_t>;
using ListOperation = std::function<void(CKLayerList&)>;
// Registering these types lets QTest data columns carry them, since the columns hold their values
// as QVariant.
Q_DECLARE_METATYPE(Selection)
Q_DECLARE_METATYPE(ListOperation)
Q_DECLARE_METATYPE(KPointF)

namespace {
// Builds 1 by 1 fills named after the given strings, kept in the given order, so the insert tests
// can see where each layer of a block lands.
std::vector<LayerPtr> Block(std::initializer_list<const char*> names) {
    std::vector<LayerPtr> block;
    for (const char* name : names)
        block.push_back(Fill(0, 0, 1, 1, QString::fromLatin1(name)));
    return block;
}
} // namespace

class TestKLayerList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A list made without a cache manager still holds a canvas at index 0, with an empty
    // selection, listTopIndex at -1, both pivot flags off, the default 100 by 100 size and colour
    // 0.
    void newListHoldsOnlyTheCanvas() {
        const CKLayerList list(nullptr);
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.layers[0]->GetType(), int(LayerTypeCanvas));
        QVERIFY(list.selection.empty());
        QCOMPARE(list.listTopIndex, -1);
        QVERIFY(!list.pivotMode && !list.pivotPlaced);
        QCOMPARE(list.GetCanvasSize(), QSize(100, 100));
        QCOMPARE(list.Canvas()->color, 0u);
    }

    void reorder_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<ListOperation>("operation");
        QTest::addColumn<QString>("order");
        QTest::addColumn<Selection>("selected");

        // Member function pointers convert to ListOperation, so each row names the method under
        // test. The canvas is at 0 and the front is the last index. In the first row A to D sit at
        // 1 to 4 and A and C are selected; bringing them to the front gives B, D, A, C, with the
        // moved pair now selected at 3 and 4.
        const ListOperation front = &CKLayerList::BringToFront;
        const ListOperation back = &CKLayerList::SendToBack;
        const ListOperation remove = &CKLayerList::DeleteSelected;
        QTest::newRow("front: two apart")
            << 4 << Selection{1, 3} << front << "BDAC" << Selection{3, 4};
        QTest::newRow("back: two apart")
            << 4 << Selection{1, 3} << back << "ACBD" << Selection{1, 2};
        QTest::newRow("front: order of selecting does not matter")
            << 4 << Selection{3, 1} << front << "BDAC" << Selection{3, 4};
        QTest::newRow("front: already frontmost")
            << 3 << Selection{3} << front << "ABC" << Selection{3};
        QTest::newRow("back: already at the back")
            << 3 << Selection{1} << back << "ABC" << Selection{1};
        // The canvas never moves. With the canvas and A selected, only A goes to the front at
        // index 3, while index 0 stays in the selection, which comes out sorted.
        QTest::newRow("front: canvas stays, stays selected")
            << 3 << Selection{0, 1} << front << "BCA" << Selection{0, 3};
        QTest::newRow("back: canvas stays, stays selected")
            << 3 << Selection{3, 0} << back << "CAB" << Selection{0, 1};
        QTest::newRow("front: nothing selected")
            << 3 << Selection{} << front << "ABC" << Selection{};
        // Deleting clears the selection and never removes the canvas. Deleting the canvas alone
        // therefore leaves the layers untouched, and deleting everything leaves just the canvas.
        QTest::newRow("delete: two apart") << 4 << Selection{1, 3} << remove << "BD" << Selection{};
        QTest::newRow("delete: canvas only") << 2 << Selection{0} << remove << "AB" << Selection{};
        QTest::newRow("delete: everything")
            << 2 << Selection{0, 1, 2} << remove << "" << Selection{};
    }
    void reorder() {
        QFETCH(int, count);
        QFETCH(Selection, selection);
        QFETCH(ListOperation, operation);
        const LayerListPtr list = LetteredList(count);
        list->selection = selection;
        operation(*list);
        QTEST(Names(*list), "order");
        QTEST(list->selection, "selected");
        // Checked after every operation, since any of them could otherwise push the canvas out of
        // index 0.
        QCOMPARE(list->layers[0]->GetType(), int(LayerTypeCanvas));
    }

    void canReorder_data() {
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<bool>("expected");
        // Reordering needs at least one selected index other than the canvas.
        QTest::newRow("empty") << Selection{} << false;
        QTest::newRow("canvas only") << Selection{0} << false;
        QTest::newRow("one layer") << Selection{2} << true;
        QTest::newRow("canvas and a layer") << Selection{0, 1} << true;
    }
    void canReorder() {
        QFETCH(Selection, selection);
        const LayerListPtr list = LetteredList(2);
        list->selection = selection;
        QTEST(list->CanReorder(), "expected");
    }

    void selectAllAndMarks() {
        const LayerListPtr list = LetteredList(3);
        list->SelectAll();
        // SelectAll includes the canvas at index 0.
        QCOMPARE(list->selection, (Selection{0, 1, 2, 3}));

        list->selection = {2};
        list->layers[1]->renderMark = true; // stale mark from an earlier pass
        // Marking rewrites every layer's mark from the selection, so the stale mark on layer 1 is
        // cleared rather than kept.
        list->MarkSelectedForRender();
        QVERIFY(!list->layers[1]->renderMark);
        QVERIFY(list->layers[2]->renderMark);

        list->layers[3]->renderMark = true;
        // The selection is rebuilt from the marks: 2 from the marking pass and 3 set by hand.
        list->SelectMarked();
        QCOMPARE(list->selection, (Selection{2, 3}));
    }

    void insert_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("order");
        QTest::addColumn<Selection>("selected");
        // The block lands with its first layer highest, so it reads Y then X, and the selection
        // becomes the inserted indices with X's first. Position -1, or a position past the last
        // index, puts the block in front. Position 0 acts as 1, just above the canvas. Any other
        // position is where the block starts: with A, B, C and position 2, Y takes index 2 and X
        // index 3, pushing B and C up.
        QTest::newRow("front") << 1 << -1 << "AYX" << Selection{3, 2};
        QTest::newRow("past the end") << 1 << 9 << "AYX" << Selection{3, 2};
        QTest::newRow("at the count") << 2 << 3 << "ABYX" << Selection{4, 3};
        QTest::newRow("zero goes above the canvas") << 2 << 0 << "YXAB" << Selection{2, 1};
        QTest::newRow("in the middle") << 3 << 2 << "AYXBC" << Selection{3, 2};
        QTest::newRow("onto the canvas alone") << 0 << -1 << "YX" << Selection{2, 1};
    }
    void insert() {
        QFETCH(int, count);
        QFETCH(int, position);
        const LayerListPtr list = LetteredList(count);
        list->selection = {0};
        list->InsertLayers(Block({"X", "Y"}), position, false);
        QTEST(Names(*list), "order");
        QTEST(list->selection, "selected");
    }

    void insertEmptyBlockChangesNothing() {
        const LayerListPtr list = LetteredList(2);
        list->selection = {1};
        // An empty block leaves the layers and also the selection, which insertion would otherwise
        // replace.
        list->InsertLayers({}, 1, false);
        QCOMPARE(Names(*list), QStringLiteral("AB"));
        QCOMPARE(list->selection, (Selection{1}));
    }

    // Inserted image layers take their own pivot from the list's pivot, unless
    // the block is the document's own layers being moved.
    void insertUpdatesPivots_data() {
        QTest::addColumn<bool>("pivotMode");
        QTest::addColumn<bool>("keepPivots");
        QTest::addColumn<bool>("hasPivot");
        QTest::addColumn<float>("pivotX");
        // With the list pivot placed at (5, 5), insertion derives the image's pivot from it when
        // the pivot tool is on and clears it when the tool is off. Passing keepPivots leaves the
        // image's own pivot of 1.
        QTest::newRow("pivot tool on: derived") << true << false << true << 5.0f;
        QTest::newRow("pivot tool off: cleared") << false << false << false << 0.0f;
        QTest::newRow("moved block keeps its pivot") << true << true << true << 1.0f;
    }
    void insertUpdatesPivots() {
        QFETCH(bool, pivotMode);
        QFETCH(bool, keepPivots);
        CKLayerList list(nullptr);
        list.pivotMode = pivotMode;
        list.pivotPlaced = true;
        list.pivotX = 5;
        list.pivotY = 5;
        auto image = Image(20, 20);
        image->hasPivot = true;
        image->layerPivotX = 1;
        list.InsertLayers({image}, -1, keepPivots);
        QTEST(image->hasPivot, "hasPivot");
        // Pivot coordinates are compared only when the flag remains set.
        if (image->hasPivot)
            QTEST(image->layerPivotX, "pivotX");
    }

    void cloneSharesNoLayer() {
        const LayerListPtr list = LetteredList(2);
        list->selection = {2};
        list->pivotMode = true;
        list->pivotX = 7;
        list->listTopIndex = 3;
        const LayerListPtr copy = list->Clone();
        QCOMPARE(copy->Count(), list->Count());
        QCOMPARE(copy->selection, list->selection);
        QVERIFY(copy->pivotMode);
        QCOMPARE(copy->pivotX, 7.0f);
        QCOMPARE(copy->listTopIndex, 3);
        // Every layer must be a distinct object yet equal in content, so the edits to the copy
        // below must leave the original's layer position, canvas flag and order alone.
        for (int i = 0; i < list->Count(); ++i) {
            QVERIFY(copy->layers[i] != list->layers[i]);
            QVERIFY(copy->layers[i]->Equals(*list->layers[i]));
        }
        copy->layers[1]->x = 42;
        copy->Canvas()->autoSize = false;
        copy->BringToFront();
        QCOMPARE(list->layers[1]->x, 0);
        QVERIFY(list->Canvas()->autoSize);
        QCOMPARE(Names(*list), QStringLiteral("AB"));
    }

    void canvasSize_data() {
        QTest::addColumn<LayerListPtr>("list");
        QTest::addColumn<QSize>("expected");

        const auto listOf = [](std::initializer_list<LayerPtr> layers) {
            auto list = std::make_shared<CKLayerList>(nullptr);
            list->layers.insert(list->layers.end(), layers);
            return list;
        };
        // With only the canvas, the default 100 by 100 applies. Once layers exist, the size runs
        // from the origin to the furthest right and bottom edges. A fill at (10, 20) sized 30 by
        // 40 gives 40 by 60, parts left of or above 0 are cut off, and a layer lying wholly there
        // gives 0 by 0.
        QTest::newRow("only the canvas") << listOf({}) << QSize(100, 100);
        QTest::newRow("one fill") << listOf({Fill(10, 20, 30, 40)}) << QSize(40, 60);
        QTest::newRow("negative fill is cut at the origin")
            << listOf({Fill(-50, -50, 100, 100)}) << QSize(50, 50);
        QTest::newRow("all left of and above the origin")
            << listOf({Fill(-50, -50, 10, 10)}) << QSize(0, 0);
        QTest::newRow("largest extent per axis")
            << listOf({Fill(0, 0, 200, 10), Fill(5, 5, 10, 300)}) << QSize(200, 305);
        // 9000 is a quarter turn: the 100 by 50 image turned about its centre becomes 50 wide and
        // 100 tall, reaching 75 to the right and 75 down.
        auto turned = Image(100, 50);
        turned->rotation = 9000;
        QTest::newRow("turned image uses its rotated box") << listOf({turned}) << QSize(75, 75);
        auto hidden = Fill(0, 0, 500, 500);
        hidden->renderMark = false;
        // renderMark does not take a layer out of the size.
        QTest::newRow("unmarked layers count") << listOf({hidden}) << QSize(500, 500);

        // Positions and sizes from a file may reach the ends of the int range.
        QTest::newRow("layers far apart")
            << listOf({Fill(0, 0, 7, 1), Fill(0, 785131904, 7, 1)}) << QSize(7, 785131905);
        // Edges are summed without int overflow: INT_MIN + 10 plus INT_MAX is 9, and the far
        // layer's bottom is 785131904 + 1.
        QTest::newRow("box across the int range")
            << listOf({Fill(INT_MIN + 10, 0, INT_MAX, 10)}) << QSize(9, 10);
        // Extents that are too large are capped at boxLimit on each axis.
        QTest::newRow("beyond the box limit")
            << listOf({Fill(1951596544, 1887007801, 1852399461, 28518)})
            << QSize(boxLimit, boxLimit);

        auto fixed = listOf({Fill(0, 0, 500, 500)});
        fixed->Canvas()->autoSize = false;
        fixed->Canvas()->fixedWidth = 640;
        fixed->Canvas()->fixedHeight = 480;
        // With autoSize off, the canvas's fixed size wins over the layers.
        QTest::newRow("fixed size") << fixed << QSize(640, 480);
    }
    void canvasSize() {
        QFETCH(LayerListPtr, list);
        QTEST(list->GetCanvasSize(), "expected");
    }

    // While a turned layer is resized, its box turns about the drag-start centre.
    void canvasSizeWhileResizingTurnedLayer() {
        auto list = std::make_shared<CKLayerList>(nullptr);
        auto image = Image(100, 50, 100, 100);
        image->rotation = 9000;
        list->layers.push_back(image);
        const QSize before = list->GetCanvasSize();
        QCOMPARE(before, QSize(175, 175)); // box (125, 75, 50, 100)

        // Grown to 200 x 50 by its right handle; the drag started with the centre
        // at (149.5, 124.5).
        image->SetWidthValue(200, false);
        const KPointF dragStart{149.5f, 124.5f};
        // Corners (100,100)..(299,149) turned a quarter about the drag-start centre:
        // x from 125 to 174, y from 75 to 274.
        QCOMPARE(list->GetCanvasSize(1, dragStart), QSize(175, 275));
        // Turned about its own centre (199.5, 124.5) instead the box is (175, 25, 50, 200):
        // that is what other indices and the plain call see.
        QCOMPARE(list->GetCanvasSize(), QSize(225, 225));
        // Only the index passed, 1 for the image, uses the drag-start centre; index 2 names no
        // layer, so the plain box applies.
        QCOMPARE(list->GetCanvasSize(2, dragStart), QSize(225, 225));
    }

    void switchingAutoSizeOffKeepsShownSize() {
        const LayerListPtr list = LetteredList(0);
        // Switching auto size off keeps the size being shown, 100 by 100, so a later 900 by 900
        // fill changes nothing until auto size is back on.
        list->SetCanvasAutoSize(false);
        QCOMPARE(list->GetCanvasSize(), QSize(100, 100));
        list->layers.push_back(Fill(0, 0, 900, 900));
        QCOMPARE(list->GetCanvasSize(), QSize(100, 100)); // stays fixed
        list->SetCanvasAutoSize(true);
        QCOMPARE(list->GetCanvasSize(), QSize(900, 900));
    }

    void commitCanvasResizeMovesLayersAndPivot_data() {
        QTest::addColumn<bool>("pivotMode");
        QTest::addColumn<KPointF>("pivotAfter");
        QTest::newRow("pivot tool on") << true << KPointF{40, 50};
        QTest::newRow("pivot tool off") << false << KPointF{50, 70};
    }
    void commitCanvasResizeMovesLayersAndPivot() {
        QFETCH(bool, pivotMode);
        auto list = std::make_shared<CKLayerList>(nullptr);
        list->layers.push_back(Fill(30, 40, 10, 10));
        list->pivotMode = pivotMode;
        list->pivotPlaced = true;
        list->pivotX = 50;
        list->pivotY = 70;
        auto canvas = list->Canvas();
        canvas->pendingResize = true;
        canvas->pendingX = 10;
        canvas->pendingY = 20;
        canvas->pendingWidth = 300;
        canvas->pendingHeight = 200;
        // The pending origin (10, 20) becomes the new top-left. The fill at (30, 40) moves to (20,
        // 20). With the pivot tool on, the pivot (50, 70) moves the same way to (40, 50); with the
        // tool off it stays.
        list->CommitCanvasResize();
        QCOMPARE(canvas->fixedWidth, 300);
        QCOMPARE(canvas->fixedHeight, 200);
        QVERIFY(!canvas->pendingResize);
        QCOMPARE(list->layers[1]->GetBounds(), QRect(20, 20, 10, 10));
        QFETCH(KPointF, pivotAfter);
        QCOMPARE(list->pivotX, pivotAfter.x);
        QCOMPARE(list->pivotY, pivotAfter.y);
    }

    void setPivotPointDerivesEveryLayersPivot() {
        auto list = std::make_shared<CKLayerList>(nullptr);
        auto hit = Image(20, 20, 0, 0);
        auto missed = Image(20, 20, 100, 100);
        missed->hasPivot = true;
        list->layers.push_back(hit);
        list->layers.push_back(missed);
        // Placing the pivot at (5, 6) gives a layer pivot to the image under that point and takes
        // it from the one at (100, 100), even though that one had a pivot set.
        list->SetPivotPoint({5, 6});
        QVERIFY(list->pivotPlaced);
        QCOMPARE(list->pivotX, 5.0f);
        QVERIFY(hit->HasPivot());
        QCOMPARE(hit->layerPivotX, 5.0f);
        QCOMPARE(hit->layerPivotY, 6.0f);
        QVERIFY(!missed->HasPivot());
    }

    void rotateAboutCentrePivotKeepsPosition_data() {
        QTest::addColumn<float>("rotation");
        // The angles include a negative one, turns past a half turn and an irregular value; about
        // the exact centre, none of them may shift the layer.
        for (float r : {4500.0f, 9000.0f, 18000.0f, -3300.0f, 27000.0f, 12345.0f})
            QTest::addRow("%g", double(r)) << r;
    }
    void rotateAboutCentrePivotKeepsPosition() {
        QFETCH(float, rotation);
        auto list = std::make_shared<CKLayerList>(nullptr);
        auto image = Image(101, 51, 10, 20);
        list->layers.push_back(image);
        list->pivotMode = true;
        // For a 101 by 51 image at (10, 20), the centre pixel is (10 + 50, 20 + 25).
        list->SetPivotPoint({60, 45}); // the centre pixel
        QVERIFY(list->RotateAboutPivot(*image, rotation));
        QCOMPARE(image->rotation, rotation);
        QCOMPARE(image->x, 10);
        QCOMPARE(image->y, 20);
    }

    void rotateAboutOffCentrePivotMovesLayer() {
        auto list = std::make_shared<CKLayerList>(nullptr);
        auto image = Image(100, 50, 0, 0);
        list->layers.push_back(image);
        list->pivotMode = true;
        list->SetPivotPoint({0, 0}); // the top-left pixel
        QVERIFY(list->RotateAboutPivot(*image, 9000));
        // Turned a quarter about its centre, the top-left pixel lands at (74, -25);
        // the layer moves so that it is back at (0, 0).
        QCOMPARE(image->x, -74);
        QCOMPARE(image->y, 25);
    }

    void rotateWithoutActivePivotRederivesPivot() {
        auto list = std::make_shared<CKLayerList>(nullptr);
        auto image = Image(100, 50, 0, 0);
        list->layers.push_back(image);
        list->pivotX = 49.5f;
        list->pivotY = 20;
        // Without pivotMode the call returns false and applies the rotation without moving the
        // layer.
        QVERIFY(!list->RotateAboutPivot(*image, 9000));
        QCOMPARE(image->x, 0);
        QCOMPARE(image->rotation, 9000.0f);
        // Derived from the list's point under the new turn: 4.5 above the centre
        // turned back a quarter is 4.5 left of it.
        QVERIFY(image->HasPivot());
        QCOMPARE(image->layerPivotX, 45.0f);
        QCOMPARE(image->layerPivotY, 24.5f);
    }

    void anchorAfterResize() {
        auto list = std::make_shared<CKLayerList>(nullptr);
        auto image = Image(100, 100, 0, 0);
        list->layers.push_back(image);
        list->pivotMode = true;
        list->SetPivotPoint({99, 99}); // the bottom-right pixel
        // The moved y shows that the height halves too. The 50 by 50 layer then sits at (50, 50),
        // so its last pixel, 50 + 49, is again at 99 on both axes.
        image->SetScaleXValue(0.5f, true);
        QVERIFY(list->AnchorAfterResize(*image));
        // The bottom-right pixel stays where it was.
        QCOMPARE(image->x, 50);
        QCOMPARE(image->y, 50);

        auto fill = Fill(0, 0, 10, 10);
        // A fill is not anchored: the call gives false and the fill stays put.
        QVERIFY(!list->AnchorAfterResize(*fill));
        QCOMPARE(fill->x, 0);
    }

    void refreshLayerPivot() {
        CKLayerList list(nullptr);
        list.pivotX = 3;
        list.pivotY = 3;
        auto image = Image(10, 10);
        image->hasPivot = true;
        list.pivotMode = true; // placed is still off
        // With pivotPlaced still off, refreshing clears the layer's pivot; once the pivot is
        // placed, the layer takes the list point 3.
        list.RefreshLayerPivot(*image);
        QVERIFY(!image->HasPivot());
        list.pivotPlaced = true;
        list.RefreshLayerPivot(*image);
        QVERIFY(image->HasPivot());
        QCOMPARE(image->layerPivotX, 3.0f);
    }
};

VITRELLE_TEST(TestKLayerList);
#include "tst_KLayerList.moc"
