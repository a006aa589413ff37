#include "CanvasFixtures.h"
#include "common/TestRegistry.h"

#include "canvas/OvrelaViewBar.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "gui/WindowMessages.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSignalSpy>

using namespace fixtures;

namespace {

constexpr QRgb red = 0xFFE02020;
constexpr QRgb blue = 0xFF2040C0;

// A red square behind a blue one, the blue one selected: A shows blue in the
// middle, B red everywhere.
struct CompareKit : CanvasKit {
    CompareKit() {
        AddFill({0, 0, 200, 200}, red);
        AddFill({60, 60, 80, 80}, blue);
        Select({2});
        Ctrl().SetCommandTable(&commands);
        QApplication::processEvents();
    }

    void Run(int command) {
        commands.Run(command);
        QApplication::processEvents();
    }
    QRgb Shown(int x, int y) { return Grab().pixel(At(x + 0.5f, y + 0.5f)); }
    QRgb Inside() { return Shown(100, 100); }
    QRgb Outside() { return Shown(30, 150); }

    CCommandTable commands;
};

bool IsGrey(QRgb c) {
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

// What a pixel should be: a colour by name, or "grey" (any grey but black
// and white) and "coloured" (not grey).
bool Looks(QRgb c, const QString& kind) {
    if (kind == u"red")
        return c == red;
    if (kind == u"blue")
        return c == blue;
    if (kind == u"highlight")
        return c == 0xFFFF0000;
    if (kind == u"black")
        return c == 0xFF000000;
    if (kind == u"white")
        return c == 0xFFFFFFFF;
    if (kind == u"grey")
        return IsGrey(c) && c != 0xFF000000 && c != 0xFFFFFFFF;
    if (kind == u"coloured")
        return !IsGrey(c);
    return false;
}

constexpr int viewCommands[] = {
    ID_COMPARE_DIFFERENCE, ID_COMPARE_BLINK,        ID_COMPARE_SWIPE,        ID_COMPARE_TINT,
    ID_COMPARE_AMPLIFIED,  ID_COMPARE_SWIPE_ACROSS, ID_COMPARE_MAGENTA_GREEN};

QString LastText(const QSignalSpy& spy) {
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

// A picture with a different colour in every pixel.
QImage Pattern(int width, int height, int seed) {
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 5 + seed) & 255, (x + y) & 255));
    }
    return picture;
}

// The window once nothing stands in for a picture any more.
QImage Completed(CanvasKit& kit) {
    QDeadlineTimer deadline(10000);
    kit.Viewport()->repaint();
    while (!(kit.Ctrl().CompositeComplete() && !kit.Ctrl().IsCompositeDirty()) &&
           !deadline.hasExpired()) {
        QTest::qWait(10);
        kit.Viewport()->repaint();
    }
    return kit.Grab();
}

