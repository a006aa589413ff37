// The main window on a virtual X display, for the tests of keys pressed while
// the mouse drags on the canvas:
//   frame_peer   shows the main window at the screen's origin on a project of
//                two rectangles A (20, 20, 100, 80) and B (160, 20, 100, 80),
//                B selected; prints "changed STATE" whenever the document
//                changes, "now STATE" for every input line "state", and once
//                shown "ready WINDOW HX HY MX MY": the window's id, and the
//                screen points of B's right-edge handle and of B's middle.
//   STATE:       "A X Y W H,B X Y W H @CURRENT/COUNT" (the undo history)
//                The input line "overlay" enters overlay mode and prints
//                "overlay WINDOW CX CY": the overlay's id and its middle on
//                the screen; "through" prints "through 0 WINDOW" or "through 1 WINDOW"
//                (changing click-through may give the overlay a new window).
//                "capture X0 Y0 X1 Y1" captures the screen, dragging on the
//                frozen screen from one screen point to the other, and prints
//                "captured PATH LX LY SX SY": the new layer's picture saved
//                to PATH, its position and the screen point of its top-left
//                on the canvas; "capture-esc" presses Esc on the frozen
//                screen and prints "captured none"; "undo" undoes.
// It runs until its standard input closes.

#include "app/CaptureSelector.h"
#include "app/FramePanes.h"
#include "app/MainFrame.h"
#include "app/OverlayMode.h"
#include "app/RecentFiles.h"
#include "app/ScreenCapture.h"
#include "canvas/OvrelaCtrl.h"
#include "canvas/OvrelaView.h"
#include "common/PeerProgram.h"
#include "document/OvrelaDoc.h"
#include "exchange/LayerCommands.h"
#include "gui/AppSettings.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "gui/SettingsStore.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

using namespace fixtures;

QString State(const COvrelaDoc& doc) {
    return LayerLines(*doc.Current()).join(u',') +
           QStringLiteral(" @%1/%2").arg(doc.undo->currentIndex).arg(doc.undo->states.size());
}

class StatePrinter : public CDocView {
public:
    explicit StatePrinter(COvrelaDoc& doc) : doc(doc), link(doc, *this) {}
    void OnUpdate(CDocView*, int) override { PrintLine(QStringLiteral("changed ") + State(doc)); }
    void OnAppMessage(AppMessage) override {}

private:
    COvrelaDoc& doc;
    CDocViewLink link;
};

void AddRectangle(COvrelaDoc& doc, const QString& name, int x) {
    AddFillLayer(doc, nullptr, false);
    auto& fill = static_cast<CKLayerF&>(*doc.Current()->layers.back());
    fill.name = name;
    fill.x = x;
    fill.y = 20;
    fill.width = 100;
    fill.height = 80;
}

QPoint OnScreen(const COvrelaCtrl& canvas, KPointF docPoint) {
    const KPointF client = canvas.DocToClient(docPoint);
    return canvas.viewport()->mapToGlobal(
        QPoint(int(std::lround(client.x)), int(std::lround(client.y))));
}

// Drags on the frozen screen as the user would, between two screen points.
void DragOn(CCaptureSelector& selector, QPoint from, QPoint to) {
    const QPoint origin = selector.geometry().topLeft();
    QTest::mousePress(&selector, Qt::LeftButton, {}, from - origin);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(&selector, from + (to - from) * step / 4 - origin);
    }
    QTest::mouseRelease(&selector, Qt::LeftButton, {}, to - origin);
}

// The front layer's picture in a file, its position and its top-left's place
// on the screen.
QString CapturedLayer(const COvrelaDoc& doc, const COvrelaCtrl& canvas) {
    const auto* layer = dynamic_cast<const CKLayerI*>(doc.Current()->layers.back().get());
    if (!layer)
        return QStringLiteral("no picture");
    const QString path = QDir::temp().filePath(QStringLiteral("captured.png"));
    if (!doc.cacheMan->GetImage(layer->imageKey)->Bitmap().save(path))
        return QStringLiteral("unsaved");
    const QPoint onScreen = OnScreen(canvas, {float(layer->x), float(layer->y)});
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(path)
        .arg(layer->x)
        .arg(layer->y)
        .arg(onScreen.x())
        .arg(onScreen.y());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir home;
    CSettingsStore store(home.filePath(QStringLiteral("settings.ini")));
    CAppSettings settings(store);
    settings.Load();
    CRecentFiles recent(store, recentFileCount);
    QuietPrompt prompt;
    COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(64));
    CCommandTable commands;
    CMainFrame frame(doc, settings, commands, recent);
    const CMainFrame::Panes panes = CreateFramePanes(frame, doc, settings);
    frame.SetPanes(panes);
    doc.OnNewDocument();
    AddRectangle(doc, QStringLiteral("A"), 20);
    AddRectangle(doc, QStringLiteral("B"), 160);
    StatePrinter printer(doc);

    frame.setGeometry(0, 0, 1000, 700);
    frame.show();
    doc.InitialUpdateAllViews();
    const COvrelaCtrl& canvas = *static_cast<COvrelaView*>(panes.view)->Ctrl();
    QTimer::singleShot(500, &frame, [&] {
        // The handle is grabbed on the right edge's last pixel column.
        const QPoint handle = OnScreen(canvas, {259, 60});
        const QPoint middle = OnScreen(canvas, {210, 60});
        PrintLine(QStringLiteral("ready %1 %2 %3 %4 %5")
                      .arg(frame.winId())
                      .arg(handle.x())
                      .arg(handle.y())
                      .arg(middle.x())
                      .arg(middle.y()));
    });
    return RunAnsweringInput(app, [&](const QString& line) {
        if (line == u"state")
            PrintLine(QStringLiteral("now ") + State(doc));
        if (line == u"overlay") {
            commands.Run(ID_OVERLAY_MODE);
            QTimer::singleShot(500, &frame, [&] {
                const QWidget* overlay = frame.Overlay().OverlayWindow();
                const QPoint middle = overlay->geometry().center();
                PrintLine(QStringLiteral("overlay %1 %2 %3")
                              .arg(overlay->winId())
                              .arg(middle.x())
                              .arg(middle.y()));
            });
        }
        if (line.startsWith(u"capture")) {
            CScreenCapture& capture = frame.Capture();
            const QStringList parts = line.split(u' ');
            const QPoint from(parts.value(1).toInt(), parts.value(2).toInt());
            const QPoint to(parts.value(3).toInt(), parts.value(4).toInt());
            const bool escape = parts[0] == u"capture-esc";
            auto* choose = new QObject(&capture);
            QObject::connect(&capture, &CScreenCapture::selecting, choose, [&, escape, from, to] {
                if (escape)
                    QTest::keyClick(capture.Selector(), Qt::Key_Escape);
                else
                    DragOn(*capture.Selector(), from, to);
            });
            QObject::connect(&capture, &CScreenCapture::finished, choose, [&, choose](bool added) {
                PrintLine(QStringLiteral("captured ") +
                          (added ? CapturedLayer(doc, canvas) : QStringLiteral("none")));
                choose->deleteLater();
            });
            commands.Run(ID_CAPTURE_SCREEN);
        }
        if (line == u"undo")
            commands.Run(ID_EDIT_UNDO);
        if (line == u"through")
            PrintLine(QStringLiteral("through %1 %2")
                          .arg(frame.Overlay().ClickThrough() ? 1 : 0)
                          .arg(frame.Overlay().OverlayWindow()->winId()));
    });
}
