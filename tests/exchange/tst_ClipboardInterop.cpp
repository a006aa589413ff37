#include "common/TestRegistry.h"
#include "common/XServer.h"

#include <QImage>
#include <QProcess>
#include <QTest>
#include <QUrl>

#ifndef CLIPBOARD_PEER_PATH
#error "CLIPBOARD_PEER_PATH must name the peer program"
#endif

using namespace fixtures;

// The clipboard between real programs on a virtual X display: xclip stands for
// other programs, and two peer processes stand for two running instances.
class TestClipboardInterop : public QObject {
    Q_OBJECT

    DesktopSession desktop;

    QProcessEnvironment Environment() const { return desktop.Display(); }

    QString Picture(const QString& name, QSize size, QRgb colour) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = desktop.tmp.filePath(name);
        image.save(path);
        return path;
    }

    // Starts a peer that copies and keeps serving the clipboard.
    void StartCopying(QProcess& peer, const QStringList& args) {
        peer.setProcessEnvironment(Environment());
        peer.start(QStringLiteral(CLIPBOARD_PEER_PATH), args);
        QVERIFY(peer.waitForReadyRead(20000));
        QCOMPARE(peer.readLine().trimmed(), QByteArray("ready"));
    }

    QStringList Paste() {
        QProcess peer;
        peer.setProcessEnvironment(Environment());
        peer.start(QStringLiteral(CLIPBOARD_PEER_PATH), {QStringLiteral("paste")});
        peer.waitForFinished(30000);
        return QString::fromUtf8(peer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    QByteArray XclipOut(const QString& target) {
        QProcess xclip;
        xclip.setProcessEnvironment(Environment());
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-o"), QStringLiteral("-selection"),
                     QStringLiteral("clipboard"), QStringLiteral("-t"), target});
        xclip.waitForFinished(20000);
        return xclip.readAllStandardOutput();
    }

private Q_SLOTS:
    void initTestCase() {
        if (const QString why = desktop.Start({QStringLiteral("xclip")}); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void pictureFromAnotherProgram() {
        const QString png = Picture(QStringLiteral("other.png"), QSize(7, 5), 0xff2040c0);
        QProcess xclip;
        xclip.setProcessEnvironment(Environment());
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-i"), png});
        QVERIFY(xclip.waitForFinished(10000)); // xclip goes on serving in the background
        QCOMPARE(Paste(), (QStringList{QStringLiteral("キャンバス 7 5"),
                                       QStringLiteral("貼り付けた画像 7 5 ff2040c0")}));
    }

    // Image programs paste PNG with its transparency; only a plain bitmap
    // format shows the transparent parts white.
    void compositeForOtherPrograms() {
        QProcess peer;
        StartCopying(peer, {QStringLiteral("composite"),
                            Picture(QStringLiteral("wide.png"), QSize(6, 2), 0xff00ff00),
                            Picture(QStringLiteral("tall.png"), QSize(2, 4), 0xffff0000)});
        // The canvas grows to 6 × 4; the tall picture lies over the wide one.
        QImage png, bmp;
        QVERIFY(png.loadFromData(XclipOut(QStringLiteral("image/png")), "png"));
        QVERIFY(bmp.loadFromData(XclipOut(QStringLiteral("image/bmp")), "bmp"));
        const QStringList uris = QString::fromUtf8(XclipOut(QStringLiteral("text/uri-list")))
                                     .split(u'\n', Qt::SkipEmptyParts);
        StopPeer(peer);
        QCOMPARE(png.size(), QSize(6, 4));
        QCOMPARE(png.pixel(0, 0), 0xffff0000u);
        QCOMPARE(png.pixel(5, 0), 0xff00ff00u);
        QCOMPARE(qAlpha(png.pixel(5, 3)), 0); // transparent stays transparent
        QCOMPARE(bmp.size(), QSize(6, 4));
        QCOMPARE(bmp.pixel(0, 0), 0xffff0000u);
        QCOMPARE(bmp.pixel(5, 3), 0xffffffffu); // the bitmap shows it white
        QCOMPARE(uris.size(), 1);
        const QImage file(QUrl(uris.first().trimmed()).toLocalFile());
        QCOMPARE(file.size(), QSize(6, 4));
        QCOMPARE(qAlpha(file.pixel(5, 3)), 0); // the file keeps its transparency
        QCOMPARE(file.pixel(0, 0), 0xffff0000u);
    }

    // Everything selected and copied in one instance, canvas included, is
    // pasted in another in the order it was stacked.
    void layersBetweenInstances() {
        QProcess peer;
        StartCopying(peer, {QStringLiteral("copy"),
                            Picture(QStringLiteral("first.png"), QSize(3, 3), 0xff112233),
                            Picture(QStringLiteral("second.png"), QSize(2, 5), 0xff445566)});
        const QStringList pasted = Paste();
        StopPeer(peer);
        QCOMPARE(pasted, (QStringList{QStringLiteral("キャンバス 100 100"),
                                      QStringLiteral("first.png 3 3 ff112233"),
                                      QStringLiteral("second.png 2 5 ff445566"),
                                      QStringLiteral("楕円 100 100")}));
    }
};

VITRELLE_TEST(TestClipboardInterop);
#include "tst_ClipboardInterop.moc"
