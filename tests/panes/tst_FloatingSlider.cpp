/*
 * Tests of CFloatingSliderTriggerCtrl and CFloatingSliderDialog. Clicking a trigger beside a
 * CEditX opens a slider popup that shows the field's number. Moving the slider writes the field,
 * and a held thumb is reported to the MessageProbe owner as one drag begin and one drag end. Each
 * test builds its own SliderKit and either deletes the dialog or waits for it to close itself,
 * watching through QPointer. The data rows fit one mapping: position = 10000 − 100 × value,
 * clamped to 0..10000, with text that is not a number at the bottom.
 */
#include "PaneFixtures.h"
#include "common/TestRegistry.h"
#include "panes/FloatingSlider.h"

#include <QApplication>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>

using namespace fixtures;

namespace {

// A main window with a field, its owner and a trigger beside it.
struct SliderKit {
    SliderKit() {
        main.setGeometry(100, 100, 600, 500);
        owner = new MessageProbe(&main);
        field = new CEditX(1028, &main);
        field->setGeometry(10, 10, 80, 24);
        // The trigger is given both the field it reads and writes and the owner it notifies, apart
        // from its parent window.
        trigger = new CFloatingSliderTriggerCtrl(field, owner, &main);
        trigger->setGeometry(90, 10, 24, 24);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }
    // The dialog is found through OpenSlider after a real click, so each test goes through the
    // trigger's own click handling.
    CFloatingSliderDialog* Open(const QString& text) {
        field->setText(text);
        QTest::mouseClick(trigger, Qt::LeftButton);
        return trigger->OpenSlider();
    }
    QList<qintptr> Notifications() const { return owner->Firsts(); }

