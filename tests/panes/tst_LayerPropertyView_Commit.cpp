/*
 * Drives a layer property pane through its edit fields, check boxes, rotation step buttons,
 * floating opacity slider and modal dialogs, then checks the layer the document holds and how many
 * undo steps were recorded. Each slot builds its own PaneKit, loads a picture or a fill layer,
 * reaches widgets through their control ids, and reads results back through Describe, kit.Text and
 * kit.Steps. Each slot ending in _data builds a table; Qt Test runs the slot of the same name once
 * per row, and that slot reads the row's columns with QFETCH.
 */
#include "PropertyPaneKit.h"
#include "common/TestRegistry.h"
#include "panes/FloatingSlider.h"
#include "panes/ImageGeometryFields.h"
#include "panes/ResizeLayerIDialog.h"
#include "panes/SetTransparencyDialog.h"
#include "panes/UpDownCtrl.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace fixtures;
using Pane = CLayerPropertyView;
using Geometry = CImageGeometryFields;

namespace {

// An image layer's values as one line, for tables.
QString Describe(const CKLayerI& layer) {
    // Scale and rotation go through arg(double), whose default format prints the shortest form, so
    // the table rows can expect "0.5", "1" or "-1250" rather than padded decimals.
    return QStringLiteral("name=%1 x=%2 y=%3 w=%4 h=%5 sx=%6 sy=%7 r=%8")
        .arg(layer.name)
        .arg(layer.x)
        .arg(layer.y)
        .arg(layer.width)
        .arg(layer.height)
        .arg(double(layer.scaleX))
        .arg(double(layer.scaleY))
        .arg(double(layer.rotation));
}

// A fill layer has no scale or rotation, so only name, position and size are compared.
QString Describe(const CKLayerF& layer) {
    return QStringLiteral("name=%1 x=%2 y=%3 w=%4 h=%5")
        .arg(layer.name)
        .arg(layer.x)
        .arg(layer.y)
        .arg(layer.width)
        .arg(layer.height);
}

// Clicks the pane's button with the given id and returns the first Dialog child of the pane once
// it is on screen. It returns nullptr when no such child exists or it is not exposed in time.
// Because findChild runs only after the click returns, the button must open its dialog without
// blocking.
template <class Dialog> Dialog* OpenDialog(Pane& pane, int buttonId) {
    // A dialog closed before is gone first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // ControlById returns a plain widget pointer; the cast assumes buttonId names a push button.
    QTest::mouseClick(static_cast<QPushButton*>(pane.ControlById(buttonId)), Qt::LeftButton);
    auto* dialog = pane.findChild<Dialog*>();
    return dialog && QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
}

} // namespace

