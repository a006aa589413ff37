// A layer list on a virtual X display, for the tests of drops from elsewhere:
//   layerlist_peer NAME X [ANSWER]
//                           shows a layer list pane at (X, 0) on a project
//                           holding a rectangle NAME; prints "rows NAME|NAME|..."
//                           whenever the rows change and "now NAME|..." for
//                           every input line "rows", and once shown
//                           "ready X Y" with a screen point in the upper half
//                           of the top row. After a drop with the right button
//                           it thinks for a second, as a user reading the
//                           question does, and answers "copy", "move" or
//                           "cancel" (cancel when not given).
// It runs until its standard input closes.

#include "common/PeerProgram.h"
#include "document/OvrelaDoc.h"
#include "exchange/Import.h"
#include "exchange/LayerCommands.h"
#include "gui/CommandTable.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"
#include "panes/LayerListView.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

using namespace fixtures;

QString Rows(const CLayerListView& pane) {
    QStringList rows;
    for (int i = 0; i < pane.topLevelItemCount(); ++i)
        rows << pane.topLevelItem(i)->text(0);
    return rows.join(u'|');
}

// Prints the pane's rows once it has shown each change.
class RowsPrinter : public CDocView {
public:
    RowsPrinter(COvrelaDoc& doc, CLayerListView& pane) : pane(pane), link(doc, *this) {}
    void OnUpdate(CDocView*, int) override {
        QTimer::singleShot(0, &pane, [this] { PrintLine(QStringLiteral("rows ") + Rows(pane)); });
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
    const QString answer = args.value(2);
    pane.askDropEffect = [answer](bool moveAllowed) {
        QEventLoop thinking;
        QTimer::singleShot(1000, &thinking, &QEventLoop::quit);
        thinking.exec();
        if (answer == u"copy")
            return int(DropCopy);
        return answer == u"move" && moveAllowed ? int(DropMove) : int(DropNone);
    };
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
    return RunAnsweringInput(app, [&pane](const QString& line) {
        if (line == u"rows")
            PrintLine(QStringLiteral("now ") + Rows(pane));
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    return args.size() == 2 || args.size() == 3 ? RunList(app, args) : 2;
}
