// A plain window over the whole virtual screen, for the tests of clicks that
// pass through the overlay: prints "ready" once shown and "clicked X Y" (the
// screen point) for every button press it gets. It runs until its standard
// input closes.

#include "common/PeerProgram.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace {

class CClickTarget : public QWidget {
protected:
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->globalPosition().toPoint();
        fixtures::PrintLine(QStringLiteral("clicked %1 %2").arg(at.x()).arg(at.y()));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CClickTarget target;
    target.setGeometry(0, 0, 1280, 800);
    target.show();
    QTimer::singleShot(500, &target, [] { fixtures::PrintLine(QStringLiteral("ready")); });
    return fixtures::RunUntilInputCloses(app);
}