QByteArray Saved(CanvasKit& kit, const QString& name) {
    const QString path = kit.tmp.filePath(name);
    if (!kit.doc.WriteProjectFile(path))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The compare views draw the selected layer's two sides on the canvas and
// never touch the document.
class TestCompareViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void viewsDrawTheirPictures_data() {
        QTest::addColumn<QList<int>>("commands");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("outside");
        QTest::newRow("normal view") << QList<int>{} << "blue"
                                     << "red";
        QTest::newRow("difference: highlight over grey B")
            << QList<int>{ID_COMPARE_DIFFERENCE} << "highlight"
            << "grey";
        QTest::newRow("difference amplified: matching is black")
            << QList<int>{ID_COMPARE_AMPLIFIED, ID_COMPARE_DIFFERENCE} << "white"
            << "black";
        QTest::newRow("blink starts with A") << QList<int>{ID_COMPARE_BLINK} << "blue"
                                             << "red";
        QTest::newRow("tint: matching turns grey") << QList<int>{ID_COMPARE_TINT} << "coloured"
                                                   << "grey";
        QTest::newRow("tint magenta and green")
            << QList<int>{ID_COMPARE_MAGENTA_GREEN, ID_COMPARE_TINT} << "coloured"
            << "grey";
        QTest::newRow("a view chosen twice is off again")
            << QList<int>{ID_COMPARE_DIFFERENCE, ID_COMPARE_DIFFERENCE} << "blue"
            << "red";
    }
    void viewsDrawTheirPictures() {
        QFETCH(QList<int>, commands);
        QFETCH(QString, inside);
        QFETCH(QString, outside);
        CompareKit kit;
        for (const int command : commands)
            kit.Run(command);
        const QRgb in = kit.Inside();
        const QRgb out = kit.Outside();
        QVERIFY2(Looks(in, inside), qPrintable(QString::number(in, 16)));
        QVERIFY2(Looks(out, outside), qPrintable(QString::number(out, 16)));
    }

    // The two tint pairs paint the differing part in different colours.
    void tintPairsDiffer() {
        CompareKit kit;
        kit.Run(ID_COMPARE_TINT);
        const QRgb redCyan = kit.Inside();
        kit.Run(ID_COMPARE_MAGENTA_GREEN);
        QVERIFY(kit.Inside() != redCyan);
    }

    // The divider follows the mouse: A on its left, B on its right.
    void swipeDividerIsDragged_data() {
        QTest::addColumn<int>("dividerAt");
        QTest::addColumn<QString>("at80");
        QTest::addColumn<QString>("at120");
        QTest::newRow("between") << 100 << "blue"
                                 << "red";
        QTest::newRow("right of the blue") << 150 << "blue"
                                           << "blue";
        QTest::newRow("left of the blue") << 50 << "red"
                                          << "red";
    }
    void swipeDividerIsDragged() {
        QFETCH(int, dividerAt);
        QFETCH(QString, at80);
        QFETCH(QString, at120);
        CompareKit kit;
        kit.Run(ID_COMPARE_SWIPE);
        QCOMPARE(kit.Ctrl().Tool(), CanvasToolId::Swipe);
        kit.Drag(kit.At(170, 170), kit.At(float(dividerAt), 100));
        QVERIFY(Looks(kit.Shown(80, 100), at80));
        QVERIFY(Looks(kit.Shown(120, 100), at120));
        // The drag moved no layer.
        QCOMPARE(RectOf(*kit.Layer(2)), QRect(60, 60, 80, 80));
        QCOMPARE(kit.Steps(), 3);
        kit.Run(ID_COMPARE_OFF);
        QCOMPARE(kit.Ctrl().Tool(), CanvasToolId::Select);
    }

    void swipeAcrossDividesTopAndBottom() {
        CompareKit kit;
        kit.Run(ID_COMPARE_SWIPE_ACROSS);
        kit.Run(ID_COMPARE_SWIPE);
        kit.Drag(kit.At(170, 170), kit.At(100, 100));
        QVERIFY(Looks(kit.Shown(100, 80), "blue"));
        QVERIFY(Looks(kit.Shown(100, 120), "red"));
    }

    // Holding B shows what lies behind, in the normal view and in the blink.
    void peekShowsBehindWhileHeld_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("normal view") << 0;
        QTest::newRow("blink") << int(ID_COMPARE_BLINK);
    }
    void peekShowsBehindWhileHeld() {
        QFETCH(int, command);
        CompareKit kit;
        if (command)
            kit.Run(command);
        kit.Ctrl().setFocus();
        QTest::keyPress(&kit.Ctrl(), Qt::Key_B);
        QVERIFY(kit.Ctrl().ShowsBehind());
        QVERIFY(Looks(kit.Inside(), "red"));
        QTest::keyRelease(&kit.Ctrl(), Qt::Key_B);
        QVERIFY(!kit.Ctrl().ShowsBehind());
        QVERIFY(Looks(kit.Inside(), "blue"));
    }

    void viewsNeedAnImageOrFillLayer_data() {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing selected") << QList<int>{} << false;
        QTest::newRow("the canvas") << QList<int>{0} << false;
        QTest::newRow("a fill") << QList<int>{2} << true;
        QTest::newRow("the canvas and a fill") << QList<int>{0, 1} << true;
    }
    void viewsNeedAnImageOrFillLayer() {
        QFETCH(QList<int>, selection);
        QFETCH(bool, enabled);
        CompareKit kit;
        kit.Select(std::vector<uint32_t>(selection.begin(), selection.end()));
        for (const int command : viewCommands)
            QCOMPARE(kit.commands.State(command).enabled, enabled);
        QVERIFY(kit.commands.State(ID_COMPARE_OFF).enabled);
        kit.Run(ID_COMPARE_DIFFERENCE);
        QCOMPARE(kit.Ctrl().CompareOptions().mode == CompareMode::Difference, enabled);
    }

    // A view keeps its mode while the selection has nothing to compare, and
    // shows the project as it is meanwhile.
    void losingTheSelectionShowsTheProject() {
        CompareKit kit;
        kit.Run(ID_COMPARE_DIFFERENCE);
        QVERIFY(Looks(kit.Inside(), "highlight"));
        kit.Select({});
        QVERIFY(Looks(kit.Inside(), "blue"));
        kit.Select({2});
        QVERIFY(Looks(kit.Inside(), "highlight"));
    }

    void switchingViewsLeavesTheDocument() {
        CompareKit kit;
        const QByteArray before = Saved(kit, QStringLiteral("before.ovr"));
        QVERIFY(!before.isEmpty());
        kit.doc.undo->MarkSaved();
        kit.doc.RefreshModified();
        const bool modified = kit.doc.IsModified();
        const int steps = kit.Steps();
        for (const int command : viewCommands) {
            kit.Run(command);
            kit.Grab();
            kit.Run(command);
        }
        kit.Run(ID_COMPARE_SWIPE);
        kit.Drag(kit.At(10, 10), kit.At(120, 10));
        kit.Run(ID_COMPARE_OFF);
        QCOMPARE(kit.Steps(), steps);
        QCOMPARE(kit.doc.IsModified(), modified);
        QCOMPARE(Saved(kit, QStringLiteral("after.ovr")), before);
    }

    // The views follow a drag of the compared layer step by step, not only
    // once it ends.
    void viewFollowsADrag_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("blink") << int(ID_COMPARE_BLINK);
        QTest::newRow("difference") << int(ID_COMPARE_DIFFERENCE);
    }
    void viewFollowsADrag() {
        QFETCH(int, command);
        CompareKit kit;
        kit.Ctrl().SetCompareSettings(0.1, false, 2000);
        kit.Run(command);
        const QRgb before = kit.Shown(150, 150);
        kit.PointerOverApp(true);
        kit.Press(kit.At(100, 100));
        for (int step = 1; step <= 4; ++step)
            kit.MoveTo(kit.At(100 + 10 * step, 100 + 10 * step));
        // The blue square now covers (100, 100) to (180, 180).
        const QRgb during = kit.Shown(150, 150);
        kit.Release(kit.At(140, 140));
        QVERIFY(!kit.Ctrl().ShowsBehind());
        QVERIFY(during != before);
        QCOMPARE(during, kit.Inside());
    }

    // Repaints draw the kept pictures; only a change of the document or of
    // what is compared draws the sides again.
    void repaintsKeepTheSides() {
        CompareKit kit;
        kit.Run(ID_COMPARE_DIFFERENCE);
        kit.Grab();
        const int made = kit.Ctrl().CompareCache().SidesMade();
        QVERIFY(made > 0);
        for (int i = 0; i < 3; ++i)
            kit.Viewport()->repaint();
        kit.Run(ID_COMPARE_AMPLIFIED);
        kit.Run(ID_COMPARE_BLINK);
        kit.Grab();
        QCOMPARE(kit.Ctrl().CompareCache().SidesMade(), made);
        kit.doc.DoEdit(nullptr, HINT_ALL,
                       [](CKLayerList& list) { static_cast<CKLayerF&>(*list.layers[2]).x = 70; });
        kit.Grab();
        QCOMPARE(kit.Ctrl().CompareCache().SidesMade(), made + 1);
    }

    // The status bar's count: the whole blue square differs from the red.
    void statusCountsTheDifferingPixels() {
        CompareKit kit;
        QSignalSpy status(&kit.Ctrl(), &COvrelaCtrl::compareStatusChanged);
        kit.Run(ID_COMPARE_DIFFERENCE);
        QTRY_VERIFY(!status.isEmpty() && LastText(status).contains(u'%'));
        const QString text = LastText(status);
        QVERIFY2(text.contains(QStringLiteral("6,400")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("16.00 %")), qPrintable(text));
        kit.Run(ID_COMPARE_OFF);
        QTRY_VERIFY(status.last().at(0).toString().isEmpty());
    }

    // The count is made on a worker: the status bar says so until it arrives,
    // and the window never shows the wait cursor. A count kept serves while
    // nothing it depends on changes.
    void countArrivesLater() {
        CompareKit kit;
        QSignalSpy status(&kit.Ctrl(), &COvrelaCtrl::compareStatusChanged);
        kit.Run(ID_COMPARE_DIFFERENCE);
        QTRY_VERIFY(LastText(status).contains(u'%'));
        QVERIFY(!status.first().at(0).toString().isEmpty());
        QVERIFY(!status.first().at(0).toString().contains(u'%'));
        QCOMPARE(kit.prompt.waits, 0);
        const int started = kit.Ctrl().CompareCounter().Started();
        kit.Run(ID_COMPARE_TINT);
        kit.Select({2});
        kit.Run(ID_COMPARE_OFF);
        kit.Run(ID_COMPARE_SWIPE);
        QApplication::processEvents();
        QCOMPARE(kit.Ctrl().CompareCounter().Started(), started);
        QVERIFY(LastText(status).contains(QStringLiteral("6,400")));
    }

    // Of two requests in a row only the newer one's count is heard.
    void newerCountTakesThePlaceOfTheOlder() {
        CompareKit kit;
        CCompareCounter counter;
        QSignalSpy changed(&counter, &CCompareCounter::changed);
        CDiffOptions options;
        QVERIFY(counter.Request(*kit.List(), 2, options, *kit.doc.cacheMan));
        QCOMPARE(counter.Status(), CCompareCounter::State::Counting);
        options.threshold = 1;
        QVERIFY(counter.Request(*kit.List(), 2, options, *kit.doc.cacheMan));
        QCOMPARE(counter.Started(), 2);
        QTRY_COMPARE(counter.Status(), CCompareCounter::State::Counted);
        QCOMPARE(counter.Result()->differing, qint64(0));
        QTest::qWait(50);
        QCOMPARE(changed.count(), 1);
        // The same request again is answered from what is kept.
        QVERIFY(counter.Request(*kit.List(), 2, options, *kit.doc.cacheMan));
        QCOMPARE(counter.Started(), 2);
        QCOMPARE(counter.Status(), CCompareCounter::State::Counted);
    }

    // The sides are drawn as the canvas draws the project, from the zoom
    // levels it keeps: at 50 %, A of the front picture is the canvas's own
    // picture, and B that of the project without it.
    void sidesAreTheCanvassPictures() {
        CanvasKit kit;
        kit.AddImage(Pattern(300, 200, 3));
        kit.AddImage(Pattern(160, 120, 71), QPoint(40, 30));
        kit.Select({2});
        SendAppMessage(&kit.Ctrl(), SetZoomMessage{2});
        const QImage normal = Completed(kit);
        const int waits = kit.prompt.waits;
        CCommandTable commands;
        kit.Ctrl().SetCommandTable(&commands);
        kit.Ctrl().SetCompareSettings(0.1, false, 2000);
        commands.Run(ID_COMPARE_BLINK);
        const QImage a = Completed(kit);
        QVERIFY(!kit.Ctrl().ShowsBehind()); // the blink still shows A
        kit.Ctrl().setFocus();
        QTest::keyPress(&kit.Ctrl(), Qt::Key_B);
        const QImage b = Completed(kit);
        QTest::keyRelease(&kit.Ctrl(), Qt::Key_B);
        // Neither the sides nor the count showed the wait cursor.
        QCOMPARE(kit.prompt.waits, waits);
        commands.Run(ID_COMPARE_OFF);
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) { list.layers[2]->hidden = true; });
        const QImage behind = Completed(kit);
        // Below the side's label; the view bar's compare row leaves the
        // canvas lower while a view is shown.
        const QRect compared =
            QRect(0, 60, normal.width(), normal.height() - 60) & a.rect() & b.rect();
        QCOMPARE(a.copy(compared), normal.copy(compared));
        QCOMPARE(b.copy(compared), behind.copy(compared));
        QVERIFY(a.copy(compared) != b.copy(compared));
    }

    // The threshold in the view bar: at 1 nothing counts as different.
    void thresholdFromTheViewBar() {
        CompareKit kit;
        // The settings' row is shown only with a view, so the bar stays narrow.
        QVERIFY(!kit.view->Bar()->CompareSettingsShown());
        kit.Run(ID_COMPARE_DIFFERENCE);
        QVERIFY(kit.view->Bar()->CompareSettingsShown());
        QVERIFY(Looks(kit.Inside(), "highlight"));
        kit.view->Bar()->ThresholdBox()->setValue(1.0);
        QApplication::processEvents();
        QCOMPARE(kit.Ctrl().CompareOptions().threshold, 1.0);
        QVERIFY(Looks(kit.Inside(), "grey"));
        kit.Run(ID_COMPARE_OFF);
        QVERIFY(!kit.view->Bar()->CompareSettingsShown());
    }

    // Hidden layers are not drawn, and a click never finds them.
    void hiddenLayersAreNotDrawnOrHit_data() {
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<int>("selected");
        QTest::newRow("over the red behind") << QPoint(100, 100) << 1;
        QTest::newRow("outside every layer shown") << QPoint(230, 230) << 0;
    }
    void hiddenLayersAreNotDrawnOrHit() {
        QFETCH(QPoint, click);
        QFETCH(int, selected);
        CanvasKit kit;
        kit.AddFill({0, 0, 200, 200}, red);
        kit.AddFill({60, 60, 200, 200}, blue);
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) { list.layers[2]->hidden = true; });
        kit.Select({});
        QCOMPARE(kit.Grab().pixel(kit.At(100.5f, 100.5f)), red);
        const QPoint at = kit.At(float(click.x()), float(click.y()));
        kit.Press(at);
        kit.Release(at);
        const std::vector<uint32_t> expected =
            selected ? std::vector<uint32_t>{uint32_t(selected)} : std::vector<uint32_t>{};
        QVERIFY(std::find(kit.List()->selection.begin(), kit.List()->selection.end(), 2u) ==
                kit.List()->selection.end());
        if (selected)
            QCOMPARE(kit.List()->selection, expected);
    }

    // A hidden layer still selected cannot be dragged: the press finds what
    // is shown under it.
    void hiddenSelectedLayerIsNotDragged() {
        CanvasKit kit;
        kit.AddFill({0, 0, 200, 200}, red);
        kit.AddFill({60, 60, 80, 80}, blue);
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) { list.layers[2]->hidden = true; });
        kit.Select({2});
        kit.PointerOverApp(true);
        kit.Drag(kit.At(100, 100), kit.At(130, 130));
        QCOMPARE(RectOf(*kit.Layer(2)), QRect(60, 60, 80, 80));
        QVERIFY(kit.List()->selection != std::vector<uint32_t>{2});
    }
};

VITRELLE_TEST(TestCompareViews);

#include "tst_CompareViews.moc"
