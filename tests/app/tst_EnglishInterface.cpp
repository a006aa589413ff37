/*
 * Checks that the program, with its English translation installed, leaves no Japanese text in the
 * command catalogue, the main window, its context menus, its dialogs or its core messages.
 * TextWalk gathers every string it can reach from a widget tree or an action list, each tagged
 * with where it came from. HasJapanese then picks out the ones that still hold Japanese
 * characters, so a failure prints their places. CutTexts measures labels and buttons against their
 * size hints, so English wording that ends up clipped also fails. The translator is installed once
 * in initTestCase and stays in place until cleanupTestCase removes it, because every test builds
 * its widgets while it is active.
 */
#include "app/AboutDialog.h"
#include "canvas/OvrelaCtrl.h"
#include "common/AppFixtures.h"
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"
#include "gui/CommandCatalog.h"
#include "gui/DropEffectMenu.h"
#include "gui/LengthDialog.h"
#include "model/KLayerF.h"
#include "panes/LayerListView.h"
#include "panes/ResizeLayerIDialog.h"
#include "panes/SetTransparencyDialog.h"
#include "panes/SettingDialog.h"
#include "panes/SettingsSheet.h"
#include "panes/XSelectColorDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <memory>

using namespace fixtures;

namespace {

// A character counts as Japanese only in U+3040–U+30FF (hiragana and katakana) or U+4E00–U+9FFF
// (the main CJK ideograph block). For example, 'あ' is U+3042 and returns true. The '›' separator
// that TextWalk puts in its paths is outside both ranges, so the walk's own labels never trip the
// check.
bool HasJapanese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF))
            return true;
    }
    return false;
}

// Collects the texts a user can see in windows and menus, with where they are.
class TextWalk {
public:
    // Empty strings are dropped, so unset tooltips and titles add nothing. Each entry reads
    // 'where: text', which keeps the place beside the text in a failure message.
    void Add(const QString& where, const QString& text) {
        if (!text.isEmpty())
            texts << where + QStringLiteral(": ") + text;
    }

    // Walks actions depth first. An action's own text is filed under the parent path, so a
    // top-level item reached from 'menu' becomes 'menu: &File'. Its tooltip, status tip, submenu
    // title and the submenu's items go under the longer path that ends in the action's text.
    void Actions(const QString& where, const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            const QString here = where + QStringLiteral(" › ") + action->text();
            Add(where, action->text());
            Add(here + QStringLiteral(" (tooltip)"), action->toolTip());
            Add(here + QStringLiteral(" (status)"), action->statusTip());
            if (QMenu* menu = action->menu()) {
                Q_EMIT menu->aboutToShow(); // menus built when they open
                Add(here, menu->title());
                Actions(here, menu->actions());
            }
        }
    }

    // The widget and everything in it, shown or not.
    void Widget(QWidget* root) {
        // findChildren searches recursively. Prepending the root makes the window's own title,
        // tips and actions part of the walk as well.
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* widget : widgets) {
            const QString where = QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                                  widget->objectName();
            // Only top-level windows contribute a title; for child widgets an empty string is
            // passed and Add discards it.
            Add(where + QStringLiteral(" (title)"),
                widget->isWindow() ? widget->windowTitle() : QString());
            Add(where + QStringLiteral(" (tooltip)"), widget->toolTip());
            Add(where + QStringLiteral(" (status)"), widget->statusTip());
            Contents(where, widget);
            // Actions attached to a widget are walked with their submenus, the same way as the
            // menu bar's actions.
            Actions(where, widget->actions());
        }
    }

    // Texts that are still Japanese.
    QStringList Japanese() const {
        // Filtering happens after the walk rather than during it, so texts keeps every string for
        // the tests' own lookups such as '&File' and 'Ready'.
        QStringList left;
        for (const QString& text : texts) {
            if (HasJapanese(text))
                left << text;
        }
        return left;
    }

    QStringList texts;

