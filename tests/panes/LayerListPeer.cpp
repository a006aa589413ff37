// A layer list on a virtual X display, for the tests of drops from elsewhere:
//   layerlist_peer NAME X   shows a layer list pane at (X, 0) on a project
//                           holding a rectangle NAME; prints "rows NAME|NAME|..."
//                           whenever the rows change, and once shown
//                           "ready X Y" with a screen point in the upper half
//                           of the top row
// It runs until its standard input closes.

#include "common/PeerProgram.h"
#include "document/OvrelaDoc.h"
#include "exchange/LayerCommands.h"
#include "gui/CommandTable.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"
#include "panes/LayerListView.h"

#include <QApplication>
#include <QTimer>

namespace {

using namespace fixtures;

// Prints the pane's rows once it has shown each change.
class RowsPrinter : public CDocView {
public:
    RowsPrinter(COvrelaDoc& doc, CLayerListView& pane) : pane(pane), link(doc, *this) {}
    void OnUpdate(CDocView*, int) override {
        QTimer::singleShot(0, &pane, [this] {
            QStringList rows;
            for (int i = 0; i < pane.topLevelItemCount(); ++i)
                rows << pane.topLevelItem(i)->text(0);
            PrintLine(QStringLiteral("rows ") + rows.join(u'|'));
        });
    }
    void OnAppMessage(AppMessage) override {}

private:
    CLayerListView& pane;
    CDocViewLink link;
};

int RunList(QApplication& app, const QStringList& args) {
    QuietPrompt prompt;
    COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(64));
    doc.OnNewDocument();
    AddFillLayer(doc, nullptr, false);
    static_cast<CKLayerF&>(*doc.Current()->layers.back()).name = args.value(0);
    CCommandTable commands;
    CLayerListView pane(doc, commands);
    RowsPrinter printer(doc, pane);
    pane.setWindowFlag(Qt::FramelessWindowHint);
    pane.setGeometry(args.value(1).toInt(), 0, 300, 300);
    pane.show();
    doc.InitialUpdateAllViews();
    QTimer::singleShot(300, &pane, [&pane] {
        const QRect top = pane.visualItemRect(pane.topLevelItem(0));
        const QPoint at = pane.viewport()->mapToGlobal(QPoint(top.center().x(), top.top() + 2));
        PrintLine(QStringLiteral("ready %1 %2").arg(at.x()).arg(at.y()));
    });
    return RunUntilInputCloses(app);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    return args.size() == 2 ? RunList(app, args) : 2;
}
