/*
 * Checks how CScreenshotPortal::ReadAnswer turns a portal response code and its results map into a
 * local path and a failure flag; each row gives the code, an optional uri, the expected path and
 * whether failure is expected.
 */
#include "app/ScreenshotPortal.h"
#include "common/TestRegistry.h"

#include <QTest>

// What the desktop portal's answer to a screenshot request means.
class TestScreenshotPortal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answer_data() {
        QTest::addColumn<uint>("response");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("failed");
        // The percent-encoded space in the uri must come back decoded in the path.
        QTest::newRow("taken") << 0u << QStringLiteral("file:///home/u/Pictures/Screenshot%201.png")
                               << QStringLiteral("/home/u/Pictures/Screenshot 1.png") << false;
        QTest::newRow("cancelled by the user") << 1u << QString() << QString() << false;
        QTest::newRow("ended otherwise") << 2u << QString() << QString() << true;
        QTest::newRow("taken, but no file named") << 0u << QString() << QString() << true;
        QTest::newRow("not a local file")
            << 0u << QStringLiteral("https://example.org/a.png") << QString() << true;
    }
    void answer() {
        QFETCH(uint, response);
        QFETCH(QString, uri);
        QFETCH(QString, path);
        QFETCH(bool, failed);
        QVariantMap results;
        // An empty uri column means the map has no "uri" key at all.
        if (!uri.isEmpty())
            results.insert(QStringLiteral("uri"), uri);
        const CScreenshotPortal::Answer answer = CScreenshotPortal::ReadAnswer(response, results);
        QCOMPARE(answer.path.value_or(QString()), path);
        // A missing path must be empty optional, not a present empty string.
        QCOMPARE(answer.path.has_value(), !path.isEmpty());
        QCOMPARE(answer.failed, failed);
    }
};

VITRELLE_TEST(TestScreenshotPortal);
#include "tst_ScreenshotPortal.moc"
