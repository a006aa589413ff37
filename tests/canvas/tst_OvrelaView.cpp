/*
 * Tests for the canvas view: the view bar's zoom and checker-pattern combo boxes, how zoom
 * choices, fits and new documents reach the canvas geometry, Alt+arrow nudging, the effect of
 * update hints, and shortcuts turning into window commands. Each slot builds its own CanvasKit,
 * acts through Qt Test key clicks or hand-emitted combo signals, and then checks the controller's
 * geometry, the settings and store, or the bar's lists. The data-driven slots pair a _data
 * function with rows read back by QFETCH. Several checks lean on the zoom list's order shown in
 * barLists: eleven levels, then the two fit entries at indices 11 and 12.
 */
#include "CanvasFixtures.h"
#include "common/TestRegistry.h"

#include "canvas/OvrelaViewBar.h"
#include "gui/CommandIds.h"
#include "gui/Shortcuts.h"
#include "gui/ZoomLevels.h"
#include "render/CheckerPattern.h"

#include <QComboBox>

using namespace fixtures;

namespace {

// Keeps the commands posted to a window.
class CommandCatcher : public QObject {
public:
    // Records the command of every CCommandEvent and returns false, so the event still reaches the
    // window; returning true would swallow the commands the test expects the window to get.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == CCommandEvent::type)
            commands << static_cast<CCommandEvent*>(event)->command;
        return false;
    }
    // Commands in arrival order; shortcutsReachTheWindow compares the whole list, so both the
    // order and any duplicates matter.
    QList<int> commands;
};

// The key goes to the canvas control itself rather than the view, so the control's own key
// handling receives it.
void PressKey(CanvasKit& kit, Qt::Key key, Qt::KeyboardModifiers keys) {
    QTest::keyClick(&kit.Ctrl(), key, keys);
}

// Gathers every entry's text in index order; an empty combo gives an empty list.
QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

} // namespace

