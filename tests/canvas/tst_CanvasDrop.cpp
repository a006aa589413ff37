#include "common/PictureFixtures.h"
#include "common/TestRegistry.h"
#include "common/XServer.h"

#include <QProcess>
#include <QTest>

#if !defined(CANVAS_PEER_PATH) || !defined(FILE_DRAG_PEER_PATH)
#error "CANVAS_PEER_PATH and FILE_DRAG_PEER_PATH must name the peer programs"
#endif

using namespace fixtures;

// A file dragged from another process onto the canvas on a virtual X display,
// the pointer moved by xdotool as the user would.
class TestCanvasDrop : public QObject {
    Q_OBJECT

    DesktopSession desktop;

private Q_SLOTS:
    void initTestCase() {
        if (const QString why = desktop.Start({QStringLiteral("xdotool")}); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    // The picture goes in at the front and moves right and down until its
    // centre is at the drop point.
    void pictureFileLandsAtTheDropPoint() {
        const QString path = desktop.tmp.filePath(QStringLiteral("dot.png"));
        QVERIFY(render::Solid(20, 20, 0xffc04020).save(path));

        QProcess canvas;
        desktop.Launch(canvas, QStringLiteral(CANVAS_PEER_PATH), {});
        const auto dropPoint = PointFrom(LineStartingWith(canvas, QStringLiteral("ready ")));
        QVERIFY(dropPoint);
        QProcess source;
        desktop.Launch(source, QStringLiteral(FILE_DRAG_PEER_PATH),
                       {path, QStringLiteral("800"), QStringLiteral("100")});
        QVERIFY(!LineStartingWith(source, QStringLiteral("ready")).isNull());

        QVERIFY(DragWithPointer(desktop.Display(), QPoint(850, 150), *dropPoint));

        QCOMPARE(LineStartingWith(source, QStringLiteral("dropped ")),
                 QString::number(int(Qt::CopyAction)));
        QString layers;
        do
            layers = LineStartingWith(canvas, QStringLiteral("layers "));
        while (!layers.isNull() && !layers.contains(QStringLiteral("dot.png")));
        QCOMPARE(layers, QStringLiteral("A 0 0 40 40|dot.png 90 70 20 20"));
        StopPeer(source);
        StopPeer(canvas);
    }
};

VITRELLE_TEST(TestCanvasDrop);
#include "tst_CanvasDrop.moc"
