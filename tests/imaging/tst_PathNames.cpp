#include "common/TestRegistry.h"

#include "imaging/PathNames.h"

#include <QTest>

// Joining paths and splitting off their extensions.
class TestPathNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void joinsPaths_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("joined");
        QTest::newRow("plain") << "/a"
                               << "b"
                               << "/a/b";
        QTest::newRow("trailing slash") << "/a/"
                                        << "b"
                                        << "/a/b";
        QTest::newRow("leading slash") << "/a"
                                       << "/b"
                                       << "/a/b";
        QTest::newRow("empty first") << ""
                                     << "b"
                                     << "b";
        QTest::newRow("root") << "/"
                              << "b"
                              << "/b";
    }
    void joinsPaths() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, joined);
        QCOMPARE(JoinPath(first, second), joined);
    }

    void splitExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "/a/photo.png"
                               << "/a/photo"
                               << ".png";
        QTest::newRow("two dots") << "/a/photo.png.ovrelaproj"
                                  << "/a/photo.png"
                                  << ".ovrelaproj";
        QTest::newRow("none") << "/a/photo"
                              << "/a/photo"
                              << "";
        QTest::newRow("dot in a folder only") << "/a.b/photo"
                                              << "/a.b/photo"
                                              << "";
        QTest::newRow("Windows folder") << "C:\\a.b\\photo"
                                        << "C:\\a.b\\photo"
                                        << "";
        QTest::newRow("colon after the dot") << "a.b:c"
                                             << "a.b:c"
                                             << "";
        QTest::newRow("trailing dot") << "x."
                                      << "x"
                                      << ".";
    }
    void splitExtension() {
        QFETCH(QString, path);
        const PathParts parts = SplitExtension(path);
        QTEST(parts.base, "base");
        QTEST(parts.extension, "extension");
        QCOMPARE(parts.base + parts.extension, path);
    }
};

VITRELLE_TEST(TestPathNames);
#include "tst_PathNames.moc"
