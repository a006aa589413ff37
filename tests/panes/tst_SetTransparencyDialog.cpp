/*
 * Tests the opacity dialog against a 100x100 image layer whose opacity is set before the dialog
 * opens. The text field shows the opacity, and the slider shows it reversed and multiplied by 100.
 * Edits to either one move the other, and only accept writes the typed number into the layer.
 */
#include "PaneFixtures.h"
#include "common/TestRegistry.h"
#include "panes/SetTransparencyDialog.h"

#include <QSlider>
#include <QTest>

using namespace fixtures;

namespace {

struct DialogKit {
    explicit DialogKit(float opacity) {
        copy->opacity = opacity;
        // No placement point and no parent widget are given.
        dialog = std::make_unique<CSetTransparencyDialog>(copy, 0, 100, std::nullopt, nullptr);
        dialog->open();
    }
    ImageLayerPtr copy = Image(100, 100);
    std::unique_ptr<CSetTransparencyDialog> dialog;
};

} // namespace

class TestSetTransparencyDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsAtTheLayer() {
        DialogKit kit(25);
        QCOMPARE(kit.dialog->windowTitle(), QStringLiteral("不透過率"));
        QCOMPARE(kit.dialog->OpacityField()->text(), QStringLiteral("25.000000"));
        // The slider runs the other way from the field, scaled by 100: (100 - 25) * 100 = 7500.
        QCOMPARE(kit.dialog->Slider()->value(), 7500);
    }

    // Slider 0 gives (10000 - 0) / 100 = 100, and slider 10000 gives 0.
    void sliderWritesTheField() {
        DialogKit kit(25);
        kit.dialog->Slider()->setValue(0);
        QCOMPARE(kit.dialog->OpacityField()->text(), QStringLiteral("100.000000"));
        kit.dialog->Slider()->setValue(10000);
        QCOMPARE(kit.dialog->OpacityField()->text(), QStringLiteral("0.000000"));
    }

    // The slider clamps only its own position; OK takes the number as typed.
    void typedValueMovesTheSlider() {
        DialogKit kit(25);
        // 150 would need slider position (100 - 150) * 100 = -5000, so the slider stops at 0. Text
        // that is not a number counts as 0, which puts the slider at 10000.
        kit.dialog->OpacityField()->setText("150");
        QCOMPARE(kit.dialog->Slider()->value(), 0);
        QCOMPARE(kit.dialog->OpacityField()->text(), QStringLiteral("150"));
        kit.dialog->OpacityField()->setText("abc");
        QCOMPARE(kit.dialog->Slider()->value(), 10000);
        kit.dialog->OpacityField()->setText("150");
        kit.dialog->accept();
        QCOMPARE(kit.copy->opacity, 150.0f);
    }

    void cancelLeavesTheCopy() {
        DialogKit kit(25);
        kit.dialog->OpacityField()->setText("80");
        // Cancel discards the typed 80, so the opacity is written only on accept.
        kit.dialog->reject();
        QCOMPARE(kit.copy->opacity, 25.0f);
    }

    void numberBeyondAFloatChangesNothing() {
        DialogKit kit(25);
        // 1e40 is beyond the range of a float, so accept keeps the earlier 25.
        kit.dialog->OpacityField()->setText("1e40");
        kit.dialog->accept();
        QCOMPARE(kit.copy->opacity, 25.0f);
    }
};

VITRELLE_TEST(TestSetTransparencyDialog);
#include "tst_SetTransparencyDialog.moc"
