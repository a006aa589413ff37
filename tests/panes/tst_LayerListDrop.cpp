#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"
#include "common/XServer.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#ifndef LAYERLIST_PEER_PATH
#error "LAYERLIST_PEER_PATH must name the peer program"
#endif

using namespace fixtures;

// Drops onto the layer list from other processes on a virtual X display: peers
// show the pane or drag a file, and xdotool moves the pointer between them as
// the user would.
class TestLayerListDrop : public QObject {
    Q_OBJECT

    std::unique_ptr<XServer> server;
    ScopedTmpDir tmp;

    void Start(QProcess& peer, const QStringList& args) {
        peer.setProcessEnvironment(server->Environment(tmp.path()));
        peer.start(QStringLiteral(LAYERLIST_PEER_PATH), args);
    }

    // The next line the peer prints that starts with prefix.
    static QString LineStartingWith(QProcess& peer, const QString& prefix) {
        for (;;) {
            while (!peer.canReadLine()) {
                if (!peer.waitForReadyRead(20000))
                    return {};
            }
            const QString line = QString::fromUtf8(peer.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
    }

    static void Stop(QProcess& peer) {
        peer.closeWriteChannel();
        if (!peer.waitForFinished(10000))
            peer.kill();
    }

    // Starts a pane at x holding one rectangle named name; returns a point in
    // the upper half of its top row.
    QStringList StartList(QProcess& list, const QString& name, int x) {
        Start(list, {QStringLiteral("list"), name, QString::number(x)});
        if (LineStartingWith(list, QStringLiteral("rows ")) != name + QStringLiteral("|キャンバス"))
            return {};
        return LineStartingWith(list, QStringLiteral("ready ")).split(u' ');
    }

    // Presses at from, pulls across in steps and releases at to.
    bool DragWithPointer(const QStringList& from, const QStringList& to) {
        if (from.size() != 2 || to.size() != 2)
            return false;
        const int x0 = from[0].toInt(), y0 = from[1].toInt();
        const int x1 = to[0].toInt(), y1 = to[1].toInt();
        QStringList steps{"mousemove", from[0], from[1], "mousedown", "1"};
        for (int i = 1; i <= 4; ++i) {
            const int x = x0 + (x1 - x0) * i / 4, y = y0 + (y1 - y0) * i / 4;
            steps += {"sleep", "0.2", "mousemove", QString::number(x), QString::number(y)};
        }
        steps += {"sleep", "0.3", "mousemove", to[0], to[1], "sleep", "0.5", "mouseup", "1"};
        return Pointer(steps);
    }

    bool Pointer(const QStringList& steps) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(server->Environment(tmp.path()));
        xdotool.start(QStringLiteral("xdotool"), steps);
        return xdotool.waitForFinished(20000) && xdotool.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase() {
        server = std::make_unique<XServer>();
        if (server->Display().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no X server can start: ") + server->Why()));
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
    }

    void pictureFileFromAnotherProgram() {
        const QString path = tmp.filePath(QStringLiteral("夕焼け.png"));
        QImage picture(12, 8, QImage::Format_ARGB32);
        picture.fill(0xffc04020);
        QVERIFY(picture.save(path));

        QProcess list;
        const QStringList topRow = StartList(list, QStringLiteral("A"), 0);
        QCOMPARE(topRow.size(), 2);

        QProcess source;
        Start(source, {QStringLiteral("drag"), path, QStringLiteral("600"), QStringLiteral("100")});
        QVERIFY(!LineStartingWith(source, QStringLiteral("ready")).isNull());
        QVERIFY(DragWithPointer({QStringLiteral("650"), QStringLiteral("150")}, topRow));

        QCOMPARE(LineStartingWith(source, QStringLiteral("dropped ")),
                 QString::number(int(Qt::CopyAction)));
        QCOMPARE(LineStartingWith(list, QStringLiteral("rows ")),
                 QStringLiteral("夕焼け.png|A|キャンバス"));
        Stop(source);
        Stop(list);
    }

    // Layers moved from one running instance to another: the second reads the
    // self-contained block (the internal one names the first's store), and the
    // first deletes what it gave away.
    void layersMovedBetweenInstances() {
        QProcess first, second;
        const QStringList from = StartList(first, QStringLiteral("A"), 0);
        const QStringList to = StartList(second, QStringLiteral("B"), 600);
        QCOMPARE(from.size(), 2);
        QCOMPARE(to.size(), 2);

        QVERIFY(DragWithPointer(from, to));
        QCOMPARE(LineStartingWith(second, QStringLiteral("rows ")),
                 QStringLiteral("A|B|キャンバス"));
        QCOMPARE(LineStartingWith(first, QStringLiteral("rows ")), QStringLiteral("キャンバス"));
        Stop(second);
        Stop(first);
    }
};

VITRELLE_TEST(TestLayerListDrop);
#include "tst_LayerListDrop.moc"
