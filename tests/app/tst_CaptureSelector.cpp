/*
 * Tests CCaptureSelector, the widget on which a rectangle is dragged over a frozen screen picture.
 * It gets the picture (ScreenPattern at the desktop's size times the pixel density) and the
 * desktop's area in screen points; a window point plus (100, 50) is a screen point. A left-button
 * drag updates Selection, and the release emits chosen with the area whose pixels Picture returns.
 * A click emits nothing, while Esc or the right button mid-drag emits cancelled.
 */
#include "app/CaptureSelector.h"
#include "common/ScreenPattern.h"
#include "common/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace fixtures;

// The frozen screen the user drags the capture's rectangle on: what a drag
// chooses, the pixels it gives, and the ways out that choose nothing.
class TestCaptureSelector : public QObject {
    Q_OBJECT

    // The frozen desktop at (100, 50) in screen points, 300 × 200 of them.
    const QRect desktop{100, 50, 300, 200};

private Q_SLOTS:
    void dragChoosesTheArea_data() {
        QTest::addColumn<int>("density");
        QTest::newRow("a pixel a point") << 1;
        QTest::newRow("two pixels a point") << 2;
    }
    void dragChoosesTheArea() {
        QFETCH(int, density);
        // At density 2 the picture is 600 × 400 pixels for 300 × 200 points, so the chosen area
        // must be scaled to pick pixels.
        CCaptureSelector selector(ScreenPattern(QRect(QPoint(0, 0), desktop.size() * density)),
                                  desktop);
        QSignalSpy chosen(&selector, &CCaptureSelector::chosen);
        // Points of the window, from its bottom-right to its top-left.
        QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(70, 90));
        QTest::mouseMove(&selector, QPoint(40, 60));
        // The press (70, 90) and move (40, 60) are (170, 140) and (140, 110) on the screen; the
        // rectangle spans them whichever corner came first, 30 × 30.
        QCOMPARE(selector.Selection(), QRect(140, 110, 30, 30));
        QTest::mouseRelease(&selector, Qt::LeftButton, {}, QPoint(20, 30));
        QCOMPARE(chosen.count(), 1);
        const QRect area = chosen[0][0].toRect();
        // The release (20, 30) is (120, 80) on the screen, and from there to the press point (170,
        // 140) is 50 × 60.
        QCOMPARE(area, QRect(120, 80, 50, 60));
        // Pixels start at the window point times density: at density 2, (40, 60) and 100 × 120.
        const QRect pixels(QPoint(20, 30) * density, area.size() * density);
        QCOMPARE(selector.Picture(area), ScreenPattern(pixels));
    }

    void clickChoosesNothing() {
        CCaptureSelector selector(ScreenPattern(QRect(QPoint(0, 0), desktop.size())), desktop);
        QSignalSpy chosen(&selector, &CCaptureSelector::chosen);
        QSignalSpy cancelled(&selector, &CCaptureSelector::cancelled);
        // A click without a move chooses no area and is not a cancel either.
        QTest::mouseClick(&selector, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(cancelled.count(), 0);
        QVERIFY(selector.Selection().isEmpty());
    }

    void escapeOrRightButtonCancels_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("right button") << false;
    }
    void escapeOrRightButtonCancels() {
        QFETCH(bool, escape);
        CCaptureSelector selector(ScreenPattern(QRect(QPoint(0, 0), desktop.size())), desktop);
        QSignalSpy chosen(&selector, &CCaptureSelector::chosen);
        QSignalSpy cancelled(&selector, &CCaptureSelector::cancelled);
        QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(&selector, QPoint(60, 60));
        // Either way out comes while the left button is still down mid-drag.
        if (escape)
            QTest::keyClick(&selector, Qt::Key_Escape);
        else
            QTest::mousePress(&selector, Qt::RightButton, {}, QPoint(60, 60));
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(chosen.count(), 0);
    }
};

VITRELLE_TEST(TestCaptureSelector);
#include "tst_CaptureSelector.moc"
