/*
 * Tests the layering checks two ways: data rows feed made-up file texts to LayerViolations and
 * WindowViolations and compare the exact entries, and tree tests run the same checks over the real
 * sources under VITRELLE_SOURCE_DIR and require no entries. The tree tests also require a minimum
 * count of files read, so a scan that reads nothing cannot pass. toolsAreWidgetFree runs the
 * transitive Widgets search over canvas/tools and then over canvas, to show the search does find a
 * real hit. The last test looks through the CMakeLists.txt of each core folder and of cli for the
 * Widgets target.
 */
#include "CoreLayers.h"
#include "common/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTest>

using layering::coreLayers;

// The core is a stack of one-way layers (imaging, model, render, compare,
// align, document, exchange): each folder includes only itself and the folders
// before it, never a window folder and never Qt Widgets.
class TestCoreLayers : public QObject {
    Q_OBJECT

    static QString SourceRoot() { return QStringLiteral(VITRELLE_SOURCE_DIR); }

private Q_SLOTS:
    void rule_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("violations");
        const QString doc = QStringLiteral("#include \"document/OvrelaDoc.h\"");
        // Same folder: Reason gives no reason because the used index equals the file's own.
        QTest::newRow("own folder") << "render/Compositor.cpp"
                                    << "#include \"render/Compositor.h\"" << QStringList();
        // imaging, model and render all come before document in coreLayers.
        QTest::newRow("earlier layers")
            << "document/OvrelaDoc.cpp"
            << "#include \"imaging/CacheMan.h\"\n#include \"model/KLayer.h\"\n"
               "#include \"render/Compositor.h\""
            << QStringList();
        // Angle-bracket names outside QtWidgets are ignored, and "Version.h" has no folder, so
        // folderInclude does not match it.
        QTest::newRow("system, Qt and generated headers")
            << "imaging/FastPng.cpp"
            << "#include <QImage>\n#include <sys/mman.h>\n#include \"Version.h\"" << QStringList();
        // align comes before document in coreLayers, so the document may use it.
        QTest::newRow("alignment below the document")
            << "document/OvrelaDoc.cpp"
            << "#include \"align/PointFit.h\"\n#include \"render/Compositor.h\"" << QStringList();
        // render is index 2 and align index 4, so render reaching align goes up the stack.
        QTest::newRow("alignment above the compositor")
            << "render/Compositor.cpp"
            << "#include \"align/AutoAlign.h\""
            << QStringList{
                   "render/Compositor.cpp:1: includes align/AutoAlign.h, from a later layer"};
        // Only whitespace may come before the #, so a commented-out line never matches.
        QTest::newRow("commented out") << "model/KLayer.cpp"
                                       << "// #include \"document/OvrelaDoc.h\"" << QStringList();
        QTest::newRow("later layer, line counted")
            << "model/KLayerI.cpp"
            << "#pragma once\n\n" + doc
            << QStringList{
                   "model/KLayerI.cpp:3: includes document/OvrelaDoc.h, from a later layer"};
        // The pattern allows whitespace before the # and between # and include.
        QTest::newRow("spaced directive")
            << "imaging/CacheMan.h"
            << "  #  include \"render/Compositor.h\""
            << QStringList{
                   "imaging/CacheMan.h:1: includes render/Compositor.h, from a later layer"};
        // app is reported here, even though WindowFolderViolations never scans app, because this
        // is the core rule.
        QTest::newRow("window folders")
            << "exchange/Paste.cpp"
            << "#include \"canvas/View.h\"\n#include \"panes/LayerPane.h\"\n#include "
               "\"app/MainFrame.h\""
            << QStringList{"exchange/Paste.cpp:1: includes canvas/View.h, from a window folder",
                           "exchange/Paste.cpp:2: includes panes/LayerPane.h, from a window folder",
                           "exchange/Paste.cpp:3: includes app/MainFrame.h, from a window folder"};
        // cli is in neither list, so Reason falls through to its last case.
        QTest::newRow("outside the core")
            << "document/OvrelaDoc.cpp"
            << "#include \"cli/ConsolePrompt.h\""
            << QStringList{
                   "document/OvrelaDoc.cpp:1: includes cli/ConsolePrompt.h, from a folder outside "
                   "the core"};
        // The bare <QtWidgets> module header matches as well, with "QtWidgets" as the captured
        // name.
        QTest::newRow("Qt Widgets")
            << "render/Calibration.cpp"
            << "#include <QtWidgets/QWidget>\n#include <QtWidgets>"
            << QStringList{
                   "render/Calibration.cpp:1: includes QtWidgets/QWidget, a Qt Widgets header",
                   "render/Calibration.cpp:2: includes QtWidgets, a Qt Widgets header"};
    }
    void rule() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QTEST(layering::LayerViolations(file, text), "violations");
    }

    // Every file of the core, as it is in the tree.
    void coreKeepsItsLayers() {
        // A missing folder would add no files and no entries, so its existence is checked before
        // the scan.
        for (const QString& folder : coreLayers)
            QVERIFY2(QDir(SourceRoot() + u'/' + folder).exists(), qPrintable(folder));
        int filesRead = 0;
        const QStringList violations = layering::CoreViolations(SourceRoot(), filesRead);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(u'\n')));
        // Guards against a scan that read next to nothing, which an empty violation list alone
        // would not reveal.
        QVERIFY(filesRead > 20);
    }

    void windowRule_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("violations");
        // canvas may include itself, gui and any core folder.
        QTest::newRow("canvas uses the core and gui")
            << "canvas/OvrelaCtrl.cpp"
            << "#include \"canvas/OvrelaView.h\"\n#include \"gui/AppEvents.h\"\n"
               "#include \"render/Compositor.h\""
            << QStringList();
        // canvas and panes must not reach each other; only gui is open to them.
        QTest::newRow("canvas reaches a pane")
            << "canvas/OvrelaCtrl.cpp"
            << "#include \"panes/LayerPropertyView.h\""
            << QStringList{"canvas/OvrelaCtrl.cpp:1: includes panes/LayerPropertyView.h, a window "
                           "folder it must not reach"};
        // app is a window folder and not gui, so a pane may not include it any more than the
        // canvas.
        QTest::newRow("pane reaches the canvas and the frame")
            << "panes/LayerListView.h"
            << "#include \"canvas/OvrelaCtrl.h\"\n#include \"app/MainFrame.h\""
            << QStringList{
                   "panes/LayerListView.h:1: includes canvas/OvrelaCtrl.h, a window folder it must "
                   "not reach",
                   "panes/LayerListView.h:2: includes app/MainFrame.h, a window folder it must not "
                   "reach"};
        // gui may reach no other window folder.
        QTest::newRow("gui reaches a pane")
            << "gui/Shortcuts.cpp"
            << "#include \"panes/EditX.h\""
            << QStringList{"gui/Shortcuts.cpp:1: includes panes/EditX.h, a window folder it must "
                           "not reach"};
        // WindowMayInclude returns true for every include from app.
        QTest::newRow("app wires everything")
            << "app/FramePanes.cpp"
            << "#include \"canvas/OvrelaView.h\"\n#include \"panes/LayerListView.h\""
            << QStringList();
    }
    void windowRule() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QTEST(layering::WindowViolations(file, text), "violations");
    }

    void windowFoldersKeepApart() {
        int filesRead = 0;
        const QStringList violations = layering::WindowFolderViolations(SourceRoot(), filesRead);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(u'\n')));
        // Guards against an empty scan, as in coreKeepsItsLayers.
        QVERIFY(filesRead > 10);
    }

    // The canvas's tools and their edits hold no widget, however indirectly;
    // the check itself sees a short widget include through a project header.
    void toolsAreWidgetFree() {
        const QString widgetsDir = QStringLiteral(VITRELLE_QT_WIDGETS_DIR);
        // Without QMenu in this folder, short includes would go unrecognized and the tools check
        // could pass without having looked.
        QVERIFY(QFile::exists(widgetsDir + QStringLiteral("/QMenu")));
        int filesRead = 0;
        const QStringList violations = layering::WidgetFreeViolations(
            SourceRoot(), QStringLiteral("canvas/tools"), widgetsDir, filesRead);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(u'\n')));
        QVERIFY(filesRead >= 4);

        // The call resets filesRead, so reusing it is harmless. The expected entry ends with
        // nothing after "through", so OvrelaCtrl.h includes QAbstractScrollArea itself; this
        // proves a short include is caught.
        const QStringList canvas = layering::WidgetFreeViolations(
            SourceRoot(), QStringLiteral("canvas"), widgetsDir, filesRead);
        QVERIFY(canvas.contains(QStringLiteral("canvas/OvrelaCtrl.h: reaches QAbstractScrollArea "
                                               "through ")));
    }

    // Only the window program links Qt Widgets; the core and ovrela-cli run headless.
    void onlyTheWindowProgramLinksWidgets() {
        QStringList folders = coreLayers;
        folders << QStringLiteral("cli");
        for (const QString& folder : folders) {
            // Fails if a folder has no CMakeLists.txt; the search runs over the raw bytes, so even
            // a commented mention of the target counts.
            QFile cmake(SourceRoot() + u'/' + folder + QStringLiteral("/CMakeLists.txt"));
            QVERIFY2(cmake.open(QIODevice::ReadOnly), qPrintable(cmake.fileName()));
            QVERIFY2(!cmake.readAll().contains("Qt6::Widgets"), qPrintable(cmake.fileName()));
        }
    }
};

VITRELLE_TEST(TestCoreLayers);
#include "tst_CoreLayers.moc"
