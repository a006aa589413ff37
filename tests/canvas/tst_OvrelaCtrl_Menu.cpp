#include "CanvasFixtures.h"
#include "common/TestRegistry.h"

#include "exchange/Import.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"

#include <QMenu>

using namespace fixtures;

namespace {

// The canvas with a command table of its own: the document commands of its
// menu answer with what the test sets.
struct MenuKit : CanvasKit {
    MenuKit() {
        for (const int command :
             {ID_EDIT_CUT, ID_EDIT_CLEAR, ID_BRING_TO_FRONT, ID_SEND_TO_BACK, ID_EDIT_SELECT_ALL})
            commands.Add(command, [this, command] { ran.push_back(command); });
        commands.Add(
            ID_EDIT_COPY, [this] { ran.push_back(ID_EDIT_COPY); },
            [this] {
                return CommandState{canCopy, false};
            });
        Ctrl().SetCommandTable(&commands);
    }

    void RightClick(QPoint at) { QTest::mouseClick(Viewport(), Qt::RightButton, {}, at); }

    QAction* Item(const QString& text) const {
        QMenu* menu = Ctrl().ContextMenu();
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // Chooses an item of the open menu; its command runs once the menu has gone.
    void Choose(const QString& text) {
        QAction* action = Item(text);
        QVERIFY(action && action->isEnabled());
        action->trigger();
        Ctrl().ContextMenu()->close();
        QApplication::processEvents();
    }

    CCommandTable commands;
    bool canCopy = true;
    std::vector<int> ran;
};

const QString setPivotHere = QStringLiteral("ここにピボットを設定(&O)");
const QString releasePivot = QStringLiteral("ピボット解除(&F)");
const QString pasteHere = QStringLiteral("貼り付け(&P)");

} // namespace

// The right button picks the layer under the pointer and opens the canvas's
// menu; its items follow the frame's commands, and the pivot is placed or
// released from it.
class TestOvrelaCtrl_Menu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rightPressPicksTheLayer_data() {
        QTest::addColumn<QPoint>("at"); // a document point
        QTest::addColumn<std::vector<uint32_t>>("selection");
        QTest::newRow("an unselected layer alone") << QPoint(215, 15) << std::vector<uint32_t>{3};
        QTest::newRow("a selected layer keeps all")
            << QPoint(15, 15) << std::vector<uint32_t>{1, 2};
        QTest::newRow("the canvas") << QPoint(150, 150) << std::vector<uint32_t>{0};
        QTest::newRow("outside the canvas") << QPoint(400, 350) << std::vector<uint32_t>{1, 2};
    }
    void rightPressPicksTheLayer() {
        QFETCH(QPoint, at);
        QFETCH(std::vector<uint32_t>, selection);
        MenuKit kit;
        kit.AddFill({0, 0, 30, 30});
        kit.AddFill({100, 0, 30, 30});
        kit.AddFill({200, 0, 30, 30});
        kit.AddFill({270, 270, 30, 30}); // the canvas reaches (300, 300)
        kit.Select({1, 2});
        kit.RightClick(kit.At(float(at.x()), float(at.y())));
        QCOMPARE(kit.List()->selection, selection);
        QVERIFY(kit.Ctrl().ContextMenu());
        QVERIFY(kit.Ctrl().hasFocus());
    }

