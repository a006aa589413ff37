#include "CanvasFixtures.h"
#include "common/TestRegistry.h"

#include "exchange/ClipboardFormats.h"
#include "gui/WindowMessages.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace fixtures;

namespace {

// Drags data onto the canvas at a client point and drops it there; whether
// the canvas took the drag.
bool DropOnCanvas(CanvasKit& kit, const QMimeData& data, QPoint at) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(kit.Viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(kit.Viewport(), &drop);
    return drop.isAccepted();
}

// Records the project files the window is asked to open.
class PostedMessages : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (const auto* open = PayloadOf<OpenProjectMessage>(event))
            projects.append(open->path);
        return false;
    }
    QStringList projects;
};

} // namespace

// Files dropped on the canvas from a file manager.
class TestOvrelaCtrl_Drop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pictures go in at the front, selected, as one undo step, and move right
    // and down until their centre reaches the drop point, never left or up.
    void picturesMoveTowardTheDropPoint_data() {
        QTest::addColumn<bool>("otherLayer");
        QTest::addColumn<QPoint>("dropAt");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("right and down") << true << QPoint(100, 80) << QPoint(90, 70);
        QTest::newRow("left of the centre") << true << QPoint(5, 60) << QPoint(0, 50);
        QTest::newRow("no other layer") << false << QPoint(100, 80) << QPoint(0, 0);
    }
    void picturesMoveTowardTheDropPoint() {
        QFETCH(bool, otherLayer);
        QFETCH(QPoint, dropAt);
        QFETCH(QPoint, placed);
        CanvasKit kit;
        if (otherLayer)
            kit.AddFill({0, 0, 40, 40});
        const QString path = kit.tmp.filePath(QStringLiteral("dot.png"));
        QImage picture(20, 20, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path));
        const int layers = int(kit.List()->layers.size());
        const int steps = kit.Steps();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});

        QVERIFY(DropOnCanvas(kit, data, kit.At(dropAt.x(), dropAt.y())));

        QCOMPARE(int(kit.List()->layers.size()), layers + 1);
        const auto dropped = kit.Layer(layers);
        QCOMPARE(dropped->GetDisplayName(), QStringLiteral("dot.png"));
        QCOMPARE(RectOf(*dropped), QRect(placed, QSize(20, 20)));
        QCOMPARE(kit.List()->selection, std::vector<uint32_t>{uint32_t(layers)});
        QCOMPARE(kit.Steps(), steps + 1);
        QVERIFY(!kit.prompt.waiting);
    }

    // Layers are taken only by the layer list; the canvas refuses them.
    void refusesLayers() {
        CanvasKit kit;
        kit.AddFill({0, 0, 40, 40});
        const int steps = kit.Steps();
        QMimeData data;
        data.setData(layerClipboardFormat, QByteArray("block"));
        QVERIFY(!DropOnCanvas(kit, data, kit.At(10, 10)));
        QCOMPARE(kit.Steps(), steps);
        QCOMPARE(int(kit.List()->layers.size()), 2);
    }

    // A project file is handed to the main window to open, after its question.
    void projectFileGoesToTheWindow() {
        CanvasKit kit;
        PostedMessages posted;
        kit.view->installEventFilter(&posted);
        const QString path = kit.tmp.filePath(QStringLiteral("old.PNG.OVRELAPROJ"));
        QFile project(path);
        QVERIFY(project.open(QIODevice::WriteOnly));
        project.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        DropOnCanvas(kit, data, kit.At(10, 10));
        QTRY_COMPARE(posted.projects.size(), 1);
        QCOMPARE(int(kit.List()->layers.size()), 1);
    }
};

VITRELLE_TEST(TestOvrelaCtrl_Drop);
#include "tst_OvrelaCtrl_Drop.moc"
