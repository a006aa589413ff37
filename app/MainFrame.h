#pragma once

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

class CAppSettings;
class CCommandTable;
class COvrelaDoc;
class CRecentFiles;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;

// The program's only top-level window: menus, toolbar and status bar around
// two splitters that put the canvas view beside a column with the layer list
// above the property pane. It keeps its placement and pane sizes between runs,
// shows the document's title, runs commands posted by shortcuts and menus, and
// tells its windows whether the pointer is over the program.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The windows the frame holds; the frame owns them once given.
    struct Panes {
        QWidget* view = nullptr;
        QWidget* layerList = nullptr;
        QWidget* properties = nullptr;
    };

    CMainFrame(COvrelaDoc& doc, CAppSettings& settings, CCommandTable& commands,
               CRecentFiles& recentFiles);
    ~CMainFrame() override;

    CCommandTable& Commands() const { return commands; }

    void SetPanes(const Panes& panes);
    const Panes& GetPanes() const { return panes; }

    // The width the pane column should keep; the canvas takes the rest.
    void SetPaneWidth(int width);
    int PaneColumnWidth() const;
    bool PropertyRight() const { return propertyRight; }
    QSplitter* OuterSplitter() const { return outer; }
    QSplitter* InnerSplitter() const { return inner; }

    // Placement and pane sizes, from and to the section "Frame".
    void RestorePlacement();
    void SavePlacement();

    // "name *" while modified, then " - Vitrelle".
    void UpdateTitle();
    static QString TitleFor(const QString& documentTitle, bool modified);

    // Applies every command's update rule to its menu items and buttons.
    void UpdateCommandStates();

    // The canvas position under the pointer for the status bar; noPointer when
    // the pointer is elsewhere.
    static constexpr int32_t noPointer = std::numeric_limits<int32_t>::min();
    void SetPointerPosition(int32_t x, int32_t y);

    // Set by the application for every mouse event and every key for the
    // splitter: the user may have moved the splitter.
    void SetInputSeen() { inputSeen = true; }
    bool PointerOverApp() const { return pointerOverApp; }
    // The caps-lock and num-lock indicators of the status bar.
    void SetKeyLocks(bool capsLock, bool numLock);

    // Runs the 50 ms check now (tests, and the timer).
    void CheckPointerAndPanes();

    // How a dropped project is opened after the user agreed; set by the application.
    std::function<bool(const QString&)> openProject;

    // Called before the window closes; false keeps it open (the user cancelled
    // saving).
    std::function<bool()> canClose;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AddDocumentCommands();
    void AddClipboardCommands();
    void PasteFromClipboard(std::optional<QPoint> at);
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateSplitters();
    QAction* AddCommand(QMenu* menu, int command, const QString& text);
    void RefreshRecentFiles();
    void OnOpenProjectMessage(const QString& path);
    void RunCommand(int command);

    COvrelaDoc& doc;
    CAppSettings& settings;
    CCommandTable& commands;
    CRecentFiles& recentFiles;
    Panes panes;

    QSplitter* outer = nullptr;
    QSplitter* inner = nullptr;
    QMenu* fileMenu = nullptr;
    QAction* recentPlaceholder = nullptr;
    QList<QAction*> recentActions;
    QLabel* messagePane = nullptr;
    QLabel* pointerXPane = nullptr;
    QLabel* pointerYPane = nullptr;
    QLabel* capsPane = nullptr;
    QLabel* numPane = nullptr;
    QTimer* timer = nullptr;

    bool propertyRight = false;
    bool inputSeen = false;
    int paneWidth = -1;
    bool pointerOverApp = false;
    bool canPaste = false;
};
