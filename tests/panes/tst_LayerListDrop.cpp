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

// A picture file dragged from another program onto the layer list, on a
// virtual X display: one peer shows the pane, another drags the file, and
// xdotool moves the pointer between them as the user would.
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
        Start(list, {QStringLiteral("list")});
        QCOMPARE(LineStartingWith(list, QStringLiteral("rows ")), QStringLiteral("A|キャンバス"));
        const QStringList topRow = LineStartingWith(list, QStringLiteral("ready ")).split(u' ');
        QCOMPARE(topRow.size(), 2);

        QProcess source;
        Start(source, {QStringLiteral("drag"), path, QStringLiteral("600"), QStringLiteral("100")});
        QVERIFY(!LineStartingWith(source, QStringLiteral("ready")).isNull());

        // Pressed in the source, pulled across, released over the top row's upper half.
        const QString x = topRow[0], y = topRow[1];
        QVERIFY(Pointer({"mousemove", "650",       "150",   "mousedown", "1",         "sleep",
                         "0.3",       "mousemove", "600",   "140",       "sleep",     "0.3",
                         "mousemove", "300",       "80",    "sleep",     "0.3",       "mousemove",
                         x,           y,           "sleep", "0.3",       "mousemove", x,
                         y,           "sleep",     "0.5",   "mouseup",   "1"}));

        QCOMPARE(LineStartingWith(source, QStringLiteral("dropped ")),
                 QString::number(int(Qt::CopyAction)));
        QCOMPARE(LineStartingWith(list, QStringLiteral("rows ")),
                 QStringLiteral("夕焼け.png|A|キャンバス"));
        Stop(source);
        Stop(list);
    }
};

VITRELLE_TEST(TestLayerListDrop);
#include "tst_LayerListDrop.moc"