private:
    // Each cast is tested on its own rather than in an else chain. For list-like widgets, every
    // entry is added, not just the current one.
    void Contents(const QString& where, QWidget* widget) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            Add(where, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            Add(where, button->text());
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            Add(where, edit->text());
            Add(where, edit->placeholderText());
        }
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            Add(where, group->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                Add(where, tabs->tabText(i));
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // Only the item whose data is 0 and whose text is exactly the Japanese language name
            // is exempt. Any other Japanese item, or that same name with different data, is still
            // collected.
            for (int i = 0; i < combo->count(); ++i) {
                // The language choice names Japanese in its own language.
                if (combo->itemData(i).toInt() != 0 || combo->itemText(i) != u"日本語")
                    Add(where, combo->itemText(i));
            }
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            for (int column = 0; column < tree->columnCount(); ++column)
                Add(where, tree->headerItem()->text(column));
            // The iterator visits every item, nested children included, and reads each column's
            // text and tooltip.
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                for (int column = 0; column < tree->columnCount(); ++column) {
                    Add(where, (*it)->text(column));
                    Add(where, (*it)->toolTip(column));
                }
            }
        }
        if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            for (int column = 0; column < table->columnCount(); ++column) {
                // Only horizontal header texts are read; a column without a header item yields
                // null and is skipped.
                if (const QTableWidgetItem* header = table->horizontalHeaderItem(column))
                    Add(where, header->text());
            }
        }
        // A QMenu that is a child widget adds its title here; its actions come in through the
        // Actions call in Widget.
        if (auto* menu = qobject_cast<QMenu*>(widget))
            Add(where, menu->title());
    }
};

// Labels and buttons shown narrower than their text needs: cut English.
QStringList CutTexts(QWidget* root) {
    QStringList cut;
    // Only widgets visible relative to root are measured, so pages of a tab widget that are not
    // current are left out until their tab is selected.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root))
            continue;
        QString text;
        // Word-wrapping labels are left out because they can grow taller instead of needing more
        // width. Widgets that are neither labels nor buttons leave text empty and are not checked.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        // A widget counts as cut when its laid-out width is below its minimum size hint, reported
        // as for example 'Cancel (60 < 75)'.
        if (!text.isEmpty() && widget->width() < widget->minimumSizeHint().width())
            cut << QStringLiteral("%1 (%2 < %3)")
                       .arg(text)
                       .arg(widget->width())
                       .arg(widget->minimumSizeHint().width());
    }
    return cut;
}

// The main window in English on a project with a picture, a rectangle and an
// ellipse, shown.
struct EnglishFrame : FrameKit {
    // Together with the layer FrameKit starts with, the document holds three layers after this
    // edit, which mainWindow selects by index 0 to 2. The second added layer is made an ellipse
    // before it is pushed.
    explicit EnglishFrame(CSettingsStore& store) : FrameKit(store) {
        doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            list.layers.push_back(Fill(10, 10, 400, 300));
            auto ellipse = Fill(50, 50, 100, 100);
            ellipse->ellipse = true;
            list.layers.push_back(ellipse);
        });
        // Shown at a fixed size so the panes lay out and the canvas has a viewport to click in.
        frame->resize(1000, 700);
        frame->show();
    }

    // Assumes the frame holds a COvrelaCtrl; the pointer from findChild is dereferenced without a
    // check.
    COvrelaCtrl& Canvas() const { return *frame->findChild<COvrelaCtrl*>(); }
};

} // namespace

