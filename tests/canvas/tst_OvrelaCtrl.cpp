/*
 * Drives the canvas control's scrolling and zooming with wheel events, scroll bar actions, key
 * clicks and app messages sent to a CanvasKit, and reads the results back from the control's
 * geometry: ScrollPosition, ZoomIndex, DocPointAt and ClientSize. Most tests first call MakeLarge
 * so the document outgrows the window and the scroll bars have a range to move in.
 */
#include "CanvasFixtures.h"
#include "common/TestRegistry.h"

#include "canvas/OvrelaViewBar.h"

#include <QComboBox>
#include <QWheelEvent>

using namespace fixtures;

namespace {

// Builds a purely vertical wheel event, with the angle delta in y and no pixel delta, and sends it
// straight to the viewport, so its effect is complete when the call returns.
void Wheel(CanvasKit& kit, QPoint at, int delta, Qt::KeyboardModifiers keys = {}) {
    QWheelEvent wheel(at, kit.Viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(kit.Viewport(), &wheel);
}

QPoint Scroll(const CanvasKit& kit) {
    return kit.Ctrl().Geometry().ScrollPosition();
}

int Zoom(const CanvasKit& kit) {
    return kit.Ctrl().Geometry().ZoomIndex();
}

} // namespace

// The canvas's window messages, scroll bars, wheel and keys.
class TestOvrelaCtrl : public QObject {
    Q_OBJECT

    // A document far larger than the window.
    static void MakeLarge(CanvasKit& kit) {
        kit.AddFill({0, 0, 3000, 2000});
        QApplication::processEvents(); // the scroll bars show
    }

private Q_SLOTS:
    void ctrlWheelZoomsAboutThePointer() {
        CanvasKit kit;
        MakeLarge(kit);
        QTest::mouseClick(kit.Viewport(), Qt::LeftButton); // takes the focus
        kit.Ctrl().verticalScrollBar()->setValue(300);
        const QPoint at(200, 150);
        const QPoint under = kit.Ctrl().Geometry().DocPointAt(at);
        Wheel(kit, at, 120, Qt::ControlModifier);
        // The point under the pointer is checked again after the zoom, so the scroll must have
        // moved to keep that document point fixed.
        QCOMPARE(Zoom(kit), 4);
        QCOMPARE(kit.Ctrl().Geometry().DocPointAt(at), under);
        QCOMPARE(kit.view->Bar()->ZoomList()->currentText(), QStringLiteral("200%"));
        Wheel(kit, at, -240, Qt::ControlModifier); // one step a message, whatever its size
        QCOMPARE(Zoom(kit), 3);
    }

