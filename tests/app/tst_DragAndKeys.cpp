#include "common/TestRegistry.h"
#include "common/XServer.h"

#include <QProcess>
#include <QTest>

#ifndef FRAME_PEER_PATH
#error "FRAME_PEER_PATH must name the peer program"
#endif

using namespace fixtures;

// Keys that reach the main window while the left button drags on the canvas,
// on a virtual X display as a user presses them: the commands that change the
// document or move through its history wait until the drag has ended, so the
// drag never works on a state it does not hold, and the state before the drag
// stays one undo away.
class TestDragAndKeys : public QObject {
    Q_OBJECT

    DesktopSession desktop;

    struct Shown {
        QString window;
        QPoint handle; // B's right-edge handle
        QPoint middle; // B's middle
    };

    std::optional<Shown> StartFrame(QProcess& peer) {
        desktop.Launch(peer, QStringLiteral(FRAME_PEER_PATH), {});
        const QStringList ready =
            LineStartingWith(peer, QStringLiteral("ready ")).split(u' ', Qt::SkipEmptyParts);
        if (ready.size() != 5)
            return std::nullopt;
        return Shown{ready[0], QPoint(ready[1].toInt(), ready[2].toInt()),
                     QPoint(ready[3].toInt(), ready[4].toInt())};
    }

    static QString StateOf(QProcess& peer) {
        peer.write("state\n");
        return LineStartingWith(peer, QStringLiteral("now "));
    }

    // Presses at from, moves by step, presses the keys with the button down,
    // moves by step again and releases.
    bool DragWithKeys(const Shown& shown, QPoint from, QPoint step, const QStringList& keys,
                      const QStringList& held = {}) {
        const auto number = [](int value) { return QString::number(value); };
        const QPoint first = from + step;
        const QPoint second = first + step;
        QStringList script{"windowfocus",    "--sync", shown.window, "mousemove", number(from.x()),
                           number(from.y()), "sleep",  "0.3",        "mousedown", "1",
                           "sleep",          "0.2"};
        for (const QPoint& at : {from + step / 2, first})
            script += {"mousemove", number(at.x()), number(at.y()), "sleep", "0.2"};
        for (const QString& key : keys)
            script += {"key", key, "sleep", "0.3"};
        for (const QString& key : held)
            script += {"keydown", key, "sleep", "0.3"};
        for (const QPoint& at : {first + step / 2, second})
            script += {"mousemove", number(at.x()), number(at.y()), "sleep", "0.2"};
        script += {"mouseup", "1", "sleep", "0.3"};
        for (const QString& key : held)
            script += {"keyup", key};
        return RunXdotool(desktop.Display(), script);
    }

    bool PressKeys(const Shown& shown, const QStringList& keys) {
        QStringList script{"windowfocus", "--sync", shown.window};
        for (const QString& key : keys)
            script += {"key", key, "sleep", "0.3"};
        return RunXdotool(desktop.Display(), script);
    }

private Q_SLOTS:
    void initTestCase() {
        if (const QString why = desktop.Start({QStringLiteral("xdotool")}); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void keysDuringAResize_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("delete") << QStringList{"Delete"};
        QTest::newRow("undo twice") << QStringList{"ctrl+z", "ctrl+z"};
        QTest::newRow("undo then redo") << QStringList{"ctrl+z", "ctrl+y"};
        QTest::newRow("cut and paste") << QStringList{"ctrl+x", "ctrl+v"};
        QTest::newRow("select all, delete") << QStringList{"ctrl+a", "Delete"};
    }
    // B's right edge dragged 60 pixels to the right with keys pressed midway:
    // the program goes on, the drag is one undo step, and undoing it gives back
    // B as it was before the drag.
    void keysDuringAResize() {
        QFETCH(QStringList, keys);
        QProcess peer;
        const auto shown = StartFrame(peer);
        QVERIFY(shown);
        const QString before = StateOf(peer);
        QCOMPARE(before, QStringLiteral("A 20 20 100 80,B 160 20 100 80 @2/3"));

        QVERIFY(DragWithKeys(*shown, shown->handle, QPoint(30, 0), keys));
        QCOMPARE(StateOf(peer), QStringLiteral("A 20 20 100 80,B 160 20 160 80 @3/4"));
        QVERIFY(PressKeys(*shown, {"ctrl+z"}));
        QCOMPARE(StateOf(peer), QStringLiteral("A 20 20 100 80,B 160 20 100 80 @2/4"));
        QVERIFY(PressKeys(*shown, {"ctrl+y"}));
        QCOMPARE(StateOf(peer), QStringLiteral("A 20 20 100 80,B 160 20 160 80 @3/4"));
        StopPeer(peer);
    }

    // A move that switches to copying midway (Ctrl held) while undo is
    // pressed: the copy is made from the state the drag holds, and undo then
    // gives back the state before it.
    void undoDuringACopyingMove() {
        QProcess peer;
        const auto shown = StartFrame(peer);
        QVERIFY(shown);
        QVERIFY(DragWithKeys(*shown, shown->middle, QPoint(0, 40), {"ctrl+z"}, {"ctrl"}));
        QCOMPARE(StateOf(peer),
                 QStringLiteral("A 20 20 100 80,B 160 20 100 80,B 160 100 100 80 @3/4"));
        QVERIFY(PressKeys(*shown, {"ctrl+z"}));
        QCOMPARE(StateOf(peer), QStringLiteral("A 20 20 100 80,B 160 20 100 80 @2/4"));
        StopPeer(peer);
    }
};

VITRELLE_TEST(TestDragAndKeys);
#include "tst_DragAndKeys.moc"
