/*
 * Drives overlay mode through a full frame built on temporary settings. The overlay command moves
 * the canvas pane out of the frame's outer splitter into the mode's own window, and back into the
 * same slot with the same sizes. Control+Shift with the wheel changes an opacity that is saved and
 * read by the next frame on the same store. A command posted from the canvas still reaches the
 * frame, and the tray menu mirrors and runs the catalog's commands. Each test makes its own
 * TempSettings and FrameKit, so only the store links two frames within one test.
 */
#include "app/MainFrame.h"
#include "app/OverlayMode.h"
#include "common/AppFixtures.h"
#include "common/TestRegistry.h"
#include "gui/CommandCatalog.h"
#include "gui/CommandIds.h"
#include "gui/Shortcuts.h"

#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QWheelEvent>

using namespace fixtures;

// Overlay mode in the window program: the canvas moves into a window of its
// own and back to where it was, the opacity is kept, and the canvas's keys
// still reach the frame's commands.
class TestOverlayMode : public QObject {
    Q_OBJECT

    static void Wheel(QWidget* over, int notches, Qt::KeyboardModifiers held) {
        // Builds a vertical wheel event at local point (10,10) with an angle delta of 120 per
        // notch, the usual step for one wheel click, so 2 notches give 240. It is sent straight to
        // the widget rather than queued, so its effect can be checked as soon as this returns.
        QWheelEvent wheel(QPointF(10, 10), over->mapToGlobal(QPointF(10, 10)), {},
                          QPoint(0, notches * 120), Qt::NoButton, held, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(over, &wheel);
    }

private Q_SLOTS:
    void enterAndLeaveKeepTheLayout() {
        TempSettings temp;
        FrameKit kit(temp.store);
        // A fixed geometry gives the splitter real sizes to record, so the check after leaving
        // covers the layout and not only the order.
        kit.frame->setGeometry(40, 40, 1000, 700);
        kit.frame->show();
        QSplitter* outer = kit.frame->OuterSplitter();
        QWidget* canvas = kit.frame->GetPanes().view;
        // The canvas's slot and the splitter's sizes are taken before entering, to prove that
        // leaving restores both exactly.
        const int index = outer->indexOf(canvas);
        const QList<int> sizes = outer->sizes();

        // Running the same command a second time, below, toggles the mode off again.
        QVERIFY(kit.commands.Run(ID_OVERLAY_MODE));
        COverlayMode& overlay = kit.frame->Overlay();
        QVERIFY(overlay.IsOn());
        QCOMPARE(canvas->window(), overlay.OverlayWindow());
        QVERIFY(!kit.frame->isVisible());
        QVERIFY(overlay.Handle()->isVisible());
        QVERIFY(kit.commands.State(ID_OVERLAY_MODE).checked);
        // Click-through is enabled only while the mode is on; after leaving it is disabled again.
        QVERIFY(kit.commands.State(ID_OVERLAY_CLICK_THROUGH).enabled);

        QVERIFY(kit.commands.Run(ID_OVERLAY_CLICK_THROUGH));
        QVERIFY(overlay.ClickThrough());
        QVERIFY(overlay.OverlayWindow()->windowFlags() & Qt::WindowTransparentForInput);

        QVERIFY(kit.commands.Run(ID_OVERLAY_MODE));
        QVERIFY(!overlay.IsOn());
        // Leaving also turns click-through off, so the next entry starts with clicks caught.
        QVERIFY(!overlay.ClickThrough());
        QCOMPARE(canvas->window(), kit.frame.get());
        QCOMPARE(outer->indexOf(canvas), index);
        QCOMPARE(outer->sizes(), sizes);
        QVERIFY(kit.frame->isVisible());
        QVERIFY(!kit.commands.State(ID_OVERLAY_CLICK_THROUGH).enabled);
    }

    void opacity_data() {
        QTest::addColumn<int>("notches");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("opacity");
        const int both = Qt::ControlModifier | Qt::ShiftModifier;
        // The rows fit a default of 60 and 5 per notch: 60 + 2×5 = 70, 60 − 5 = 55, with the value
        // clamped to 10..100. With Control alone the wheel leaves it at 60.
        QTest::newRow("up two notches") << 2 << both << 70;
        QTest::newRow("down a notch") << -1 << both << 55;
        QTest::newRow("never above full") << 20 << both << 100;
        QTest::newRow("never below a tenth") << -20 << both << 10;
        QTest::newRow("Ctrl alone leaves it") << 2 << int(Qt::ControlModifier) << 60;
    }
    void opacity() {
        QFETCH(int, notches);
        QFETCH(int, modifiers);
        QFETCH(int, opacity);
        TempSettings temp;
        {
            FrameKit kit(temp.store);
            kit.frame->show();
            COverlayMode& overlay = kit.frame->Overlay();
            overlay.Enter();
            Wheel(kit.frame->GetPanes().view, notches, Qt::KeyboardModifiers(modifiers));
            QCOMPARE(overlay.Opacity(), opacity);
            // The window keeps its opacity in 8 bits.
            QVERIFY(qAbs(overlay.OverlayWindow()->windowOpacity() - opacity / 100.0) < 0.005);
        }
        // The next run starts at the opacity left.
        FrameKit again(temp.store);
        // The first frame was destroyed at the closing brace, so the opacity must have reached the
        // store by then for a new frame on it to read the value.
        QCOMPARE(again.frame->Overlay().Opacity(), opacity);
    }

    // A key on the canvas posts its command to the canvas's window, which is
    // the overlay now: the frame still runs it.
    void canvasKeysStillRunCommands() {
        TempSettings temp;
        FrameKit kit(temp.store);
        kit.frame->show();
        kit.frame->Overlay().Enter();
        const int layers = kit.doc.Current()->Count();
        // The command is posted, not sent, so the queue must be processed before the layer count
        // can change.
        PostCommand(kit.frame->GetPanes().view, ID_ADD_RECT_FILL);
        QCoreApplication::processEvents();
        QCOMPARE(kit.doc.Current()->Count(), layers + 1);
    }

    // The tray's menu holds the catalog's commands and shows their states;
    // choosing one runs it.
    void trayMenuRunsTheCommands() {
        TempSettings temp;
        FrameKit kit(temp.store);
        kit.frame->show();
        COverlayMode& overlay = kit.frame->Overlay();
        // The tray menu exists only while the mode is on.
        QVERIFY(!overlay.TrayMenu());
        overlay.Enter();
        QMenu* menu = overlay.TrayMenu();
        QVERIFY(menu);
        QStringList texts;
        QAction* clickThrough = nullptr;
        QAction* leave = nullptr;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            if (action->data().toInt() == ID_OVERLAY_CLICK_THROUGH)
                clickThrough = action;
            if (action->data().toInt() == ID_OVERLAY_MODE)
                leave = action;
        }
        // The empty text is the separator before the leave entry; the order of the entries is part
        // of what is checked.
        QCOMPARE(texts,
                 QStringList({CommandText(ID_OVERLAY_CLICK_THROUGH), CommandText(ID_CAPTURE_SCREEN),
                              QString(), CommandText(ID_OVERLAY_MODE)}));
        QVERIFY(clickThrough && clickThrough->isCheckable() && !clickThrough->isChecked());
        QVERIFY(leave && leave->isChecked());

        // trigger runs the command through the menu's action; processEvents lets any queued
        // handling finish before the check.
        clickThrough->trigger();
        QCoreApplication::processEvents();
        QVERIFY(overlay.ClickThrough());
        QVERIFY(clickThrough->isChecked());
        // The key and the handle change it too: the menu follows.
        overlay.SetClickThrough(false);
        // SetClickThrough updates the check without a turn of the event loop, so the menu follows
        // the mode's state directly.
        QVERIFY(!clickThrough->isChecked());

        leave->trigger();
        QCoreApplication::processEvents();
        QVERIFY(!overlay.IsOn());
        QVERIFY(kit.frame->isVisible());
    }

    // Closing the frame (the exit command) first puts the canvas back.
    void closingLeavesTheMode() {
        TempSettings temp;
        FrameKit kit(temp.store);
        kit.frame->show();
        kit.frame->Overlay().Enter();
        // close returns true only if the frame accepted the close, and by then the mode must have
        // handed the canvas back to the frame.
        QVERIFY(kit.frame->close());
        QVERIFY(!kit.frame->Overlay().IsOn());
        QCOMPARE(kit.frame->GetPanes().view->window(), kit.frame.get());
    }
};

VITRELLE_TEST(TestOverlayMode);
#include "tst_OverlayMode.moc"