// The view: its bar's zoom and pattern lists and what the document's hints
// do to the canvas.
class TestOvrelaView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The zoom list's order fixes the indices used elsewhere: 100% is index 3, 200% is index 4,
    // 400% is index 6, and the fit entries are 11 and 12. The default pattern "中" is index 1.
    void barLists() {
        CanvasKit kit;
        const COvrelaViewBar& bar = *kit.view->Bar();
        QCOMPARE(Items(bar.ZoomList()),
                 QStringList({"12.5%", "25%", "50%", "100%", "200%", "300%", "400%", "500%", "600%",
                              "700%", "800%", "ウィンドウに合わせる", "選択レイヤーに合わせる"}));
        QCOMPARE(bar.ZoomList()->currentText(), QStringLiteral("100%"));
        QCOMPARE(Items(bar.PatternList()), QStringList({"明", "中", "暗", "赤", "緑", "青"}));
        QCOMPARE(bar.PatternList()->currentText(), QStringLiteral("中"));
    }

    void choosingAZoom() {
        CanvasKit kit;
        kit.AddFill({0, 0, 2000, 2000});
        // Down moves the combo one entry, from 100% at index 3 to 200% at index 4, and the canvas
        // takes up ZoomIndex 4.
        QTest::keyClick(kit.view->Bar()->ZoomList(), Qt::Key_Down);
        QCOMPARE(kit.Ctrl().Geometry().ZoomIndex(), 4);
        QCOMPARE(kit.view->Bar()->ZoomList()->currentText(), QStringLiteral("200%"));
    }

    // The canvas reports its zoom; the bar only shows it.
    void zoomReportOnlyShows() {
        CanvasKit kit;
        // Index 6 is 400%. The bar shows it, but the canvas stays at its default index 3, which
        // proves the report is not sent back to the canvas as a new zoom.
        QCOMPARE(SendAppMessage(kit.view->Bar(), ZoomChangedMessage{6}), 0);
        QCOMPARE(kit.view->Bar()->ZoomList()->currentText(), QStringLiteral("400%"));
        QCOMPARE(kit.Ctrl().Geometry().ZoomIndex(), 3);
    }

    void choosingAPatternRepaintsAndIsRemembered() {
        CanvasKit kit;
        // Renders once first, so the dirty flag checked later can only come from the pattern
        // change.
        kit.Grab();
        QTest::keyClick(kit.view->Bar()->PatternList(), Qt::Key_Down);
        QCOMPARE(kit.settings.checkerPatternIndex, 2);
        // The -1 default tells a missing key apart from a stored 2.
        QCOMPARE(kit.store.ReadInt(sectionSettings, settingsKey::checkerPattern, -1), 2);
        QVERIFY(kit.Ctrl().IsCompositeDirty());
        const CCheckerPatternColors& dark = kit.settings.checkerPatterns[2];
        QCOMPARE(dark.name, QStringLiteral("暗"));
        // The top-left pixel takes the dark pattern's color2, passed through CheckerColor before
        // comparing.
        QCOMPARE(kit.Grab().pixel(0, 0), CheckerColor(dark.color2).rgb());
    }

    // The settings pages say so when the patterns changed; the bar's own
    // choice does not refill the list.
    void patternsAreReadAgainAfterTheSettingsPages() {
        // The name is changed in the settings directly. LayoutChangedMessage{false} leaves "明" in
        // place, while {true} refills the list from the settings, and the current index stays at 1
        // across the refill.
        CanvasKit kit;
        kit.settings.checkerPatterns[0].name = QStringLiteral("白");
        SendToDescendants(kit.view.get(), LayoutChangedMessage{false});
        QCOMPARE(kit.view->Bar()->PatternList()->itemText(0), QStringLiteral("明"));
        SendToDescendants(kit.view.get(), LayoutChangedMessage{true});
        QCOMPARE(kit.view->Bar()->PatternList()->itemText(0), QStringLiteral("白"));
        QCOMPARE(kit.view->Bar()->PatternList()->currentIndex(), 1);
    }

    void newDocumentStartsAfresh() {
        CanvasKit kit;
        QImage picture(400, 300, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        kit.AddImage(picture);
        kit.AddImage(picture, {1000, 1000});
        kit.Ctrl().verticalScrollBar()->setValue(200);
        kit.Grab();
        // Checks that the cache really was filled, or the emptiness check after the reset would
        // prove nothing.
        QVERIFY(!kit.Ctrl().ResizeCache().Entries().empty());
        // The default zoom changes only now, so only the reset can bring in index 4, which shows
        // as "200%".
        kit.settings.defaultZoomIndex = 4;
        kit.doc.InitialUpdateAllViews();
        QCOMPARE(kit.Ctrl().Geometry().ZoomIndex(), 4);
        QCOMPARE(kit.Ctrl().Geometry().ScrollPosition(), QPoint(0, 0));
        QCOMPARE(kit.Ctrl().verticalScrollBar()->value(), 0);
        QVERIFY(kit.Ctrl().ResizeCache().Entries().empty());
        QCOMPARE(kit.view->Bar()->ZoomList()->currentText(), QStringLiteral("200%"));
    }

    // The bar's fit entries: the whole canvas, shown at a zoom between the
    // levels, or the selected layer, at the largest level that holds it.
    void fitFromTheBar_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("between");
        // Entry 11 fits the window and entry 12 fits the selected layers, following barLists'
        // order.
        QTest::newRow("window") << 11 << true;
        QTest::newRow("selected layers") << 12 << false;
    }
    void fitFromTheBar() {
        QFETCH(int, entry);
        QFETCH(bool, between);
        CanvasKit kit;
        // The 3000 × 2000 fill is wider than the view; the 60 × 40 fill is layer 2, the one
        // selected.
        kit.AddFill({0, 0, 3000, 2000});
        kit.AddFill({1500, 1200, 60, 40});
        kit.Select({2});
        QComboBox* list = kit.view->Bar()->ZoomList();
        list->setCurrentIndex(entry);
        // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice,
        // so the test emits it by hand.
        Q_EMIT list->activated(entry);
        const CCanvasGeometry& g = kit.Ctrl().Geometry();
        QCOMPARE(g.FreeFactor().has_value(), between);
        if (between) {
            QVERIFY(g.Factor() < 0.25f);
            QCOMPARE(g.MaxScroll(ScrollAxis::Horizontal), 0);
            QCOMPARE(g.MaxScroll(ScrollAxis::Vertical), 0);
            // Index -1 means no entry is current, so the combo shows its placeholder text, the
            // free factor's label, instead.
            QCOMPARE(list->currentIndex(), -1);
            QCOMPARE(list->placeholderText(), FreeZoomLabel(g.Factor()));
        } else {
            QVERIFY(g.Factor() > 1.0f);
            QCOMPARE(list->currentText(), ZoomLabel(g.ZoomIndex()));
            const QRect client(QPoint(), kit.Viewport()->size());
            // The selected layer's top-left corner (1500, 1200) and bottom-right corner (1560,
            // 1240) must both map inside the viewport.
            QVERIFY(client.contains(kit.At(1500, 1200)));
            QVERIFY(client.contains(kit.At(1560, 1240)));
        }
        // A level chosen again leaves the fit.
        list->setCurrentIndex(zoomIndex100);
        // Choosing index 100% clears the free factor and returns to an exact 1.0.
        Q_EMIT list->activated(zoomIndex100);
        QVERIFY(!g.FreeFactor());
        QCOMPARE(g.Factor(), 1.0f);
    }

    void fitSelectionNeedsALayer() {
        CanvasKit kit;
        kit.AddFill({0, 0, 3000, 2000});
        // Only index 0 is selected, not either added fill (the fill is index 1), so fitting the
        // selection is refused.
        kit.Select({0});
        QVERIFY(!kit.Ctrl().CanFitSelection());
        QComboBox* list = kit.view->Bar()->ZoomList();
        list->setCurrentIndex(12);
        // The fit entry is ignored: the factor stays 1.0 and the combo falls back to the canvas's
        // level.
        Q_EMIT list->activated(12);
        QCOMPARE(kit.Ctrl().Geometry().Factor(), 1.0f);
        // The bar goes back to the zoom the canvas kept.
        QCOMPARE(list->currentText(), QStringLiteral("100%"));
        kit.Select({0, 1});
        QVERIFY(kit.Ctrl().CanFitSelection());
    }

    // Pictures larger than the view start fitted once the canvas is shown;
    // smaller ones keep their zoom.
    void startsFittedWhenLarger_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("larger") << QSize(3000, 2000) << true;
        QTest::newRow("smaller") << QSize(200, 100) << false;
    }
    void startsFittedWhenLarger() {
        QFETCH(QSize, size);
        QFETCH(bool, fitted);
        CanvasKit kit;
        // The view is hidden, so FitWhenShownIfLarger has to wait: the factor is still 1.0 right
        // after the call.
        kit.view->hide();
        kit.AddFill(QRect(QPoint(), size));
        kit.Ctrl().FitWhenShownIfLarger();
        QCOMPARE(kit.Ctrl().Geometry().Factor(), 1.0f);
        kit.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(kit.view.get()));
        // Lets events queued by the show run before the factor is read.
        QCoreApplication::processEvents();
        QCOMPARE(kit.Ctrl().Geometry().Factor() < 1.0f, fitted);
        // Neither case scrolls horizontally: the large picture because it is fitted, the 200 × 100
        // one because it fits at 100%.
        QCOMPARE(kit.Ctrl().Geometry().MaxScroll(ScrollAxis::Horizontal), 0);
    }

    // Alt+arrow moves the selected layers, with Shift by ten; quick presses
    // are one undo step. Plain arrows still scroll.
    void nudgeKeys() {
        CanvasKit kit;
        kit.AddFill({0, 0, 3000, 2000});
        kit.AddFill({100, 50, 20, 20});
        kit.Select({2});
        const int steps = kit.Steps();
        // Two Alt+Right presses move x by 2 and Alt+Shift+Down moves y by 10, so (100, 50) goes to
        // (102, 60). The three quick presses add only one step.
        PressKey(kit, Qt::Key_Right, Qt::AltModifier);
        PressKey(kit, Qt::Key_Right, Qt::AltModifier);
        PressKey(kit, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(RectOf(*kit.Layer(2)).topLeft(), QPoint(102, 60));
        QCOMPARE(kit.Steps(), steps + 1);
        QCOMPARE(kit.Ctrl().Geometry().ScrollPosition(), QPoint(0, 0));
        // Without Alt the arrow scrolls by one lineStep from 0 and leaves the layer where it is.
        PressKey(kit, Qt::Key_Right, Qt::NoModifier);
        QCOMPARE(RectOf(*kit.Layer(2)).topLeft(), QPoint(102, 60));
        QCOMPARE(kit.Ctrl().Geometry().Scroll(ScrollAxis::Horizontal), CCanvasGeometry::lineStep);
        // One Undo takes back all three nudges, back to (100, 50).
        kit.doc.Undo();
        QCOMPARE(RectOf(*kit.Layer(2)).topLeft(), QPoint(100, 50));
    }

    void hints_data() {
        QTest::addColumn<int>("hint");
        QTest::addColumn<bool>("rendered");
        // A selection hint only redraws the frames, so neither the composite nor the scroll range
        // is updated.
        QTest::newRow("selection: only the frames") << int(HINT_SELECTION) << false;
        QTest::newRow("properties") << int(HINT_PROPERTIES) << true;
        QTest::newRow("structure") << int(HINT_STRUCTURE) << true;
        QTest::newRow("all") << int(HINT_ALL) << true;
    }
    void hints() {
        QFETCH(int, hint);
        QFETCH(bool, rendered);
        CanvasKit kit;
        kit.AddFill({0, 0, 50, 50});
        kit.Grab();
        // Written straight into the list rather than through an edit, so the canvas learns of the
        // 3000 width only from the hint; hints that rerender then produce a horizontal scroll
        // range.
        kit.List()->layers[1]->width = 3000; // told only by the hint
        kit.doc.UpdateAllViews(nullptr, hint);
        QCOMPARE(kit.Ctrl().IsCompositeDirty(), rendered);
        QCOMPARE(kit.Ctrl().Geometry().MaxScroll(ScrollAxis::Horizontal) > 0, rendered);
    }

    void shortcutsReachTheWindow() {
        CanvasKit kit;
        CommandCatcher catcher;
        kit.view->installEventFilter(&catcher);
        // Ctrl+Z on the canvas and Delete on the zoom combo must give ID_EDIT_UNDO and then
        // ID_EDIT_CLEAR, in that order.
        QTest::keyClick(&kit.Ctrl(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(kit.view->Bar()->ZoomList(), Qt::Key_Delete);
        // Delivers queued command events to the filter before the list is compared.
        QApplication::processEvents();
        QCOMPARE(catcher.commands, (QList<int>{ID_EDIT_UNDO, ID_EDIT_CLEAR}));
    }
};

VITRELLE_TEST(TestOvrelaView);
#include "tst_OvrelaView.moc"
