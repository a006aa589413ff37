/*
 * Exercises the application object's start-up and shutdown with fake services and a fake prompt,
 * so each test sees which service was asked, in what order, and which messages the user would get.
 * InitInstance takes the command-line paths and probes the store. It calibrates a speed threshold
 * only when none is stored, cleans the export folder while the frame is still hidden, and then
 * shows the frame. ExitInstance cleans the stores as its last service call. Other tests cover
 * opening projects and pictures from the command line, the Ctrl key message sent once each way,
 * and how the title and the recent-files list follow edits and saves.
 */
#include "app/MainFrame.h"
#include "app/OvrelaApp.h"
#include "common/AppFixtures.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"
#include "gui/WindowMessages.h"
#include "model/KLayerI.h"

#include <QImage>
#include <QTest>

using namespace fixtures;

namespace {

// Start-up's services, recording the order in which they are asked.
struct FakeServices {
    // Names of the services in the order they were called; tests compare the whole list or count
    // one name.
    QStringList calls;
    bool storeUsable = true;
    // Default speed; with it, start-up stores 40000000 as the threshold, as
    // negativeThresholdMeasuresAgain checks.
    double speed = 1e9;

    StartupServices Make() {
        // The lambdas are, in order, the store probe, the speed measurement, the export-folder
        // clean-up, the store clean-up and the recovery-copy lookup. They capture this, so the
        // FakeServices must outlive the services made from it.
        return {
            [this] {
                calls << QStringLiteral("probe");
                return storeUsable;
            },
            [this] {
                calls << QStringLiteral("measure");
                return speed;
            },
            [this] { calls << QStringLiteral("cleanExport"); },
            [this] { calls << QStringLiteral("cleanStores"); },
            [] { return QString(); }, // no recovery copies in these tests
        };
    }
};

class CtrlProbe : public QWidget {
public:
    using QWidget::QWidget;
    // Records the down flag of each Ctrl-key message that reaches this widget, then lets the base
    // class handle the event as usual.
    bool event(QEvent* event) override {
        if (const auto* ctrl = PayloadOf<CtrlKeyChangedMessage>(event))
            states << qintptr(ctrl->down);
        return QWidget::event(event);
    }
    QList<qintptr> states;
};

// Writes a solid-colour picture of the given size, with the file suffix choosing the format, and
// returns its path; tests later check the layer made from it against that size.
QString WritePicture(const QString& folder, const QString& name, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    const QString path = folder + u'/' + name;
    image.save(path);
    return path;
}

} // namespace

class TestOvrelaApp : public QObject {
    Q_OBJECT

    ScopedTmpDir tmp; // stores of the documents made here

private Q_SLOTS:
    void unusableStoreEndsStartUp() {
        TempSettings temp;
        FakePrompt prompt;
        FakeServices services;
        // With the probe failing, start-up shows one message and stops: no other service is
        // called, no frame is made and no threshold is written.
        services.storeUsable = false;
        COvrelaApp app(temp.store, prompt, services.Make());
        QVERIFY(!app.InitInstance({}));
        QCOMPARE(prompt.messages, QStringList{QStringLiteral("テンポラリファイルを作れません。")});
        QCOMPARE(services.calls, QStringList{QStringLiteral("probe")});
        QVERIFY(!app.MainFrame());
        QVERIFY(!temp.store.Contains(sectionSettings, "PixelsRealTime2"));
    }

    void startUpOrder() {
        TempSettings temp;
        temp.store.WriteInt(sectionSettings, "CheckerPattern", 4);
        FakePrompt prompt;
        FakeServices services;
        StartupServices watched = services.Make();
        // The replaced services dereference this pointer, so it is set after construction but
        // before InitInstance; construction must therefore not call them.
        COvrelaApp* current = nullptr;
        bool settingsLoadedBeforeProbe = false;
        bool frameHiddenWhileExportCleaned = false;
        // Replaces the probe to check, at the moment it runs, that the stored checker pattern 4
        // has already been read into the settings.
        watched.probeStore = [&] {
            services.calls << QStringLiteral("probe");
            settingsLoadedBeforeProbe = current->Settings().checkerPatternIndex == 4;
            return true;
        };
        // Checks that the frame already exists but is not yet shown when the export folder is
        // cleaned.
        watched.cleanExportFolder = [&] {
            services.calls << QStringLiteral("cleanExport");
            frameHiddenWhileExportCleaned =
                current->MainFrame() && !current->MainFrame()->isVisible();
        };
        COvrelaApp app(temp.store, prompt, watched);
        current = &app;
        QVERIFY(app.InitInstance({}));
        QCOMPARE(services.calls, (QStringList{"probe", "measure", "cleanExport"}));
        QVERIFY(settingsLoadedBeforeProbe);
        QVERIFY(frameHiddenWhileExportCleaned);
        QVERIFY(app.MainFrame()->isVisible());
        QCOMPARE(app.MainFrame()->windowTitle(), QStringLiteral("無題 - Vitrelle"));
        QVERIFY(app.Commands().State(ID_TOOLS_SETTINGS).enabled);
        app.MainFrame()->close();
        app.ExitInstance();
        // Closing the frame alone does not clean the stores; ExitInstance does, and it is the last
        // service called.
        QCOMPARE(services.calls.last(), QStringLiteral("cleanStores"));
    }

