#include "CanvasFixtures.h"
#include "common/TestRegistry.h"

#include "canvas/OvrelaViewBar.h"
#include "panes/EditSettingDialog.h"
#include "panes/SettingDialog.h"
#include "panes/SettingsSheet.h"
#include "render/CheckerPattern.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace fixtures;

namespace {

// Every colour chosen in the sheet is this one.
std::optional<uint32_t> ChooseTeal(QWidget*, uint32_t, CustomColors&) {
    return 0x00808000u;
}

std::unique_ptr<CSettingsSheet> SheetFor(CanvasKit& kit) {
    return std::make_unique<CSettingsSheet>(kit.settings, kit.prompt, kit.view.get(), ChooseTeal);
}

} // namespace

// What the settings sheet changes shows on the canvas as soon as it is
// closed with OK, without starting anew.
class TestSettingsOnCanvas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A selected layer A lies behind B where the drags start: first A is
    // dragged, and once the editing page says so, the front-most layer.
    void pressInsideSelectionFollowsTheEditingPage() {
        CanvasKit kit;
        kit.AddFill({0, 0, 100, 100});
        kit.AddFill({50, 50, 100, 100});
        kit.Select({1});
        const QPoint from = kit.At(75, 75);
        kit.Drag(from, from + QPoint(10, 0));
        QCOMPARE(QPoint(kit.Layer(1)->x, kit.Layer(2)->x), QPoint(10, 50));

        auto sheet = SheetFor(kit);
        CEditSettingDialog& page = *sheet->EditPage();
        page.EnsureInitialized();
        page.FrontMostButton()->setChecked(true);
        sheet->accept();
        kit.Select({1});
        kit.Drag(from, from + QPoint(10, 0));
        QCOMPARE(QPoint(kit.Layer(1)->x, kit.Layer(2)->x), QPoint(10, 60));
        QCOMPARE(kit.List()->selection, std::vector<uint32_t>{2});
    }

    // Renamed and recoloured patterns fill the view bar's list again at
    // once, the current one still chosen, and the canvas draws the new colours.
    void changedPatternsReachTheViewBarAndCanvas() {
        CanvasKit kit;
        const int current = kit.settings.checkerPatternIndex;
        auto sheet = SheetFor(kit);
        CSettingDialog& page = *sheet->DisplayPage();
        page.EnsureInitialized();
        page.NameEdit(current)->setText(QStringLiteral("青緑"));
        page.ChooseColor(current, 2);
        sheet->accept();

        QComboBox& list = *kit.view->Bar()->PatternList();
        QCOMPARE(list.itemText(current), QStringLiteral("青緑"));
        QCOMPARE(list.currentIndex(), current);
        QCOMPARE(list.count(), int(kit.settings.checkerPatterns.size()));
        QCOMPARE(kit.Grab().pixel(0, 0), CheckerColor(0x00808000u).rgb());
    }

    // A sheet closed with the patterns as they were leaves the list alone.
    void unchangedPatternsLeaveTheListAlone() {
        CanvasKit kit;
        QComboBox& list = *kit.view->Bar()->PatternList();
        list.setItemText(0, QStringLiteral("目印"));
        auto sheet = SheetFor(kit);
        sheet->DisplayPage()->EnsureInitialized();
        sheet->accept();
        QCOMPARE(list.itemText(0), QStringLiteral("目印"));
    }
};

VITRELLE_TEST(TestSettingsOnCanvas);
#include "tst_SettingsOnCanvas.moc"
