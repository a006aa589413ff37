// The frame's menus, toolbar and status bar, and the update of their commands.
#include "app/MainFrame.h"

#include "app/RecentFiles.h"
#include "gui/CommandCatalog.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "gui/VectorIcon.h"

#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {

// A recent project as the File menu lists it: its number as mnemonic, then the
// path with the home folder shortened and long paths cut in the middle.
QString RecentFileText(int index, const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    const QString home = QDir::homePath();
    if (shown.startsWith(home + u'/'))
        shown = u'~' + shown.mid(home.size());
    constexpr int maxLength = 60;
    // Example: a 75-character path keeps its first 20 characters, an ellipsis and its last 39, so
    // 60 in all.
    if (shown.size() > maxLength)
        shown = shown.left(20) + QStringLiteral("…") + shown.right(maxLength - 21);
    // Doubling & makes the path show literally; the single & before the number stays the mnemonic,
    // so index 0 gives "&1 …".
    shown.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

} // namespace

QAction* CMainFrame::AddCommand(QMenu* menu, int command, const QString& text) {
    // An empty text takes the catalog's text with its key; the 追加 menu passes its own for the
    // image item.
    QAction* action = menu->addAction(text.isEmpty() ? CommandTextWithKey(command) : text);
    action->setData(command);
    action->setStatusTip(CommandPrompt(command));
    action->setToolTip(CommandTooltip(command));
    // A toolbar button without a drawn icon shows this short text.
    action->setIconText(CommandTooltip(command));
    action->setIcon(CommandIcon(command));
    action->setIconVisibleInMenu(false);
    // Checkability comes from the catalog; UpdateCommandStates sets the check mark only on
    // checkable actions.
    action->setCheckable(DescribeCommand(command).checkable);
    // Each item runs through RunCommand, which refreshes the states before running.
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    // Every item is recorded, so a command in two menus has two entries, and both take its state.
    commandActions.push_back({command, action});
    return action;
}

void CMainFrame::AddCommands(QMenu* menu, std::initializer_list<int> commands) {
    for (const int command : commands) {
        // In these lists 0 stands for a separator, never a command.
        if (command == 0)
            menu->addSeparator();
        else
            AddCommand(menu, command);
    }
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();

    fileMenu = bar->addMenu(tr("ファイル(&F)"));
    AddCommand(fileMenu->addMenu(tr("新規作成(&N)")), ID_FILE_NEW);
    // This is the first item of ID_ADD_IMAGE_FILE, so the toolbar button shares it rather than the
    // shorter one under 追加.
    AddCommands(fileMenu->addMenu(tr("開く(&O)")), {ID_FILE_OPEN, ID_ADD_IMAGE_FILE});
    AddCommands(fileMenu, {ID_FILE_SAVE, ID_FILE_SAVE_AS, 0});
    // This placeholder shows, always disabled, only while no project is listed; recent entries are
    // inserted above it on each opening of the menu.
    recentPlaceholder = AddCommand(fileMenu, ID_FILE_MRU_FILE1);
    AddCommands(fileMenu, {0, ID_APP_EXIT});
    connect(fileMenu, &QMenu::aboutToShow, this, &CMainFrame::RefreshRecentFiles);

    QMenu* edit = bar->addMenu(tr("編集(&E)"));
    AddCommands(edit, {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_COPY_COMPOSITE,
                       ID_EDIT_PASTE, ID_EDIT_CLEAR, 0, ID_EDIT_SELECT_ALL});
    QMenu* add = edit->addMenu(tr("追加(&I)"));
    // The picture's item is shorter here than in the Open menu.
    AddCommand(add, ID_ADD_IMAGE_FILE, tr("画像ファイル"));
    AddCommands(add, {ID_ADD_RECT_FILL, ID_ADD_ELLIPSE_FILL});
    AddCommands(edit, {0, ID_PIVOT});
    AddCommands(edit, {0, ID_ALIGN_POINTS, ID_AUTO_ALIGN});

    AddCommands(bar->addMenu(tr("表示(&V)")),
                {ID_VIEW_FIT, ID_VIEW_FIT_SELECTION, 0, ID_SNAP, ID_VIEW_INFO_PANE});
    AddCommands(bar->addMenu(tr("比較(&C)")),
                {ID_COMPARE_OFF, 0, ID_COMPARE_DIFFERENCE, ID_COMPARE_BLINK, ID_COMPARE_SWIPE,
                 ID_COMPARE_TINT, 0, ID_COMPARE_AMPLIFIED, ID_COMPARE_SWIPE_ACROSS,
                 ID_COMPARE_MAGENTA_GREEN});
    AddCommands(bar->addMenu(tr("計測(&M)")),
                {ID_TOOL_RULER, 0, ID_RULER_LEVEL, ID_RULER_UPRIGHT, ID_RULER_LENGTH});
    AddCommands(bar->addMenu(tr("ツール(&T)")), {ID_OVERLAY_MODE, ID_OVERLAY_CLICK_THROUGH,
                                                 ID_CAPTURE_SCREEN, 0, ID_TOOLS_SETTINGS});
    AddCommands(bar->addMenu(tr("ヘルプ(&H)")), {ID_HELP_HOMEPAGE, ID_APP_ABOUT});

    // findChildren searches recursively, so submenus such as 新規作成, 開く and 追加 also refresh their
    // states when they open.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
}

