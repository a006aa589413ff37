#include "app/OvrelaApp.h"

#include "Version.h"
#include "app/AboutDialog.h"
#include "app/FramePanes.h"
#include "app/MainFrame.h"
#include "app/RecoveryKeeper.h"
#include "app/TerminationSignals.h"
#include "canvas/OvrelaCtrl.h"
#include "document/OvrelaDoc.h"
#include "exchange/ClipboardCommands.h"
#include "exchange/ExportFolder.h"
#include "exchange/LayerCommands.h"
#include "gui/CommandIds.h"
#include "gui/SettingsStore.h"
#include "gui/WindowMessages.h"
#include "imaging/CacheMan.h"
#include "imaging/ImageCodec.h"
#include "imaging/MemoryCeiling.h"
#include "imaging/PathNames.h"
#include "imaging/TempStore.h"
#include "model/UserPrompt.h"
#include "panes/SettingsSheet.h"
#include "render/Calibration.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSessionManager>
#include <QSplitter>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString ProjectFilter() {
    return QCoreApplication::translate("COvrelaApp",
                                       "Ovrelaプロジェクト(*.ovrelaproj)|*.ovrelaproj||");
}

bool IsPictureFile(const QString& path) {
    return imageFileExtensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// The caps-lock and num-lock bits of an X11 key event's state.
constexpr quint32 x11LockMask = 0x02;
constexpr quint32 x11NumLockMask = 0x10;

} // namespace

StartupServices StartupServices::System() {
    return {
        [] {
            CTempStore probe;
            return probe.CreateStore();
        },
        MeasureDrawingSpeed,
        [] { CleanExportFolder(QGuiApplication::clipboard()->mimeData()); },
        CTempStore::CleanStaleStores,
        [] {
            return JoinPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                            QStringLiteral("recovery"));
        },
    };
}

COvrelaApp::COvrelaApp(CSettingsStore& store, CUserPrompt& prompt, StartupServices services)
    : store(store), prompt(prompt), services(std::move(services)), settings(store),
      recentFiles(store, recentFileCount) {}

COvrelaApp::~COvrelaApp() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool COvrelaApp::InitInstance(const QStringList& paths) {
    recentFiles.Load();
    settings.Load();
    SetPixelMemoryCeiling(settings.pixelMemoryCeiling);
    if (!services.probeStore()) {
        prompt.ShowMessage(
            QCoreApplication::translate("COvrelaApp", "テンポラリファイルを作れません。"),
            CUserPrompt::Ok, CUserPrompt::Exclamation);
        return false;
    }
    MeasureDrawingSpeedOnce();
    CreateDocumentAndFrame();
    const QString recoveryFolder = services.recoveryFolder ? services.recoveryFolder() : QString();
    if (!OfferLeftBehind(recoveryFolder))
        OpenCommandLine(paths);
    KeepRecoveryCopies(recoveryFolder);
    services.cleanExportFolder();
    SendAppMessage(frame.get(), RestorePlacementMessage{});
    frame->show();
    qApp->installEventFilter(this);
    // The desktop session is ending: keep the placement and offer to save.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
        frame->SavePlacement();
        if (!doc->SaveModified())
            session.cancel();
    });
    return true;
}

void COvrelaApp::ExitInstance() {
    if (qApp)
        qApp->removeEventFilter(this);
    // Ended normally, the user has decided about the changes; ended by a
    // signal, the copy is what keeps them.
    if (recovery && !endingBySignal)
        recovery->Discard();
    recovery.reset();
    // What the clipboard still offers stays there, made now, and the PNG files
    // it no longer names go. A session that is ending gets no time for it.
    if (!endingBySignal)
        RenderClipboardAtExit(*QGuiApplication::clipboard());
    services.cleanExportFolder();
    frame.reset();
    doc.reset();
    services.cleanStaleStores();
}