// The program started in English: no Japanese is left in any menu, pane,
// dialog or message. The other tests run in Japanese.
class TestEnglishInterface : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // QVERIFY fails the run if the compiled English catalogue is missing from the resources.
        // Installing it on the application makes every later translation lookup consult it.
        QVERIFY(english.load(QStringLiteral(":/i18n/vitrelle_en.qm")));
        QCoreApplication::installTranslator(&english);
    }
    // The translator is a member of the test object, so it stays alive for as long as it is
    // installed.
    void cleanupTestCase() { QCoreApplication::removeTranslator(&english); }

    // Every command's menu text, status-bar prompt and tooltip.
    void commands() {
        TextWalk walk;
        for (const CommandDescription& command : CommandCatalog()) {
            // Each string is filed under the numeric command id, so a failure names the command.
            walk.Add(QString::number(command.id), CommandTextWithKey(command.id));
            walk.Add(QString::number(command.id), CommandPrompt(command.id));
            walk.Add(QString::number(command.id), CommandTooltip(command.id));
        }
        // Confirms that the translation actually applied. If lookups came back empty, Add would
        // drop them and the Japanese check below would pass with nothing collected.
        QCOMPARE(CommandText(CommandCatalog().front().id), QStringLiteral("&New Project"));
        QVERIFY2(walk.Japanese().isEmpty(), qPrintable(walk.Japanese().join(u'\n')));
    }

    // The menu bar, toolbar, status bar, panes, view bar and everything the
    // frame holds, with each layer selected in turn so that every section of
    // the property pane shows, and in every compare view.
    void mainWindow() {
        TempSettings temp;
        EnglishFrame kit(temp.store);
        TextWalk walk;
        // The menus are walked from the menu-bar actions. The assertion then confirms that
        // top-level titles are stored under the 'menu' prefix.
        walk.Actions(QStringLiteral("menu"), kit.frame->menuBar()->actions());
        QVERIFY(walk.texts.contains(QStringLiteral("menu: &File")));
        for (int layer = 0; layer < 3; ++layer) {
            // Selecting one layer at a time and processing events lets the property pane rebuild
            // its sections for that layer before the frame is walked again. Texts accumulate
            // across the passes.
            kit.doc.DoEdit(nullptr, HINT_SELECTION,
                           [layer](CKLayerList& list) { list.selection = {uint(layer)}; });
            QCoreApplication::processEvents();
            walk.Widget(kit.frame.get());
        }
        // Each command switches a view or tool mode. The frame and the status bar's current
        // message are then collected, so texts that appear only in those modes are checked too.
        for (int command : {ID_COMPARE_DIFFERENCE, ID_COMPARE_BLINK, ID_COMPARE_SWIPE,
                            ID_COMPARE_TINT, ID_TOOL_RULER, ID_ALIGN_POINTS, ID_OVERLAY_MODE}) {
            kit.commands.Run(command);
            QCoreApplication::processEvents();
            walk.Widget(kit.frame.get());
            walk.Add(QStringLiteral("status bar"), kit.frame->statusBar()->currentMessage());
        }
        kit.commands.Run(ID_OVERLAY_MODE);
        // At least one collected text ends in ': Ready', showing that the idle status text was
        // reached and came out in English.
        QVERIFY(!walk.texts.filter(QStringLiteral(": Ready")).isEmpty());
        QVERIFY2(walk.Japanese().isEmpty(), qPrintable(walk.Japanese().join(u'\n')));
    }

    // The context menus of the canvas and the layer list.
    void contextMenus() {
        TempSettings temp;
        EnglishFrame kit(temp.store);
        // Waiting for exposure lets the synthetic right click reach a mapped viewport; (60, 60) is
        // in viewport coordinates.
        QVERIFY(QTest::qWaitForWindowExposed(kit.frame.get()));
        TextWalk walk;
        QTest::mouseClick(kit.Canvas().viewport(), Qt::RightButton, {}, QPoint(60, 60));
        // ContextMenu returns the menu the click opened. Each menu is closed before the next one
        // is opened.
        QMenu* canvasMenu = kit.Canvas().ContextMenu();
        QVERIFY(canvasMenu);
        walk.Actions(QStringLiteral("canvas menu"), canvasMenu->actions());
        canvasMenu->close();
        QMenu* listMenu = kit.frame->findChild<CLayerListView*>()->ShowContextMenu(QPoint(20, 20));
        QVERIFY(listMenu);
        walk.Actions(QStringLiteral("layer list menu"), listMenu->actions());
        listMenu->close();
        // The unique_ptr deletes the drop menu when the test ends.
        const std::unique_ptr<QMenu> drop(CreateDropEffectMenu(true, true, kit.frame.get()));
        walk.Actions(QStringLiteral("drop menu"), drop->actions());
        // Requiring more than ten texts guards against an empty walk passing the Japanese check.
        QVERIFY(walk.texts.size() > 10);
        QVERIFY2(walk.Japanese().isEmpty(), qPrintable(walk.Japanese().join(u'\n')));
    }

    // Each dialog of the program, opened.
    void dialogs_data() {
        QTest::addColumn<QString>("dialog");
        // One row per dialog. The name picks the branch in dialogs, and any name not matched
        // earlier falls to the colour dialog.
        for (const char* name : {"settings", "about", "length", "size", "opacity", "colour"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void dialogs() {
        QFETCH(QString, dialog);
        TempSettings temp;
        EnglishFrame kit(temp.store);
        // A 300 × 200 picture serves the size and opacity dialogs, which both take an image layer.
        const ImageLayerPtr picture = Image(300, 200);
        std::unique_ptr<QWidget> window;
        if (dialog == u"settings") {
            // Its pages fill themselves when their tab shows (below).
            window = std::make_unique<CSettingsSheet>(kit.settings, kit.prompt, kit.frame.get());
        } else if (dialog == u"about") {
            window = std::make_unique<CAboutDialog>(kit.frame.get());
        } else if (dialog == u"length") {
            window = std::make_unique<CLengthDialog>(120.5, kit.frame.get());
        } else if (dialog == u"size") {
            window = std::make_unique<CResizeLayerIDialog>(kit.doc.Current(), picture, true,
                                                           std::nullopt, kit.frame.get());
        } else if (dialog == u"opacity") {
            window = std::make_unique<CSetTransparencyDialog>(picture, 0, 100, std::nullopt,
                                                              kit.frame.get());
        } else {
            window = std::make_unique<CXSelectColorDialog>(
                QStringLiteral("Colour"), kit.frame.get(), temp.store, kit.frame.get());
        }
        // Showing the window and processing events gives the layouts real widths before texts are
        // read and sizes measured.
        window->show();
        QCoreApplication::processEvents();
        TextWalk walk;
        walk.Widget(window.get());
        // Requiring more than two texts guards against a dialog whose walk found nothing.
        QVERIFY(walk.texts.size() > 2);
        QVERIFY2(walk.Japanese().isEmpty(), qPrintable(walk.Japanese().join(u'\n')));
        QStringList cut = CutTexts(window.get());
        // Pages from index 1 on are made current one by one and measured. Page 0 was current when
        // the dialog was shown and is already in cut.
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            for (int page = 1; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                QCoreApplication::processEvents();
                cut << CutTexts(window.get());
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Messages of the core reach the user in English too.
    void messages() {
        TempSettings temp;
        EnglishFrame kit(temp.store);
        // The queued Cancel is what the prompt returns to the save question, so SaveModified
        // reports false and the recorded message shows the English wording.
        kit.prompt.answers.push_back(CUserPrompt::AnswerCancel);
        QVERIFY(!kit.doc.SaveModified());
        QCOMPARE(kit.prompt.messages,
                 QStringList{QStringLiteral("Do you want to save the changes?")});
        // The layer FrameKit starts with also reports its display name through the translation.
        QCOMPARE(kit.doc.Current()->layers.at(0)->GetDisplayName(), QStringLiteral("Canvas"));
    }

private:
    QTranslator english;
};

VITRELLE_TEST(TestEnglishInterface);
#include "tst_EnglishInterface.moc"
