// The frame's splitters, the width the pane column keeps, and the window
// placement kept between runs.
#include "app/MainFrame.h"

#include "gui/AppSettings.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "gui/SettingsStore.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

namespace {

// Keys of the section "Frame".
const QString keyInitialized = QStringLiteral("Initialized");
const QString keyLeft = QStringLiteral("Left");
const QString keyTop = QStringLiteral("Top");
const QString keyRight = QStringLiteral("Right");
const QString keyBottom = QStringLiteral("Bottom");
const QString keyIconic = QStringLiteral("Iconic");
const QString keyMaximized = QStringLiteral("Maximized");
const QString keyPropertyWidth = QStringLiteral("PropertyWidth");
const QString keyLayerListHeight = QStringLiteral("LayerListHeight");

bool OnSomeScreen(const QRect& rect) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(rect))
            return true;
    }
    return false;
}

constexpr int initialLayerListHeight = 200;

int TotalSize(const QSplitter* splitter) {
    int total = 0;
    for (int size : splitter->sizes())
        total += size;
    return total;
}

} // namespace

void CMainFrame::CreateSplitters() {
    propertyRight = settings.Store().ReadInt(sectionSettings, settingsKey::propertyRight, 0) != 0;
    outer = new QSplitter(Qt::Horizontal, this);
    outer->setObjectName(QStringLiteral("outerSplitter"));
    outer->setChildrenCollapsible(false);
    inner = new QSplitter(Qt::Vertical);
    inner->setObjectName(QStringLiteral("innerSplitter"));
    inner->setChildrenCollapsible(false);
    setCentralWidget(outer);
}

void CMainFrame::SetPanes(const Panes& given) {
    panes = given;
    inner->addWidget(panes.layerList);
    inner->addWidget(panes.properties);
    // The layer list keeps its height; the property pane takes the rest.
    inner->setStretchFactor(0, 0);
    inner->setStretchFactor(1, 1);
    // Until a height is stored the list starts 200 high, whatever it asks for;
    // the stretch factors give the rest of the column to the property pane.
    inner->setSizes({initialLayerListHeight, 1});
    // The canvas takes every change of the window's width; the pane column
    // keeps its own.
    outer->addWidget(propertyRight ? panes.view : inner);
    outer->addWidget(propertyRight ? inner : panes.view);
    const int canvasColumn = propertyRight ? 0 : 1;
    outer->setStretchFactor(canvasColumn, 1);
    outer->setStretchFactor(1 - canvasColumn, 0);
    if (panes.info)
        DockInfoPane();
}

// The 情報 pane docks on the side of the pane column, hidden until asked for;
// whether it shows is kept between runs.
void CMainFrame::DockInfoPane() {
    infoDock = new QDockWidget(tr("情報"), this);
    infoDock->setObjectName(QStringLiteral("infoDock"));
    infoDock->setWidget(panes.info);
    infoDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(propertyRight ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea, infoDock);
    const bool shown =
        settings.Store().ReadInt(sectionSettings, settingsKey::infoPaneShown, 0) != 0;
    infoDock->setVisible(shown);
    // The dock's own action follows shows and hides only once the window is up.
    infoDock->toggleViewAction()->setChecked(shown);
    // Its own close button counts as hiding it.
    connect(infoDock->toggleViewAction(), &QAction::toggled, this, [this](bool shown) {
        settings.Store().WriteInt(sectionSettings, settingsKey::infoPaneShown, shown ? 1 : 0);
        ScheduleCommandUpdate();
    });
    commands.Add(
        ID_VIEW_INFO_PANE, [this] { infoDock->toggleViewAction()->trigger(); },
        [this] {
            return CommandState{true, !infoDock->isHidden()};
        });
}

int CMainFrame::PaneColumnWidth() const {
    const QList<int> sizes = outer->sizes();
    return sizes.size() == 2 ? sizes[propertyRight ? 1 : 0] : 0;
}

void CMainFrame::SetPaneWidth(int width) {
    // Before the window is laid out the splitter's total is not yet known; the
    // stretch factors then give the difference to the canvas alone.
    const int pane = qMax(0, width);
    const int canvas = qMax(1, TotalSize(outer) - pane);
    outer->setSizes(propertyRight ? QList<int>{canvas, pane} : QList<int>{pane, canvas});
}

void CMainFrame::RestorePlacement() {
    CSettingsStore& store = settings.Store();
    if (store.ReadInt(sectionFrame, keyInitialized, 0) == 0)
        return;
    const auto read = [&](const QString& key) { return store.ReadInt(sectionFrame, key, -1); };
    const QRect normal(QPoint(read(keyLeft), read(keyTop)),
                       QPoint(read(keyRight) - 1, read(keyBottom) - 1));
    if (normal.isValid() && OnSomeScreen(normal))
        setGeometry(normal);
    // A window closed minimized opens normal, or maximized when it was
    // maximized before; it never starts minimized.
    if (read(keyMaximized) > 0)
        setWindowState(Qt::WindowMaximized);
    const int width = read(keyPropertyWidth);
    if (width >= 0)
        SetPaneWidth(width);
    const int listHeight = read(keyLayerListHeight);
    if (listHeight >= 0)
        inner->setSizes({listHeight, qMax(1, TotalSize(inner) - listHeight)});
}

void CMainFrame::SavePlacement() {
    CSettingsStore& store = settings.Store();
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const Qt::WindowStates state = windowState();
    const bool minimized = state & Qt::WindowMinimized;
    const bool maximized = state & Qt::WindowMaximized;
    store.WriteInt(sectionFrame, keyInitialized, 1);
    store.WriteInt(sectionFrame, keyLeft, normal.left());
    store.WriteInt(sectionFrame, keyTop, normal.top());
    store.WriteInt(sectionFrame, keyRight, normal.left() + normal.width());
    store.WriteInt(sectionFrame, keyBottom, normal.top() + normal.height());
    store.WriteInt(sectionFrame, keyIconic, minimized ? 1 : 0);
    store.WriteInt(sectionFrame, keyMaximized, maximized ? 1 : 0);
    store.WriteInt(sectionFrame, keyPropertyWidth, PaneColumnWidth());
    const QList<int> rows = inner->sizes();
    store.WriteInt(sectionFrame, keyLayerListHeight, rows.isEmpty() ? -1 : rows[0]);
    store.Sync();
}