    QWidget main;
    MessageProbe* owner = nullptr;
    CEditX* field = nullptr;
    CFloatingSliderTriggerCtrl* trigger = nullptr;
};

// Builds the style option the way QSlider does internally, so the rectangle the style returns for
// the handle is the one drawn, and a press at its centre grabs the thumb.
QPoint HandleCentre(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    // A vertical slider counts as upside down unless its appearance is inverted; a horizontal one
    // counts as upside down only when inverted.
    option.upsideDown = slider->invertedAppearance() ? slider->orientation() == Qt::Horizontal
                                                     : slider->orientation() == Qt::Vertical;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

} // namespace

class TestFloatingSlider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QCursor::setPos(0, 0); }

    void thumbShowsTheField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::newRow("above the maximum: top") << "150" << 0;
        QTest::newRow("maximum: top") << "100" << 0;
        QTest::newRow("not a number: bottom") << "abc" << 10000;
        QTest::newRow("below the minimum: bottom") << "-5" << 10000;
        // 25.5 gives 10000 − 2550 = 7450.
        QTest::newRow("a quarter") << "25.5" << 7450;
    }
    void thumbShowsTheField() {
        QFETCH(QString, text);
        QFETCH(int, position);
        SliderKit kit;
        CFloatingSliderDialog* slider = kit.Open(text);
        QVERIFY(slider);
        QCOMPARE(slider->Slider()->value(), position);
        QCOMPARE(kit.field->text(), text); // opening writes nothing
        delete slider;
    }

    // The thumb drag writes the field the ordinary way and is told as one
    // begin and one end.
    void dragWritesTheFieldBetweenBeginAndEnd() {
        SliderKit kit;
        QStringList written;
        connect(kit.field, &QLineEdit::textChanged, kit.field,
                [&](const QString& text) { written << text; });
        CFloatingSliderDialog* slider = kit.Open("100");
        QSlider* bar = slider->Slider();
        // With the slider down, each position is a drag step; begin must be sent once, at the
        // first step, and end only on release.
        bar->setSliderDown(true);
        for (int position : {1000, 3000, 5000}) {
            bar->setSliderPosition(position);
            QCOMPARE(kit.Notifications(), QList<qintptr>{SLIDER_DRAG_BEGINS});
        }
        bar->setSliderDown(false);
        QCOMPARE(kit.field->text(), QStringLiteral("50.000000"));
        // "100" comes from Open's setText; then positions 1000, 3000 and 5000 give 100 − 10 = 90,
        // 70 and 50, written with six decimals.
        QCOMPARE(written, (QStringList{"100", "90.000000", "70.000000", "50.000000"}));
        QCOMPARE(kit.Notifications(), (QList<qintptr>{SLIDER_DRAG_BEGINS, SLIDER_DRAG_ENDS}));
        delete slider;
    }

    void mouseDragOfTheThumb() {
        SliderKit kit;
        CFloatingSliderDialog* slider = kit.Open("100");
        QSlider* bar = slider->Slider();
        QVERIFY(QTest::qWaitForWindowExposed(slider));
        const QPoint thumb = HandleCentre(bar);
        QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
        // Dragging 80 pixels down moves toward the bottom, the minimum, so the number must fall
        // below 100.
        QTest::mouseMove(bar, thumb + QPoint(0, 40));
        QTest::mouseMove(bar, thumb + QPoint(0, 80));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, 80));
        QCOMPARE(kit.Notifications(), (QList<qintptr>{SLIDER_DRAG_BEGINS, SLIDER_DRAG_ENDS}));
        QVERIFY(kit.field->GetNumber() < 100);
        delete slider;
    }

    // A click in the channel or a key changes the number without begin or end.
    void stepsWithoutADrag() {
        SliderKit kit;
        CFloatingSliderDialog* slider = kit.Open("50");
        QTest::keyClick(slider->Slider(), Qt::Key_Up);
        QVERIFY(kit.field->GetNumber() > 50);
        QVERIFY(kit.Notifications().isEmpty());
        delete slider;
    }

    void secondClickWhileOpenIsIgnored() {
        SliderKit kit;
        CFloatingSliderDialog* first = kit.Open("10");
        QTest::mouseClick(kit.trigger, Qt::LeftButton);
        // A second click returns the open dialog rather than making another, and only one dialog
        // exists under the main window.
        QCOMPARE(kit.trigger->OpenSlider(), first);
        QCOMPARE(kit.main.findChildren<CFloatingSliderDialog*>().size(), 1);
        delete first;
        // Deleting the dialog clears the trigger's link to it, so a later click opens a fresh one.
        QVERIFY(!kit.trigger->OpenSlider());
        QVERIFY(kit.Open("10"));
    }

    void autoCloseOncePointerLeaves() {
        SliderKit kit;
        QPointer<CFloatingSliderDialog> slider = kit.Open("10");
        QVERIFY(QTest::qWaitForWindowExposed(slider));
        QCursor::setPos(slider->geometry().center());
        // Three auto-close periods with the pointer inside must not close it; once the pointer
        // leaves, it must close within two periods plus 50 ms.
        QTest::qWait(3 * CFloatingSliderDialog::autoCloseMs);
        QVERIFY(slider);
        QCursor::setPos(slider->geometry().bottomRight() + QPoint(50, 50));
        QTRY_VERIFY_WITH_TIMEOUT(!slider, 2 * CFloatingSliderDialog::autoCloseMs + 50);
    }

    void staysOpenWhileTheThumbIsHeld() {
        SliderKit kit;
        QPointer<CFloatingSliderDialog> slider = kit.Open("10");
        // A held thumb keeps the dialog open while the pointer is outside; only the release lets
        // the auto-close run.
        slider->Slider()->setSliderDown(true);
        slider->Slider()->setSliderPosition(2000);
        QCursor::setPos(slider->geometry().bottomRight() + QPoint(50, 50));
        QTest::qWait(3 * CFloatingSliderDialog::autoCloseMs);
        QVERIFY(slider);
        slider->Slider()->setSliderDown(false);
        QTRY_VERIFY_WITH_TIMEOUT(!slider, 2 * CFloatingSliderDialog::autoCloseMs + 50);
    }

    void enterAndEscClose_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void enterAndEscClose() {
        QFETCH(int, key);
        SliderKit kit;
        QPointer<CFloatingSliderDialog> slider = kit.Open("10");
        QTest::keyClick(slider, Qt::Key(key));
        QTRY_VERIFY(!slider);
    }

    // However it goes, an open drag is ended.
    void destroyedMidDragEndsTheDrag() {
        SliderKit kit;
        CFloatingSliderDialog* slider = kit.Open("10");
        slider->Slider()->setSliderDown(true);
        slider->Slider()->setSliderPosition(4000);
        // Deleting the dialog in mid-drag must still send the end, so the owner never waits on an
        // unfinished drag.
        delete slider;
        QCOMPARE(kit.Notifications(), (QList<qintptr>{SLIDER_DRAG_BEGINS, SLIDER_DRAG_ENDS}));
    }

    void placedAtTheTriggerKeptAboveTheBottom() {
        SliderKit kit;
        CFloatingSliderDialog* slider = kit.Open("10");
        // The dialog opens at the trigger's global top-left; near the bottom of the window it
        // keeps that x but is raised until its bottom meets the main window's frame.
        QCOMPARE(slider->pos(), kit.trigger->mapToGlobal(QPoint(0, 0)));
        delete slider;
        kit.trigger->move(90, kit.main.height() - 30);
        slider = kit.Open("10");
        QCOMPARE(slider->x(), kit.trigger->mapToGlobal(QPoint(0, 0)).x());
        QCOMPARE(slider->geometry().bottom(), kit.main.frameGeometry().bottom());
        delete slider;
    }

    void hoverHighlight() {
        SliderKit kit;
        QVERIFY(!kit.trigger->IsHovering());
        // Enter and leave events are sent straight to the trigger, so the hover state is tested
        // without moving the real pointer.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(kit.trigger, &enter);
        QVERIFY(kit.trigger->IsHovering());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(kit.trigger, &leave);
        QVERIFY(!kit.trigger->IsHovering());
    }
};

VITRELLE_TEST(TestFloatingSlider);
#include "tst_FloatingSlider.moc"