    void calibrationRunsOnceAndIsStored_data() {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("stored");
        // The rows fit a threshold equal to the measured speed divided by 25 with the fraction
        // dropped: 1e9 gives 40000000, and 123456 gives 4938.24, stored as 4938. For 1e12 and for
        // infinity the value is capped at the largest 32-bit int.
        QTest::newRow("1 G pixels a second") << 1e9 << 40000000;
        QTest::newRow("fraction dropped") << 123456.0 << 4938;
        QTest::newRow("beyond 32 bits") << 1e12 << 2147483647;
        QTest::newRow("unmeasurably fast") << qInf() << 2147483647;
    }

    void calibrationRunsOnceAndIsStored() {
        QFETCH(double, speed);
        QFETCH(int, stored);
        TempSettings temp;
        FakePrompt prompt;
        FakeServices first;
        first.speed = speed;
        {
            COvrelaApp app(temp.store, prompt, first.Make());
            QVERIFY(app.InitInstance({}));
            QCOMPARE(app.Settings().pixelsRealTime, stored);
            app.MainFrame()->close();
            app.ExitInstance();
        }
        // The threshold reaches the store under PixelsRealTime2; the default of -1 tells a missing
        // key apart from any stored value.
        QCOMPARE(temp.store.ReadInt(sectionSettings, "PixelsRealTime2", -1), stored);
        QCOMPARE(first.calls.count(QStringLiteral("measure")), 1);

        FakeServices second;
        COvrelaApp again(temp.store, prompt, second.Make());
        QVERIFY(again.InitInstance({}));
        // A second start on the same store reads the stored threshold and never measures.
        QCOMPARE(second.calls.count(QStringLiteral("measure")), 0);
        QCOMPARE(again.Settings().pixelsRealTime, stored);
        again.MainFrame()->close();
        again.ExitInstance();
    }

    void negativeThresholdMeasuresAgain() {
        TempSettings temp;
        // A stored negative threshold counts as none, so start-up measures again and overwrites
        // it.
        temp.store.WriteInt(sectionSettings, "PixelsRealTime2", -1);
        FakePrompt prompt;
        FakeServices services;
        COvrelaApp app(temp.store, prompt, services.Make());
        QVERIFY(app.InitInstance({}));
        QCOMPARE(services.calls.count(QStringLiteral("measure")), 1);
        QCOMPARE(temp.store.ReadInt(sectionSettings, "PixelsRealTime2", -1), 40000000);
        app.MainFrame()->close();
        app.ExitInstance();
    }

