#pragma once

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class CAppSettings;
class CGlobalKey;
class COverlayMode;
class CScreenCapture;
class CCommandTable;
class CDocView;
class CDocViewLink;
class COvrelaDoc;
class CRecentFiles;
class QDockWidget;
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
        // The 情報 pane, docked beside the pane column; may be missing.
        QWidget* info = nullptr;
    };

    CMainFrame(COvrelaDoc& doc, CAppSettings& settings, CCommandTable& commands,
               CRecentFiles& recentFiles);
    ~CMainFrame() override;

    CCommandTable& Commands() const { return commands; }
    COverlayMode& Overlay() const { return *overlayMode; }
    CScreenCapture& Capture() const { return *screenCapture; }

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

    // Applies every command's update rule to its menu items and buttons: when
    // a menu opens, and soon after a command ran, the document changed, the
    // clipboard changed or a button or key went up or down.
    void UpdateCommandStates();
    void ScheduleCommandUpdate();
    // The first menu item of a command, which its toolbar button shares.
    QAction* ActionOf(int command) const;

    // The canvas position under the pointer for the status bar; noPointer when
    // the pointer is elsewhere.
    static constexpr int32_t noPointer = std::numeric_limits<int32_t>::min();
    void SetPointerPosition(int32_t x, int32_t y);
    // The compare views' count; empty hides it.
    void SetCompareStatus(const QString& text);
    // The composite's colour under the pointer; none empties its pane.
    void SetPointerColour(std::optional<uint32_t> argb);
    // The dock that holds the 情報 pane, once the panes are set.
    QDockWidget* InfoDock() const { return infoDock; }

    bool PointerOverApp() const { return pointerOverApp; }
    // The caps-lock and num-lock indicators of the status bar.
    void SetKeyLocks(bool capsLock, bool numLock);

    // Tells the windows when the pointer comes over the program or leaves it;
    // the timer runs it every 50 ms, tests at once.
    void CheckPointer();

    // How a dropped project is opened after the user agreed; set by the application.
    std::function<bool(const QString&)> openProject;

    // Called before the window closes; false keeps it open (the user cancelled
    // saving).
    std::function<bool()> canClose;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void WatchDocument();
    void AddDocumentCommands();
    void AddClipboardCommands();
    void PasteFromClipboard(std::optional<QPoint> at);
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateSplitters();
    void DockInfoPane();
    // A menu item of the command, with the catalog's text unless given one.
    QAction* AddCommand(QMenu* menu, int command, const QString& text = {});
    void AddCommands(QMenu* menu, std::initializer_list<int> commands);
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
    struct CommandAction {
        int command;
        QAction* action;
    };
    std::vector<CommandAction> commandActions;
    QAction* recentPlaceholder = nullptr;
    std::vector<CommandAction> recentActions;
    std::unique_ptr<CDocView> documentWatch;
    std::unique_ptr<CDocViewLink> documentLink;
    bool updateScheduled = false;
    QLabel* messagePane = nullptr;
    QLabel* pointerXPane = nullptr;
    QLabel* pointerYPane = nullptr;
    QLabel* colourPane = nullptr;
    QDockWidget* infoDock = nullptr;
    QLabel* capsPane = nullptr;
    QLabel* numPane = nullptr;
    QLabel* comparePane = nullptr;
    QTimer* timer = nullptr;
    COverlayMode* overlayMode = nullptr;
    CScreenCapture* screenCapture = nullptr;
    CGlobalKey* clickThroughKey = nullptr;

    bool propertyRight = false;
    bool pointerOverApp = false;
    bool canPaste = false;
};
