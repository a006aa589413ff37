#include "app/ScreenCapture.h"

#include "app/CaptureSelector.h"
#include "app/MainFrame.h"
#include "app/OverlayMode.h"
#include "app/ScreenshotPortal.h"
#include "canvas/OvrelaCtrl.h"
#include "canvas/OvrelaView.h"
#include "document/OvrelaDoc.h"
#include "edits/CaptureEdits.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "model/UserPrompt.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// How long the windows beneath get to paint what the overlay and the menus
// covered before the screen is taken.
constexpr int repaintDelayMs = 300;

// Functions, not constants: the texts follow the language installed at start.
QString NoPortal() {
    return QCoreApplication::translate(
        "CScreenCapture",
        "画面を取り込めません。\nWayland のデスクトップでは、デスクトップのポータル"
        "（xdg-desktop-portal）が必要です。");
}
QString PortalFailed() {
    return QCoreApplication::translate("CScreenCapture", "画面を取り込めませんでした。");
}

// Every screen's picture, side by side where the screens are: the whole
// desktop in device pixels, and its place in screen points.
QImage GrabDesktop(QRect& desktop) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    desktop = QRect();
    qreal ratio = 1;
    for (const QScreen* screen : screens) {
        desktop |= screen->geometry();
        ratio = std::max(ratio, screen->devicePixelRatio());
    }
    QImage whole((desktop.size() * ratio), QImage::Format_RGB32);
    whole.fill(Qt::black);
    QPainter painter(&whole);
    for (QScreen* screen : screens) {
        QImage shot = screen->grabWindow(0).toImage();
        shot.setDevicePixelRatio(1);
        const QRect where(((screen->geometry().topLeft() - desktop.topLeft()) * ratio),
                          (screen->geometry().size() * ratio));
        painter.drawImage(where, shot);
    }
    return whole;
}

COvrelaCtrl* CanvasOf(CMainFrame& frame) {
    auto* view = qobject_cast<COvrelaView*>(frame.GetPanes().view);
    return view ? view->Ctrl() : nullptr;
}

} // namespace

CScreenCapture::CScreenCapture(CMainFrame& frame, COvrelaDoc& doc)
    : QObject(&frame), frame(frame), doc(doc) {}

CScreenCapture::~CScreenCapture() {
    delete selector;
}

void CScreenCapture::AddCommands(CCommandTable& commands) {
    commands.Add(
        ID_CAPTURE_SCREEN, [this] { Start(); },
        [this] {
            return CommandState{CanvasOf(frame) != nullptr && !running, false};
        });
}

bool CScreenCapture::IsWaylandSession() {
    // Run through XWayland the program is on X11, but the root window then
    // shows none of the Wayland programs' windows.
    return QGuiApplication::platformName() == QLatin1String("wayland") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void CScreenCapture::Start() {
    if (running || !CanvasOf(frame))
        return;
    running = true;
    frame.Overlay().HideForCapture();
    if (IsWaylandSession())
        return AskPortal();
    QTimer::singleShot(repaintDelayMs, this, &CScreenCapture::Freeze);
}

// The desktop's own dialog chooses the area; where it was on the screen is
// not told, so the picture goes where pasted pictures go.
void CScreenCapture::AskPortal() {
    if (!portal) {
        portal = new CScreenshotPortal(this);
        connect(portal, &CScreenshotPortal::taken, this, [this](const QString& path) {
            Close();
            const QImage picture(path);
            if (picture.isNull())
                return Refuse(PortalFailed());
            Finish(Add(picture, QRect()));
        });
        connect(portal, &CScreenshotPortal::cancelled, this, &CScreenCapture::Cancel);
        connect(portal, &CScreenshotPortal::failed, this, [this] {
            Close();
            Refuse(PortalFailed());
        });
    }
    if (!portal->Request()) {
        Close();
        Refuse(NoPortal());
    }
}

void CScreenCapture::Refuse(const QString& message) {
    doc.Prompt().ShowMessage(message, CUserPrompt::Ok, CUserPrompt::Exclamation);
    Q_EMIT finished(false);
}

void CScreenCapture::Freeze() {
    QRect desktop;
    QImage frozen = GrabDesktop(desktop);
    selector = new CCaptureSelector(std::move(frozen), desktop);
    connect(selector, &CCaptureSelector::chosen, this, &CScreenCapture::Take);
    connect(selector, &CCaptureSelector::cancelled, this, &CScreenCapture::Cancel);
    selector->Open();
    Q_EMIT selecting();
}

void CScreenCapture::Take(const QRect& area) {
    // Placed while the overlay is still away: shown again, a window manager
    // may put it elsewhere only later.
    const bool added = Add(selector->Picture(area), area);
    Close();
    Finish(added);
}

void CScreenCapture::Finish(bool added) {
    if (!added)
        return Refuse(tr("取り込んだ画像をレイヤーにできません。"));
    Q_EMIT finished(true);
}

bool CScreenCapture::Add(const QImage& picture, const QRect& area) {
    std::optional<CCapturePlacement> placement;
    std::optional<QPoint> toward;
    if (COvrelaCtrl* canvas = CanvasOf(frame)) {
        const QWidget* window = canvas->viewport();
        if (frame.Overlay().IsOn() && !area.isEmpty()) {
            const CScreenView view{window->mapToGlobal(QPoint(0, 0)),
                                   canvas->ClientToDoc(QPoint(0, 0)), canvas->Geometry().Factor()};
            placement = PlaceCapture(area, picture.size(), view);
        } else {
            toward = canvas->Geometry().DocPointAt(window->rect().center());
        }
    }
    return AddCapturedPicture(doc, nullptr, picture, CaptureLayerName(QDateTime::currentDateTime()),
                              placement, toward);
}

void CScreenCapture::Cancel() {
    Close();
    Q_EMIT finished(false);
}

void CScreenCapture::Close() {
    if (selector) {
        selector->releaseKeyboard();
        selector->hide();
        selector->deleteLater();
    }
    selector = nullptr;
    running = false;
    frame.Overlay().ShowAfterCapture();
}
