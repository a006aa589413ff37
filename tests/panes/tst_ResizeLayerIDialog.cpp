/*
 * Tests the resize dialog for an image layer. Each test builds a DialogKit that shows a main
 * window, puts a 1000x500 image at (10,20) into a layer list and opens the dialog on a clone of
 * that image. Tests edit the geometry fields through Fields() and then check the texts shown and
 * the clone's members while the dialog is still open. They also check which aspect-ratio choice
 * the dialog reports after OK or Cancel, and where it places itself for a requested point.
 */
#include "PaneFixtures.h"
#include "common/TestRegistry.h"
#include "panes/ImageGeometryFields.h"
#include "panes/ResizeLayerIDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace fixtures;
using Geometry = CImageGeometryFields;

namespace {

// Members are set up in declaration order before the constructor body runs, so main, original,
// copy and list all exist when the dialog is created from them.
struct DialogKit {
    explicit DialogKit(bool keepAspect, std::optional<QPoint> placement = std::nullopt) {
        main.setGeometry(100, 100, 800, 600);
        main.show();
        list->layers.push_back(original);
        list->selection = {1};
        dialog = std::make_unique<CResizeLayerIDialog>(list, copy, keepAspect, placement, &main);
        dialog->open();
    }
    QString Text(int id) const { return dialog->Fields().Field(id)->text(); }

    QWidget main;
    std::shared_ptr<CKLayerI> original = Image(1000, 500, 10, 20);
    // This relies on original being declared, and so built, before copy; swapping the two members
    // would clone an empty pointer.
    ImageLayerPtr copy = std::static_pointer_cast<CKLayerI>(original->Clone());
    LayerListPtr list = std::make_shared<CKLayerList>(nullptr);
    std::unique_ptr<CResizeLayerIDialog> dialog;
};

} // namespace

class TestResizeLayerIDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Position and size show as whole numbers, and the scale shows as a percentage with six
    // decimals.
    void form() {
        DialogKit kit(true);
        QCOMPARE(kit.dialog->windowTitle(), QStringLiteral("大きさ"));
        QStringList texts;
        for (const QLabel* label : kit.dialog->findChildren<QLabel*>())
            texts << label->text();
        QCOMPARE(texts, (QStringList{"位置　X,Y", "大きさ　X,Y", "拡大率　X,Y"}));
        QStringList buttons;
        for (const QPushButton* button : kit.dialog->findChildren<QPushButton*>())
            buttons << button->text();
        QCOMPARE(buttons, (QStringList{"OK", "キャンセル"}));
        QCOMPARE((QStringList{kit.Text(Geometry::idX), kit.Text(Geometry::idY),
                              kit.Text(Geometry::idWidth), kit.Text(Geometry::idHeight),
                              kit.Text(Geometry::idScaleX), kit.Text(Geometry::idScaleY)}),
                 (QStringList{"10", "20", "1000", "500", "100.000000", "100.000000"}));
        QVERIFY(kit.dialog->Fields().KeepAspect()->isChecked());
    }

    void scaleWithKeepAspect() {
        DialogKit kit(true);
        // With the aspect kept, a 33% scale gives width 1000 * 0.33 = 330, and the Y scale follows
        // to 33%, so height is 500 * 0.33 = 165. The copy changes at once, without OK.
        kit.dialog->Fields().Field(Geometry::idScaleX)->setText("33");
        QCOMPARE(kit.Text(Geometry::idWidth), QStringLiteral("330"));
        QCOMPARE(kit.Text(Geometry::idScaleY), QStringLiteral("33.000000"));
        QCOMPARE(kit.Text(Geometry::idHeight), QStringLiteral("165"));
        QCOMPARE(kit.copy->width, 330);
        QCOMPARE(kit.original->width, 1000); // only the copy changes
    }

    void widthAlone() {
        DialogKit kit(false);
        // A negative width is taken as its absolute value, 250, so scaleX = 250 / 1000 = 0.25,
        // shown as 25%. With the aspect free, the height stays 500.
        kit.dialog->Fields().Field(Geometry::idWidth)->setText("-250");
        QCOMPARE(kit.copy->width, 250);
        QCOMPARE(kit.copy->scaleX, 0.25f);
        QCOMPARE(kit.Text(Geometry::idScaleX), QStringLiteral("25.000000"));
        QCOMPARE(kit.copy->height, 500);
        QCOMPARE(kit.Text(Geometry::idHeight), QStringLiteral("500"));
        QCOMPARE(kit.Text(Geometry::idWidth), QStringLiteral("-250")); // as typed
    }

    void positionAndInterpolation() {
        DialogKit kit(true);
        // Text after the number is ignored, so "-40x" sets y to -40. Clicking Interpolate turns on
        // the copy's interpolate flag.
        kit.dialog->Fields().Field(Geometry::idY)->setText("-40x");
        QTest::mouseClick(kit.dialog->Fields().Interpolate(), Qt::LeftButton);
        QCOMPARE(kit.copy->y, -40);
        QVERIFY(kit.copy->interpolate);
    }

    void refusedNumberLeavesTheCopy() {
        DialogKit kit(false);
        // A scale too large to take is refused: the copy keeps height 500 and the field is
        // rewritten to the current 100%.
        kit.dialog->Fields().Field(Geometry::idScaleY)->setText("1e12");
        QCOMPARE(kit.copy->height, 500);
        QCOMPARE(kit.Text(Geometry::idScaleY), QStringLiteral("100.000000"));
    }

    // The box starts checked and each row unchecks it. OK reports the new false value, while
    // Cancel reports the starting true value.
    void keepAspectOut_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("keepAspect");
        QTest::newRow("OK after unchecking") << true << false;
        QTest::newRow("Cancel after unchecking") << false << true;
    }
    void keepAspectOut() {
        QFETCH(bool, accept);
        QFETCH(bool, keepAspect);
        DialogKit kit(true);
        QTest::mouseClick(kit.dialog->Fields().KeepAspect(), Qt::LeftButton);
        accept ? kit.dialog->accept() : kit.dialog->reject();
        QCOMPARE(kit.dialog->result(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(kit.dialog->KeepAspect(), keepAspect);
    }

    // The main window spans 100..900 by 100..700, so (880,680) leaves too little room for the
    // dialog to the right and below.
    void placement_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("pulledLeft");
        QTest::addColumn<bool>("pulledUp");
        QTest::newRow("inside") << QPoint(150, 150) << false << false;
        QTest::newRow("near the bottom right") << QPoint(880, 680) << true << true;
    }
    // A point with room is used as the top-left corner. Near the edge, the dialog is pulled left
    // or up until its right or bottom edge meets the main window's frame.
    void placement() {
        QFETCH(QPoint, point);
        QFETCH(bool, pulledLeft);
        QFETCH(bool, pulledUp);
        DialogKit kit(true, point);
        const QRect placed = kit.dialog->frameGeometry();
        const QRect main = kit.main.frameGeometry();
        QCOMPARE(placed.left() < point.x(), pulledLeft);
        QCOMPARE(placed.top() < point.y(), pulledUp);
        if (pulledLeft)
            QCOMPARE(placed.right(), main.right());
        if (pulledUp)
            QCOMPARE(placed.bottom(), main.bottom());
    }
};

VITRELLE_TEST(TestResizeLayerIDialog);
#include "tst_ResizeLayerIDialog.moc"