QAction* CMainFrame::ActionOf(int command) const {
    const auto first =
        std::find_if(commandActions.begin(), commandActions.end(),
                     [command](const CommandAction& item) { return item.command == command; });
    // Null when no menu item has the command; CreateToolBar then adds no button for it.
    return first != commandActions.end() ? first->action : nullptr;
}

void CMainFrame::CreateToolBar() {
    QToolBar* toolBar = addToolBar(tr("標準"));
    toolBar->setObjectName(QStringLiteral("standardToolBar"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(20, 20));
    // 0 marks a separator, as in the menu lists.
    constexpr int buttons[] = {
        ID_FILE_SAVE,
        0,
        ID_EDIT_UNDO,
        ID_EDIT_REDO,
        0,
        ID_EDIT_CUT,
        ID_EDIT_COPY,
        ID_EDIT_PASTE,
        0,
        ID_ADD_IMAGE_FILE,
        ID_ADD_RECT_FILL,
        ID_ADD_ELLIPSE_FILL,
        0,
        ID_PIVOT,
        ID_TOOL_RULER,
        ID_SNAP,
        0,
        ID_COMPARE_DIFFERENCE,
        ID_COMPARE_BLINK,
        ID_COMPARE_SWIPE,
        ID_COMPARE_TINT,
    };
    for (const int command : buttons) {
        if (command == 0) {
            toolBar->addSeparator();
            continue;
        }
        // Only commands with a menu item get a button, so every button is a shared menu action
        // whose state the update already sets.
        if (QAction* action = ActionOf(command))
            toolBar->addAction(action);
    }
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    messagePane = new QLabel(tr("レディ"));
    bar->addWidget(messagePane, 1);
    // Each pane is at least as wide as its sizing text plus 12 pixels, so it doesn't resize as its
    // text changes.
    const auto addPane = [&](const QString& sizingText) {
        auto* pane = new QLabel;
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(sizingText) + 12);
        bar->addPermanentWidget(pane);
        return pane;
    };
    pointerXPane = addPane(QStringLiteral("99999"));
    pointerYPane = addPane(QStringLiteral("00000"));
    colourPane = addPane(QStringLiteral("■ #DDDDDD  RGBA(255, 255, 255, 255)"));
    colourPane->setObjectName(QStringLiteral("colourPane"));
    colourPane->setTextFormat(Qt::RichText);
    capsPane = addPane(QStringLiteral("CAP"));
    numPane = addPane(QStringLiteral("NUM"));
    comparePane = new QLabel;
    comparePane->setObjectName(QStringLiteral("comparePane"));
    // It stays hidden until SetCompareStatus is given non-empty text.
    comparePane->hide();
    // Before the pointer's position, after the message.
    bar->insertPermanentWidget(1, comparePane);
}

void CMainFrame::RefreshRecentFiles() {
    // Each opening deletes the previous entries and rebuilds them from recentFiles; they are
    // tracked in recentActions, not commandActions.
    for (const CommandAction& recent : recentActions) {
        fileMenu->removeAction(recent.action);
        delete recent.action;
    }
    recentActions.clear();

    const QStringList& paths = recentFiles.Paths();
    recentPlaceholder->setVisible(paths.isEmpty());
    for (int i = 0; i < paths.size(); ++i) {
        auto* action = new QAction(RecentFileText(i, paths[i]), fileMenu);
        // Entry i runs ID_FILE_MRU_FILE1 + i, so the third path runs ID_FILE_MRU_FILE1 + 2.
        const int command = ID_FILE_MRU_FILE1 + i;
        action->setData(command);
        action->setStatusTip(CommandPrompt(command));
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        // Inserting before the placeholder keeps the paths in their listed order above it.
        fileMenu->insertAction(recentPlaceholder, action);
        recentActions.push_back({command, action});
    }
    // The new actions begin enabled, so their states are applied at once.
    UpdateCommandStates();
}

void CMainFrame::ScheduleCommandUpdate() {
    // Requests made before the zero-delay timer fires collapse into one update.
    if (updateScheduled)
        return;
    updateScheduled = true;
    QTimer::singleShot(0, this, &CMainFrame::UpdateCommandStates);
}

void CMainFrame::UpdateCommandStates() {
    // The flag is cleared first, so any request made after this point schedules another update.
    updateScheduled = false;
    const auto apply = [this](const CommandAction& item, const CommandState& state) {
        item.action->setEnabled(state.enabled);
        if (item.action->isCheckable())
            item.action->setChecked(state.checked);
    };
    for (const CommandAction& item : commandActions) {
        // The placeholder of the recent projects is shown greyed.
        apply(item, item.action == recentPlaceholder ? CommandState{false, false}
                                                     : commands.State(item.command));
    }
    for (const CommandAction& item : recentActions)
        apply(item, commands.State(item.command));
}

void CMainFrame::SetCompareStatus(const QString& text) {
    // Does nothing before the status bar exists.
    if (!comparePane)
        return;
    comparePane->setText(text);
    comparePane->setVisible(!text.isEmpty());
}
