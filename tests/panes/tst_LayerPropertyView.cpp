/*
 * Qt Test cases drive a CLayerPropertyView through the PaneKit fixture. Each case loads a layer
 * list and a selection, then reads back the section, message, field texts and check states the
 * pane shows, or sends keys and clicks and counts the undo steps that kit.Steps() reports. Changes
 * made straight to the document reach the pane only through kit.doc.UpdateAllViews with a hint, so
 * cases that edit the document call it before checking. The last case builds a whole frame from
 * temporary settings to check the pane's layout width.
 */
#include "PropertyPaneKit.h"
#include "common/CommandSink.h"
#include "common/TestRegistry.h"
#include "gui/CommandIds.h"
#include "gui/Shortcuts.h"
#include "gui/WindowMessages.h"
#include "panes/ColorSwatch.h"
#include "panes/FloatingSlider.h"
#include "panes/ImageGeometryFields.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

using namespace fixtures;
using Pane = CLayerPropertyView;
using Geometry = CImageGeometryFields;

namespace {

// The static_cast relies on the control under idMessage being a QLabel.
QString MessageText(const Pane& pane) {
    return static_cast<QLabel*>(pane.ControlById(Pane::idMessage))->text();
}

} // namespace

class TestLayerPropertyView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Index 0 selects the canvas and the loaded layers count from 1, so with the image loaded
    // first {1} is the image and {2} the fill. Only two selected layers change the message; every
    // other row shows the none-selected text.
    void sectionBySelection_data() {
        QTest::addColumn<QList<uint>>("selection");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QList<uint>{} << int(Pane::SectionEmpty)
                                 << Pane::noneSelected();
        QTest::newRow("two layers")
            << QList<uint>{1, 2} << int(Pane::SectionEmpty) << Pane::severalSelected();
        QTest::newRow("image") << QList<uint>{1} << int(Pane::SectionImage) << Pane::noneSelected();
        QTest::newRow("fill") << QList<uint>{2} << int(Pane::SectionFill) << Pane::noneSelected();
        QTest::newRow("canvas") << QList<uint>{0} << int(Pane::SectionCanvas)
                                << Pane::noneSelected();
    }
    void sectionBySelection() {
        QFETCH(QList<uint>, selection);
        QFETCH(int, section);
        QFETCH(QString, message);
        PaneKit kit;
        // Load takes a std::vector<uint32_t>, so the fetched QList is copied into one.
        kit.Load({Image(640, 480), Fill(5, 6, 70, 80, "rect")},
                 std::vector<uint32_t>(selection.begin(), selection.end()));
        QCOMPARE(int(kit.pane->CurrentSection()), section);
        QCOMPARE(MessageText(*kit.pane), message);
        // Only the section's own controls can be reached.
        QCOMPARE(kit.Field(Pane::idImageName)->isVisibleTo(kit.pane.get()),
                 section == Pane::SectionImage);
        // The fill name is checked for being enabled rather than visible, so fields outside the
        // current section must also be disabled.
        QCOMPARE(kit.Field(Pane::idFillName)->isEnabledTo(kit.pane.get()),
                 section == Pane::SectionFill);
    }

    // A property update keeps the section and its message.
    void propertyHintKeepsTheSection() {
        PaneKit kit;
        // Both fills are selected, so the pane shows the several-selected message.
        kit.Load({Fill(0, 0, 10, 10), Fill(0, 0, 10, 10)}, {1, 2});
        // The selection is cleared without a selection hint: HINT_PROPERTIES alone must keep the
        // old section and message, and only HINT_SELECTION picks up the empty selection.
        kit.doc.Current()->selection = {};
        kit.doc.UpdateAllViews(nullptr, HINT_PROPERTIES);
        QCOMPARE(MessageText(*kit.pane), Pane::severalSelected());
        kit.doc.UpdateAllViews(nullptr, HINT_SELECTION);
        QCOMPARE(MessageText(*kit.pane), Pane::noneSelected());
    }

    void imageValues() {
        PaneKit kit;
        // A natural 640×480 image at scale 0.5 at position -5,7 is expected to show 320 by 240
        // with both scales as 50.000000 percent.
        auto image = Image(640, 480, -5, 7, 0.5f);
        image->name = QStringLiteral("photo.png");
        image->opacity = 62.5f;
        image->rotation = 4495;
        image->interpolate = true;
        image->flipHorizontal = true;
        image->negative = true;
        kit.Load({image}, {1});
        const QStringList shown{kit.Text(Pane::idImageName),  kit.Text(Geometry::idX),
                                kit.Text(Geometry::idY),      kit.Text(Geometry::idWidth),
                                kit.Text(Geometry::idHeight), kit.Text(Geometry::idScaleX),
                                kit.Text(Geometry::idScaleY), kit.Text(Pane::idOpacity),
                                kit.Text(Pane::idRotation)};
        // Rotation 4495 is expected as "44.95", so rotation is shown in hundredths of a degree;
        // opacity 62.5 is shown with six decimals.
        QCOMPARE(shown, (QStringList{"photo.png", "-5", "7", "320", "240", "50.000000", "50.000000",
                                     "62.500000", "44.95"}));
        QVERIFY(kit.pane->CheckBox(Geometry::idInterpolate)->isChecked());
        QVERIFY(!kit.pane->CheckBox(Pane::idFlipVertical)->isChecked());
        QVERIFY(kit.pane->CheckBox(Pane::idFlipHorizontal)->isChecked());
        QVERIFY(kit.pane->CheckBox(Pane::idNegative)->isChecked());
        // Keep aspect is expected on after loading, although the image did not set it.
        QVERIFY(kit.pane->KeepAspect());
        QCOMPARE(kit.Steps(), 0); // filling in commits nothing
    }

    // While a drag resizes a large picture the pane shows the pending
    // geometry, and no position while a turned layer's place is open.
    void pendingGeometryAndOpenPosition() {
        PaneKit kit;
        auto image = Image(640, 480, 1, 2);
        // pendingX 30 never shows, because positionUndetermined blanks both position fields; the
        // width and scale show the pending 700 and 1.25 (as 125.000000) instead of the loaded
        // values.
        image->BeginPendingGeometry();
        image->pendingX = 30;
        image->pendingWidth = 700;
        image->pendingScaleX = 1.25f;
        image->positionUndetermined = true;
        kit.Load({image}, {1});
        QCOMPARE(kit.Text(Geometry::idX), QString());
        QCOMPARE(kit.Text(Geometry::idY), QString());
        QCOMPARE(kit.Text(Geometry::idWidth), QStringLiteral("700"));
        QCOMPARE(kit.Text(Geometry::idScaleX), QStringLiteral("125.000000"));
    }

    // A 1000-pixel-wide picture is live and a 2000-pixel one is not, unless reduced copies are
    // turned on. When not live, size and opacity are read-only and are edited through separate
    // buttons.
    void liveEditableRule_data() {
        QTest::addColumn<int>("naturalWidth");
        QTest::addColumn<bool>("useLowRes");
        QTest::addColumn<bool>("live");
        QTest::newRow("small picture") << 1000 << false << true;
        QTest::newRow("large picture, reduced copies off") << 2000 << false << false;
        QTest::newRow("large picture, reduced copies on") << 2000 << true << true;
    }
    void liveEditableRule() {
        QFETCH(int, naturalWidth);
        QFETCH(bool, useLowRes);
        QFETCH(bool, live);
        PaneKit kit;
        kit.settings.useLowRes = useLowRes;
        // The height is fixed at 1000, so only the width decides the row.
        kit.LoadImage(naturalWidth, 1000);
        for (int id : {int(Geometry::idWidth), int(Geometry::idHeight), int(Geometry::idScaleX),
                       int(Geometry::idScaleY), int(Pane::idOpacity)})
            QCOMPARE(kit.Field(id)->isReadOnly(), !live);
        // The X position stays editable whether or not the picture is live.
        QVERIFY(!kit.Field(Geometry::idX)->isReadOnly());
        QCOMPARE(kit.pane->CheckBox(Geometry::idKeepAspect)->isEnabled(), live);
        QCOMPARE(kit.pane->CheckBox(Geometry::idInterpolate)->isEnabled(), live);
        // The size and opacity buttons appear only when not live, while the opacity trigger
        // appears only when live.
        for (int id : {Pane::idSizeButton, Pane::idOpacityButton}) {
            QCOMPARE(kit.pane->ControlById(id)->isVisible(), !live);
            QCOMPARE(kit.pane->ControlById(id)->isEnabled(), !live);
        }
        QCOMPARE(kit.pane->OpacityTrigger()->isVisible(), live);
        // Typing into a read-only field changes nothing.
        QTest::keyClicks(kit.Field(Geometry::idWidth), "5");
        // In live mode a single keystroke in the width field makes exactly one undo step.
        QCOMPARE(kit.Steps(), live ? 1 : 0);
    }

    void fillValues() {
        PaneKit kit;
        auto fill = Fill(-3, 4, 70, 80, "rect");
        // The colour is ARGB, with alpha 0x80 over pure red; the swatch reports the stored value
        // unchanged.
        fill->color = 0x80FF0000;
        kit.Load({fill}, {1});
        QCOMPARE((QStringList{kit.Text(Pane::idFillName), kit.Text(Pane::idFillX),
                              kit.Text(Pane::idFillY), kit.Text(Pane::idFillWidth),
                              kit.Text(Pane::idFillHeight)}),
                 (QStringList{"rect", "-3", "4", "70", "80"}));
        auto* swatch = static_cast<CColorSwatch*>(kit.pane->ControlById(Pane::idFillSwatch));
        QCOMPARE(swatch->Color(), 0x80FF0000u);
    }

    // A see-through colour shows the current pattern through it, in quarters.
    void swatchPainting() {
        PaneKit kit;
        kit.settings.checkerPatternIndex = 3; // "赤"
        // The layout message makes the pane pick up the new pattern index before the swatch is
        // rendered.
        SendAppMessage(kit.pane.get(), LayoutChangedMessage{false});
        auto fill = Fill(0, 0, 10, 10);
        fill->color = 0x00000000; // fully transparent
        kit.Load({fill}, {1});
        auto* swatch = static_cast<CColorSwatch*>(kit.pane->ControlById(Pane::idFillSwatch));
        // In a 20×10 render each quarter is 10×5. The top-left (0,0) and bottom-right (19,9) use
        // the pattern's first colour, and the top-right (10,0) and bottom-left (9,5) use its
        // second.
        const QImage shown = swatch->Render(QSize(20, 10));
        const CCheckerPatternColors& pattern = kit.settings.checkerPatterns[3];
        QCOMPARE(shown.pixelColor(0, 0), CheckerColor(pattern.color1));
        QCOMPARE(shown.pixelColor(19, 9), CheckerColor(pattern.color1));
        QCOMPARE(shown.pixelColor(10, 0), CheckerColor(pattern.color2));
        QCOMPARE(shown.pixelColor(9, 5), CheckerColor(pattern.color2));
        // Opaque colours hide it; without a layer the swatch is black.
        kit.Load({Fill(0, 0, 10, 10)}, {});
        // With nothing selected the swatch holds opaque black, 0xFF000000.
        QCOMPARE(swatch->Color(), 0xFF000000u);
        QCOMPARE(swatch->Render(QSize(4, 4)).pixel(0, 0), qRgb(0, 0, 0));
    }

    void canvasAutomaticSize() {
        PaneKit kit;
        // The automatic size is the bounding box of all layers: the width is max(300, 100+50) =
        // 300 and the height is max(200, 100+250) = 350.
        kit.Load({Fill(0, 0, 300, 200), Fill(100, 100, 50, 250)}, {0});
        QVERIFY(kit.pane->CheckBox(Pane::idCanvasAuto)->isChecked());
        QCOMPARE(kit.Text(Pane::idCanvasWidth), QStringLiteral("300"));
        QCOMPARE(kit.Text(Pane::idCanvasHeight), QStringLiteral("350"));
        QVERIFY(!kit.Field(Pane::idCanvasWidth)->isEnabled());

        // Off: the canvas keeps the size it had, as its own size.
        QTest::mouseClick(kit.pane->CheckBox(Pane::idCanvasAuto), Qt::LeftButton);
        // Turning automatic size off is one undo step and copies the computed 300×350 into the
        // fixed size.
        QCOMPARE(kit.Steps(), 1);
        QVERIFY(!kit.CanvasLayer().autoSize);
        QCOMPARE(QSize(kit.CanvasLayer().fixedWidth, kit.CanvasLayer().fixedHeight),
                 QSize(300, 350));
        QVERIFY(kit.Field(Pane::idCanvasWidth)->isEnabled());
        // The typed "-640" is expected to be stored as 640.
        kit.Field(Pane::idCanvasWidth)->setText("-640");
        QCOMPARE(kit.CanvasLayer().fixedWidth, 640);

        // On again: the computed size is shown; the fixed size is kept.
        QTest::mouseClick(kit.pane->CheckBox(Pane::idCanvasAuto), Qt::LeftButton);
        QVERIFY(kit.CanvasLayer().autoSize);
        // Turning automatic size back on leaves the fixed width at 640, but the field shows the
        // computed 300 again and is disabled.
        QCOMPARE(kit.CanvasLayer().fixedWidth, 640);
        QCOMPARE(kit.Text(Pane::idCanvasWidth), QStringLiteral("300"));
        QVERIFY(!kit.Field(Pane::idCanvasWidth)->isEnabled());
    }

    void canvasPendingSize() {
        PaneKit kit;
        // An empty layer list with the canvas selected.
        kit.Load({}, {0});
        kit.CanvasLayer().pendingResize = true;
        kit.CanvasLayer().pendingWidth = 321;
        kit.CanvasLayer().pendingHeight = 123;
        // The pending size replaces the canvas size in the fields once a properties hint arrives.
        kit.doc.UpdateAllViews(nullptr, HINT_PROPERTIES);
        QCOMPARE(kit.Text(Pane::idCanvasWidth), QStringLiteral("321"));
        QCOMPARE(kit.Text(Pane::idCanvasHeight), QStringLiteral("123"));
    }

    // Undo, Redo and Save go to the main window as commands; copy, paste and
    // Delete stay in the field.
    void keyboardRouting() {
        // CommandSink records the command ids it receives; parenting the pane under it makes it
        // the window the routed commands reach.
        CommandSink window;
        PaneKit kit;
        kit.pane->setParent(&window);
        kit.LoadImage();
        CEditX* name = kit.Field(Pane::idImageName);
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
        // Alt+Backspace is expected to arrive as a second ID_EDIT_UNDO.
        QTest::keyClick(name, Qt::Key_Backspace, Qt::AltModifier);
        QTest::keyClick(name, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
        // After select-all, Ctrl+C must send no command, and Delete then clears the field's text.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_Delete);
        // QTRY_COMPARE keeps processing events, so commands delivered later still count.
        QTRY_COMPARE(window.commands,
                     (QList<int>{ID_EDIT_UNDO, ID_EDIT_UNDO, ID_EDIT_REDO, ID_FILE_SAVE}));
        QCOMPARE(name->text(), QString()); // Delete reached the field
        kit.pane->setParent(nullptr);
    }

    // In the program the pane column starts at the pane's natural width,
    // wide enough for every section.
    void paneColumnStartsAtNaturalWidth() {
        TempSettings temp;
        FrameKit kit(temp.store);
        auto* pane = qobject_cast<Pane*>(kit.frame->GetPanes().properties);
        QVERIFY(pane);
        kit.frame->resize(1000, 1000);
        // The pane column is set to the pane's size hint and must still have that width once the
        // frame is shown.
        kit.frame->SetPaneWidth(pane->sizeHint().width());
        kit.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(kit.frame.get()));
        QCOMPARE(kit.frame->PaneColumnWidth(), pane->sizeHint().width());
        // One selected image is installed through an undo reset and HINT_ALL, so the image section
        // is laid out in the real frame.
        auto list = std::make_shared<CKLayerList>(kit.doc.cacheMan);
        list->layers.push_back(Image(640, 480));
        list->selection = {1};
        kit.doc.undo->Reset(list);
        kit.doc.UpdateAllViews(nullptr, HINT_ALL);
        QCoreApplication::processEvents();
        // These controls lie across the image section. Each one's right edge, mapped into the
        // pane's content widget, must fit within the viewport, and a failure prints the control's
        // id.
        for (int id : {int(Pane::idImageName), int(Pane::idNegative), int(Pane::idRotationZero),
                       int(Geometry::idScaleY)}) {
            QWidget* control = pane->ControlById(id);
            const int right = control->mapTo(pane->widget(), QPoint(control->width(), 0)).x();
            QVERIFY2(right <= pane->viewport()->width(), qPrintable(QString::number(id)));
        }
    }
};

// Registers the test class with the project's test runner; the moc include supplies its
// meta-object code.
VITRELLE_TEST(TestLayerPropertyView);
#include "tst_LayerPropertyView.moc"
