/*
 * Lifts the main window's canvas out of its splitter into a frameless, always-on-top, translucent
 * window, with a separate handle window and a tray menu for controlling it. Enter records where
 * the canvas sat, builds the overlay, handle and tray, then hides the main frame. Leave puts the
 * canvas back, tears the windows down and shows the frame again. Opacity, click-through and the
 * handle's label all pass through ShowState, which keeps the handle, the tray and stateChanged
 * listeners in step. An event filter on the overlay, its children and the label handles dragging,
 * wheel fading, forwarded commands and closing.
 */
#include "app/OverlayMode.h"

#include "app/MainFrame.h"
#include "canvas/OvrelaCtrl.h"
#include "canvas/OvrelaView.h"
#include "canvas/OvrelaViewBar.h"
#include "gui/CommandCatalog.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "gui/SettingsStore.h"
#include "gui/Shortcuts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString sectionOverlay = QStringLiteral("Overlay");
const QString keyOpacity = QStringLiteral("Opacity");

constexpr Qt::WindowFlags overlayFlags =
    Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
// The handle stays clickable and out of the task bar.
constexpr Qt::WindowFlags handleFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

constexpr int wheelStep = 5; // percent per notch

// What the tray icon's menu offers, as the catalog describes them.
constexpr int trayCommands[] = {ID_OVERLAY_CLICK_THROUGH, ID_CAPTURE_SCREEN, 0, ID_OVERLAY_MODE};

COvrelaView* CanvasView(CMainFrame& frame) {
    return qobject_cast<COvrelaView*>(frame.GetPanes().view);
}

} // namespace

COverlayMode::COverlayMode(CMainFrame& frame, CSettingsStore& store)
    : QObject(&frame), frame(frame), store(store) {
    // A stored value outside the range is pulled into it: a stored 5 becomes 10. With nothing
    // stored, the default of 60 is used.
    opacity =
        std::clamp(store.ReadInt(sectionOverlay, keyOpacity, opacity), minOpacity, maxOpacity);
}

// The windows and the menu have no parent, so this object must delete them. A QPointer whose
// object is already gone reads null, and deleting null does nothing.
COverlayMode::~COverlayMode() {
    delete tray;
    delete trayMenu;
    delete handle;
    delete overlay;
}

void COverlayMode::AddCommands(CCommandTable& commands) {
    commands.Add(
        ID_OVERLAY_MODE, [this] { Toggle(); },
        [this] {
            // Enabled only while the frame has a canvas to lift out; checked while the mode is on.
            return CommandState{frame.GetPanes().view != nullptr, IsOn()};
        });
    commands.Add(
        ID_OVERLAY_CLICK_THROUGH, [this] { SetClickThrough(!clickThrough); },
        [this] {
            return CommandState{IsOn(), clickThrough};
        });
}

