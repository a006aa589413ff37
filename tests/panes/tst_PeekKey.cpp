#include "common/AppFixtures.h"
#include "common/TestRegistry.h"

#include "canvas/OvrelaCtrl.h"
#include "canvas/OvrelaView.h"
#include "canvas/OvrelaViewBar.h"
#include "model/KLayerF.h"
#include "panes/EditX.h"
#include "panes/LayerListView.h"
#include "panes/LayerPropertyView.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTest>

using namespace fixtures;

namespace {

std::shared_ptr<CKLayerF> Fill(const QRect& rect, QRgb colour) {
    auto fill = std::make_shared<CKLayerF>(nullptr);
    fill->x = rect.x();
    fill->y = rect.y();
    fill->width = rect.width();
    fill->height = rect.height();
    fill->color = colour;
    return fill;
}

// The main window on a red square with a blue one in front of it, the blue
// one selected, so that there is a layer to compare.
struct PeekKit {
    PeekKit() {
        auto list = std::make_shared<CKLayerList>(frame.doc.cacheMan);
        list->layers.push_back(Fill({0, 0, 200, 200}, 0xFFE02020));
        list->layers.push_back(Fill({60, 60, 80, 80}, 0xFF2040C0));
        list->selection = {2};
        frame.doc.undo->Reset(list);
        frame.doc.UpdateAllViews(nullptr, HINT_ALL);
        frame.frame->resize(1000, 700);
        frame.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.frame.get()));
        QCoreApplication::processEvents();
    }

    COvrelaView& View() const { return *static_cast<COvrelaView*>(frame.frame->GetPanes().view); }
    COvrelaCtrl& Ctrl() const { return *View().Ctrl(); }
    CLayerPropertyView& Properties() const {
        return *static_cast<CLayerPropertyView*>(frame.frame->GetPanes().properties);
    }
    // The widget of the main window a row of the table names.
    QWidget* Named(const QString& name) const {
        if (name == u"canvas")
            return &Ctrl();
        if (name == u"layer list")
            return frame.frame->findChild<CLayerListView*>();
        if (name == u"colour button")
            return Properties().ControlById(CLayerPropertyView::idFillColorButton);
        if (name == u"fill name")
            return Properties().ControlById(CLayerPropertyView::idFillName);
        if (name == u"threshold")
            return View().Bar()->ThresholdBox();
        if (name == u"blink interval")
            return View().Bar()->BlinkIntervalBox();
        return nullptr;
    }

    TempSettings temp;
    FrameKit frame{temp.store};
};

} // namespace

// The B key held shows what lies behind the compared layer wherever the
// focus is in the main window, but never takes a letter typed into a field.
class TestPeekKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void peekFromAnywhereButTextFields_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("peeks");
        QTest::newRow("canvas") << "canvas" << true;
        QTest::newRow("layer list") << "layer list" << true;
        QTest::newRow("property pane's button") << "colour button" << true;
        QTest::newRow("property pane's name field") << "fill name" << false;
        QTest::newRow("view bar's threshold field") << "threshold" << false;
        QTest::newRow("view bar's blink interval") << "blink interval" << false;
    }
    void peekFromAnywhereButTextFields() {
        QFETCH(QString, focus);
        QFETCH(bool, peeks);
        PeekKit kit;
        QWidget* widget = kit.Named(focus);
        QVERIFY(widget);
        // The view bar's fields show with a compare view.
        kit.Ctrl().SetCompareMode(CompareMode::Difference);
        QCoreApplication::processEvents();
        widget->setFocus();
        QCOMPARE(widget->window()->focusWidget(), widget);
        QTest::keyPress(widget, Qt::Key_B);
        QCOMPARE(kit.Ctrl().ShowsBehind(), peeks);
        QTest::keyRelease(widget, Qt::Key_B);
        QVERIFY(!kit.Ctrl().ShowsBehind());
    }

    // A letter typed into a field reaches it, and the peek stays off.
    void typingStaysInTheField() {
        PeekKit kit;
        auto* name = qobject_cast<CEditX*>(kit.Named(QStringLiteral("fill name")));
        QVERIFY(name);
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, QStringLiteral("ab"));
        QCOMPARE(name->text(), QStringLiteral("ab"));
        QVERIFY(!kit.Ctrl().ShowsBehind());
    }

    // Released where it goes, in a field too, the key ends the peek begun
    // elsewhere; so does leaving the window.
    void releaseEndsThePeekAnywhere() {
        PeekKit kit;
        QWidget* list = kit.Named(QStringLiteral("layer list"));
        list->setFocus();
        QTest::keyPress(list, Qt::Key_B);
        QVERIFY(kit.Ctrl().ShowsBehind());
        QWidget* name = kit.Named(QStringLiteral("fill name"));
        name->setFocus();
        QTest::keyRelease(name, Qt::Key_B);
        QVERIFY(!kit.Ctrl().ShowsBehind());
        list->setFocus();
        QTest::keyPress(list, Qt::Key_B);
        QVERIFY(kit.Ctrl().ShowsBehind());
        QEvent leave(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(kit.frame.frame.get(), &leave);
        QVERIFY(!kit.Ctrl().ShowsBehind());
    }

    // With Ctrl held, B stays the shortcut it may be; with nothing to
    // compare, the key is left to the focus.
    void onlyTheBareKeyWithALayerToCompare() {
        PeekKit kit;
        QWidget* list = kit.Named(QStringLiteral("layer list"));
        list->setFocus();
        QTest::keyPress(list, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(!kit.Ctrl().ShowsBehind());
        QTest::keyRelease(list, Qt::Key_B, Qt::ControlModifier);
        kit.frame.doc.Current()->selection = {};
        QTest::keyPress(list, Qt::Key_B);
        QVERIFY(!kit.Ctrl().ShowsBehind());
        QTest::keyRelease(list, Qt::Key_B);
    }
};

VITRELLE_TEST(TestPeekKey);
#include "tst_PeekKey.moc"
