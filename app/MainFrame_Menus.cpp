// The frame's menus, toolbar and status bar, and the update of their commands.
#include "app/MainFrame.h"

#include "app/RecentFiles.h"
#include "gui/CommandIds.h"
#include "gui/CommandStrings.h"
#include "gui/CommandTable.h"
#include "gui/VectorIcon.h"

#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

const char* const commandProperty = "vitrelleCommand";

int CommandOf(const QAction* action) {
    const QVariant value = action->property(commandProperty);
    return value.isValid() ? value.toInt() : 0;
}

// A recent project as the File menu lists it: its number as mnemonic, then the
// path with the home folder shortened and long paths cut in the middle.
QString RecentFileText(int index, const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    const QString home = QDir::homePath();
    if (shown.startsWith(home + u'/'))
        shown = u'~' + shown.mid(home.size());
    constexpr int maxLength = 60;
    if (shown.size() > maxLength)
        shown = shown.left(20) + QStringLiteral("…") + shown.right(maxLength - 21);
    shown.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

} // namespace

QAction* CMainFrame::AddCommand(QMenu* menu, int command, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setProperty(commandProperty, command);
    action->setStatusTip(CommandPrompt(command));
    action->setIcon(CommandIcon(command));
    action->setIconVisibleInMenu(false);
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return action;
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();

    fileMenu = bar->addMenu(QStringLiteral("ファイル(&F)"));
    QMenu* newMenu = fileMenu->addMenu(QStringLiteral("新規作成(&N)"));
    AddCommand(newMenu, ID_FILE_NEW, QStringLiteral("新規プロジェクト(&N)"));
    QMenu* openMenu = fileMenu->addMenu(QStringLiteral("開く(&O)"));
    AddCommand(openMenu, ID_FILE_OPEN, QStringLiteral("プロジェクトを開く(&O)..."));
    AddCommand(openMenu, ID_ADD_IMAGE_FILE, QStringLiteral("画像ファイルを追加(&I)..."));
    AddCommand(fileMenu, ID_FILE_SAVE, QStringLiteral("上書き保存(&S)\tCtrl+S"));
    AddCommand(fileMenu, ID_FILE_SAVE_AS, QStringLiteral("名前を付けて保存(&A)..."));
    fileMenu->addSeparator();
    recentPlaceholder =
        AddCommand(fileMenu, ID_FILE_MRU_FILE1, QStringLiteral("最近使ったプロジェクト"));
    fileMenu->addSeparator();
    AddCommand(fileMenu, ID_APP_EXIT, QStringLiteral("Vitrelleの終了(&X)"));
    connect(fileMenu, &QMenu::aboutToShow, this, &CMainFrame::RefreshRecentFiles);

    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    AddCommand(edit, ID_EDIT_UNDO, QStringLiteral("元に戻す(&U)\tCtrl+Z"));
    AddCommand(edit, ID_EDIT_REDO, QStringLiteral("やり直し(&R)\tCtrl+Y"));
    edit->addSeparator();
    AddCommand(edit, ID_EDIT_CUT, QStringLiteral("切り取り(&T)\tCtrl+X"));
    AddCommand(edit, ID_EDIT_COPY, QStringLiteral("コピー(&C)\tCtrl+C"));
    AddCommand(edit, ID_COPY_COMPOSITE, QStringLiteral("重ねた結果の画像をコピー(&K)"));
    AddCommand(edit, ID_EDIT_PASTE, QStringLiteral("貼り付け(&P)\tCtrl+V"));
    AddCommand(edit, ID_EDIT_CLEAR, QStringLiteral("削除(D)\tDelete"));
    edit->addSeparator();
    AddCommand(edit, ID_EDIT_SELECT_ALL, QStringLiteral("すべて選択(&A)\tCtrl+A"));
    QMenu* add = edit->addMenu(QStringLiteral("追加(&I)"));
    AddCommand(add, ID_ADD_IMAGE_FILE, QStringLiteral("画像ファイル"));
    AddCommand(add, ID_ADD_RECT_FILL, QStringLiteral("四角形塗りつぶしレイヤー"));
    AddCommand(add, ID_ADD_ELLIPSE_FILL, QStringLiteral("楕円塗りつぶしレイヤー"));
    edit->addSeparator();
    AddCommand(edit, ID_PIVOT, QStringLiteral("ピボット(&O)"))->setCheckable(true);

    QMenu* tools = bar->addMenu(QStringLiteral("ツール(&T)"));
    AddCommand(tools, ID_TOOLS_SETTINGS, QStringLiteral("設定(&S)"));

    QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    AddCommand(help, ID_HELP_HOMEPAGE, QStringLiteral("ホームページ(&H)"));
    AddCommand(help, ID_APP_ABOUT, QStringLiteral("バージョン情報(&A)..."));

    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
}

void CMainFrame::CreateToolBar() {
    QToolBar* toolBar = addToolBar(QStringLiteral("標準"));
    toolBar->setObjectName(QStringLiteral("standardToolBar"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(20, 20));
    const int groups[][4] = {
        {ID_FILE_SAVE},
        {ID_EDIT_UNDO, ID_EDIT_REDO},
        {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE},
        {ID_ADD_IMAGE_FILE, ID_ADD_RECT_FILL, ID_ADD_ELLIPSE_FILL},
        {ID_PIVOT},
    };
    const QList<QAction*> menuActions = menuBar()->findChildren<QAction*>();
    for (const auto& group : groups) {
        if (!toolBar->actions().isEmpty())
            toolBar->addSeparator();
        for (int command : group) {
            if (command == 0)
                continue;
            // The button shares the first menu item of its command.
            for (QAction* action : menuActions) {
                if (CommandOf(action) == command) {
                    action->setToolTip(CommandTooltip(command));
                    toolBar->addAction(action);
                    break;
                }
            }
        }
    }
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    messagePane = new QLabel(QStringLiteral("レディ"));
    bar->addWidget(messagePane, 1);
    const auto addPane = [&](const QString& sizingText) {
        auto* pane = new QLabel;
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(sizingText) + 12);
        bar->addPermanentWidget(pane);
        return pane;
    };
    pointerXPane = addPane(QStringLiteral("99999"));
    pointerYPane = addPane(QStringLiteral("00000"));
    capsPane = addPane(QStringLiteral("CAP"));
    numPane = addPane(QStringLiteral("NUM"));
}

void CMainFrame::RefreshRecentFiles() {
    for (QAction* action : recentActions)
        fileMenu->removeAction(action);
    qDeleteAll(recentActions);
    recentActions.clear();

    const QStringList& paths = recentFiles.Paths();
    recentPlaceholder->setVisible(paths.isEmpty());
    for (int i = 0; i < paths.size(); ++i) {
        auto* action = new QAction(RecentFileText(i, paths[i]), fileMenu);
        const int command = ID_FILE_MRU_FILE1 + i;
        action->setProperty(commandProperty, command);
        action->setStatusTip(CommandPrompt(ID_FILE_MRU_FILE1));
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        fileMenu->insertAction(recentPlaceholder, action);
        recentActions << action;
    }
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates() {
    for (QAction* action : findChildren<QAction*>()) {
        const int command = CommandOf(action);
        if (command == 0)
            continue;
        // The placeholder of the recent projects is shown greyed.
        const CommandState state =
            action == recentPlaceholder ? CommandState{false, false} : commands.State(command);
        action->setEnabled(state.enabled);
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}
