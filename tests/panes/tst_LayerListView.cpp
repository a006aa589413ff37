/*
 * Exercises the layer list pane through the ListKit fixture, which holds a document built from a
 * layout string, the pane, a command table, a main window that records posted commands, and a
 * prompt whose answer the tests set. Rows run front to back, so with n layers, the canvas being
 * layer 0, row r shows layer n − 1 − r. Clicks, keys and the context menu are sent as real input.
 * Drags are built by hand: DraggedLayers packs the current list, DragOver sends enter, move, drop
 * and leave to the viewport, and InRow and BelowRows choose points from the pane's row rectangles.
 * The drag the pane starts itself is caught through its runDrag hook.
 */
#include "LayerListFixtures.h"

#include "common/TestRegistry.h"
#include "document/DocFixtures.h"
#include "exchange/ClipboardFormats.h"
#include "exchange/Import.h"
#include "exchange/LayerCommands.h"
#include "exchange/LayerMimeData.h"
#include "gui/CommandIds.h"

#include <QDrag>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

using namespace fixtures;

// This declaration lets LayerIconKind be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(LayerIconKind)

namespace {

using Kinds = QList<LayerIconKind>;

// Sends a drag over the pane's rows as the system would: enter at from, move
// to to and, unless leaving, drop there. Returns the action the pane answered.
struct DragOver {
    // Events go to the viewport, since that is the widget of a tree view that receives drag
    // events.
    CLayerListView& pane;
    const QMimeData& data;
    // Tests set RightButton here to reach the pane's ask-first path during enter and move.
    Qt::MouseButtons buttons = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;

    // Both copy and move are offered, so the action the pane picks shows in dropAction; a refused
    // event reads as IgnoreAction, the same as a refused drop.
    Qt::DropAction Enter(QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, buttons, modifiers);
        QApplication::sendEvent(pane.viewport(), &enter);
        return enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
    }
    Qt::DropAction Move(QPoint at) {
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, buttons, modifiers);
        QApplication::sendEvent(pane.viewport(), &move);
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    void Leave() {
        QDragLeaveEvent leave;
        QApplication::sendEvent(pane.viewport(), &leave);
    }
    // The drop itself comes with the button already released.
    Qt::DropAction Drop(QPoint at) {
        // Only the modifiers carry over to the drop, so Ctrl still picks copy, but a right-button
        // drag is known only from the enter and move events before it.
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, modifiers);
        QApplication::sendEvent(pane.viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    // This follows the system's order. A refused entry sends nothing more, and the move's answer
    // is ignored, so only the drop's action is returned.
    Qt::DropAction EnterAndDrop(QPoint at) {
        if (Enter(at) == Qt::IgnoreAction)
            return Qt::IgnoreAction;
        Move(at);
        return Drop(at);
    }
};

// What a drag of the document's selected layers carries.
std::unique_ptr<QMimeData> DraggedLayers(const COvrelaDoc& doc) {
    // The data is built from the document's current list when called, so tests call it after
    // choosing the selection the pane should carry.
    return std::make_unique<CLayerMimeData>(doc.cacheMan, doc.Current()->Clone(),
                                            CLayerMimeData::LayersOnly);
}

// A point in the upper or lower half of a row.
QPoint InRow(const ListKit& kit, int row, bool lowerHalf) {
    const QRect rect = kit.RowRect(row);
    // Points 2 px inside the top or bottom edge fall clearly in one half; the upper half marks
    // before the row and the lower half after it.
    return QPoint(rect.left() + 20, lowerHalf ? rect.bottom() - 2 : rect.top() + 2);
}

QPoint BelowRows(const ListKit& kit) {
    // The point lies 10 px under the last row, which is always the canvas row.
    return QPoint(20, kit.RowRect(kit.pane.topLevelItemCount() - 1).bottom() + 10);
}

// Clicks a row as a user would, with the keys given held.
void ClickRow(ListKit& kit, int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mouseClick(kit.Viewport(), Qt::LeftButton, keys, kit.RowRect(row).center());
}

} // namespace