    void ctrlWheelStopsAtTheLimits_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("delta");
        QTest::newRow("800 %") << 10 << 120;
        QTest::newRow("12.5 %") << 0 << -120;
    }
    // Rows start at index 10 and wheel up, or at index 0 and wheel down; one step past either end
    // changes neither the zoom index nor the scroll position.
    void ctrlWheelStopsAtTheLimits() {
        QFETCH(int, zoom);
        QFETCH(int, delta);
        CanvasKit kit;
        MakeLarge(kit);
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{zoom});
        kit.Ctrl().verticalScrollBar()->setValue(40);
        const QPoint before = Scroll(kit);
        Wheel(kit, {100, 100}, delta, Qt::ControlModifier);
        QCOMPARE(Zoom(kit), zoom);
        QCOMPARE(Scroll(kit), before);
    }

    // Scrolling is proportional at 24 units per 120 of delta: -120 gives 24; -40, a third of a
    // notch, adds 8 for 32; +4 would be 0.8 and moves nothing; +1200 is 240 units up and stops at
    // 0.
    void wheelScrolls24UnitsANotch() {
        CanvasKit kit;
        MakeLarge(kit);
        Wheel(kit, {100, 100}, -120);
        QCOMPARE(Scroll(kit), QPoint(0, 24));
        QCOMPARE(kit.Ctrl().verticalScrollBar()->value(), 24);
        Wheel(kit, {100, 100}, -40);
        QCOMPARE(Scroll(kit), QPoint(0, 32));
        Wheel(kit, {100, 100}, 4);
        QCOMPARE(Scroll(kit), QPoint(0, 32));
        Wheel(kit, {100, 100}, 1200);
        QCOMPARE(Scroll(kit), QPoint(0, 0));
    }

    // SetZoomMessage answers 1, and a zoom change keeps both the document point at the client's
    // top-left and the scroll bar values, so the scroll stays in document pixels at any zoom.
    void setZoomKeepsTheClientOrigin() {
        CanvasKit kit;
        MakeLarge(kit);
        kit.Ctrl().horizontalScrollBar()->setValue(250);
        kit.Ctrl().verticalScrollBar()->setValue(100);
        const QPoint origin = kit.Ctrl().Geometry().DocPointAt({0, 0});
        QCOMPARE(SendAppMessage(&kit.Ctrl(), SetZoomMessage{3}), 1);
        QCOMPARE(Scroll(kit), QPoint(250, 100));
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{6});
        QCOMPARE(Zoom(kit), 6);
        QCOMPARE(kit.Ctrl().Geometry().DocPointAt({0, 0}), origin);
        QCOMPARE(kit.Ctrl().horizontalScrollBar()->value(), 250);
    }

    void scrollBarsFollowTheDocument() {
        CanvasKit kit;
        QScrollBar* bar = kit.Ctrl().horizontalScrollBar();
        QCOMPARE(bar->maximum(), 0);
        MakeLarge(kit);
        const int client = kit.Ctrl().Geometry().ClientSize().width();
        // The scrollable width is the document's 3000 plus 16, and the maximum is that less the
        // client width plus 1, so a 600-pixel client gives 2417.
        QCOMPARE(bar->maximum(), 3016 - client + 1);
        QCOMPARE(bar->pageStep(), client);
        bar->setValue(bar->maximum());
        // A smaller document pulls the position back.
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) { list.layers[1]->width = 800; });
        // Shrinking layer 1 to 800 through DoEdit makes the total 816; the position, left at the
        // old maximum, is pulled back to the new one.
        QCOMPARE(bar->maximum(), 816 - client + 1);
        QCOMPARE(Scroll(kit).x(), 816 - client + 1);
    }

    // A single step is 8 units and a page step is the client height; ToMaximum and ToMinimum reach
    // the bar's ends.
    void scrollBarCommands() {
        CanvasKit kit;
        MakeLarge(kit);
        QScrollBar* bar = kit.Ctrl().verticalScrollBar();
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(Scroll(kit).y(), 8);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        const int client = kit.Ctrl().Geometry().ClientSize().height();
        QCOMPARE(Scroll(kit).y(), 8 + client);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(Scroll(kit).y(), bar->maximum());
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(Scroll(kit).y(), 0);
        // At 400 % a page is the client's height in document pixels: four screens.
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{6});
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(Scroll(kit).y(), client);
        QCOMPARE(bar->value(), client);
    }

    // Each arrow key moves 8 units: two Downs and a Right give (8, 16), then Up and two Lefts give
    // (0, 8), with the second Left stopping at 0.
    void arrowKeysScroll() {
        CanvasKit kit;
        MakeLarge(kit);
        QTest::keyClick(&kit.Ctrl(), Qt::Key_Down);
        QTest::keyClick(&kit.Ctrl(), Qt::Key_Down);
        QTest::keyClick(&kit.Ctrl(), Qt::Key_Right);
        QCOMPARE(Scroll(kit), QPoint(8, 16));
        QTest::keyClick(&kit.Ctrl(), Qt::Key_Up);
        QTest::keyClick(&kit.Ctrl(), Qt::Key_Left);
        QTest::keyClick(&kit.Ctrl(), Qt::Key_Left);
        QCOMPARE(Scroll(kit), QPoint(0, 8));
        QTest::keyClick(&kit.Ctrl(), Qt::Key_PageDown);
        QCOMPARE(Scroll(kit).y(), 8 + kit.Ctrl().Geometry().ClientSize().height());
    }

    void layoutChangedRendersAgain() {
        CanvasKit kit;
        kit.AddFill({0, 0, 50, 50});
        kit.Grab();
        QVERIFY(!kit.Ctrl().IsCompositeDirty());
        // A change no view was told of shows after the message.
        kit.List()->layers[1]->width = 2000;
        // The layer was widened on the list directly, outside DoEdit, so only this message makes
        // the control mark its composite dirty and recompute the scroll range; it answers 1.
        QCOMPARE(SendAppMessage(&kit.Ctrl(), LayoutChangedMessage{false}), 1);
        QVERIFY(kit.Ctrl().IsCompositeDirty());
        QVERIFY(kit.Ctrl().Geometry().MaxScroll(ScrollAxis::Horizontal) > 0);
    }
};

VITRELLE_TEST(TestOvrelaCtrl);
#include "tst_OvrelaCtrl.moc"
