#include "common/TestRegistry.h"
#include "common/XServer.h"

#include <QProcess>
#include <QTest>

#include <cmath>
#include <optional>

using namespace fixtures;

// Overlay mode on a virtual X display with a window manager: the canvas's
// window stays above the others at its opacity, and with click-through on
// (by the desktop-wide key) a click reaches the window beneath it.
class TestOverlay : public QObject {
    Q_OBJECT

    DesktopSession desktop;

    struct Overlay {
        QString window;
        QPoint middle;
    };

    // The main window's peer in overlay mode, above a click target.
    std::optional<Overlay> StartOverlay(QProcess& frame) {
        desktop.Launch(frame, QStringLiteral(FRAME_PEER_PATH), {});
        if (LineStartingWith(frame, QStringLiteral("ready ")).isNull())
            return std::nullopt;
        frame.write("overlay\n");
        const QStringList parts = LineStartingWith(frame, QStringLiteral("overlay ")).split(u' ');
        const auto middle = PointFrom(parts.mid(1).join(u' '));
        if (parts.size() != 3 || !middle)
            return std::nullopt;
        return Overlay{parts[0], *middle};
    }

    QString Property(const QString& window, const QString& name) {
        QProcess xprop;
        xprop.setProcessEnvironment(desktop.Display());
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name});
        xprop.waitForFinished(10000);
        return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    }

    QString WindowInfo(const QString& window) {
        QProcess xwininfo;
        xwininfo.setProcessEnvironment(desktop.Display());
        xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        xwininfo.waitForFinished(10000);
        return QString::fromUtf8(xwininfo.readAllStandardOutput());
    }

    // Where a window is on the screen: its absolute upper-left corner.
    QPoint PlaceOf(const QString& window) {
        const QString info = WindowInfo(window);
        const auto coordinate = [&info](const QString& label) {
            const int at = info.indexOf(label);
            return at < 0 ? -1 : info.mid(at + label.size()).section(u'\n', 0, 0).trimmed().toInt();
        };
        return {coordinate(QStringLiteral("Absolute upper-left X:")),
                coordinate(QStringLiteral("Absolute upper-left Y:"))};
    }

    bool ClickAt(QPoint at) {
        const auto number = [](int value) { return QString::number(value); };
        return RunXdotool(desktop.Display(), {"mousemove", number(at.x()), number(at.y()), "sleep",
                                              "0.3", "click", "1", "sleep", "0.5"});
    }

    // The next click the target reports within a short wait; null for none.
    static QString ClickSeen(QProcess& target) {
        if (!target.canReadLine() && !target.waitForReadyRead(1500))
            return {};
        return QString::fromUtf8(target.readLine()).trimmed();
    }

    // Whether clicks pass ("0" or "1"); the overlay's window is updated.
    static QString Through(QProcess& frame, Overlay& overlay) {
        frame.write("through\n");
        const QStringList parts = LineStartingWith(frame, QStringLiteral("through ")).split(u' ');
        overlay.window = parts.value(1);
        return parts.value(0);
    }

private Q_SLOTS:
    void initTestCase() {
        const QStringList tools{QStringLiteral("xdotool"), QStringLiteral("xprop"),
                                QStringLiteral("xwininfo")};
        if (const QString why = desktop.StartWithWindowManager(tools); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void aboveAndClickThrough() {
        QProcess target;
        desktop.Launch(target, QStringLiteral(CLICK_TARGET_PEER_PATH), {});
        QCOMPARE(LineStartingWith(target, QStringLiteral("ready")), QString());
        QProcess frame;
        auto overlay = StartOverlay(frame);
        QVERIFY(overlay);

        QVERIFY(Property(overlay->window, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        // 60 % of the full 32-bit value, the default opacity.
        const QString opacity = Property(overlay->window, QStringLiteral("_NET_WM_WINDOW_OPACITY"));
        const QString opacityValue = QString::number(std::llround(0.6 * 0xffffffffLL));
        QVERIFY2(opacity.endsWith(opacityValue), qPrintable(opacity));

        // The overlay takes the click itself.
        QCOMPARE(Through(frame, *overlay), QStringLiteral("0"));
        QVERIFY(ClickAt(overlay->middle));
        QVERIFY(ClickSeen(target).isNull());

        // The desktop-wide key lets clicks through, and again stops them.
        QVERIFY(RunXdotool(desktop.Display(), {"key", "ctrl+alt+shift+t", "sleep", "0.5"}));
        QCOMPARE(Through(frame, *overlay), QStringLiteral("1"));
        // No window manager's frame holds it while clicks pass.
        QVERIFY(
            WindowInfo(overlay->window).contains(QStringLiteral("Override Redirect State: yes")));
        QVERIFY(Property(overlay->window, QStringLiteral("_NET_WM_WINDOW_OPACITY"))
                    .endsWith(opacityValue));
        QVERIFY(ClickAt(overlay->middle));
        QCOMPARE(ClickSeen(target),
                 QStringLiteral("clicked %1 %2").arg(overlay->middle.x()).arg(overlay->middle.y()));

        QVERIFY(RunXdotool(desktop.Display(), {"key", "ctrl+alt+shift+t", "sleep", "0.5"}));
        QCOMPARE(Through(frame, *overlay), QStringLiteral("0"));
        QVERIFY(Property(overlay->window, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        QVERIFY(ClickAt(overlay->middle));
        QVERIFY(ClickSeen(target).isNull());
        StopPeer(frame);
        StopPeer(target);
    }

    // A window the user moved, which the program never placed itself, comes
    // back where it was when overlay mode ends.
    void leavingPutsTheWindowBack() {
        QProcess frame;
        desktop.Launch(frame, QStringLiteral(FRAME_PEER_PATH),
                       {QStringLiteral("--placed-by-window-manager")});
        const QString ready = LineStartingWith(frame, QStringLiteral("ready "));
        QVERIFY(!ready.isNull());
        const QString window = ready.section(u' ', 0, 0);
        QVERIFY(
            RunXdotool(desktop.Display(), {"windowmove", window, "230", "140", "sleep", "0.5"}));
        const QPoint before = PlaceOf(window);
        QVERIFY(before.x() > 100 && before.y() > 100);

        frame.write("overlay\n");
        QVERIFY(!LineStartingWith(frame, QStringLiteral("overlay ")).isNull());
        frame.write("leave\n");
        QVERIFY(!LineStartingWith(frame, QStringLiteral("left")).isNull());
        QCOMPARE(PlaceOf(window), before);
        StopPeer(frame);
    }
};

VITRELLE_TEST(TestOverlay);
#include "tst_Overlay.moc"
