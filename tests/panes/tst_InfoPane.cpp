#include "common/FakePrompt.h"
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include "document/OvrelaDoc.h"
#include "panes/InfoPane.h"

#include <QTest>

using namespace fixtures;

namespace {

// A document with one red fill at (10, 10, 20 × 20) and a pane that reads it.
struct InfoKit {
    InfoKit() {
        doc.OnNewDocument();
        doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            auto fill = Fill(10, 10, 20, 20, QStringLiteral("red"));
            fill->color = 0xFFFF0000;
            list.layers.push_back(fill);
        });
        pane.show();
    }
    CPixelReadout Read(QPoint at) const { return ReadPixel(*doc.Current(), at, {}); }

    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};
    CInfoPane pane{doc, [this](QPoint at) { return Read(at); }};
};

} // namespace

// The 情報 pane follows the pointer, or stays at a clicked pixel while 固定
// is on and reads it again when the document changes.
class TestInfoPane : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsThePointer() {
        InfoKit kit;
        kit.pane.ShowPointer(kit.Read({12, 15}));
        QCOMPARE(kit.pane.RowCount(), 2);
        QCOMPARE(kit.pane.RowTexts(0),
                 (QStringList{QStringLiteral("red"), QStringLiteral("2, 5"),
                              QStringLiteral("#FF0000  RGBA(255, 0, 0, 255)")}));
        QCOMPARE(kit.pane.PointText(), QStringLiteral("X 12, Y 15"));
        kit.pane.ShowPointer(kit.Read({2, 2}));
        QCOMPARE(kit.pane.RowTexts(0).at(1), QStringLiteral("—"));
        kit.pane.PointerLeft();
        QCOMPARE(kit.pane.RowCount(), 0);
    }

    void clickPinsItWhileFreezing() {
        InfoKit kit;
        kit.pane.CanvasClicked({12, 15}); // not freezing: a click pins nothing
        QVERIFY(!kit.pane.PinnedAt());
        kit.pane.SetFreezing(true);
        kit.pane.CanvasClicked({12, 15});
        QCOMPARE(kit.pane.PinnedAt(), std::optional<QPoint>(QPoint(12, 15)));
        kit.pane.ShowPointer(kit.Read({25, 25}));
        kit.pane.PointerLeft();
        QCOMPARE(kit.pane.RowTexts(0).at(1), QStringLiteral("2, 5"));
        // The document changes under the pinned pixel: the pane reads it again.
        kit.doc.DoEdit(nullptr, HINT_PROPERTIES, [](CKLayerList& list) { list.layers[1]->x = 11; });
        QCOMPARE(kit.pane.RowTexts(0).at(1), QStringLiteral("1, 5"));
        kit.pane.SetFreezing(false);
        QVERIFY(!kit.pane.PinnedAt());
        kit.pane.ShowPointer(kit.Read({25, 25}));
        QCOMPARE(kit.pane.RowTexts(0).at(1), QStringLiteral("14, 15"));
    }
};

VITRELLE_TEST(TestInfoPane);
#include "tst_InfoPane.moc"
