#include "LayerListFixtures.h"
#include "common/TestRegistry.h"

#include "exchange/VisibilityCommands.h"

using namespace fixtures;

namespace {

// Which of the layers after the canvas are hidden, back to front: "-h-".
QString HiddenMask(const CKLayerList& list) {
    QString mask;
    for (int i = 1; i < list.Count(); ++i)
        mask += list.layers[i]->hidden ? u'h' : u'-';
    return mask;
}

void ClickEye(ListKit& kit, int layer, Qt::KeyboardModifiers keys = {}) {
    const QRect eye = kit.pane.EyeRect(layer);
    QVERIFY(eye.isValid());
    QTest::mouseClick(kit.Viewport(), Qt::LeftButton, keys, eye.center());
}

} // namespace

// The eye of each layer-list row hides and shows its layer; Alt+click shows
// that layer alone and brings the others back. Each click is one undo step.
class TestLayerListEye : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clicksOnEyes_data() {
        QTest::addColumn<QString>("clicks"); // layer index, 'a' for Alt, per click
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<int>("steps");
        QTest::newRow("hide one") << "2"
                                  << "-h-" << 1;
        QTest::newRow("hide and show again") << "2 2"
                                             << "---" << 2;
        QTest::newRow("hide two") << "1 3"
                                  << "h-h" << 2;
        QTest::newRow("solo") << "2a"
                              << "h-h" << 1;
        QTest::newRow("solo and restore") << "2a 2a"
                                          << "---" << 2;
        QTest::newRow("restore keeps what was hidden before") << "3 1a 1a"
                                                              << "--h" << 3;
        QTest::newRow("solo moves to another layer") << "1a 3a"
                                                     << "hh-" << 2;
        QTest::newRow("the canvas has no eye to click") << "0"
                                                        << "---" << 0;
    }
    void clicksOnEyes() {
        QFETCH(QString, clicks);
        QFETCH(QString, hidden);
        QFETCH(int, steps);
        ListKit kit(QStringLiteral("R:a R:b R:c"));
        kit.Select({2});
        const int before = kit.Steps();
        for (const QString& click : clicks.split(u' ')) {
            const bool alt = click.endsWith(u'a');
            const int layer = click.left(1).toInt();
            if (layer == 0) {
                QVERIFY(!kit.pane.EyeRect(0).isValid() ||
                        kit.pane.topLevelItem(3)->icon(CLayerListView::eyeColumn).isNull());
                QTest::mouseClick(kit.Viewport(), Qt::LeftButton, {}, kit.pane.EyeRect(0).center());
                continue;
            }
            ClickEye(kit, layer, alt ? Qt::AltModifier : Qt::KeyboardModifiers());
        }
        QCOMPARE(HiddenMask(kit.List()), hidden);
        QCOMPARE(kit.Steps() - before, steps);
        // The eye never changes the selection.
        QCOMPARE(Selection(kit.List()), QList<uint32_t>{2});
        // Each click is undone on its own, back to every layer shown.
        for (int i = 0; i < steps; ++i)
            kit.doc.Undo();
        QCOMPARE(HiddenMask(kit.List()), QStringLiteral("---"));
    }

    // The row's eye follows the layer, also through undo.
    void eyeShowsTheState() {
        ListKit kit(QStringLiteral("R I"));
        const auto eyeOf = [&](int layer) {
            return IconImage(kit.pane.topLevelItem(kit.pane.topLevelItemCount() - 1 - layer)
                                 ->icon(CLayerListView::eyeColumn));
        };
        const QImage shown = IconImage(EyeIcon(true));
        const QImage closed = IconImage(EyeIcon(false));
        QVERIFY(shown != closed);
        QCOMPARE(eyeOf(2), shown);
        ClickEye(kit, 2);
        QCOMPARE(eyeOf(2), closed);
        QCOMPARE(eyeOf(1), shown);
        kit.doc.Undo();
        QCOMPARE(eyeOf(2), shown);
    }

    // The names stay in their column and rows are still chosen by a click
    // on the name.
    void clickOnNameStillSelects() {
        ListKit kit(QStringLiteral("R:a R:b"));
        QCOMPARE(kit.Rows(), (QStringList{"b", "a", kit.pane.topLevelItem(2)->text(0)}));
        QTest::mouseClick(kit.Viewport(), Qt::LeftButton, {}, kit.RowRect(1).center());
        QCOMPARE(Selection(kit.List()), QList<uint32_t>{1});
        QCOMPARE(HiddenMask(kit.List()), QStringLiteral("--"));
    }
};

VITRELLE_TEST(TestLayerListEye);

#include "tst_LayerListEye.moc"