    void commandLine_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("layers");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // The layers column counts what the current document holds: 1 for a fresh document and one
        // more for each picture that loaded. A title with " *" marks unsaved changes, which
        // opening pictures produces and opening a saved project does not. The message column is
        // only the fixed ending of the one expected prompt, since the path comes first.
        QTest::newRow("nothing") << "none" << 1 << "無題 - Vitrelle"
                                 << "";
        QTest::newRow("project") << "project" << 2 << "p.png.ovrelaproj - Vitrelle"
                                 << "";
        QTest::newRow("missing project") << "missing" << 1 << "無題 - Vitrelle"
                                         << "が見つかりませんでした。";
        QTest::newRow("not a project")
            << "text" << 1 << "無題 - Vitrelle"
            << "拡張子.ovrelaproj以外のファイルはプロジェクトとして開けません。";
        QTest::newRow("pictures") << "pictures" << 3 << "無題 * - Vitrelle"
                                  << "";
        QTest::newRow("pictures, one broken") << "broken" << 2 << "無題 * - Vitrelle"
                                              << "を開けません。";
    }

    void commandLine() {
        QFETCH(QString, kind);
        QFETCH(int, layers);
        QFETCH(QString, title);
        QFETCH(QString, message);
        TempSettings temp;
        const QString folder = temp.dir.path();
        const QString wide = WritePicture(folder, QStringLiteral("wide.png"), QSize(40, 20));
        const QString tall = WritePicture(folder, QStringLiteral("tall.png"), QSize(10, 30));
        QStringList paths;
        if (kind == u"project") {
            FakePrompt saver;
            // SaveAs takes this name from the prompt and saves the project with .ovrelaproj
            // appended, which is the path the app is then given.
            saver.fileNames.push_back(folder + QStringLiteral("/p.png"));
            COvrelaDoc doc(saver, 64 << 20);
            doc.OnNewDocument();
            doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
                list.InsertLayers({CreateImageLayer(doc.cacheMan, nullptr, wide)}, -1, false);
            });
            QVERIFY(doc.SaveAs());
            paths << folder + QStringLiteral("/p.png.ovrelaproj");
        } else if (kind == u"missing") {
            paths << folder + QStringLiteral("/gone.png.ovrelaproj");
        } else if (kind == u"text") {
            paths << folder + QStringLiteral("/notes.txt");
        } else if (kind == u"pictures") {
            paths << wide << tall;
        } else if (kind == u"broken") {
            // A .png file holding text, so loading it fails while the good picture before it still
            // loads.
            QFile broken(folder + QStringLiteral("/broken.png"));
            broken.open(QIODevice::WriteOnly);
            broken.write("not a picture");
            broken.close();
            paths << wide << broken.fileName();
        }

        FakePrompt prompt;
        FakeServices services;
        COvrelaApp app(temp.store, prompt, services.Make());
        QVERIFY(app.InitInstance(paths));
        QCOMPARE(app.Document()->Current()->Count(), layers);
        QCOMPARE(app.MainFrame()->windowTitle(), title);
        if (message.isEmpty())
            QCOMPARE(prompt.messages, QStringList());
        else
            QVERIFY2(prompt.messages.size() == 1 && prompt.messages.first().endsWith(message),
                     qPrintable(prompt.messages.join(u'|')));
        if (kind == u"pictures") {
            // The first picture lies at the back, right above the canvas.
            const auto back =
                std::dynamic_pointer_cast<CKLayerI>(app.Document()->Current()->layers[1]);
            // dynamic_pointer_cast gives null if the layer is not an image layer, which this check
            // catches.
            QVERIFY(back);
            QCOMPARE(back->GetDisplayName(), QStringLiteral("wide.png"));
            QCOMPARE(QSize(back->width, back->height), QSize(40, 20));
        }
        app.Document()->OnNewDocument(); // nothing to save on close
        app.MainFrame()->close();
        app.ExitInstance();
    }

    void ctrlKeyIsToldOnceEachWay() {
        TempSettings temp;
        FakePrompt prompt;
        FakeServices services;
        COvrelaApp app(temp.store, prompt, services.Make());
        QVERIFY(app.InitInstance({}));
        CMainFrame* frame = app.MainFrame();
        // The probe is a child of the canvas, so the frame owns and deletes it; its strong focus
        // policy lets the key events reach it.
        auto* probe = new CtrlProbe(frame->GetPanes().view);
        probe->setFocusPolicy(Qt::StrongFocus);
        probe->show();
        QTest::keyPress(probe, Qt::Key_Control);
        QTest::keyPress(probe, Qt::Key_Control, Qt::ControlModifier, -1); // auto-repeat
        QTest::keyClick(probe, Qt::Key_A, Qt::ControlModifier);
        QTest::keyRelease(probe, Qt::Key_Control);
        // Only the first press and the release are reported; the second press and Ctrl+A add
        // nothing.
        QCOMPARE(probe->states, (QList<qintptr>{1, 0}));
        frame->close();
        app.ExitInstance();
    }

    void editsShowInTheTitleAndRecentProjects() {
        TempSettings temp;
        FakePrompt prompt;
        FakeServices services;
        COvrelaApp app(temp.store, prompt, services.Make());
        QVERIFY(app.InitInstance({}));
        CMainFrame* frame = app.MainFrame();
        // Any edit adds " *" to the title.
        QVERIFY(app.Commands().Run(ID_ADD_RECT_FILL));
        QCOMPARE(frame->windowTitle(), QStringLiteral("無題 * - Vitrelle"));

        const QString picture = temp.dir.filePath(QStringLiteral("saved.png"));
        // The save prompt returns this name, and saving appends .ovrelaproj to it; the title and
        // the first recent entry then show that path.
        prompt.fileNames.push_back(picture);
        QVERIFY(app.Commands().Run(ID_FILE_SAVE));
        QCOMPARE(frame->windowTitle(), QStringLiteral("saved.png.ovrelaproj - Vitrelle"));
        QCOMPARE(app.RecentFiles().Paths(), QStringList{picture + QStringLiteral(".ovrelaproj")});
        QCOMPARE(temp.store.ReadString(sectionRecentFiles, "File1"), picture + ".ovrelaproj");

        // A recent project that is gone leaves the list after the failed open.
        QVERIFY(QFile::remove(picture + QStringLiteral(".ovrelaproj")));
        // Run still returns true when the open fails; the failure removes the entry, so the list
        // ends up empty and the first recent command is disabled.
        QVERIFY(app.Commands().Run(ID_FILE_MRU_FILE1));
        QCOMPARE(app.RecentFiles().Paths(), QStringList());
        QVERIFY(!app.Commands().State(ID_FILE_MRU_FILE1).enabled);
        frame->close();
        app.ExitInstance();
    }
};

VITRELLE_TEST(TestOvrelaApp);
#include "tst_OvrelaApp.moc"
