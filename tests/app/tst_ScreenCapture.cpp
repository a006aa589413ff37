#include "common/ScreenPattern.h"
#include "common/TestRegistry.h"
#include "common/XServer.h"

#include <QImage>
#include <QProcess>
#include <QTest>

#include <optional>

using namespace fixtures;

// Screen capture on a virtual X display with a window manager: a peer shows
// a known pattern, the main window's peer captures a rectangle of it by a
// drag on the frozen screen, and the new layer holds exactly those pixels,
// also from under the overlay, which must not be in the picture.
class TestScreenCapture : public QObject {
    Q_OBJECT

    DesktopSession desktop;
    QProcess windowManager;

    // The main window's peer, in overlay mode when asked, and the pattern's
    // peer above it; the pattern's area on the screen.
    std::optional<QRect> Start(QProcess& frame, QProcess& pattern, bool overlay) {
        desktop.Launch(frame, QStringLiteral(FRAME_PEER_PATH), {});
        if (LineStartingWith(frame, QStringLiteral("ready ")).isNull())
            return std::nullopt;
        if (overlay) {
            frame.write("overlay\n");
            if (LineStartingWith(frame, QStringLiteral("overlay ")).isNull())
                return std::nullopt;
        }
        desktop.Launch(pattern, QStringLiteral(PATTERN_PEER_PATH), {});
        const QStringList area = LineStartingWith(pattern, QStringLiteral("ready ")).split(u' ');
        if (area.size() != 4)
            return std::nullopt;
        return QRect(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt());
    }

    static QString State(QProcess& frame) {
        frame.write("state\n");
        return LineStartingWith(frame, QStringLiteral("now "));
    }

    // "LAYERS @CURRENT" of a state, without the number of states kept.
    static QString Shown(const QString& state) { return state.section(u'/', 0, 0); }

private Q_SLOTS:
    void initTestCase() {
        if (const QString why = desktop.Start({QStringLiteral("openbox")}); !why.isEmpty())
            QSKIP(qPrintable(why));
        windowManager.setProcessEnvironment(desktop.Display());
        windowManager.start(QStringLiteral("openbox"), {});
        QVERIFY(windowManager.waitForStarted(5000));
        QTest::qWait(1000);
    }
    void cleanupTestCase() {
        windowManager.terminate();
        windowManager.waitForFinished(5000);
    }

    void capturesThePixelsAsOneStep_data() {
        QTest::addColumn<bool>("overlay");
        QTest::newRow("main window") << false;
        QTest::newRow("under the overlay") << true;
    }
    void capturesThePixelsAsOneStep() {
        QFETCH(bool, overlay);
        QProcess frame;
        QProcess pattern;
        const std::optional<QRect> shown = Start(frame, pattern, overlay);
        QVERIFY(shown);
        const QString before = State(frame);

        // From inside the pattern's top-left to near its bottom-right corner.
        const QRect area(shown->topLeft() + QPoint(13, 7), shown->size() - QSize(40, 30));
        frame.write(QStringLiteral("capture %1 %2 %3 %4\n")
                        .arg(area.left())
                        .arg(area.top())
                        .arg(area.right() + 1)
                        .arg(area.bottom() + 1)
                        .toUtf8());
        const QStringList captured =
            LineStartingWith(frame, QStringLiteral("captured ")).split(u' ');
        QCOMPARE(captured.size(), 5);
        const QImage picture = QImage(captured[0]).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), area.size());
        QCOMPARE(picture, ScreenPattern(area.translated(-shown->topLeft())));
        if (overlay) {
            // On the overlay's canvas the layer lies where the pattern is.
            QCOMPARE(QPoint(captured[3].toInt(), captured[4].toInt()), area.topLeft());
        }
        const QString after = State(frame);
        QVERIFY2(after.contains(QStringLiteral(",画面 ")), qPrintable(after));

        // One undo step takes it away again.
        frame.write("undo\n");
        QCOMPARE(Shown(State(frame)), Shown(before));
        StopPeer(pattern);
        StopPeer(frame);
    }

    void escapeChangesNothing() {
        QProcess frame;
        QProcess pattern;
        QVERIFY(Start(frame, pattern, false));
        const QString before = State(frame);
        frame.write("capture-esc\n");
        QCOMPARE(LineStartingWith(frame, QStringLiteral("captured ")), QStringLiteral("none"));
        QCOMPARE(State(frame), before);
        StopPeer(pattern);
        StopPeer(frame);
    }
};

VITRELLE_TEST(TestScreenCapture);
#include "tst_ScreenCapture.moc"
