// A canvas on a virtual X display, for the test of files dropped from another
// program:
//   canvas_peer   shows the canvas view at the screen's origin on a project
//                 holding a 40 x 40 rectangle "A" at the origin; prints
//                 "layers NAME X Y W H|..." back to front, the canvas left out,
//                 whenever the document changes, and once shown "ready X Y"
//                 with the screen point of document point (100, 80)
// It runs until its standard input closes.

#include "canvas/OvrelaCtrl.h"
#include "canvas/OvrelaView.h"
#include "common/PeerProgram.h"
#include "document/OvrelaDoc.h"
#include "exchange/LayerCommands.h"
#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace {

using namespace fixtures;

// Prints the layers after each change.
class LayersPrinter : public CDocView {
public:
    explicit LayersPrinter(COvrelaDoc& doc) : doc(doc), link(doc, *this) {}
    void OnUpdate(CDocView*, int) override {
        PrintLine(QStringLiteral("layers ") + LayerLines(*doc.Current()).join(u'|'));
    }
    void OnAppMessage(AppMessage) override {}

private:
    COvrelaDoc& doc;
    CDocViewLink link;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir home;
    CSettingsStore store(home.filePath(QStringLiteral("settings.ini")));
    CAppSettings settings(store);
    settings.Load();
    QuietPrompt prompt;
    COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(64));
    doc.OnNewDocument();
    AddFillLayer(doc, nullptr, false);
    auto& fill = static_cast<CKLayerF&>(*doc.Current()->layers.back());
    fill.name = QStringLiteral("A");
    fill.x = fill.y = 0;
    fill.width = fill.height = 40;
    LayersPrinter printer(doc);

    COvrelaView view(doc, settings);
    view.setWindowFlag(Qt::FramelessWindowHint);
    view.setGeometry(0, 0, 520, 420);
    view.show();
    doc.InitialUpdateAllViews();
    QTimer::singleShot(300, &view, [&view] {
        const KPointF inside = view.Ctrl()->DocToClient({100, 80});
        const QPoint at = view.Ctrl()->viewport()->mapToGlobal(
            QPoint(int(std::lround(inside.x)), int(std::lround(inside.y))));
        PrintLine(QStringLiteral("ready %1 %2").arg(at.x()).arg(at.y()));
    });
    return RunUntilInputCloses(app);
}
