#include "common/PictureFixtures.h"
#include "common/TestRegistry.h"
#include "common/XServer.h"

#include <QProcess>
#include <QTest>

#if !defined(LAYERLIST_PEER_PATH) || !defined(FILE_DRAG_PEER_PATH)
#error "LAYERLIST_PEER_PATH and FILE_DRAG_PEER_PATH must name the peer programs"
#endif

using namespace fixtures;

// Drops onto the layer list from other processes on a virtual X display: peers
// show the pane or drag a file, and xdotool moves the pointer between them as
// the user would.
class TestLayerListDrop : public QObject {
    Q_OBJECT

    DesktopSession desktop;

    // Starts a pane at x holding one rectangle named name; returns a point in
    // the upper half of its top row.
    std::optional<QPoint> StartList(QProcess& list, const QString& name, int x,
                                    const QString& answer = {}) {
        QStringList args{name, QString::number(x)};
        if (!answer.isEmpty())
            args << answer;
        desktop.Launch(list, QStringLiteral(LAYERLIST_PEER_PATH), args);
        if (LineStartingWith(list, QStringLiteral("rows ")) != name + QStringLiteral("|キャンバス"))
            return std::nullopt;
        return PointFrom(LineStartingWith(list, QStringLiteral("ready ")));
    }

private Q_SLOTS:
    void initTestCase() {
        if (const QString why = desktop.Start({QStringLiteral("xdotool")}); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void pictureFileFromAnotherProgram() {
        const QString path = desktop.tmp.filePath(QStringLiteral("夕焼け.png"));
        QVERIFY(render::Solid(12, 8, 0xffc04020).save(path));

        QProcess list;
        const auto topRow = StartList(list, QStringLiteral("A"), 0);
        QVERIFY(topRow);

        QProcess source;
        desktop.Launch(source, QStringLiteral(FILE_DRAG_PEER_PATH),
                       {path, QStringLiteral("600"), QStringLiteral("100")});
        QVERIFY(!LineStartingWith(source, QStringLiteral("ready")).isNull());
        QVERIFY(DragWithPointer(desktop.Display(), QPoint(650, 150), *topRow));

        QCOMPARE(LineStartingWith(source, QStringLiteral("dropped ")),
                 QString::number(int(Qt::CopyAction)));
        QCOMPARE(LineStartingWith(list, QStringLiteral("rows ")),
                 QStringLiteral("夕焼け.png|A|キャンバス"));
        StopPeer(source);
        StopPeer(list);
    }

    // Layers moved from one running instance to another: the second reads the
    // self-contained block (the internal one names the first's store), and the
    // first deletes what it gave away.
    void layersMovedBetweenInstances() {
        QProcess first, second;
        const auto from = StartList(first, QStringLiteral("A"), 0);
        const auto to = StartList(second, QStringLiteral("B"), 600);
        QVERIFY(from && to);

        QVERIFY(DragWithPointer(desktop.Display(), *from, *to));
        QCOMPARE(LineStartingWith(second, QStringLiteral("rows ")),
                 QStringLiteral("A|B|キャンバス"));
        QCOMPARE(LineStartingWith(first, QStringLiteral("rows ")), QStringLiteral("キャンバス"));
        StopPeer(second);
        StopPeer(first);
    }

    static QString RowsOf(QProcess& list) {
        list.write("rows\n");
        return LineStartingWith(list, QStringLiteral("now "));
    }

    void rightDragAsksBeforeAnythingGoes_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::newRow("copy") << "copy"
                              << "A|B|キャンバス"
                              << "A|キャンバス";
        QTest::newRow("move") << "move"
                              << "A|B|キャンバス"
                              << "キャンバス";
        QTest::newRow("cancel") << "cancel"
                                << "B|キャンバス"
                                << "A|キャンバス";
    }
    // Layers dragged with the right button to another instance, which asks
    // its user what to do and takes a second to be answered: the source
    // gives its layers up only once the target has taken them as a move.
    void rightDragAsksBeforeAnythingGoes() {
        QFETCH(QString, answer);
        QFETCH(QString, target);
        QFETCH(QString, source);
        QProcess first, second;
        const auto from = StartList(first, QStringLiteral("A"), 0);
        const auto to = StartList(second, QStringLiteral("B"), 600, answer);
        QVERIFY(from && to);

        QVERIFY(DragWithPointer(desktop.Display(), *from, *to, 3));
        QTest::qWait(2500); // the question is answered after a second
        QCOMPARE(RowsOf(second), target);
        QCOMPARE(RowsOf(first), source);
        StopPeer(second);
        StopPeer(first);
    }
};

VITRELLE_TEST(TestLayerListDrop);
#include "tst_LayerListDrop.moc"
