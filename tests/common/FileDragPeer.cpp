// Another program dragging a file, for the tests of drops from elsewhere:
//   file_drag_peer FILE X Y   shows a small window at (X, Y); a press in it
//                             drags FILE away as a file manager would; prints
//                             "ready", then "dropped" and the action taken
// It runs until its standard input closes.

#include "common/PeerProgram.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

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
        fixtures::PrintLine(QStringLiteral("dropped %1").arg(int(done)));
    }

private:
    QString path;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3)
        return 2;
    DragSource source(args[0]);
    source.setWindowFlag(Qt::FramelessWindowHint);
    source.setGeometry(args[1].toInt(), args[2].toInt(), 100, 100);
    source.show();
    QTimer::singleShot(300, &source, [] { fixtures::PrintLine(QStringLiteral("ready")); });
    return fixtures::RunUntilInputCloses(app);
}