void COverlayMode::Enter() {
    QWidget* canvas = frame.GetPanes().view;
    if (IsOn() || !canvas)
        return;
    // The splitter, index and sizes must be read before CreateOverlay, because adding the canvas
    // to the overlay's layout reparents it out of the splitter.
    home = qobject_cast<QSplitter*>(canvas->parentWidget());
    if (!home)
        return;
    homeIndex = home->indexOf(canvas);
    homeSizes = home->sizes();
    frameWasMaximized = frame.isMaximized();
    // Taken while the canvas is still in the frame, so the overlay opens exactly over where the
    // canvas was shown.
    const QRect onScreen(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
    CreateOverlay(canvas, onScreen);
    CreateHandle();
    CreateTray();
    SeeThroughCanvas(true);
    frame.hide();
    overlay->show();
    handle->show();
    // Placed after both windows are shown, so that the overlay's geometry and the handle's size
    // are final.
    PlaceHandle();
    ShowState();
}

// Where the canvas is empty, the program beneath shows through the overlay.
void COverlayMode::SeeThroughCanvas(bool on) {
    COvrelaView* view = CanvasView(frame);
    if (!view)
        return;
    view->Ctrl()->SetSeeThrough(on);
    // The view bar keeps its own background over the window's cleared one.
    view->Bar()->setAutoFillBackground(on);
}

void COverlayMode::CreateTray() {
    trayMenu = new QMenu;
    // A zero in the list stands for a separator rather than a command.
    for (const int command : trayCommands) {
        if (command == 0) {
            trayMenu->addSeparator();
            continue;
        }
        QAction* action = trayMenu->addAction(CommandText(command));
        action->setData(command);
        action->setCheckable(DescribeCommand(command).checkable);
        // Run once the menu has closed: leaving the mode deletes the menu.
        connect(
            action, &QAction::triggered, this, [this, command] { frame.Commands().Run(command); },
            Qt::QueuedConnection);
    }
    // Enabled and checked states are read from the command table each time the menu opens.
    connect(trayMenu, &QMenu::aboutToShow, this, &COverlayMode::ShowTrayState);
    // The menu is built even without a tray, so TrayMenu still returns it.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
    tray->setContextMenu(trayMenu);
    tray->show();
}

void COverlayMode::ShowTrayState() {
    if (!trayMenu)
        return;
    for (QAction* action : trayMenu->actions()) {
        if (action->isSeparator())
            continue;
        const CommandState state = frame.Commands().State(action->data().toInt());
        action->setEnabled(state.enabled);
        action->setChecked(state.checked);
    }
    if (tray && stateLabel)
        tray->setToolTip(CommandText(ID_OVERLAY_MODE) + u' ' + stateLabel->text());
}

void COverlayMode::HideForCapture() {
    if (!IsOn())
        return;
    // Stopped while the overlay is hidden; ShowAfterCapture starts it again only when
    // click-through is on.
    keepOnTop.stop();
    beforeCapture = overlay->geometry();
    handle->hide();
    overlay->hide();
}

void COverlayMode::ShowAfterCapture() {
    if (!IsOn())
        return;
    // Mapped again, it returns where it was, not where a manager puts it.
    overlay->setGeometry(beforeCapture);
    overlay->show();
    handle->show();
    handle->raise();
    if (clickThrough)
        keepOnTop.start();
}

void COverlayMode::CreateOverlay(QWidget* canvas, const QRect& onScreen) {
    // Once this pointer is set, IsOn() reports true.
    overlay = new QWidget(nullptr, overlayFlags);
    // Pixels the canvas leaves clear stay clear on the screen (with a
    // compositing manager; without one the window system shows them black).
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    overlay->setWindowTitle(frame.windowTitle());
    auto* layout = new QVBoxLayout(overlay);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas);
    overlay->setGeometry(onScreen);
    overlay->setWindowOpacity(opacity / 100.0);
    overlay->installEventFilter(this);
    // Only widgets present at this point get the filter, so wheel events over the canvas and its
    // current children reach eventFilter.
    for (QWidget* child : overlay->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void COverlayMode::CreateHandle() {
    handle = new QWidget(nullptr, handleFlags);
    auto* layout = new QHBoxLayout(handle);
    layout->setContentsMargins(6, 3, 6, 3);
    stateLabel = new QLabel(handle);
    stateLabel->setCursor(Qt::SizeAllCursor);
    stateLabel->setToolTip(tr("ドラッグで移動"));
    stateLabel->installEventFilter(this);
    clickThroughButton = new QToolButton(handle);
    clickThroughButton->setText(tr("クリック透過"));
    clickThroughButton->setCheckable(true);
    // ShowState blocks this button's signals when it syncs the check mark, so this connection
    // fires only on a user's toggle.
    connect(clickThroughButton, &QToolButton::toggled, this, &COverlayMode::SetClickThrough);
    opacitySlider = new QSlider(Qt::Horizontal, handle);
    opacitySlider->setRange(minOpacity, maxOpacity);
    opacitySlider->setValue(opacity);
    opacitySlider->setMinimumWidth(100);
    opacitySlider->setToolTip(tr("不透明度"));
    // SetOpacity sets the slider only when the value differs, so this connection cannot loop.
    connect(opacitySlider, &QSlider::valueChanged, this, &COverlayMode::SetOpacity);
    auto* capture = new QToolButton(handle);
    capture->setText(CommandTooltip(ID_CAPTURE_SCREEN));
    capture->setToolTip(CommandPrompt(ID_CAPTURE_SCREEN));
    connect(capture, &QToolButton::clicked, this,
            [this] { frame.Commands().Run(ID_CAPTURE_SCREEN); });
    auto* leave = new QToolButton(handle);
    leave->setText(tr("元に戻す"));
    leave->setToolTip(tr("重ねて表示を終了"));
    connect(leave, &QToolButton::clicked, this, &COverlayMode::Leave);
    layout->addWidget(stateLabel);
    layout->addWidget(clickThroughButton);
    layout->addWidget(opacitySlider);
    layout->addWidget(capture);
    layout->addWidget(leave);
}

void COverlayMode::PlaceHandle() {
    if (!overlay || !handle)
        return;
    handle->adjustSize();
    const QRect area = overlay->geometry();
    // area.right() is left + width − 1, hence the +1. For an overlay at x=100 with width 400,
    // right is 499; a handle 200 wide goes to x=300 and spans 300–499, flush with the overlay's
    // top-right corner.
    handle->move(area.right() - handle->width() + 1, area.top());
}

void COverlayMode::Leave() {
    if (!IsOn())
        return;
    QWidget* canvas = frame.GetPanes().view;
    if (home && canvas) {
        // Reinserting reparents the canvas out of the overlay, so deleting the overlay afterwards
        // does not delete the canvas.
        home->insertWidget(homeIndex, canvas);
        home->setSizes(homeSizes);
        canvas->show();
    }
    SeeThroughCanvas(false);
    delete tray;
    // The menu may be the one whose command left the mode.
    trayMenu->deleteLater();
    trayMenu = nullptr;
    delete handle;
    overlay->deleteLater();
    // Cleared at once so IsOn() turns false right away, even though the window itself is deleted
    // later.
    overlay = nullptr;
    // The next Enter starts with the overlay taking clicks.
    clickThrough = false;
    keepOnTop.stop();
    if (frameWasMaximized)
        frame.showMaximized();
    else
        frame.show();
    frame.activateWindow();
    Q_EMIT stateChanged();
}

void COverlayMode::SetClickThrough(bool on) {
    if (!IsOn() || on == clickThrough)
        return;
    clickThrough = on;
    // Changing a window's flags hides it; it comes back where it was.
    const QRect where = overlay->geometry();
    // A window manager's frame around the overlay would still take the
    // clicks its window lets through: while they pass, no manager holds it,
    // and the overlay raises itself again over the windows clicked beneath.
    overlay->setWindowFlag(Qt::WindowTransparentForInput, on);
    overlay->setWindowFlag(Qt::X11BypassWindowManagerHint, on);
    on ? keepOnTop.start() : keepOnTop.stop();
    overlay->setGeometry(where);
    // Set again on the window as it is shown anew.
    overlay->setWindowOpacity(opacity / 100.0);
    overlay->show();
    // Raised so that the handle stays above the re-shown overlay.
    handle->raise();
    ShowState();
}

void COverlayMode::SetOpacity(int percent) {
    // Wheel steps can overshoot: at 95, two notches up give 105, which becomes 100.
    percent = std::clamp(percent, minOpacity, maxOpacity);
    // An unchanged value returns here, which skips the write to the store and ends the slider's
    // valueChanged loop.
    if (percent == opacity)
        return;
    opacity = percent;
    store.WriteInt(sectionOverlay, keyOpacity, opacity);
    if (overlay)
        overlay->setWindowOpacity(opacity / 100.0);
    if (opacitySlider && opacitySlider->value() != opacity)
        opacitySlider->setValue(opacity);
    ShowState();
}

bool COverlayMode::MoveByLabel(QEvent* event) {
    // The overlay has no frame: its handle's label moves it.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->globalPosition().toPoint();
    if (event->type() == QEvent::MouseButtonPress)
        dragOffset = at - overlay->pos();
    else if (mouse->buttons() & Qt::LeftButton)
        overlay->move(at - dragOffset);
    // Both presses and moves are consumed, including moves made without the left button.
    return true;
}

void COverlayMode::ShowState() {
    if (stateLabel) {
        stateLabel->setText(clickThrough ? tr("透過中 %1%").arg(opacity)
                                         : tr("操作可 %1%").arg(opacity));
    }
    if (clickThroughButton && clickThroughButton->isChecked() != clickThrough) {
        // Without the blocker, setChecked would emit toggled and call SetClickThrough again.
        const QSignalBlocker quiet(clickThroughButton);
        clickThroughButton->setChecked(clickThrough);
    }
    // The label's text, and with it the handle's width, may have changed, so the handle is sized
    // and aligned again.
    PlaceHandle();
    ShowTrayState();
    Q_EMIT stateChanged();
}

bool COverlayMode::eventFilter(QObject* watched, QEvent* event) {
    // The canvas's keys post their commands to its window: the frame runs them.
    if (watched == overlay && event->type() == CCommandEvent::type) {
        QCoreApplication::sendEvent(&frame, event);
        return true;
    }
    // Closing the overlay (the window manager's close) only leaves the mode.
    if (watched == overlay && event->type() == QEvent::Close) {
        // The close is refused and Leave is queued, so the overlay is not torn down while its own
        // close event is still being handled.
        event->ignore();
        QMetaObject::invokeMethod(this, &COverlayMode::Leave, Qt::QueuedConnection);
        return true;
    }
    if (watched == stateLabel && MoveByLabel(event))
        return true;
    // Ctrl+Shift+wheel over the overlay fades it; other wheels scroll and zoom.
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
            // A standard notch is 120 units. A delta of 240 gives two notches, or +10 percent.
            // Smaller deltas, as from fine-grained wheels, divide to 0 but are still consumed.
            const int notches = wheel->angleDelta().y() / 120;
            if (notches != 0)
                SetOpacity(opacity + notches * wheelStep);
            return true;
        }
    }
    // Keeps the handle pinned to the overlay's corner after drags, wheel-free moves and resizes.
    if (watched == overlay && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        PlaceHandle();
    return QObject::eventFilter(watched, event);
}
