#pragma once

#include "app/CaptureSelector.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class CCommandTable;
class CMainFrame;
class COvrelaDoc;

// "画面を取り込む": the screen is frozen (the overlay and its handle leave it
// first), the user drags a rectangle over the frozen picture, and the area
// becomes a new picture layer named by its time, as one undo step. In
// overlay mode the layer lies on the canvas where the area was on the
// screen; otherwise it goes toward the view's centre as pasted pictures do.
// On X11 the root window is taken; a Wayland session shows the program no
// other program's windows, and the desktop portal's screenshot takes it
// instead (its own dialog chooses the area).
class CScreenshotPortal;
class QImage;

class CScreenCapture : public QObject {
    Q_OBJECT
public:
    CScreenCapture(CMainFrame& frame, COvrelaDoc& doc);
    ~CScreenCapture() override;

    void AddCommands(CCommandTable& commands);

    // Begins a capture: the picture is taken a moment later, once the
    // windows the overlay uncovered have painted themselves again.
    void Start();
    bool Running() const { return running; }
    // The frozen screen, while the user chooses on it.
    CCaptureSelector* Selector() const { return selector; }

    // A Wayland desktop shows the program no other program's windows.
    static bool IsWaylandSession();

Q_SIGNALS:
    // The frozen screen is shown; the user chooses now.
    void selecting();
    // The capture ended: a layer was added, or nothing changed.
    void finished(bool added);

private:
    void Freeze();
    void Take(const QRect& area);
    // The picture as a layer: in overlay mode where area was on the screen,
    // else (or with no area) toward the view's centre.
    bool Add(const QImage& picture, const QRect& area);
    void Finish(bool added);
    void AskPortal();
    void Refuse(const QString& message);
    void Cancel();
    void Close();

    CMainFrame& frame;
    COvrelaDoc& doc;
    QPointer<CCaptureSelector> selector;
    CScreenshotPortal* portal = nullptr;
    bool running = false;
};