    // Each item as its command allows; a command nobody answers is disabled.
    void itemsFollowTheCommands() {
        MenuKit kit;
        kit.AddFill({0, 0, 30, 30});
        kit.canCopy = false;
        kit.RightClick(kit.At(10, 10));
        QMenu* menu = kit.Ctrl().ContextMenu();
        QVERIFY(menu);
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{"切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "削除(D)", "-",
                                     "最前面へ(&R)", "最背面へ(K)", "-", "すべて選択(&A)", "-",
                                     setPivotHere, releasePivot}));
        QVERIFY(kit.Item(QStringLiteral("切り取り(&T)"))->isEnabled());
        QVERIFY(!kit.Item(QStringLiteral("コピー(&C)"))->isEnabled());
        QVERIFY(!kit.Item(pasteHere)->isEnabled()); // no paste command in this table
        QVERIFY(kit.Item(setPivotHere)->isEnabled());
        QVERIFY(!kit.Item(releasePivot)->isEnabled());
        kit.Choose(QStringLiteral("最背面へ(K)"));
        QCOMPARE(kit.ran, std::vector<int>{ID_SEND_TO_BACK});
    }

    void noMenuDuringALeftDrag() {
        MenuKit kit;
        kit.AddFill({0, 0, 30, 30});
        const QPoint from = kit.At(10, 10);
        kit.Press(from);
        kit.MoveTo(from + QPoint(10, 0));
        kit.RightClick(from + QPoint(10, 0));
        QVERIFY(!kit.Ctrl().ContextMenu());
        kit.Release(from + QPoint(10, 0));
    }

    // The pivot placed at the clicked pixel (truncated) turns the tool on; releasing it
    // turns the tool off; each is one undo step.
    void pivotPlacedAndReleased() {
        MenuKit kit;
        kit.AddFill({0, 0, 100, 100});
        kit.Select({1});
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{4}); // 200 %: a window pixel is half a pixel
        const int steps = kit.Steps();
        const QPoint click = kit.At(40.5f, 25.5f);
        QCOMPARE(kit.Ctrl().ClientToDoc(click).x, 40.5f);
        QCOMPARE(kit.Ctrl().ClientToDoc(click).y, 25.5f);
        kit.RightClick(click);
        kit.Choose(setPivotHere);
        LayerListPtr list = kit.List();
        QVERIFY(list->pivotMode && list->pivotPlaced);
        QCOMPARE(list->pivotX, 40.0f);
        QCOMPARE(list->pivotY, 25.0f);
        QCOMPARE(kit.Steps(), steps + 1);

        kit.RightClick(kit.At(10, 10));
        kit.Choose(releasePivot);
        list = kit.List();
        QVERIFY(!list->pivotMode && !list->pivotPlaced);
        QCOMPARE(kit.Steps(), steps + 2);
        kit.doc.Undo();
        QVERIFY(kit.List()->pivotMode);
    }

    // A paste from the menu moves the pasted block right and down until its
    // centre reaches the pointer; any other paste leaves it where it came.
    void pasteHerePlacesAtThePointer_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("menu") << true << QPoint(150, 110);
        QTest::newRow("elsewhere") << false << QPoint(0, 0);
    }
    void pasteHerePlacesAtThePointer() {
        QFETCH(bool, fromMenu);
        QFETCH(QPoint, placed);
        MenuKit kit;
        kit.AddFill({0, 0, 400, 300});
        // Pastes a 20 × 20 block at (0, 0), the way the frame's paste does,
        // moved toward the point the command is given.
        const auto paste = [&kit](const CommandContext& context) {
            kit.doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
                auto fill = std::make_shared<CKLayerF>(nullptr);
                fill->width = fill->height = 20;
                list.layers.push_back(fill);
                list.selection = {uint32_t(list.Count() - 1)};
                if (context.docPoint)
                    MoveBlockToward(list, *context.docPoint);
            });
        };
        kit.commands.Add(ID_EDIT_PASTE, paste);
        kit.commands.Add(ID_EDIT_PASTE_HERE, paste);
        kit.RightClick(kit.At(160, 120));
        if (fromMenu)
            kit.Choose(pasteHere);
        else
            kit.commands.Run(ID_EDIT_PASTE);
        QCOMPARE(kit.List()->Count(), 3);
        QCOMPARE(QPoint(kit.Layer(2)->x, kit.Layer(2)->y), placed);
    }
};

VITRELLE_TEST(TestOvrelaCtrl_Menu);
#include "tst_OvrelaCtrl_Menu.moc"