// Each test builds its own ListKit, so no document, selection or scroll position carries over
// between rows of a data table.
class TestLayerListView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsShowTheStackFrontFirst_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<Kinds>("icons");

        using K = LayerIconKind;
        QTest::newRow("only the canvas") << "" << QStringList{"キャンバス"} << Kinds{K::Canvas};
        QTest::newRow("image and unnamed rectangle")
            << "I:A R" << QStringList{"四角形", "A", "キャンバス"}
            << Kinds{K::Rectangle, K::Image, K::Canvas};
        QTest::newRow("ellipse and a named fill")
            << "E R:塗り" << QStringList{"塗り", "楕円", "キャンバス"}
            << Kinds{K::Rectangle, K::Ellipse, K::Canvas};
        QTest::newRow("image named by a Windows path")
            << "I:C:\\写真\\a.png" << QStringList{"a.png", "キャンバス"}
            << Kinds{K::Image, K::Canvas};
        QTest::newRow("image named by a Linux path")
            << "I:/home/u/夏の海.jpg" << QStringList{"夏の海.jpg", "キャンバス"}
            << Kinds{K::Image, K::Canvas};
    }
    void rowsShowTheStackFrontFirst() {
        QFETCH(QString, layout);
        QFETCH(QStringList, rows);
        QFETCH(Kinds, icons);

        ListKit kit(layout);
        QCOMPARE(kit.Rows(), rows);
        // Icons are compared as rendered images, since QIcon objects have no equality of their
        // own.
        for (int row = 0; row < icons.size(); ++row) {
            QCOMPARE(IconImage(kit.pane.topLevelItem(row)->icon(0)),
                     IconImage(LayerIcon(icons[row])));
        }
        // Every name fits in the column whatever the pane's width.
        const QFontMetrics metrics = kit.pane.fontMetrics();
        // The 16 px are room beyond the text, so a column sized to the text alone fails.
        for (const QString& name : rows)
            QVERIFY(kit.pane.columnWidth(0) >= metrics.horizontalAdvance(name) + 16);
    }

    // Each icon is rendered at device pixel ratio 2 and compared with its own 16 px rendering
    // scaled up and with every other kind at 1×.
    void iconsAreDistinctAndSharpAtTwiceTheDensity() {
        const Kinds kinds{LayerIconKind::Canvas, LayerIconKind::Image, LayerIconKind::Rectangle,
                          LayerIconKind::Ellipse};
        for (int a = 0; a < kinds.size(); ++a) {
            const QImage dense = IconImage(LayerIcon(kinds[a]), 2);
            // Shown in the same 16 x 16 box, with at least twice the pixels.
            QCOMPARE(dense.deviceIndependentSize().toSize(), QSize(16, 16));
            QVERIFY(dense.width() >= 32);
            // Drawn at the density, not blown up from 16 pixels.
            QVERIFY(dense != IconImage(LayerIcon(kinds[a])).scaled(dense.size()));
            for (int b = a + 1; b < kinds.size(); ++b)
                QVERIFY(IconImage(LayerIcon(kinds[a])) != IconImage(LayerIcon(kinds[b])));
        }
    }

    // The layout has four layers and the canvas, so row r selects layer 4 − r. Worked, for "Ctrl
    // removes a row": a click on row 0 gives {4}, Shift on row 2 gives {4, 3, 2}, and Ctrl on row
    // 0 drops 4, leaving {3, 2}.
    void clickingRowsSelectsLayers_data() {
        QTest::addColumn<QList<int>>("clicks");      // rows, in order
        QTest::addColumn<QList<int>>("keys");        // 0, 1 Ctrl or 2 Shift for each click
        QTest::addColumn<QList<uint32_t>>("layers"); // the document's selection after

        QTest::newRow("top two rows")
            << QList<int>{0, 1} << QList<int>{0, 2} << QList<uint32_t>{4, 3};
        QTest::newRow("Ctrl adds a row")
            << QList<int>{3, 0} << QList<int>{0, 1} << QList<uint32_t>{4, 1};
        QTest::newRow("Ctrl removes a row")
            << QList<int>{0, 2, 0} << QList<int>{0, 2, 1} << QList<uint32_t>{3, 2};
        QTest::newRow("the canvas row") << QList<int>{4} << QList<int>{0} << QList<uint32_t>{0};
        QTest::newRow("a click replaces")
            << QList<int>{0, 1, 2} << QList<int>{0, 2, 0} << QList<uint32_t>{2};
    }
    void clickingRowsSelectsLayers() {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, keys);
        QFETCH(QList<uint32_t>, layers);

        ListKit kit("R:A R:B R:C R:D");
        QStringList log;
        // The linked view records each update it gets, so the test can see which hints the
        // selection change sent to other views.
        LinkedView canvas(kit.doc, QStringLiteral("canvas"), log);
        const int steps = kit.Steps();
        const Qt::KeyboardModifiers held[] = {Qt::NoModifier, Qt::ControlModifier,
                                              Qt::ShiftModifier};
        for (int i = 0; i < clicks.size(); ++i)
            ClickRow(kit, clicks[i], held[keys[i]]);

        QCOMPARE(Selection(kit.List()), layers);
        // Selecting is no undo step; the other views hear of a selection change only.
        QCOMPARE(kit.Steps(), steps);
        QVERIFY(!log.isEmpty());
        // Filtering for the one expected line and getting the whole log back means every update
        // carried that same hint.
        QCOMPARE(log.filter(QStringLiteral("update 2")), log);
    }

    void aClickBelowTheRowsEmptiesTheSelection() {
        ListKit kit("R:A R:B");
        ClickRow(kit, 0);
        // The point lies below the canvas row, on no row at all.
        QTest::mouseClick(kit.Viewport(), Qt::LeftButton, {}, BelowRows(kit));
        QVERIFY(kit.List().selection.empty());
    }

    void documentSelectionReselectsRows() {
        ListKit kit("R:A R:B R:C R:D");
        // Layers 1 and 3 sit at rows 3 and 1, and SelectedRows lists rows in ascending order.
        kit.Select({1, 3});
        QCOMPARE(kit.SelectedRows(), (QList<int>{1, 3}));
        // Showing it leaves the document's selection and its order alone.
        QCOMPARE(Selection(kit.List()), (QList<uint32_t>{1, 3}));

        // SelectAll takes the canvas too, so all five rows are selected.
        SelectAll(kit.doc, nullptr);
        QCOMPARE(kit.SelectedRows(), (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(Selection(kit.List()), (QList<uint32_t>{0, 1, 2, 3, 4}));

        // Undo shows the selection of the state it returns to.
        AddFillLayer(kit.doc, nullptr, true);
        // The new layer is selected alone and goes to the front, row 0.
        QCOMPARE(kit.SelectedRows(), QList<int>{0});
        kit.doc.Undo();
        QCOMPARE(kit.SelectedRows(), (QList<int>{0, 1, 2, 3, 4}));
    }

    // The layout gives twelve L layers (1–12), an unnamed rectangle (13) and B (14). The test
    // renames 14 to Z and turns 13 into an ellipse. A selection hint must leave both untouched; a
    // properties hint updates the name but, in this table, not the icon; the structure and all
    // hints show both.
    void eachHintRebuildsWhatItSays_data() {
        QTest::addColumn<int>("hint");
        QTest::addColumn<QStringList>("topRows"); // the first three rows
        QTest::addColumn<LayerIconKind>("renamedIcon");

        const QStringList before{"B", "四角形", "L11"};
        const QStringList after{"Z", "楕円", "L11"};
        QTest::newRow("all") << int(HINT_ALL) << after << LayerIconKind::Ellipse;
        QTest::newRow("structure") << int(HINT_STRUCTURE) << after << LayerIconKind::Ellipse;
        QTest::newRow("selection") << int(HINT_SELECTION) << before << LayerIconKind::Rectangle;
        QTest::newRow("properties") << int(HINT_PROPERTIES) << after << LayerIconKind::Rectangle;
    }
    void eachHintRebuildsWhatItSays() {
        QFETCH(int, hint);
        QFETCH(QStringList, topRows);
        QFETCH(LayerIconKind, renamedIcon);

        // Twelve named layers under an unnamed rectangle and B, in a pane of a few rows.
        QString layout;
        for (int i = 0; i < 12; ++i)
            layout += QStringLiteral("R:L%1 ").arg(i);
        // At 120 px tall only a few rows fit, so the top row can be moved and checked.
        ListKit kit(layout + QStringLiteral("R R:B"), QSize(200, 120));
        kit.pane.ScrollToTopRow(3);
        QCOMPARE(kit.pane.TopRow(), 3);
        // Layer 13 is row 1, which must still be selected after each hint.
        kit.Select({13});

        // Changed in place, as an edit of the property pane does.
        CKLayerList& list = kit.List();
        // The layers are changed outside DoEdit, so only the UpdateAllViews call below tells the
        // pane.
        static_cast<CKLayerF&>(*list.layers[14]).name = QStringLiteral("Z");
        static_cast<CKLayerF&>(*list.layers[13]).ellipse = true;
        kit.doc.UpdateAllViews(nullptr, hint);

        QCOMPARE(kit.Rows().mid(0, 3), topRows);
        QCOMPARE(IconImage(kit.pane.topLevelItem(1)->icon(0)), IconImage(LayerIcon(renamedIcon)));
        QCOMPARE(kit.pane.TopRow(), 3);
        QCOMPARE(kit.SelectedRows(), QList<int>{1});
    }

    void undoReturnsToTheTopRowOfItsState() {
        QString layout;
        for (int i = 0; i < 30; ++i)
            layout += QStringLiteral("R:L%1 ").arg(i);
        ListKit kit(layout, QSize(200, 120));
        kit.pane.setFocus();
        // Scroll value 10 is top row 10, as the next comparison relies on.
        kit.pane.verticalScrollBar()->setValue(10);

        // The scroll position is taken with the state being left, so undo returns to row 10, and
        // the state after the edit is given row 20 once it is left in turn.
        AddFillLayer(kit.doc, nullptr, false); // the state left remembers row 10
        QCOMPARE(kit.pane.TopRow(), 10);
        kit.pane.verticalScrollBar()->setValue(20);
        // Focus is moved away on purpose: undo must give it back to the pane.
        kit.other.setFocus();

        kit.doc.Undo();
        QCOMPARE(kit.pane.TopRow(), 10);
        QCOMPARE(QApplication::focusWidget(), &kit.pane);
        kit.doc.Redo();
        QCOMPARE(kit.pane.TopRow(), 20);
    }

    void aTopRowPastTheEndShowsTheLastPage() {
        QString layout;
        for (int i = 0; i < 30; ++i)
            layout += QStringLiteral("R ");
        // Thirty rectangles and the canvas make 31 rows, rows 0 to 30.
        ListKit kit(layout, QSize(200, 120));
        // A top row past the end is clamped so the last full page shows.
        kit.pane.ScrollToTopRow(1000);
        const int top = kit.pane.TopRow();
        QVERIFY(top > 0);
        // The last row is shown and the one before the top row is not.
        QVERIFY(kit.Viewport()->rect().contains(kit.RowRect(30).bottomLeft()));
        // A top row greater than 0 shows the pane did scroll, and the row above it being hidden
        // shows it is the true top.
        QVERIFY(!kit.Viewport()->rect().intersects(kit.RowRect(top - 1)));
    }

    void insertionMarkAndTargetIndex_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("lowerHalf");
        QTest::addColumn<bool>("after");
        QTest::addColumn<int>("target");

        // With layers 0–4, the target is (4 − row) plus 1 when the mark is before the row. Worked:
        // the upper half of row 0 gives 4 + 1 = 5, a new front position.
        QTest::newRow("upper half of the top row") << 0 << false << false << 5;
        QTest::newRow("lower half of the top row") << 0 << true << true << 4;
        QTest::newRow("after row 1 of five") << 1 << true << true << 3;
        QTest::newRow("before the canvas row") << 4 << false << false << 1;
        // After the canvas row the target is 0, below the canvas; the drop tests show that dropped
        // layers still land above it.
        QTest::newRow("after the canvas row") << 4 << true << true << 0;
    }
    void insertionMarkAndTargetIndex() {
        QFETCH(int, row);
        QFETCH(bool, lowerHalf);
        QFETCH(bool, after);
        QFETCH(int, target);

        ListKit kit("R:A R:B R:C R:D");
        const auto mark = kit.pane.MarkAt(InRow(kit, row, lowerHalf));
        QVERIFY(mark);
        QCOMPARE(*mark, (CLayerListView::InsertMark{row, after}));
        QCOMPARE(kit.pane.TargetIndex(*mark), target);
    }

    // The right button opens the pane's menu once released; its items take
    // their state from the command table after the press has selected the row.
    void contextMenuRunsTheDocumentCommands_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<bool>>("enabled"); // cut, copy, paste, delete, select all

        // The five states are cut, copy, paste, delete and select all; separators are not counted.
        QTest::newRow("a layer") << 0 << QList<bool>{true, true, false, true, true};
        // With the canvas selected, cut and delete are off, since CanReorder refuses it, while
        // copy only needs a non-empty selection.
        QTest::newRow("the canvas") << 2 << QList<bool>{false, true, false, false, true};
    }
    void contextMenuRunsTheDocumentCommands() {
        QFETCH(int, row);
        QFETCH(QList<bool>, enabled);

        ListKit kit("R:A R:B");
        // State functions are read when the menu opens, after the press has changed the selection.
        const auto reorder = [&kit] { return CommandState{CanReorder(kit.doc)}; };
        const auto selected = [&kit] { return CommandState{!kit.List().selection.empty()}; };
        QList<int> ran;
        kit.commands.Add(
            ID_EDIT_CUT, [&] { ran << ID_EDIT_CUT; }, reorder);
        kit.commands.Add(
            ID_EDIT_COPY, [&] { ran << ID_EDIT_COPY; }, selected);
        kit.commands.Add(
            ID_EDIT_CLEAR, [&] { DeleteSelected(kit.doc, nullptr); }, reorder);
        // This has no state function, so its item is enabled.
        kit.commands.Add(ID_EDIT_SELECT_ALL, [&] { SelectAll(kit.doc, nullptr); });
        // Nobody answers paste here: its item is disabled.

        const QPoint at = kit.RowRect(row).center();
        QTest::mousePress(kit.Viewport(), Qt::RightButton, {}, at);
        // The menu must not open on the press, so that a right-button drag can start instead.
        QVERIFY(!QApplication::activePopupWidget());
        QTest::mouseRelease(kit.Viewport(), Qt::RightButton, {}, at);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // Row 0 is layer 2 and row 2 the canvas, so 2 − row is the layer the press selected.
        QCOMPARE(Selection(kit.List()), QList<uint32_t>{uint32_t(2 - row)});

        QStringList texts;
        QList<bool> states;
        QAction* selectAll = nullptr;
        // Separators go into texts as "-" but not into states, so states lines up with the five
        // commands.
        for (QAction* action : menu->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!action->isSeparator())
                states << action->isEnabled();
            if (action->text() == u"すべて選択(&A)")
                selectAll = action;
        }
        QCOMPARE(texts, (QStringList{"切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "削除(D)", "-",
                                     "すべて選択(&A)"}));
        QCOMPARE(states, enabled);

        // The command runs once the menu has gone, never under it.
        selectAll->trigger();
        // Triggering while the menu is still open must not yet change anything.
        QCOMPARE(Selection(kit.List()), QList<uint32_t>{uint32_t(2 - row)});
        menu->close();
        // The command runs from the event queue once the menu has closed.
        QCoreApplication::processEvents();
        QCOMPARE(Selection(kit.List()), (QList<uint32_t>{0, 1, 2}));
        QCOMPARE(kit.SelectedRows(), (QList<int>{0, 1, 2}));
        // Cut and copy were never triggered, so their handlers must not have run.
        QVERIFY(ran.isEmpty());
    }

    // The program's shortcuts go to the main window as commands and do not act
    // on the rows themselves; other keys move through the rows as usual.
    void keysArePostedOrMoveTheSelection_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Commands are posted to the main window's queue, not run by the pane.
        QTest::addColumn<int>("command"); // 0: none posted
        QTest::addColumn<QList<uint32_t>>("selection");

        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        const QList<uint32_t> unchanged{2};
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << int(ID_EDIT_COPY) << unchanged;
        QTest::newRow("Shift+Insert")
            << int(Qt::Key_Insert) << shift << int(ID_EDIT_PASTE) << unchanged;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << int(ID_EDIT_CLEAR) << unchanged;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << int(ID_EDIT_SELECT_ALL) << unchanged;
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << int(ID_EDIT_UNDO) << unchanged;
        // From row 1 (layer 2), Down reaches row 2, which is layer 1.
        QTest::newRow("Down") << int(Qt::Key_Down) << 0 << 0 << QList<uint32_t>{1};
        // Shift+Up extends to row 0, giving layers 3 and 2 in that order.
        QTest::newRow("Shift+Up") << int(Qt::Key_Up) << shift << 0 << QList<uint32_t>{3, 2};
    }
    void keysArePostedOrMoveTheSelection() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        QFETCH(QList<uint32_t>, selection);

        ListKit kit("R:A R:B R:C");
        ClickRow(kit, 1);
        QCOMPARE(Selection(kit.List()), QList<uint32_t>{2});
        QTest::keyClick(&kit.pane, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Posted commands reach the window only once the queue is delivered.
        QCoreApplication::sendPostedEvents();

        QCOMPARE(kit.window.commands, command ? QList<int>{command} : QList<int>{});
        QCOMPARE(Selection(kit.List()), selection);
        // Names stay unchanged because Delete and the other shortcuts only posted their commands.
        QCOMPARE(Names(kit.List()), QStringLiteral("ABC"));
    }

    void dragEntryIsClassified_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("marked");

        const int ctrl = Qt::ControlModifier;
        QTest::newRow("layers") << "layers" << 0 << int(Qt::MoveAction) << true;
        QTest::newRow("layers with Ctrl") << "layers" << ctrl << int(Qt::CopyAction) << true;
        QTest::newRow("a picture file") << "picture" << 0 << int(Qt::CopyAction) << true;
        // The file ends in .OVRELAPROJ despite the .png inside the name, so it is taken as a
        // project: accepted as a copy but with no insertion mark.
        QTest::newRow("a project file") << "project" << 0 << int(Qt::CopyAction) << false;
        // A text file is refused outright.
        QTest::newRow("a text file") << "text" << 0 << int(Qt::IgnoreAction) << false;
    }
    void dragEntryIsClassified() {
        QFETCH(QString, what);
        QFETCH(int, modifiers);
        QFETCH(int, action);
        QFETCH(bool, marked);

        ListKit kit("R:A R:B");
        kit.Select({1});
        std::unique_ptr<QMimeData> data = DraggedLayers(kit.doc);
        // Every case except the layers replaces the data with a single file URL.
        if (what != u"layers") {
            data = std::make_unique<QMimeData>();
            const QString name = what == u"picture"   ? QStringLiteral("p.png")
                                 : what == u"project" ? QStringLiteral("p.png.OVRELAPROJ")
                                                      : QStringLiteral("p.txt");
            Touch(kit.tmp.filePath(name));
            data->setUrls({QUrl::fromLocalFile(kit.tmp.filePath(name))});
        }
        DragOver drag{kit.pane, *data, Qt::LeftButton, Qt::KeyboardModifiers(modifiers)};
        // The drag enters at row 1 and moves to row 0, so the mark shown must follow the move.
        QCOMPARE(int(drag.Enter(InRow(kit, 1, true))), action);
        QCOMPARE(int(drag.Move(InRow(kit, 0, false))), action);
        QCOMPARE(kit.pane.ShownMark().has_value(), marked);
        if (marked)
            QCOMPARE(*kit.pane.ShownMark(), (CLayerListView::InsertMark{0, false}));

        drag.Leave();
        QVERIFY(!kit.pane.ShownMark());
        // Leaving must also reset the document's drop state, not only hide the mark.
        QCOMPARE(kit.doc.drop.kind, int(CDropState::None));
    }

    void droppingLayersWithinTheList_data() {
        QTest::addColumn<QList<uint32_t>>("selected");
        QTest::addColumn<int>("row"); // -1: below the rows
        QTest::addColumn<bool>("lowerHalf");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QList<uint32_t>>("selection");
        QTest::addColumn<int>("action");

        const int move = Qt::MoveAction, copy = Qt::CopyAction;
        // Layers are named back to front, A (1) to D (4). Worked: B goes into the upper half of
        // row 0, target 5, so it lands at the front as ACDB and is selected as layer 4.
        QTest::newRow("one layer to the front")
            << QList<uint32_t>{2} << 0 << false << false << "ACDB" << QList<uint32_t>{4} << move;
        QTest::newRow("the front layer after row 1")
            << QList<uint32_t>{4} << 1 << true << false << "ABDC" << QList<uint32_t>{3} << move;
        // D and A are selected in that order but keep their stacking order, A behind D, when
        // inserted above row 2 (target 3), giving BADC.
        QTest::newRow("two layers keep their order") << QList<uint32_t>{4, 1} << 2 << false << false
                                                     << "BADC" << QList<uint32_t>{3, 2} << move;
        QTest::newRow("below the rows goes above the canvas")
            << QList<uint32_t>{4} << -1 << false << false << "DABC" << QList<uint32_t>{1} << move;
        // The canvas in the selection is left in place; only C moves to target 1.
        QTest::newRow("the canvas stays at the back")
            << QList<uint32_t>{0, 3} << 4 << false << false << "CABD" << QList<uint32_t>{1} << move;
        QTest::newRow("Ctrl duplicates")
            << QList<uint32_t>{1} << 0 << false << true << "ABCDA" << QList<uint32_t>{5} << copy;
        // C and D are copied to target 2, just above A, giving ACDBCD with the copies selected.
        QTest::newRow("Ctrl duplicates two between others")
            << QList<uint32_t>{4, 3} << 2 << true << true << "ACDBCD" << QList<uint32_t>{3, 2}
            << copy;
    }
    void droppingLayersWithinTheList() {
        QFETCH(QList<uint32_t>, selected);
        QFETCH(int, row);
        QFETCH(bool, lowerHalf);
        QFETCH(bool, ctrl);
        QFETCH(QString, names);
        QFETCH(QList<uint32_t>, selection);
        QFETCH(int, action);

        ListKit kit("R:A R:B R:C R:D");
        kit.Select({selected.begin(), selected.end()});
        // Whatever the outcome, each drop must add exactly one undo step.
        const int steps = kit.Steps();
        const std::unique_ptr<QMimeData> data = DraggedLayers(kit.doc);
        DragOver drag{kit.pane, *data, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier};
        const QPoint at = row < 0 ? BelowRows(kit) : InRow(kit, row, lowerHalf);

        QCOMPARE(int(drag.EnterAndDrop(at)), action);
        QCOMPARE(Names(kit.List()), names);
        QCOMPARE(Selection(kit.List()), selection);
        QCOMPARE(kit.Steps(), steps + 1);
        QVERIFY(!kit.pane.ShownMark());
        // The rows follow, with the dropped layers selected.
        QCOMPARE(kit.Rows().size(), names.size() + 1);
        QCOMPARE(kit.SelectedRows().size(), selection.size());

        // A single undo restores the original order, so the whole drop was one step.
        kit.doc.Undo();
        QCOMPARE(Names(kit.List()), QStringLiteral("ABCD"));
    }

    void aRightButtonDropAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("names");
        QTest::addColumn<int>("action");

        // The answer stands for the user's choice at the prompt; copy puts a second B at the
        // front.
        QTest::newRow("copy") << int(DropCopy) << "ABCDB" << int(Qt::CopyAction);
        QTest::newRow("move") << int(DropMove) << "ACDB" << int(Qt::MoveAction);
        QTest::newRow("cancel") << int(DropNone) << "ABCD" << int(Qt::IgnoreAction);
    }
    void aRightButtonDropAsksFirst() {
        QFETCH(int, answer);
        QFETCH(QString, names);
        QFETCH(int, action);

        ListKit kit("R:A R:B R:C R:D");
        kit.Select({2});
        kit.answer = answer;
        const int steps = kit.Steps();
        const std::unique_ptr<QMimeData> data = DraggedLayers(kit.doc);
        DragOver drag{kit.pane, *data, Qt::RightButton};

        QCOMPARE(int(drag.EnterAndDrop(InRow(kit, 0, false))), action);
        // The prompt gets one call, and true means move was offered beside copy.
        QCOMPARE(kit.asked, QList<bool>{true}); // copy and move both offered
        QCOMPARE(Names(kit.List()), names);
        // Cancelling leaves no undo step.
        QCOMPARE(kit.Steps(), steps + (answer == DropNone ? 0 : 1));
    }

    void droppedPicturesGoWhereTheMarkIs() {
        ListKit kit("R:A R:B");
        const QString path = kit.tmp.filePath(QStringLiteral("夕焼け.png"));
        QImage picture(30, 20, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path));
        QMimeData data;
        // x.txt is never written, and only the picture becomes a layer.
        data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(kit.tmp.filePath("x.txt"))});
        const int steps = kit.Steps();

        DragOver drag{kit.pane, data};
        // With two layers, the lower half of row 0 is target 2, between A and B.
        QCOMPARE(drag.EnterAndDrop(InRow(kit, 0, true)), Qt::CopyAction);
        // The new layer is named after the picture's file name.
        QCOMPARE(kit.Rows(), (QStringList{"B", "夕焼け.png", "A", "キャンバス"}));
        QCOMPARE(Selection(kit.List()), QList<uint32_t>{2});
        QCOMPARE(kit.Steps(), steps + 1);
    }

    void aRightButtonPictureDropOffersCopyOnly() {
        ListKit kit("R:A");
        const QString path = kit.tmp.filePath(QStringLiteral("p.png"));
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(path));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        kit.answer = DropNone;

        DragOver drag{kit.pane, data, Qt::RightButton};
        QCOMPARE(drag.EnterAndDrop(InRow(kit, 0, false)), Qt::IgnoreAction);
        // For files only copy is offered, and cancelling adds no layer.
        QCOMPARE(kit.asked, QList<bool>{false});
        QCOMPARE(kit.Rows(), (QStringList{"A", "キャンバス"}));
    }

    // Another instance that takes the layers as a move confirms it once it
    // holds them, during the drag loop or after it ended (it may still be
    // asking its user); only a confirmed move deletes the layers here.
    void dragStartCarriesOnlyTheLayers_data() {
        // The confirm column gives when moveConfirmationFormat is read: "during" inside the drag
        // loop, "after" once it returns, "twice" both times, and "never" not at all.
        QTest::addColumn<QList<uint32_t>>("selected");
        QTest::addColumn<int>("result");      // what the drag loop ends with
        QTest::addColumn<bool>("onSelf");     // the drop landed in this list
        QTest::addColumn<QString>("confirm"); // when another instance confirms a move
        QTest::addColumn<QString>("names");

        const int move = Qt::MoveAction, copy = Qt::CopyAction, none = Qt::IgnoreAction;
        QTest::newRow("moved to another instance")
            << QList<uint32_t>{3, 2} << move << false << "during"
            << "AD";
        QTest::newRow("move confirmed after the drag loop")
            << QList<uint32_t>{3, 2} << move << false << "after"
            << "AD";
        // A move answer alone deletes nothing; only a read confirmation does.
        QTest::newRow("move answered, never confirmed")
            << QList<uint32_t>{3, 2} << move << false << "never"
            << "ABCD";
        // A second confirmation for the same drag must not delete again.
        QTest::newRow("confirmed twice, deleted once")
            << QList<uint32_t>{3} << move << false << "twice"
            << "ABD";
        QTest::newRow("copied to another instance")
            << QList<uint32_t>{3, 2} << copy << false << "never"
            << "ABCD";
        QTest::newRow("dropped nowhere") << QList<uint32_t>{3, 2} << none << false << "never"
                                         << "ABCD";
        // The pane's own drop already moved B, so the move result must not also delete it.
        QTest::newRow("moved within the list") << QList<uint32_t>{2} << move << true << "never"
                                               << "ACDB";
        // The canvas is never deleted, even with a confirmed move.
        QTest::newRow("only the canvas moved away")
            << QList<uint32_t>{0} << move << false << "during"
            << "ABCD";
    }
    void dragStartCarriesOnlyTheLayers() {
        QFETCH(QList<uint32_t>, selected);
        QFETCH(int, result);
        QFETCH(bool, onSelf);
        QFETCH(QString, confirm);
        QFETCH(QString, names);

        ListKit kit("R:A R:B R:C R:D");
        kit.Select({selected.begin(), selected.end()});
        const int steps = kit.Steps();
        QStringList formats;
        QPointer<QMimeData> dragged;
        // runDrag stands in for the system drag loop; its return value is taken as the loop's
        // result.
        kit.pane.runDrag = [&](QDrag& drag) {
            formats = drag.mimeData()->formats();
            dragged = drag.mimeData();
            // This lands the drop on the pane itself while the drag is still running.
            if (onSelf)
                DragOver{kit.pane, *drag.mimeData()}.EnterAndDrop(InRow(kit, 0, false));
            // Asking the mime data for this format is what confirms the move.
            if (confirm == u"during" || confirm == u"twice")
                drag.mimeData()->data(moveConfirmationFormat);
            return Qt::DropAction(result);
        };
        // Pressed on a selected row and pulled further than a click.
        const QPoint start = kit.RowRect(4 - int(selected.front())).center();
        // The press lands on the first selected layer's row, 4 − layer, so the selection stays for
        // the drag.
        QTest::mousePress(kit.Viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(kit.Viewport(), start + QPoint(0, 5));
        // The first small move only arms the drag; the move to 30 px starts it.
        QTest::mouseMove(kit.Viewport(), start + QPoint(0, 30));
        QTest::mouseRelease(kit.Viewport(), Qt::LeftButton, {}, start + QPoint(0, 30));
        // QPointer clears if the mime data is deleted, so this checks that the data outlives the
        // loop for a late confirmation.
        QVERIFY(dragged);
        if (confirm == u"after" || confirm == u"twice")
            dragged->data(moveConfirmationFormat);
        // Deletion caused by a confirmation may be queued, so events are processed before the
        // names are read.
        QCoreApplication::processEvents();

        // Only the program takes them: dropped on the canvas they are refused.
        QCOMPARE(formats, (QStringList{"pelmora:ovrela_internal", "pelmora:ovrela",
                                       "pelmora:ovrela_moved"}));
        QCOMPARE(Names(kit.List()), names);
        // A deletion or a move within the list is one undo step; anything that leaves ABCD adds
        // none.
        QCOMPARE(kit.Steps(), steps + (names == u"ABCD" ? 0 : 1));
    }

    // A confirmation that comes once the document has moved on deletes
    // nothing: the layers it would name are not those that were dragged.
    void aLateConfirmationAfterAnEditDeletesNothing() {
        ListKit kit("R:A R:B R:C");
        // B, layer 2, is dragged from row 1.
        kit.Select({2});
        QPointer<QMimeData> dragged;
        kit.pane.runDrag = [&](QDrag& drag) {
            dragged = drag.mimeData();
            return Qt::MoveAction;
        };
        const QPoint start = kit.RowRect(1).center();
        QTest::mousePress(kit.Viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(kit.Viewport(), start + QPoint(0, 5));
        QTest::mouseMove(kit.Viewport(), start + QPoint(0, 30));
        QTest::mouseRelease(kit.Viewport(), Qt::LeftButton, {}, start + QPoint(0, 30));
        QVERIFY(dragged);
        // SendToBack puts the selected B behind A, so the list is no longer the one the drag
        // named.
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) { list.SendToBack(); });
        dragged->data(moveConfirmationFormat);
        QCoreApplication::processEvents();
        // The late confirmation deleted nothing, and the edit's order stands.
        QCOMPARE(Names(kit.List()), QStringLiteral("BAC"));
    }

    void aRightButtonDragStartsADragAndNoMenu() {
        ListKit kit("R:A R:B");
        int drags = 0;
        kit.pane.runDrag = [&](QDrag&) {
            ++drags;
            return Qt::IgnoreAction;
        };
        const QPoint start = kit.RowRect(1).center();
        // The press alone selects row 1, which is layer 1.
        QTest::mousePress(kit.Viewport(), Qt::RightButton, {}, start);
        // The press selected the row under it.
        QCOMPARE(Selection(kit.List()), QList<uint32_t>{1});
        QTest::mouseMove(kit.Viewport(), start + QPoint(0, 30));
        QTest::mouseRelease(kit.Viewport(), Qt::RightButton, {}, start + QPoint(0, 30));
        // Exactly one drag started, and releasing the right button after it opens no menu.
        QCOMPARE(drags, 1);
        QVERIFY(!QApplication::activePopupWidget());
    }
};

VITRELLE_TEST(TestLayerListView);
#include "tst_LayerListView.moc"
