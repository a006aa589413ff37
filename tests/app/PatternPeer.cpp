// A frameless window showing the screen pattern of tests/common/ScreenPattern.h,
// for the tests of screen capture: prints "ready X Y W H" (its area on the
// screen) once shown. It runs until its standard input closes.

#include "common/PeerProgram.h"
#include "common/ScreenPattern.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class CPatternWindow : public QWidget {
public:
    CPatternWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, fixtures::ScreenPattern(rect()));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CPatternWindow window;
    window.setGeometry(300, 220, 240, 160);
    window.show();
    QTimer::singleShot(700, &window, [&window] {
        const QPoint at = window.mapToGlobal(QPoint(0, 0));
        fixtures::PrintLine(QStringLiteral("ready %1 %2 %3 %4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(window.width())
                                .arg(window.height()));
    });
    return fixtures::RunUntilInputCloses(app);
}
