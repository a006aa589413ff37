/*
 * Builds the main window and keeps it in step with the document. The constructor registers the
 * document commands and those of the overlay mode and screen capture, then creates the menus,
 * toolbar, status bar and splitters and starts a 50 ms pointer check. A document watcher, overlay
 * state changes and finished captures each only schedule a command-state update. Posted command
 * events and window messages arrive through event, where they become command runs, an open-project
 * question or a placement restore. Closing asks canClose first, then leaves the overlay and saves
 * the placement.
 */
#include "app/MainFrame.h"

#include "app/GlobalKey.h"
#include "app/OverlayMode.h"
#include "app/ScreenCapture.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "gui/ApplicationTitle.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "gui/Shortcuts.h"
#include "gui/WindowMessages.h"
#include "model/DocView.h"
#include "model/UserPrompt.h"
#include "render/PixelReadout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

CMainFrame::CMainFrame(COvrelaDoc& doc, CAppSettings& settings, CCommandTable& commands,
                       CRecentFiles& recentFiles)
    : doc(doc), settings(settings), commands(commands), recentFiles(recentFiles) {
    AddDocumentCommands();
    overlayMode = new COverlayMode(*this, settings.Store());
    overlayMode->AddCommands(commands);
    connect(overlayMode, &COverlayMode::stateChanged, this, &CMainFrame::ScheduleCommandUpdate);
    screenCapture = new CScreenCapture(*this, doc);
    screenCapture->AddCommands(commands);
    connect(screenCapture, &CScreenCapture::finished, this, &CMainFrame::ScheduleCommandUpdate);
    // The global key runs the click-through command on the table directly, without RunCommand's
    // refresh; the member is named through this because the constructor's parameter of the same
    // name is not captured.
    clickThroughKey = new CGlobalKey(
        ID_OVERLAY_CLICK_THROUGH, [this] { this->commands.Run(ID_OVERLAY_CLICK_THROUGH); }, this);
    // Commands are registered before the menus are built, and the toolbar comes after the menus
    // because each button reuses a menu action found by ActionOf.
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateSplitters();
    // A first start opens at most of the screen; a stored placement replaces it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 4 / 5);
    WatchDocument();
    timer = new QTimer(this);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, this, &CMainFrame::CheckPointer);
    timer->start();
    UpdateTitle();
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
    timer->stop();
}

namespace {

// Every change of the document may change what its commands can do.
class CCommandStateWatch : public CDocView {
public:
    explicit CCommandStateWatch(CMainFrame& frame) : frame(frame) {}
    void OnUpdate(CDocView*, int) override { frame.ScheduleCommandUpdate(); }
    void OnAppMessage(AppMessage) override { frame.ScheduleCommandUpdate(); }

private:
    CMainFrame& frame;
};

} // namespace

void CMainFrame::WatchDocument() {
    // The watcher exists before the link that connects it to the document; the members are
    // declared in this order, so the link is destroyed first.
    documentWatch = std::make_unique<CCommandStateWatch>(*this);
    documentLink = std::make_unique<CDocViewLink>(doc, *documentWatch);
}

// Example: TitleFor("plan", true) gives "plan * - " followed by the application title.
QString CMainFrame::TitleFor(const QString& documentTitle, bool modified) {
    return documentTitle + (modified ? QStringLiteral(" *") : QString()) + QStringLiteral(" - ") +
           applicationTitle;
}

void CMainFrame::UpdateTitle() {
    setWindowTitle(TitleFor(doc.GetTitle(), doc.IsModified()));
}

void CMainFrame::SetPointerPosition(int32_t x, int32_t y) {
    // noPointer empties a coordinate pane; only an x of noPointer also clears the colour.
    pointerXPane->setText(x == noPointer ? QString() : QString::number(x));
    pointerYPane->setText(y == noPointer ? QString() : QString::number(y));
    if (x == noPointer)
        SetPointerColour(std::nullopt);
}

void CMainFrame::SetPointerColour(std::optional<uint32_t> argb) {
    if (!argb) {
        colourPane->clear();
        return;
    }
    // A square of the colour before its text; alpha is in the text.
    const QString square = QStringLiteral("<span style=\"color:#%1\">■</span> ")
                               .arg(*argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    // Masking drops alpha so the square's colour is #RRGGBB: 0x80FF8000 gives ff8000, padded to
    // six hex digits. The text is escaped because the pane shows rich text.
    colourPane->setText(square + ColourText(*argb).toHtmlEscaped());
}

void CMainFrame::SetKeyLocks(bool capsLock, bool numLock) {
    capsPane->setText(capsLock ? QStringLiteral("CAP") : QString());
    numPane->setText(numLock ? QStringLiteral("NUM") : QString());
}

void CMainFrame::CheckPointer() {
    // widgetAt is null when the pointer is over another program or the desktop.
    const bool over = QApplication::widgetAt(QCursor::pos()) != nullptr;
    if (over != pointerOverApp) {
        pointerOverApp = over;
        // The message goes out only on a change, not on every tick of the timer.
        SendToDescendants(this, PointerOverAppMessage{over});
    }
}

void CMainFrame::RunCommand(int command) {
    // States are refreshed before the command runs; its effects are picked up afterwards by one
    // deferred update.
    UpdateCommandStates();
    commands.Run(command);
    ScheduleCommandUpdate();
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == CCommandEvent::type) {
        RunCommand(static_cast<CCommandEvent*>(event)->command);
        return true;
    }
    if (const auto* open = PayloadOf<OpenProjectMessage>(event)) {
        OnOpenProjectMessage(open->path);
        return true;
    }
    if (PayloadOf<RestorePlacementMessage>(event)) {
        RestorePlacement();
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::OnOpenProjectMessage(const QString& path) {
    const QString question =
        tr("現在のプロジェクトを閉じてこのファイルを開きます。\r\n%1").arg(path);
    // The project opens only on OK and only when the application has set openProject; the result
    // it returns is not used.
    if (doc.Prompt().ShowMessage(question, CUserPrompt::OkCancel, CUserPrompt::NoIcon) ==
            CUserPrompt::AnswerOk &&
        openProject)
        openProject(path);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // An unset canClose lets the window close.
    if (canClose && !canClose()) {
        event->ignore();
        return;
    }
    // The canvas goes back into the frame before its placement is kept.
    overlayMode->Leave();
    SavePlacement();
    event->accept();
}
