/*
 * Tests the colour dialog that the pane opens from a fill's or the canvas's colour button. The
 * cases cover what it shows on opening, how picker drags and typed values become undo steps, how
 * it follows selection and pattern changes, and how closing it ends an open edit. A drag opens an
 * edit (kit.doc.editOpen) that changes the layer at once and becomes a single step on release or
 * when the dialog is destroyed. Typed values make one step per actual change.
 */
#include "PropertyPaneKit.h"
#include "common/TestRegistry.h"
#include "gui/WindowMessages.h"
#include "panes/ColorPickerCtrl.h"
#include "panes/ColorSwatch.h"
#include "panes/XColorSampleCtrl.h"
#include "panes/XSelectColorDialog.h"

#include <QPushButton>
#include <QTest>

using namespace fixtures;
using Pane = CLayerPropertyView;

namespace {

// Returns whatever ColorDialog() reports after the click, which callers treat as the open dialog.
CXSelectColorDialog* OpenColorDialog(PaneKit& kit, int buttonId) {
    QTest::mouseClick(static_cast<QPushButton*>(kit.pane->ControlById(buttonId)), Qt::LeftButton);
    return kit.pane->ColorDialog();
}

} // namespace

class TestLayerPropertyView_Color : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Selecting 1 opens the dialog for the fill with its 0x80FF0000. Selecting 0 opens it for the
    // canvas, whose colour in this load is 0x00000000.
    void openedWithTheLayerColour_data() {
        QTest::addColumn<uint>("selected");
        QTest::addColumn<uint>("color");
        QTest::addColumn<int>("button");
        QTest::newRow("fill") << 1u << 0x80FF0000u << int(Pane::idFillColorButton);
        QTest::newRow("canvas") << 0u << 0x00000000u << int(Pane::idCanvasColorButton);
    }
    void openedWithTheLayerColour() {
        QFETCH(uint, selected);
        QFETCH(uint, color);
        QFETCH(int, button);
        PaneKit kit;
        auto fill = Fill(0, 0, 10, 10);
        fill->color = 0x80FF0000;
        kit.Load({fill}, {selected});
        CXSelectColorDialog* dialog = OpenColorDialog(kit, button);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), Pane::colorDialogTitle());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->Color(), color);
        // The alpha field shows the top byte in decimal, so "128" for the fill and "0" for the
        // canvas.
        QCOMPARE(dialog->Field(CXSelectColorDialog::idAlpha)->text(), QString::number(color >> 24));
        // The current pattern behind the swatch, opaque.
        const CCheckerPatternColors& pattern = kit.settings.CurrentPattern();
        // The sample's tile has the pattern's first colour at x 0 and its second at x 31, compared
        // as opaque RGB.
        QCOMPARE(dialog->Sample()->CheckerTile().pixel(0, 0), CheckerColor(pattern.color1).rgb());
        QCOMPARE(dialog->Sample()->CheckerTile().pixel(31, 0), CheckerColor(pattern.color2).rgb());
    }

    // A drag in the field is one undo step, however many colours it passed.
    void colourDragIsOneStep() {
        PaneKit kit;
        auto grey = Fill(0, 0, 10, 10);
        grey->color = 0xFF808080; // medium lightness, where the field shows pure hues
        kit.Load({grey}, {1});
        CXSelectColorDialog* dialog = OpenColorDialog(kit, Pane::idFillColorButton);
        // Pressing opens the edit before any move.
        QTest::mousePress(dialog->HueSaturationPicker(), Qt::LeftButton, {}, QPoint(10, 0));
        QVERIFY(kit.doc.editOpen);
        QTest::mouseMove(dialog->HueSaturationPicker(), QPoint(80, 0));
        // The open state shows the colour at once, and the swatch with it.
        QCOMPARE(kit.FillLayer().color, 0xFF00FF00u);
        auto* swatch = static_cast<CColorSwatch*>(kit.pane->ControlById(Pane::idFillSwatch));
        QCOMPARE(swatch->Color(), 0xFF00FF00u);
        QVERIFY(kit.doc.IsModified());
        // Releasing at (160,0) leaves blue, closes the edit, and adds exactly one step for the
        // whole drag.
        QTest::mouseRelease(dialog->HueSaturationPicker(), Qt::LeftButton, {}, QPoint(160, 0));
        QVERIFY(!kit.doc.editOpen);
        QCOMPARE(kit.FillLayer().color, 0xFF0000FFu);
        QCOMPARE(kit.Steps(), 1);
        // One undo restores the grey in the layer, the dialog and the swatch.
        kit.doc.Undo();
        QCOMPARE(kit.FillLayer().color, 0xFF808080u);
        QCOMPARE(dialog->Color(), 0xFF808080u);
        QCOMPARE(swatch->Color(), 0xFF808080u);
    }

    // A click on the colour already shown, or typing it, leaves no step.
    void unchangedColourMakesNoStep() {
        PaneKit kit;
        auto blue = Fill(0, 0, 10, 10);
        blue->color = 0xFF0000FF;
        kit.Load({blue}, {1});
        CXSelectColorDialog* dialog = OpenColorDialog(kit, Pane::idFillColorButton);
        QTest::mouseClick(dialog->HueSaturationPicker(), Qt::LeftButton, {},
                          CColorPickerCtrl::PointFor(160, 240));
        // Typing the colour already shown also makes no step and leaves no edit open; changing one
        // digit makes a step.
        dialog->Field(CXSelectColorDialog::idHex)->setText("#0000FF");
        QCOMPARE(kit.Steps(), 0);
        QVERIFY(!kit.doc.editOpen);
        dialog->Field(CXSelectColorDialog::idHex)->setText("#0000FE");
        QCOMPARE(kit.Steps(), 1);
    }

    void typedColourIsOneStepPerChange() {
        PaneKit kit;
        kit.Load({}, {0});
        CXSelectColorDialog* dialog = OpenColorDialog(kit, Pane::idCanvasColorButton);
        // A typed hex colour is taken as opaque, so #336699 becomes 0xFF336699.
        dialog->Field(CXSelectColorDialog::idHex)->setText("#336699");
        QCOMPARE(kit.CanvasLayer().color, 0xFF336699u);
        QCOMPARE(kit.Steps(), 1);
        // A channel field replaces only its byte: red 0 turns 0xFF336699 into 0xFF006699 as a
        // second step.
        dialog->Field(CXSelectColorDialog::idRed)->setText("0");
        QCOMPARE(kit.CanvasLayer().color, 0xFF006699u);
        QCOMPARE(kit.Steps(), 2);
    }

    // After undo the dialog shows the layer's colour again, and typing the
    // colour reported before is reported once more.
    void refreshForgetsTheLastReportedColour() {
        PaneKit kit;
        kit.Load({Fill(0, 0, 10, 10), Fill(0, 0, 10, 10)}, {1});
        CXSelectColorDialog* dialog = OpenColorDialog(kit, Pane::idFillColorButton);
        CEditX* hex = dialog->Field(CXSelectColorDialog::idHex);
        // Hex without a leading '#' is accepted; the fill's default colour is 0x80000000.
        hex->setText("FF8000");
        QCOMPARE(kit.FillLayer(1).color, 0xFFFF8000u);
        kit.doc.Undo();
        QCOMPARE(kit.FillLayer(1).color, 0x80000000u);
        // The same text again after undo must be reported and applied, not skipped as unchanged.
        hex->setText("FF8000");
        QCOMPARE(kit.FillLayer(1).color, 0xFFFF8000u);

        // Likewise after switching to another fill layer.
        kit.doc.Current()->selection = {2};
        kit.doc.UpdateAllViews(nullptr, HINT_SELECTION);
        QCOMPARE(dialog->Color(), 0x80000000u);
        hex->setText("FF8000");
        QCOMPARE(kit.FillLayer(2).color, 0xFFFF8000u);
    }

    // The dialog follows the selection: hidden for images and for nothing,
    // shown again for fills and the canvas.
    void dialogFollowsTheSelection() {
        PaneKit kit;
        kit.Load({Fill(0, 0, 10, 10), Image(10, 10)}, {1});
        CXSelectColorDialog* dialog = OpenColorDialog(kit, Pane::idFillColorButton);
        // Sets the selection and sends the selection hint, as the pane would see it from the
        // program.
        const auto select = [&](std::vector<uint32_t> selection) {
            kit.doc.Current()->selection = std::move(selection);
            kit.doc.UpdateAllViews(nullptr, HINT_SELECTION);
        };
        // Index 2 is the image, which hides the dialog.
        select({2});
        QVERIFY(!dialog->isVisible());
        select({});
        QVERIFY(!dialog->isVisible());
        // Selecting the canvas shows the dialog again with the canvas's colour.
        select({0});
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->Color(), 0x00000000u);
        // Changes reach only the layer shown, never in place.
        select({2});
        dialog->Field(CXSelectColorDialog::idHex)->setText("123456");
        QCOMPARE(kit.Steps(), 0);
    }

    void closedDialogIsForgottenAndOpensAgain() {
        PaneKit kit;
        kit.Load({Fill(0, 0, 10, 10)}, {1});
        // QPointer becomes null once the dialog is deleted; the deletion follows the close later,
        // so QTRY_VERIFY waits for it.
        QPointer<CXSelectColorDialog> dialog = OpenColorDialog(kit, Pane::idFillColorButton);
        dialog->close();
        QTRY_VERIFY(!dialog);
        QVERIFY(!kit.pane->ColorDialog());
        // After the pane forgets the closed dialog, the button opens a new one.
        QVERIFY(OpenColorDialog(kit, Pane::idFillColorButton));
    }

    // Closing in the middle of a drag ends the edit.
    void closedMidDragEndsTheEdit() {
        PaneKit kit;
        auto grey = Fill(0, 0, 10, 10);
        grey->color = 0xFF808080;
        kit.Load({grey}, {1});
        QPointer<CXSelectColorDialog> dialog = OpenColorDialog(kit, Pane::idFillColorButton);
        QTest::mousePress(dialog->HueSaturationPicker(), Qt::LeftButton, {}, QPoint(30, 30));
        QTest::mouseMove(dialog->HueSaturationPicker(), QPoint(90, 30));
        QVERIFY(kit.doc.editOpen);
        // Destroying the dialog mid-drag closes the open edit and keeps the drag as one step.
        delete dialog;
        QVERIFY(!kit.doc.editOpen);
        QCOMPARE(kit.Steps(), 1);
    }

    void patternChangeReachesSwatchesAndDialog() {
        PaneKit kit;
        kit.Load({Fill(0, 0, 10, 10)}, {1});
        CXSelectColorDialog* dialog = OpenColorDialog(kit, Pane::idFillColorButton);
        // The layout message carries the new pattern index to both the dialog's sample and the
        // swatch.
        kit.settings.checkerPatternIndex = 5;
        SendAppMessage(kit.pane.get(), LayoutChangedMessage{false});
        const CCheckerPatternColors& pattern = kit.settings.checkerPatterns[5];
        QCOMPARE(dialog->Sample()->CheckerTile().pixel(0, 0), CheckerColor(pattern.color1).rgb());
        auto* swatch = static_cast<CColorSwatch*>(kit.pane->ControlById(Pane::idFillSwatch));
        const QImage shown = swatch->Render(QSize(8, 8));
        // Half-transparent black over the pattern's second colour.
        const QColor second = CheckerColor(pattern.color2);
        // The default 0x80000000 is black at alpha 128, leaving 127/255 of the pattern beneath. In
        // the 8×8 render (6,1) lies in the second-colour quarter and (1,1) in the first, with 1
        // allowed for rounding.
        QVERIFY(std::abs(qRed(shown.pixel(6, 1)) - second.red() * 127 / 255) <= 1);
        QVERIFY(std::abs(qBlue(shown.pixel(1, 1)) -
                         CheckerColor(pattern.color1).blue() * 127 / 255) <= 1);
    }
};

VITRELLE_TEST(TestLayerPropertyView_Color);
#include "tst_LayerPropertyView_Color.moc"