class TestLayerPropertyView_Commit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A 640 × 480 picture at (10, 20); keep-aspect as given; the text set in
    // one go, as a paste would.
    void imageFields_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<int>("steps");
        // The description of the 640 × 480 picture exactly as loaded; rows expecting it also
        // expect zero steps.
        const QString untouched = "name= x=10 y=20 w=640 h=480 sx=1 sy=1 r=0";
        // Spaces are kept as typed: " a b " yields "name= a b  x=", with no trimming.
        QTest::newRow("name") << int(Pane::idImageName) << true << " a b "
                              << "name= a b  x=10 y=20 w=640 h=480 sx=1 sy=1 r=0" << 1;
        // Leading digits are read and the trailing letters ignored, so "12abc" moves the layer to
        // x = 12.
        QTest::newRow("x with trailing text") << int(Geometry::idX) << true << "12abc"
                                              << "name= x=12 y=20 w=640 h=480 sx=1 sy=1 r=0" << 1;
        // Empty text reads as 0, which differs from 10 and so records a step.
        QTest::newRow("x cleared") << int(Geometry::idX) << true << ""
                                   << "name= x=0 y=20 w=640 h=480 sx=1 sy=1 r=0" << 1;
        QTest::newRow("y negative") << int(Geometry::idY) << true << "-7"
                                    << "name= x=10 y=-7 w=640 h=480 sx=1 sy=1 r=0" << 1;
        // 320 / 640 gives a scale of 0.5, and keep-aspect applies it to the height too: 480 × 0.5
        // = 240.
        QTest::newRow("width, keep aspect") << int(Geometry::idWidth) << true << "320"
                                            << "name= x=10 y=20 w=320 h=240 sx=0.5 sy=0.5 r=0" << 1;
        QTest::newRow("width alone") << int(Geometry::idWidth) << false << "320"
                                     << "name= x=10 y=20 w=320 h=480 sx=0.5 sy=1 r=0" << 1;
        // The sign is dropped: the width becomes 80, and 80 / 640 gives a scale of 0.125.
        QTest::newRow("negative width") << int(Geometry::idWidth) << false << "-80"
                                        << "name= x=10 y=20 w=80 h=480 sx=0.125 sy=1 r=0" << 1;
        // 960 / 480 gives a scale of 2 on both axes, so the width becomes 640 × 2 = 1280.
        QTest::newRow("height, keep aspect") << int(Geometry::idHeight) << true << "960"
                                             << "name= x=10 y=20 w=1280 h=960 sx=2 sy=2 r=0" << 1;
        // A zero width is accepted and, with keep-aspect on, zeroes both scales and the height.
        QTest::newRow("width 0") << int(Geometry::idWidth) << true << "0"
                                 << "name= x=10 y=20 w=0 h=0 sx=0 sy=0 r=0" << 1;
        // Scale is typed in percent and its sign is dropped: -50 becomes 0.5, so the width becomes
        // 320.
        QTest::newRow("negative scale") << int(Geometry::idScaleX) << false << "-50"
                                        << "name= x=10 y=20 w=320 h=480 sx=0.5 sy=1 r=0" << 1;
        // 25 % on Y with keep-aspect sets both scales to 0.25, giving 160 × 120.
        QTest::newRow("scale, keep aspect")
            << int(Geometry::idScaleY) << true << "25"
            << "name= x=10 y=20 w=160 h=120 sx=0.25 sy=0.25 r=0" << 1;
        // Degrees are stored in hundredths: -12.5 becomes -1250.
        QTest::newRow("rotation") << int(Pane::idRotation) << true << "-12.5"
                                  << "name= x=10 y=20 w=640 h=480 sx=1 sy=1 r=-1250" << 1;
        // "100.0" is the 100 % already stored, so only the text changes and no step is recorded.
        QTest::newRow("same value, other text")
            << int(Geometry::idScaleX) << true << "100.0" << untouched << 0;
        QTest::newRow("same position") << int(Geometry::idX) << true << "10px" << untouched << 0;
        // Numbers the layer cannot take leave it as it was.
        QTest::newRow("x beyond 32 bits")
            << int(Geometry::idX) << true << "2147483648" << untouched << 0;
        // -2147483648 fits in an int, but the width its magnitude would give (2147483648) does
        // not, so the value is refused.
        QTest::newRow("width beyond 32 bits")
            << int(Geometry::idWidth) << true << "-2147483648" << untouched << 0;
        // 1e9 % of 640 is 6.4e9, which is beyond INT_MAX.
        QTest::newRow("scale making a size beyond 32 bits")
            << int(Geometry::idScaleX) << false << "1e9" << untouched << 0;
        // With keep-aspect, a height of 2e9 makes the width 2e9 × 640 / 480 ≈ 2.67e9, which does
        // not fit.
        QTest::newRow("height whose coupled width does not fit")
            << int(Geometry::idHeight) << true << "2000000000" << untouched << 0;
        // 1e39 is above the largest float (about 3.4e38).
        QTest::newRow("rotation beyond a float")
            << int(Pane::idRotation) << true << "1e39" << untouched << 0;
    }
    void imageFields() {
        QFETCH(int, id);
        QFETCH(bool, keepAspect);
        QFETCH(QString, typed);
        QFETCH(QString, layer);
        QFETCH(int, steps);
        PaneKit kit;
        kit.LoadImage();
        // Keep-aspect is set before typing so the coupling in the row is in force when the value
        // commits.
        kit.pane->CheckBox(Geometry::idKeepAspect)->setChecked(keepAspect);
        // setText changes the text in one go, so each row can record at most one step.
        kit.Field(id)->setText(typed);
        QCOMPARE(Describe(kit.ImageLayer()), layer);
        QCOMPARE(kit.Steps(), steps);
    }

    void refusedNumberShowsTheLayerAgain() {
        PaneKit kit;
        kit.LoadImage();
        // The refused value is replaced by the layer's own value, and the scale is shown again
        // with six decimals.
        kit.Field(Geometry::idX)->setText("99999999999");
        QCOMPARE(kit.Text(Geometry::idX), QStringLiteral("10"));
        kit.Field(Geometry::idScaleX)->setText("1e9");
        QCOMPARE(kit.Text(Geometry::idScaleX), QStringLiteral("100.000000"));
        QCOMPARE(kit.Steps(), 0);
    }

    // With keep-aspect, 320 for the width of a 640 × 480 picture gives both
    // scales 50 % and a height of 240; the typed field keeps its text.
    void keepAspectExample() {
        PaneKit kit;
        kit.LoadImage();
        CEditX* width = kit.Field(Geometry::idWidth);
        // Selecting all first makes "3" replace "640" instead of being inserted into it.
        width->selectAll();
        QTest::keyClicks(width, "320");
        // The field being typed into keeps "320" as typed, while the other fields are rewritten
        // from the layer.
        QCOMPARE(width->text(), QStringLiteral("320"));
        QCOMPARE(kit.Text(Geometry::idScaleX), QStringLiteral("50.000000"));
        QCOMPARE(kit.Text(Geometry::idScaleY), QStringLiteral("50.000000"));
        QCOMPARE(kit.Text(Geometry::idHeight), QStringLiteral("240"));
        QCOMPARE(kit.ImageLayer().height, 240);
        // "3", "32", "320": each keystroke that changes the value is a step.
        QCOMPARE(kit.Steps(), 3);
    }

    // A trailing zero after the point changes the text, not the value.
    void keystrokeWithoutNewValueMakesNoStep() {
        PaneKit kit;
        kit.LoadImage();
        CEditX* scale = kit.Field(Geometry::idScaleX);
        // The caret is placed at the end so that Key_0 appends a digit after the decimal point.
        scale->setCursorPosition(int(scale->text().size()));
        QTest::keyClick(scale, Qt::Key_0);
        QCOMPARE(scale->text(), QStringLiteral("100.0000000"));
        QCOMPARE(kit.Steps(), 0);
        // Home then Delete removes the leading "1", leaving "00.0000000", which reads as 0 %, a
        // real change.
        QTest::keyClick(scale, Qt::Key_Home);
        QTest::keyClick(scale, Qt::Key_Delete);
        QCOMPARE(kit.Steps(), 1);
        QCOMPARE(kit.ImageLayer().scaleX, 0.0f);
    }

    void enterCommitsAgainWithoutAStep() {
        PaneKit kit;
        kit.LoadImage();
        kit.Field(Geometry::idY)->setText("55");
        // Return commits the same 55 again; the step count stays at the one that setText made.
        QTest::keyClick(kit.Field(Geometry::idY), Qt::Key_Return);
        QCOMPARE(kit.ImageLayer().y, 55);
        QCOMPARE(kit.Steps(), 1);
    }

    void fillFields_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("layer");
        // The fill starts at (1, 2), 30 × 40, with an empty name, as loaded in fillFields.
        QTest::newRow("name") << int(Pane::idFillName) << "box"
                              << "name=box x=1 y=2 w=30 h=40";
        QTest::newRow("x") << int(Pane::idFillX) << "-9"
                           << "name= x=-9 y=2 w=30 h=40";
        // Text that is not a number reads as 0.
        QTest::newRow("y") << int(Pane::idFillY) << "abc"
                           << "name= x=1 y=0 w=30 h=40";
        QTest::newRow("width") << int(Pane::idFillWidth) << "-80"
                               << "name= x=1 y=2 w=80 h=40";
        // "7.9" is cut to 7, not rounded.
        QTest::newRow("height") << int(Pane::idFillHeight) << "7.9"
                                << "name= x=1 y=2 w=30 h=7";
        // 3000000000 is beyond INT_MAX, so the fill stays 30 wide.
        QTest::newRow("width beyond 32 bits") << int(Pane::idFillWidth) << "3000000000"
                                              << "name= x=1 y=2 w=30 h=40";
    }
    void fillFields() {
        QFETCH(int, id);
        QFETCH(QString, typed);
        QFETCH(QString, layer);
        PaneKit kit;
        kit.Load({Fill(1, 2, 30, 40)}, {1});
        kit.Field(id)->setText(typed);
        QCOMPARE(Describe(kit.FillLayer()), layer);
    }

    // Every keystroke that changes the opacity text is its own step, even
    // when the value stays.
    void opacityKeystrokes() {
        PaneKit kit;
        kit.LoadImage();
        CEditX* opacity = kit.Field(Pane::idOpacity);
        // "5" and then "50" are two text changes with two different values, hence two steps.
        opacity->selectAll();
        QTest::keyClicks(opacity, "50");
        QCOMPARE(kit.ImageLayer().opacity, 50.0f);
        QCOMPARE(kit.Steps(), 2);
        QTest::keyClick(opacity, Qt::Key_Return); // nothing new: no step
        QCOMPARE(kit.Steps(), 2);
        // "50." and "50.0" each change the text while the value stays 50, yet each is counted,
        // bringing the total to 4.
        QTest::keyClicks(opacity, ".0");
        QCOMPARE(kit.Steps(), 4);
        opacity->setText("150");
        QCOMPARE(kit.ImageLayer().opacity, 150.0f); // no range
        // Undo removes only the step that set 150, and the field is rewritten from the layer with
        // six decimals.
        kit.doc.Undo();
        QCOMPARE(kit.ImageLayer().opacity, 50.0f);
        QCOMPARE(kit.Text(Pane::idOpacity), QStringLiteral("50.000000"));
    }

    // A slider drag is one step however many values it writes.
    void opacitySliderDragIsOneStep() {
        PaneKit kit;
        kit.LoadImage();
        kit.pane->OpacityTrigger()->Open();
        CFloatingSliderDialog* slider = kit.pane->OpacityTrigger()->OpenSlider();
        QVERIFY(slider);
        // Holding the slider down begins a drag; every position written while it is down goes into
        // one open edit.
        slider->Slider()->setSliderDown(true);
        for (int position : {1000, 2000, 7500}) {
            slider->Slider()->setSliderPosition(position);
            QVERIFY(kit.doc.editOpen);
            QCOMPARE(kit.doc.liveEdit, 1);
        }
        // Only the last position of the drag decides the stored opacity.
        QCOMPARE(kit.ImageLayer().opacity, 25.0f);
        QVERIFY(kit.doc.IsModified());
        // Releasing the slider closes the edit, and the whole drag counts as a single step.
        slider->Slider()->setSliderDown(false);
        QVERIFY(!kit.doc.editOpen);
        QCOMPARE(kit.Steps(), 1);
        delete slider;
    }

    void rotationSteps() {
        PaneKit kit;
        kit.LoadImage();
        auto* steps15 = static_cast<CUpDownCtrl*>(kit.pane->ControlById(Pane::idStep15));
        auto* steps005 = static_cast<CUpDownCtrl*>(kit.pane->ControlById(Pane::idStep005));
        // Three clicks on the 15° step give 45°, stored as 4500 and shown with two decimals.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(steps15->UpButton(), Qt::LeftButton);
        QCOMPARE(kit.ImageLayer().rotation, 4500.0f);
        QCOMPARE(kit.Text(Pane::idRotation), QStringLiteral("45.00"));
        QTest::mouseClick(steps005->DownButton(), Qt::LeftButton);
        QCOMPARE(kit.Text(Pane::idRotation), QStringLiteral("44.95"));
        QCOMPARE(kit.ImageLayer().rotation, 4495.0f);
        auto* steps1 = static_cast<CUpDownCtrl*>(kit.pane->ControlById(Pane::idStep1));
        QTest::mouseClick(steps1->DownButton(), Qt::LeftButton);
        // The 1° step down moves 44.95° to 43.95°; five clicks have made five steps.
        QCOMPARE(kit.ImageLayer().rotation, 4395.0f);
        QCOMPARE(kit.Steps(), 5);
        auto* zero = static_cast<QPushButton*>(kit.pane->ControlById(Pane::idRotationZero));
        QTest::mouseClick(zero, Qt::LeftButton);
        QCOMPARE(kit.ImageLayer().rotation, 0.0f);
        QCOMPARE(kit.Text(Pane::idRotation), QStringLiteral("0.00"));
        QCOMPARE(kit.Steps(), 6);
        // Zeroing an upright layer changes nothing, so no sixth-plus step is recorded.
        QTest::mouseClick(zero, Qt::LeftButton); // already upright
        QCOMPARE(kit.Steps(), 6);
    }

    // With the pivot tool on, turning keeps the pivot in place and the pane
    // shows the new position.
    void rotationAboutThePivot() {
        PaneKit kit;
        // A 100 × 50 picture at the origin, turned about a pivot also at the origin, so turning it
        // has to move its stored position.
        auto image = Image(100, 50, 0, 0);
        auto list = std::make_shared<CKLayerList>(kit.doc.cacheMan);
        list->layers.push_back(image);
        list->selection = {1};
        list->pivotMode = true;
        list->SetPivotPoint({0, 0});
        // Reset installs the prepared list as the document's state, and UpdateAllViews makes the
        // pane show it.
        kit.doc.undo->Reset(list);
        kit.doc.UpdateAllViews(nullptr, HINT_ALL);
        kit.Field(Pane::idRotation)->setText("90");
        const CKLayerI& turned = kit.ImageLayer();
        QCOMPARE(turned.rotation, 9000.0f);
        // The position changes only because the pivot tool is on; the pane's X and Y fields must
        // then match the moved layer.
        QVERIFY(turned.x != 0 || turned.y != 0);
        QCOMPARE(kit.Text(Geometry::idX), QString::number(turned.x));
        QCOMPARE(kit.Text(Geometry::idY), QString::number(turned.y));
    }

    void checkBoxes_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("interpolate") << int(Geometry::idInterpolate);
        QTest::newRow("flip vertical") << int(Pane::idFlipVertical);
        QTest::newRow("flip horizontal") << int(Pane::idFlipHorizontal);
        QTest::newRow("negative") << int(Pane::idNegative);
    }
    void checkBoxes() {
        QFETCH(int, id);
        PaneKit kit;
        kit.LoadImage();
        QTest::mouseClick(kit.pane->CheckBox(id), Qt::LeftButton);
        const CKLayerI& layer = kit.ImageLayer();
        const bool on = id == Geometry::idInterpolate  ? layer.interpolate
                        : id == Pane::idFlipVertical   ? layer.flipVertical
                        : id == Pane::idFlipHorizontal ? layer.flipHorizontal
                                                       : layer.negative;
        QVERIFY(on);
        // Exactly one flag may be set: the one clicked.
        const int others = int(layer.interpolate) + int(layer.flipVertical) +
                           int(layer.flipHorizontal) + int(layer.negative);
        QCOMPARE(others, 1);
        QCOMPARE(kit.Steps(), 1);
    }

    void keepAspectIsPaneStateOnly() {
        PaneKit kit;
        kit.LoadImage();
        // Keep-aspect starts checked, so this click turns it off; the flag belongs to the pane,
        // not the layer, so no step is recorded.
        QTest::mouseClick(kit.pane->CheckBox(Geometry::idKeepAspect), Qt::LeftButton);
        QVERIFY(!kit.pane->KeepAspect());
        QCOMPARE(kit.Steps(), 0);
    }

    // The size dialog edits a copy: OK records it as one step and hands back
    // keep-aspect; Cancel changes nothing.
    void sizeDialog() {
        PaneKit kit;
        kit.LoadImage(2000, 1000);
        auto* dialog = OpenDialog<CResizeLayerIDialog>(*kit.pane, Pane::idSizeButton);
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        // The dialog edits a copy, so the layer keeps its 2000 width until OK.
        dialog->Fields().Field(Geometry::idWidth)->setText("1000");
        QCOMPARE(kit.ImageLayer().width, 2000); // nothing until OK
        QTest::mouseClick(dialog->Fields().KeepAspect(), Qt::LeftButton);
        // Cancel also discards the dialog's keep-aspect change, leaving the pane's flag on.
        dialog->reject();
        QCOMPARE(kit.Steps(), 0);
        QVERIFY(kit.pane->KeepAspect());

        dialog = OpenDialog<CResizeLayerIDialog>(*kit.pane, Pane::idSizeButton);
        // The width is set while keep-aspect is still on, so the height follows: 1000 / 2000 ×
        // 1000 = 500.
        dialog->Fields().Field(Geometry::idWidth)->setText("1000");
        // Turning keep-aspect off after the width has been set leaves the coupled height in place,
        // but on OK the off state is handed back to the pane.
        QTest::mouseClick(dialog->Fields().KeepAspect(), Qt::LeftButton);
        dialog->accept();
        QCOMPARE(kit.Steps(), 1);
        QCOMPARE(kit.ImageLayer().width, 1000);
        QCOMPARE(kit.ImageLayer().height, 500);
        QCOMPARE(kit.Text(Geometry::idWidth), QStringLiteral("1000"));
        QVERIFY(!kit.pane->KeepAspect());

        // OK without a change records nothing.
        dialog = OpenDialog<CResizeLayerIDialog>(*kit.pane, Pane::idSizeButton);
        dialog->accept();
        QCOMPARE(kit.Steps(), 1);
    }

    void opacityDialog() {
        PaneKit kit;
        kit.LoadImage(2000, 1000);
        auto* dialog = OpenDialog<CSetTransparencyDialog>(*kit.pane, Pane::idOpacityButton);
        QVERIFY(dialog);
        // The dialog takes 150 even though its slider cannot show it.
        dialog->OpacityField()->setText("150");
        QCOMPARE(dialog->Slider()->value(), 0);
        dialog->accept();
        QCOMPARE(kit.ImageLayer().opacity, 150.0f);
        QCOMPARE(kit.Text(Pane::idOpacity), QStringLiteral("150.000000"));
        QCOMPARE(kit.Steps(), 1);
        dialog = OpenDialog<CSetTransparencyDialog>(*kit.pane, Pane::idOpacityButton);
        dialog->OpacityField()->setText("10");
        // Cancel leaves the 150 set earlier, and the step count stays at one.
        dialog->reject();
        QCOMPARE(kit.ImageLayer().opacity, 150.0f);
        QCOMPARE(kit.Steps(), 1);
    }
};

// Registers the class with the program's test runner; the moc include that follows supplies the
// meta-object code that Q_OBJECT needs.
VITRELLE_TEST(TestLayerPropertyView_Commit);
#include "tst_LayerPropertyView_Commit.moc"
