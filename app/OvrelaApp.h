#pragma once

#include "app/RecentFiles.h"
#include "gui/AppSettings.h"
#include "gui/CommandTable.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class CMainFrame;
class COvrelaDoc;
class CRecoveryKeeper;
class CSettingsStore;
class CUserPrompt;

// What start-up and exit ask of the system; tests replace them.
struct StartupServices {
    // Can a picture store be made in the user's temporary folder?
    std::function<bool()> probeStore;
    // Source pixels drawn per second.
    std::function<double()> measureDrawingSpeed;
    // Removes the PNG files offered to other programs once none is offered any more.
    std::function<void()> cleanExportFolder;
    // Removes the stores of instances that ended without cleaning up.
    std::function<void()> cleanStaleStores;
    // Where recovery copies of unsaved changes are kept; none when empty.
    std::function<QString()> recoveryFolder;

    static StartupServices System();
};

// The application: starts the program in its fixed order, holds the settings
// every window reads, the one document and its main frame, and answers the
// commands that belong to the program rather than to the document.
class COvrelaApp : public QObject {
public:
    COvrelaApp(CSettingsStore& store, CUserPrompt& prompt, StartupServices services);
    ~COvrelaApp() override;

    // Runs start-up with the command line's paths (program name excluded).
    // False when the program must end; the user has been told why.
    bool InitInstance(const QStringList& paths);
    // The clean-up after the main window has closed.
    void ExitInstance();
    // A signal ends the session: the unsaved changes go into the recovery
    // copy, and the program ends without asking.
    void EndForSignal();

    CAppSettings& Settings() { return settings; }
    COvrelaDoc* Document() { return doc.get(); }
    CMainFrame* MainFrame() { return frame.get(); }
    CCommandTable& Commands() { return commands; }
    CRecentFiles& RecentFiles() { return recentFiles; }
    CRecoveryKeeper* Recovery() { return recovery.get(); }

    // New, Open and the recent projects; each asks to save changes first.
    void OnFileNew();
    void OnFileOpen();
    bool OpenProject(const QString& path);
    void OnOpenRecent(int index);
    void OnAppAbout();
    void OnSettings();
    void OnHomePage();

    static QString HomePageUrl(CSettingsStore& store);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MeasureDrawingSpeedOnce();
    void CreateDocumentAndFrame();
    void OpenCommandLine(const QStringList& paths);
    void ShowOpenedProject();
    void AddAppCommands();
    // Offers what instances that ended without saving left behind; true when
    // one was restored.
    bool OfferLeftBehind(const QString& folder);
    void KeepRecoveryCopies(const QString& folder);

    CSettingsStore& store;
    CUserPrompt& prompt;
    StartupServices services;
    CAppSettings settings;
    CRecentFiles recentFiles;
    CCommandTable commands;
    std::unique_ptr<COvrelaDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CRecoveryKeeper> recovery;
    bool ctrlDown = false;
    bool endingBySignal = false;
};