void COvrelaApp::MeasureDrawingSpeedOnce() {
    settings.pixelsRealTime = store.ReadInt(sectionSettings, settingsKey::pixelsRealTime, -1);
    if (settings.pixelsRealTime >= 0)
        return;
    settings.pixelsRealTime = PixelsRealTimeFromSpeed(services.measureDrawingSpeed());
    store.WriteInt(sectionSettings, settingsKey::pixelsRealTime, settings.pixelsRealTime);
    store.Sync();
}

void COvrelaApp::CreateDocumentAndFrame() {
    const int megabytes = store.ReadInt(sectionSettings, settingsKey::imageCacheSizeInMB, 512);
    doc = std::make_unique<COvrelaDoc>(prompt, CCacheMan::BudgetFromMegabytes(megabytes));
    frame = std::make_unique<CMainFrame>(*doc, settings, commands, recentFiles);
    const CMainFrame::Panes panes = CreateFramePanes(*frame, *doc, settings);
    frame->SetPanes(panes);
    // The pane column starts at the property pane's natural width; a stored
    // placement replaces it.
    frame->SetPaneWidth(
        panes.properties->sizeHint().expandedTo(panes.properties->minimumSize()).width());
    frame->openProject = [this](const QString& path) { return OpenProject(path); };
    frame->canClose = [this] { return endingBySignal || doc->SaveModified(); };
    doc->onTitleChanged = [this] {
        frame->UpdateTitle();
        if (recovery)
            recovery->FollowModified();
    };
    doc->onRecentFile = [this](const QString& path) { recentFiles.Add(path); };
    AddAppCommands();
}

void COvrelaApp::OpenCommandLine(const QStringList& paths) {
    if (paths.isEmpty() || !IsPictureFile(paths.first())) {
        // A path that is no project gets the document's own message and leaves
        // an empty project.
        if (paths.isEmpty() || !doc->OnOpenDocument(paths.first()))
            doc->OnNewDocument();
        ShowOpenedProject();
        return;
    }
    // Pictures start a new project holding them, the first at the back.
    doc->OnNewDocument();
    doc->InitialUpdateAllViews();
    for (const QString& path : paths)
        AddImageFile(*doc, nullptr, path);
    if (auto* canvas = frame->findChild<COvrelaCtrl*>())
        canvas->FitWhenShownIfLarger();
}

bool COvrelaApp::OfferLeftBehind(const QString& folder) {
    if (folder.isEmpty())
        return false;
    for (const CLeftBehind& left : CRecoveryFile::FindLeftBehind(folder)) {
        const QString project = left.projectPath.isEmpty()
                                    ? QCoreApplication::translate("COvrelaApp", "無題")
                                    : QDir::toNativeSeparators(left.projectPath);
        const QString question =
            QCoreApplication::translate("COvrelaApp",
                                        "前回保存されていない変更があります。復元しますか？\r\n%1")
                .arg(project);
        const bool wanted = prompt.ShowMessage(question, CUserPrompt::YesNo,
                                               CUserPrompt::Question) == CUserPrompt::AnswerYes;
        // A copy that cannot be read has been told about and is of no use.
        const bool restored = wanted && doc->OpenRecovery(left.recoveryFile, left.projectPath);
        CRecoveryFile::Remove(left);
        if (restored) {
            ShowOpenedProject();
            return true;
        }
    }
    return false;
}

void COvrelaApp::KeepRecoveryCopies(const QString& folder) {
    if (folder.isEmpty())
        return;
    constexpr std::chrono::minutes interval{2};
    recovery = std::make_unique<CRecoveryKeeper>(*doc, folder, interval);
    // A restored project is kept again at once, not after the first interval.
    recovery->Check();
    auto* endings = new CTerminationSignals(this);
    connect(endings, &CTerminationSignals::received, this, &COvrelaApp::EndForSignal);
}

void COvrelaApp::EndForSignal() {
    if (endingBySignal)
        return;
    if (recovery)
        recovery->WriteNow();
    endingBySignal = true;
    if (frame)
        frame->close();
    QCoreApplication::exit(0);
}

