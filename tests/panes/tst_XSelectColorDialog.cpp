/*
 * Tests the colour dialog. ColorKit shows a main window, makes a MessageProbe its owner and opens
 * the dialog with a temporary settings store. Show sets a colour and refreshes the fields. Texts
 * reads the eight fields, and Told turns the probe's messages into "begin", "end", "closed" and
 * colours. Tests check how typed, dragged and slid values convert among ARGB, HLS on a 0..240
 * scale and hex, how out-of-range values are clamped, how reported colours are grouped between
 * begin and end, and how the dialog's place is stored relative to the main window.
 */
#include "PaneFixtures.h"
#include "common/AppFixtures.h"
#include "common/TestRegistry.h"
#include "panes/ColorPickerCtrl.h"
#include "panes/LightnessPickerCtrl.h"
#include "panes/XColorSampleCtrl.h"
#include "panes/XSelectColorDialog.h"

#include <QLabel>
#include <QSlider>
#include <QTest>

using namespace fixtures;
using Dialog = CXSelectColorDialog;

namespace {

// A colour dialog on a main window, reporting to a probe.
struct ColorKit {
    explicit ColorKit(bool alphaEnabled = true) {
        main.setGeometry(200, 150, 900, 700);
        owner = new MessageProbe(&main);
        main.show();
        // The main window is on screen before the dialog opens, so the dialog is placed against
        // its real frame.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        Open(alphaEnabled);
    }
    void Open(bool alphaEnabled = true) {
        // The title is also the prefix of the keys under which the dialog's place is stored, such
        // as "色の設定X".
        dialog = new Dialog(QStringLiteral("色の設定"), owner, temp.store, &main, alphaEnabled);
        dialog->show();
    }
    void Show(uint32_t argb) {
        dialog->SetColor(argb);
        dialog->RefreshFromColor();
    }
    QString Text(Dialog::Control id) const { return dialog->Field(id)->text(); }
    QStringList Texts() const {
        QStringList texts;
        for (Dialog::Control id :
             {Dialog::idAlpha, Dialog::idRed, Dialog::idGreen, Dialog::idBlue, Dialog::idHue,
              Dialog::idSaturation, Dialog::idLightness, Dialog::idHex})
            texts << Text(id);
        return texts;
    }
    // What the owner was told, as "begin", "end" and colours "#AARRGGBB".
    QStringList Told() const {
        QStringList told;
        for (const MessageProbe::Received& r : owner->received) {
            switch (r.first) {
            case COLOR_BEGIN:
                told << "begin";
                break;
            case COLOR_END:
                told << "end";
                break;
            case COLOR_CLOSED:
                told << "closed";
                break;
            default:
                // Any other message is a colour, shown as eight lowercase hex digits.
                told << QStringLiteral("%1").arg(uint32_t(r.second), 8, 16, QLatin1Char('0'));
            }
        }
        return told;
    }

    TempSettings temp;
    QWidget main;
    MessageProbe* owner = nullptr;
    // QPointer becomes null once the dialog is deleted, which lets the Esc test wait for the
    // dialog to close itself.
    QPointer<Dialog> dialog;
};

} // namespace

class TestXSelectColorDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Hue, saturation and lightness use 0..240, so white is H160 S0 L240.
    void form() {
        ColorKit kit;
        QCOMPARE(kit.dialog->windowTitle(), QStringLiteral("色の設定"));
        QStringList labels;
        for (const QLabel* label : kit.dialog->findChildren<QLabel*>())
            labels << label->text();
        QCOMPARE(labels, (QStringList{"不透明度", "A", "R", "G", "B", "H", "S", "L", "16進"}));
        QCOMPARE(kit.dialog->HueSaturationPicker()->size(), QSize(240, 241));
        QCOMPARE(kit.dialog->LightnessPicker()->height(), 241);
        QCOMPARE(kit.dialog->OpacitySlider()->maximum(), 255);
        // A fresh dialog shows white.
        QCOMPARE(kit.Texts(),
                 (QStringList{"255", "255", "255", "255", "160", "0", "240", "#FFFFFF"}));
    }

    void refreshShowsTheColour_data() {
        QTest::addColumn<uint>("argb");
        QTest::addColumn<QStringList>("texts");
        // Pure red is H0 S240 L120. Grey 128 gives lightness 128 * 240 / 255, which rounds down to
        // 120. Hex leaves out the alpha when it is FF and shows it otherwise, as in #80FF0000.
        QTest::newRow("red") << 0xFFFF0000u
                             << QStringList{"255", "255", "0", "0", "0", "240", "120", "#FF0000"};
        QTest::newRow("half-transparent red")
            << 0x80FF0000u << QStringList{"128", "255", "0", "0", "0", "240", "120", "#80FF0000"};
        QTest::newRow("grey") << 0xFF808080u << QStringList{"255", "128", "128", "128",
                                                            "160", "0",   "120", "#808080"};
        QTest::newRow("white") << 0xFFFFFFFFu << QStringList{"255", "255", "255", "255",
                                                             "160", "0",   "240", "#FFFFFF"};
    }
    void refreshShowsTheColour() {
        QFETCH(uint, argb);
        QFETCH(QStringList, texts);
        ColorKit kit;
        kit.Show(argb);
        QCOMPARE(kit.Texts(), texts);
        QCOMPARE(kit.dialog->OpacitySlider()->value(), int(argb >> 24));
        QCOMPARE(kit.dialog->Sample()->Color(), argb);
        QCOMPARE(kit.dialog->HueSaturationPicker()->Hue(), texts[4].toInt());
        QCOMPARE(kit.dialog->LightnessPicker()->Lightness(), texts[6].toInt());
        QVERIFY(kit.Told().isEmpty()); // the owner's own colour is not reported
    }

    void hexText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("argb");
        // Up to six digits get alpha FF, while seven or eight digits are read as the full ARGB
        // number, so "1234567" gives alpha 01. Blanks and '#' are skipped and text after the
        // digits is ignored. No digits reads as 0, which becomes opaque black, and nine digits
        // give 0xFFFFFFFF.
        QTest::newRow("RRGGBB") << "FF8000" << 0xFFFF8000u;
        QTest::newRow("AARRGGBB") << "8000FF00" << 0x8000FF00u;
        QTest::newRow("blanks and #") << "  #  12ab" << 0xFF0012ABu;
        QTest::newRow("seven digits") << "1234567" << 0x01234567u;
        QTest::newRow("trailing text") << "#ff0000zz" << 0xFFFF0000u;
        QTest::newRow("not a number: black") << "zz" << 0xFF000000u;
        QTest::newRow("overflow") << "123456789" << 0xFFFFFFFFu;
    }
    void hexText() {
        QFETCH(QString, text);
        QFETCH(uint, argb);
        QCOMPARE(ColorFromHexText(text, true), argb);
    }

    void typedHexReachesTheOtherFields() {
        ColorKit kit;
        // A typed hex value updates every other field but keeps its own text as typed, and it is
        // reported as one begin, colour, end group.
        kit.dialog->Field(Dialog::idHex)->setText("8000FF00");
        QCOMPARE(kit.Texts(),
                 (QStringList{"128", "0", "255", "0", "80", "240", "120", "8000FF00"}));
        QCOMPARE(kit.dialog->OpacitySlider()->value(), 128);
        QCOMPARE(kit.Told(), (QStringList{"begin", "8000ff00", "end"}));
        // Leaving the field writes it from the colour.
        kit.dialog->Field(Dialog::idHex)->setText("ff8000");
        // On focus out, the hex field is rewritten from the colour in upper case with '#' and
        // without the FF alpha.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(kit.dialog->Field(Dialog::idHex), &out);
        QCOMPARE(kit.Text(Dialog::idHex), QStringLiteral("#FF8000"));
    }

    // An out-of-range number is clamped at once, and rewritten on leaving.
    void numberClampedOnLeaving() {
        ColorKit kit;
        kit.Show(0xFF000000);
        CEditX* red = kit.dialog->Field(Dialog::idRed);
        // The colour takes the clamped 255 at once, while the field keeps the typed "300" until
        // focus leaves it.
        red->setText("300");
        QCOMPARE(kit.dialog->Color(), 0xFFFF0000u);
        QCOMPARE(red->text(), QStringLiteral("300"));
        QCOMPARE(kit.Text(Dialog::idHue), QStringLiteral("0"));
        QCOMPARE(kit.Text(Dialog::idHex), QStringLiteral("#FF0000"));
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(red, &out);
        QCOMPARE(red->text(), QStringLiteral("255"));
    }

    void hlsFieldsGiveTheColour() {
        ColorKit kit;
        kit.Show(0xFF000000);
        // With S240 and L120, hue 239 is one step short of a full turn back to red, which gives
        // 0xFFFF0006.
        kit.dialog->Field(Dialog::idSaturation)->setText("240");
        kit.dialog->Field(Dialog::idLightness)->setText("120");
        kit.dialog->Field(Dialog::idHue)->setText("999"); // clamped to 239
        QCOMPARE(kit.dialog->Color(), 0xFFFF0006u);
        QCOMPARE(kit.dialog->HueSaturationPicker()->Hue(), 239);
        QCOMPARE(kit.Text(Dialog::idRed), QStringLiteral("255"));
    }

    void alphaFieldMovesTheSlider() {
        ColorKit kit;
        kit.Show(0xFF102030);
        // Alpha -4 is clamped to 0, so the slider goes to 0. Hex then shows the alpha because it
        // is not FF.
        kit.dialog->Field(Dialog::idAlpha)->setText("-4");
        QCOMPARE(kit.dialog->OpacitySlider()->value(), 0);
        QCOMPARE(kit.dialog->Color(), 0x00102030u);
        QCOMPARE(kit.Text(Dialog::idHex), QStringLiteral("#00102030"));
    }

    // A drag is one group however many colours it passes.
    void fieldDragIsOneGroup() {
        ColorKit kit;
        kit.Show(0xFF808080);
        CColorPickerCtrl* field = kit.dialog->HueSaturationPicker();
        // x is the hue and the top edge is full saturation. So (80,0) is green, (160,0) is blue,
        // (500,-30) is clamped to hue 239, and the release at (80,0) gives green again. Each point
        // is reported once inside a single group.
        QTest::mousePress(field, Qt::LeftButton, {}, QPoint(80, 0));
        QTest::mouseMove(field, QPoint(160, 0));
        QTest::mouseMove(field, QPoint(500, -30)); // clamped to hue 239
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(80, 0));
        QCOMPARE(kit.Told(),
                 (QStringList{"begin", "ff00ff00", "ff0000ff", "ffff0006", "ff00ff00", "end"}));
        QCOMPARE(kit.Texts(), (QStringList{"255", "0", "255", "0", "80", "240", "120", "#00FF00"}));
        QVERIFY(!kit.dialog->IsDragging());
    }

    void clickOnTheMarkedPoint() {
        ColorKit kit;
        kit.Show(0xFF0000FF);
        CColorPickerCtrl* field = kit.dialog->HueSaturationPicker();
        // PointFor(160, 240) is the point for the blue already shown. Clicking there changes
        // nothing, so the group holds no colour.
        QTest::mouseClick(field, Qt::LeftButton, {}, CColorPickerCtrl::PointFor(160, 240));
        QCOMPARE(kit.Told(), (QStringList{"begin", "end"}));
    }

    void stripDrag() {
        ColorKit kit;
        kit.Show(0xFFFF0000);
        CLightnessPickerCtrl* strip = kit.dialog->LightnessPicker();
        // The top of the strip is lightness 240 (white) and y = 240 is lightness 0 (black).
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(2, 0));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(2, 240));
        QCOMPARE(kit.Told(), (QStringList{"begin", "ffffffff", "ff000000", "end"}));
        QCOMPARE(kit.Text(Dialog::idLightness), QStringLiteral("0"));
    }

    void opacitySlider() {
        ColorKit kit;
        kit.Show(0xFF0000FF);
        QSlider* slider = kit.dialog->OpacitySlider();
        // While the slider is held down, moves to 200 (c8) and 100 (64) share one group, which
        // ends when it is released.
        slider->setSliderDown(true);
        slider->setSliderPosition(200);
        slider->setSliderPosition(100);
        slider->setSliderDown(false);
        QCOMPARE(kit.Told(), (QStringList{"begin", "c80000ff", "640000ff", "end"}));
        QCOMPARE(kit.Text(Dialog::idAlpha), QStringLiteral("100"));
        QCOMPARE(kit.Text(Dialog::idHex), QStringLiteral("#640000FF"));
        // A key step is a group of its own.
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(kit.Told().mid(4), (QStringList{"begin", "650000ff", "end"}));
    }

    // The same colour is not reported twice in a row...
    void sameColourIsNotReportedAgain() {
        ColorKit kit;
        // "#FF8000" is the same colour as before, so it gives no second report.
        kit.dialog->Field(Dialog::idHex)->setText("FF8000");
        kit.dialog->Field(Dialog::idHex)->setText("#FF8000");
        QCOMPARE(kit.Told(), (QStringList{"begin", "ffff8000", "end"}));
    }

    // ...but once the owner has shown another colour, it is.
    void refreshForgetsTheLastReportedColour() {
        ColorKit kit;
        kit.dialog->Field(Dialog::idHex)->setText("FF8000");
        // Show resets the last reported colour, so the same colour typed again opens a new group.
        kit.Show(0xFF000000);
        kit.dialog->Field(Dialog::idHex)->setText("FF8000");
        QCOMPARE(kit.Told(), (QStringList{"begin", "ffff8000", "end", "begin", "ffff8000", "end"}));
    }

    void withoutAlpha() {
        // Without alpha, hex leaves the alpha out even when the shown colour's alpha is 00, and
        // the alpha typed in hex is dropped in favour of FF.
        ColorKit kit(false);
        QVERIFY(!kit.dialog->OpacitySlider()->isVisible());
        QVERIFY(!kit.dialog->Field(Dialog::idAlpha)->isVisible());
        kit.Show(0x00336699);
        QCOMPARE(kit.Text(Dialog::idHex), QStringLiteral("#336699"));
        kit.dialog->Field(Dialog::idHex)->setText("80112233");
        QCOMPARE(kit.dialog->Color(), 0xFF112233u);
    }

    void escClosesAndTellsTheOwner() {
        ColorKit kit;
        // Return does not close the dialog. Esc closes it, the dialog deletes itself, and the
        // owner is told "closed" only.
        QTest::keyClick(kit.dialog, Qt::Key_Return);
        QVERIFY(kit.dialog->isVisible());
        QTest::keyClick(kit.dialog, Qt::Key_Escape);
        QTRY_VERIFY(!kit.dialog);
        QCOMPARE(kit.Told(), QStringList{"closed"});
    }

    // Hiding in the middle of a drag ends it.
    void hiddenMidDragEndsTheDrag() {
        ColorKit kit;
        // The press starts a drag and reports one colour. Hiding the dialog sends the closing
        // "end".
        QTest::mousePress(kit.dialog->HueSaturationPicker(), Qt::LeftButton, {}, QPoint(5, 5));
        kit.dialog->hide();
        const QStringList told = kit.Told();
        QCOMPARE(told.size(), 3);
        QCOMPARE(told.front(), QStringLiteral("begin"));
        QCOMPARE(told.back(), QStringLiteral("end"));
        QVERIFY(!kit.dialog->IsDragging());
    }

    // The first time at the main window's top-right corner; after that where
    // the user left it, relative to the main window.
    void placementRemembered() {
        ColorKit kit;
        const QPoint corner = kit.main.mapToGlobal(QPoint(kit.main.width(), 0));
        // QRect::right() is one pixel inside the frame, so adding 1 gives the main window's
        // top-right corner.
        QCOMPARE(kit.dialog->frameGeometry().topRight() + QPoint(1, 0), corner);
        kit.dialog->move(kit.main.pos() + QPoint(40, 60));
        delete kit.dialog;
        // Deleting the dialog stores an Init flag of 1 and the dialog's offset from the main
        // window's position.
        QCOMPARE(kit.temp.store.ReadInt(sectionColorDialog, "色の設定Init", 0), 1);
        QCOMPARE(kit.temp.store.ReadInt(sectionColorDialog, "色の設定X", 0), 40);
        QCOMPARE(kit.temp.store.ReadInt(sectionColorDialog, "色の設定Y", 0), 60);
        kit.main.move(kit.main.pos() + QPoint(10, 20));
        // The main window has moved by (10,20), yet the dialog opens at the same (40,60) offset
        // from it.
        kit.Open();
        QCOMPARE(kit.dialog->pos(), kit.main.pos() + QPoint(40, 60));
    }

    // A stored place that would leave the dialog almost off the left is not used.
    void placementFarOffTheLeftIgnored() {
        ColorKit kit;
        delete kit.dialog;
        // The stored offset is replaced after the first dialog has been deleted, so the next Open
        // reads -5000.
        kit.temp.store.WriteInt(sectionColorDialog, "色の設定X", -5000);
        kit.Open();
        QVERIFY(kit.dialog->x() > kit.main.x() - 4000);
    }
};

VITRELLE_TEST(TestXSelectColorDialog);
#include "tst_XSelectColorDialog.moc"
