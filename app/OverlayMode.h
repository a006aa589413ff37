#pragma once

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

class CCommandTable;
class CMainFrame;
class CSettingsStore;
class QLabel;
class QSlider;
class QSplitter;
class QToolButton;
class QWidget;

// Overlay mode: the canvas alone in a frameless window that stays above the
// other programs, faded to its own opacity, so that pictures can be traced
// or lined up over any program. Click-through sends the pointer to the window
// below; a small handle window, which never lets clicks through, shows the
// state and leads back. Leaving puts the canvas back where it was in the main
// window.
class COverlayMode : public QObject {
    Q_OBJECT
public:
    COverlayMode(CMainFrame& frame, CSettingsStore& store);
    ~COverlayMode() override;

    // Entering and leaving, and click-through, as commands.
    void AddCommands(CCommandTable& commands);

    bool IsOn() const { return overlay != nullptr; }
    void Enter();
    void Leave();
    void Toggle() { IsOn() ? Leave() : Enter(); }

    bool ClickThrough() const { return clickThrough; }
    void SetClickThrough(bool on);

    // 10 to 100 percent; kept between runs.
    int Opacity() const { return opacity; }
    void SetOpacity(int percent);

    QWidget* OverlayWindow() const { return overlay; }
    QWidget* Handle() const { return handle; }
    // The tray icon's menu while the mode is on; the icon itself only where
    // the desktop has a tray.
    QMenu* TrayMenu() const { return trayMenu; }
    QSystemTrayIcon* TrayIcon() const { return tray; }

    // A screen capture must not show the overlay: it goes while the screen
    // is grabbed and comes back as it was.
    void HideForCapture();
    void ShowAfterCapture();

    static constexpr int minOpacity = 10;
    static constexpr int maxOpacity = 100;

Q_SIGNALS:
    void stateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateOverlay(QWidget* canvas, const QRect& onScreen);
    void CreateHandle();
    void CreateTray();
    void ShowTrayState();
    void SeeThroughCanvas(bool on);
    void PlaceHandle();
    void ShowState();
    bool MoveByLabel(QEvent* event);

    CMainFrame& frame;
    CSettingsStore& store;
    QPointer<QWidget> overlay;
    QPointer<QWidget> handle;
    QPointer<QMenu> trayMenu;
    QPointer<QSystemTrayIcon> tray;
    QToolButton* clickThroughButton = nullptr;
    QSlider* opacitySlider = nullptr;
    QLabel* stateLabel = nullptr;
    // Where the canvas sat in the main window, to put it back.
    QPointer<QSplitter> home;
    int homeIndex = 0;
    QList<int> homeSizes;
    bool frameWasMaximized = false;
    QPoint dragOffset;
    QRect beforeCapture;
    QTimer keepOnTop;
    bool clickThrough = false;
    int opacity = 60;
};
