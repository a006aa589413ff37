/*
 * Data-driven Qt tests of JoinPath, LeafName and SplitExtension. Each *_data slot adds named
 * columns and one row per case, and the slot of the same name runs once per row, reading that
 * row's values. The splitExtension test also checks that base and extension together give back the
 * input exactly.
 */
#include "common/TestRegistry.h"

#include "imaging/PathNames.h"

#include <QTest>

// Joining paths and splitting off their extensions.
class TestPathNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows where the first part ends with a slash and rows where the second begins with one both
    // give a single slash between the parts.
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
        // An empty first part adds no separator, so the result is the second part as it came, not
        // "/b".
        QTest::newRow("empty first") << ""
                                     << "b"
                                     << "b";
        // The root already ends in a slash, so the join gives "/b" and not "//b".
        QTest::newRow("root") << "/"
                              << "b"
                              << "/b";
    }
    void joinsPaths() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, joined);
        // QFETCH binds each column of the current row to a local variable of the same name and
        // type.
        QCOMPARE(JoinPath(first, second), joined);
    }

    // What a layer's name shows in the list: paths of this system are cut at
    // "/", names from Windows projects at ":" or "\\", typed names stay whole.
    void leafName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("leaf");
        QTest::newRow("absolute path") << "/home/u/a.png"
                                       << "a.png";
        // Once a name starts with "/", only "/" cuts it, so a colon inside a file name stays.
        QTest::newRow("absolute path with a colon") << "/home/u/a:b.png"
                                                    << "a:b.png";
        // Names not starting with "/" are not cut at "/". This covers typed names and relative
        // paths alike.
        QTest::newRow("typed with a slash") << "half 1/2"
                                            << "half 1/2";
        QTest::newRow("relative path stays whole") << "sub/a.png"
                                                   << "sub/a.png";
        QTest::newRow("Windows path") << "C:\\photos\\a.png"
                                      << "a.png";
        // A drive letter with no backslash is still cut at its colon.
        QTest::newRow("drive only") << "C:a.png"
                                    << "a.png";
        QTest::newRow("plain") << "a.png"
                               << "a.png";
        QTest::newRow("empty") << ""
                               << "";
    }
    void leafName() {
        QFETCH(QString, name);
        // QTEST compares against the current row's "leaf" column without a QFETCH of its own.
        QTEST(LeafName(name), "leaf");
    }

    void splitExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "/a/photo.png"
                               << "/a/photo"
                               << ".png";
        // Only the last dot splits, so an inner ".png" stays in the base.
        QTest::newRow("two dots") << "/a/photo.png.ovrelaproj"
                                  << "/a/photo.png"
                                  << ".ovrelaproj";
        QTest::newRow("none") << "/a/photo"
                              << "/a/photo"
                              << "";
        // A dot that comes before the last separator belongs to a folder and gives no extension.
        // The next row checks this for "\\".
        QTest::newRow("dot in a folder only") << "/a.b/photo"
                                              << "/a.b/photo"
                                              << "";
        QTest::newRow("Windows folder") << "C:\\a.b\\photo"
                                        << "C:\\a.b\\photo"
                                        << "";
        // A colon after the dot counts as a separator here too, so "b:c" is not an extension.
        QTest::newRow("colon after the dot") << "a.b:c"
                                             << "a.b:c"
                                             << "";
        // A trailing dot is kept as the whole extension, "." and not an empty string.
        QTest::newRow("trailing dot") << "x."
                                      << "x"
                                      << ".";
    }
    void splitExtension() {
        QFETCH(QString, path);
        const PathParts parts = SplitExtension(path);
        QTEST(parts.base, "base");
        QTEST(parts.extension, "extension");
        // Whatever the split, no character may be lost or added.
        QCOMPARE(parts.base + parts.extension, path);
    }
};

VITRELLE_TEST(TestPathNames);
#include "tst_PathNames.moc"