void COvrelaApp::AddAppCommands() {
    commands.Add(ID_FILE_NEW, [this] { OnFileNew(); });
    commands.Add(ID_FILE_OPEN, [this] { OnFileOpen(); });
    // Saving while a drag holds the state would save a state still changing:
    // the catalog makes both wait for it.
    commands.Add(ID_FILE_SAVE, [this] { doc->Save(); });
    commands.Add(ID_FILE_SAVE_AS, [this] { doc->SaveAs(); });
    for (int i = 0; i < recentFileCount; ++i) {
        commands.Add(
            ID_FILE_MRU_FILE1 + i, [this, i] { OnOpenRecent(i); },
            [this, i] {
                return CommandState{i < recentFiles.Paths().size(), false};
            });
    }
    commands.Add(ID_APP_EXIT, [this] { frame->close(); });
    commands.Add(ID_APP_ABOUT, [this] { OnAppAbout(); });
    commands.Add(ID_HELP_HOMEPAGE, [this] { OnHomePage(); });
    commands.Add(ID_TOOLS_SETTINGS, [this] { OnSettings(); });
}

void COvrelaApp::OnFileNew() {
    if (doc->SaveModified() && doc->OnNewDocument())
        doc->InitialUpdateAllViews();
}

void COvrelaApp::OnFileOpen() {
    const std::optional<QString> path = prompt.AskOpenFileName(ProjectFilter());
    if (path)
        OpenProject(*path);
}

bool COvrelaApp::OpenProject(const QString& path) {
    if (!doc->SaveModified() || !doc->OnOpenDocument(path))
        return false;
    ShowOpenedProject();
    return true;
}

void COvrelaApp::OnOpenRecent(int index) {
    const QStringList& paths = recentFiles.Paths();
    if (index < 0 || index >= paths.size())
        return;
    const QString path = paths[index];
    // A project that cannot be opened any more leaves the list, as it would
    // fail again.
    if (!doc->SaveModified())
        return;
    if (doc->OnOpenDocument(path))
        ShowOpenedProject();
    else
        recentFiles.Remove(int(recentFiles.Paths().indexOf(path)));
}

// The pictures start decoding on every core before the views prepare their
// first paint, which then finds them ready or nearly so.
void COvrelaApp::ShowOpenedProject() {
    doc->PrefetchPictures();
    doc->InitialUpdateAllViews();
}

void COvrelaApp::OnAppAbout() {
    CAboutDialog about(frame.get());
    connect(&about, &CAboutDialog::homePageRequested, this, [this] { OnHomePage(); });
    about.exec();
}

QString COvrelaApp::HomePageUrl(CSettingsStore& store) {
    const QString base = store.ReadString(sectionSettings, QStringLiteral("HomePageUrl"),
                                          QStringLiteral("https://pelmora.example/ovrela/"));
    return base + QStringLiteral("?ver=") + QString::fromLatin1(vitrelleVersion);
}

void COvrelaApp::OnSettings() {
    CSettingsSheet sheet(settings, prompt, frame.get());
    sheet.exec();
}

void COvrelaApp::OnHomePage() {
    QDesktopServices::openUrl(QUrl(HomePageUrl(store)));
}

bool COvrelaApp::eventFilter(QObject*, QEvent* event) {
    if (!frame)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // A drag begins or ends: the document's commands wait or are free again.
        frame->ScheduleCommandUpdate();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        frame->ScheduleCommandUpdate();
        const auto* key = static_cast<QKeyEvent*>(event);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            frame->SetKeyLocks(key->nativeModifiers() & x11LockMask,
                               key->nativeModifiers() & x11NumLockMask);
        // A key event passes the filter once for every window it is offered
        // to; only a change of the Ctrl key's state is told.
        const bool down = event->type() == QEvent::KeyPress;
        if (key->key() == Qt::Key_Control && down != ctrlDown) {
            ctrlDown = down;
            SendToDescendants(frame.get(), CtrlKeyChangedMessage{down});
        }
        break;
    }
    default:
        break;
    }
    return false;
}
