// Programs on a virtual X display, for the tests of drops from elsewhere:
//   layerlist_peer list NAME X    shows a layer list pane at (X, 0) on a project
//                                 holding a rectangle NAME; prints
//                                 "rows NAME|NAME|..." whenever the rows
//                                 change, and once shown "ready X Y" with a
//                                 screen point in the upper half of the top row
//   layerlist_peer drag FILE X Y  shows a small window at (X, Y); a press in it
//                                 drags FILE away as another program would;
//                                 prints "ready", then "dropped" and the action
// Both run until their standard input closes.

#include "document/OvrelaDoc.h"
#include "exchange/LayerCommands.h"
#include "gui/CommandTable.h"
#include "imaging/CacheMan.h"
#include "model/KLayerF.h"
#include "model/UserPrompt.h"
#include "panes/LayerListView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

class QuietPrompt : public CUserPrompt {
public:
    Answer ShowMessage(const QString& text, Buttons, Icon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return AnswerCancel;
    }
    std::optional<QString> AskSaveFileName(const SaveDialog&) override { return std::nullopt; }
};

void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Prints the pane's rows once it has shown each change.
class RowsPrinter : public CDocView {
public:
    RowsPrinter(COvrelaDoc& doc, CLayerListView& pane) : pane(pane), link(doc, *this) {}
    void OnUpdate(CDocView*, int) override {
        QTimer::singleShot(0, &pane, [this] {
            QStringList rows;
            for (int i = 0; i < pane.topLevelItemCount(); ++i)
                rows << pane.topLevelItem(i)->text(0);
            Print(QStringLiteral("rows ") + rows.join(u'|'));
        });
    }
    void OnAppMessage(AppMessage) override {}

private:
    CLayerListView& pane;
    CDocViewLink link;
};

class DragSource : public QWidget {
public:
    explicit DragSource(QString path) : path(std::move(path)) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        Print(QStringLiteral("dropped %1").arg(int(done)));
    }

private:
    QString path;
};

int RunList(QApplication& app, const QStringList& args) {
    QuietPrompt prompt;
    COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(64));
    doc.OnNewDocument();
    AddFillLayer(doc, nullptr, false);
    static_cast<CKLayerF&>(*doc.Current()->layers.back()).name = args.value(1);
    CCommandTable commands;
    CLayerListView pane(doc, commands);
    RowsPrinter printer(doc, pane);
    pane.setWindowFlag(Qt::FramelessWindowHint);
    pane.setGeometry(args.value(2).toInt(), 0, 300, 300);
    pane.show();
    doc.InitialUpdateAllViews();
    QTimer::singleShot(300, &pane, [&pane] {
        const QRect top = pane.visualItemRect(pane.topLevelItem(0));
        const QPoint at = pane.viewport()->mapToGlobal(QPoint(top.center().x(), top.top() + 2));
        Print(QStringLiteral("ready %1 %2").arg(at.x()).arg(at.y()));
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}

int RunDrag(QApplication& app, const QStringList& args) {
    DragSource source(args.value(1));
    source.setWindowFlag(Qt::FramelessWindowHint);
    source.setGeometry(args.value(2).toInt(), args.value(3).toInt(), 100, 100);
    source.show();
    QTimer::singleShot(300, &source, [] { Print(QStringLiteral("ready")); });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("list") && args.size() == 3)
        return RunList(app, args);
    if (args.value(0) == QLatin1String("drag") && args.size() == 4)
        return RunDrag(app, args);
    return 2;
}
