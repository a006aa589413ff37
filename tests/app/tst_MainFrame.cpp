/*
 * Drives the main window through FrameKit, using a temporary settings store and the program's
 * default Japanese texts. Checks cover the menu tree and command ids, toolbar order and tips, the
 * title, command enabling, the status-bar pointer and colour panes, the info dock, window
 * placement and splitter sizes, pointer broadcasts, dropped projects and closing. Several tests
 * build a frame, let it write to the store, destroy it and build a second one from the same store,
 * so what one frame saves is what the next restores. Commands and app messages posted as events
 * only take effect after processEvents, which is why most posting steps are followed by it.
 */
#include "canvas/OvrelaCtrl.h"
#include "common/AppFixtures.h"
#include "common/TestRegistry.h"
#include "gui/CommandIds.h"
#include "gui/Shortcuts.h"
#include "gui/WindowMessages.h"
#include "model/KLayerF.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using namespace fixtures;

namespace {

// Records what the pointer-over-program messages it receives say.
class MessageProbe : public QWidget {
public:
    using QWidget::QWidget;
    // PayloadOf yields the message only for events carrying a PointerOverAppMessage. Every event
    // is still passed to QWidget, so the probe otherwise behaves as a normal child.
    bool event(QEvent* event) override {
        if (const auto* pointer = PayloadOf<PointerOverAppMessage>(event))
            received << pointer->over;
        return QWidget::event(event);
    }
    // Holds each received flag in arrival order, so a test can tell a broadcast on change from a
    // repeated one.
    QList<bool> received;
};

// The menu bar as lines "path = command", separators as "path —".
QStringList MenuLines(const QList<QAction*>& actions, const QString& path) {
    QStringList lines;
    for (const QAction* action : actions) {
        // Hidden actions are skipped, so only items a user can see are compared.
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            lines << path + QStringLiteral(" —");
        } else if (action->menu()) {
            lines << MenuLines(action->menu()->actions(),
                               path + QStringLiteral(" › ") + action->text());
        } else {
            // A leaf's text includes any tab and shortcut. The number is the command id kept in
            // the action's data.
            lines << QStringLiteral("%1 › %2 = %3")
                         .arg(path, action->text())
                         .arg(action->data().toInt());
        }
    }
    return lines;
}

} // namespace

// Each test makes its own TempSettings, so no stored state carries over from one test to another.
class TestMainFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuTree() {
        TempSettings temp;
        FrameKit kit(temp.store);
        QStringList lines;
        // Every top-level action is assumed to carry a menu; its title becomes the first path
        // segment.
        for (QAction* top : kit.frame->menuBar()->actions())
            lines << MenuLines(top->menu()->actions(), top->text());
        const QStringList expected{
            "ファイル(&F) › 新規作成(&N) › 新規プロジェクト(&N) = 57600",
            "ファイル(&F) › 開く(&O) › プロジェクトを開く(&O)... = 57601",
            "ファイル(&F) › 開く(&O) › 画像ファイルを追加(&I)... = 32772",
            "ファイル(&F) › 上書き保存(&S)\tCtrl+S = 57603",
            "ファイル(&F) › 名前を付けて保存(&A)... = 57604",
            "ファイル(&F) —",
            "ファイル(&F) › 最近使ったプロジェクト = 57616",
            "ファイル(&F) —",
            "ファイル(&F) › Vitrelleの終了(&X) = 57665",
            "編集(&E) › 元に戻す(&U)\tCtrl+Z = 57643",
            "編集(&E) › やり直し(&R)\tCtrl+Y = 57644",
            "編集(&E) —",
            "編集(&E) › 切り取り(&T)\tCtrl+X = 57635",
            "編集(&E) › コピー(&C)\tCtrl+C = 57634",
            "編集(&E) › 重ねた結果の画像をコピー(&K) = 32813",
            "編集(&E) › 貼り付け(&P)\tCtrl+V = 57637",
            "編集(&E) › 削除(D)\tDelete = 57632",
            "編集(&E) —",
            "編集(&E) › すべて選択(&A)\tCtrl+A = 57642",
            "編集(&E) › 追加(&I) › 画像ファイル = 32772",
            "編集(&E) › 追加(&I) › 四角形塗りつぶしレイヤー = 32799",
            "編集(&E) › 追加(&I) › 楕円塗りつぶしレイヤー = 32802",
            "編集(&E) —",
            "編集(&E) › ピボット(&O) = 32820",
            "編集(&E) —",
            "編集(&E) › 位置合わせ(&L)\tCtrl+Shift+L = 32850",
            "編集(&E) › 自動位置合わせ(&M)\tCtrl+Shift+A = 32851",
            "表示(&V) › ウィンドウに合わせる(&F)\tCtrl+0 = 32860",
            "表示(&V) › 選択レイヤーに合わせる(&S) = 32861",
            "表示(&V) —",
            "表示(&V) › スナップ(&N) = 32890",
            "表示(&V) › 情報ペイン(&I) = 32891",
            "比較(&C) › 通常表示(&N)\tAlt+0 = 32830",
            "比較(&C) —",
            "比較(&C) › 差分(&D)\tAlt+1 = 32831",
            "比較(&C) › 点滅(&B)\tAlt+2 = 32832",
            "比較(&C) › スワイプ(&S)\tAlt+3 = 32833",
            "比較(&C) › 色分け(&T)\tAlt+4 = 32834",
            "比較(&C) —",
            "比較(&C) › 差分を増幅して表示(&A) = 32835",
            "比較(&C) › スワイプの境界を横にする(&H) = 32836",
            "比較(&C) › 色分けをマゼンタと緑にする(&M) = 32837",
            "計測(&M) › ものさし(&M) = 32862",
            "計測(&M) —",
            "計測(&M) › 水平にする(&H) = 32863",
            "計測(&M) › 垂直にする(&V) = 32864",
            "計測(&M) › 長さを指定(&L)... = 32865",
            "ツール(&T) › 重ねて表示(&V) = 32880",
            "ツール(&T) › クリック透過(&C)\tCtrl+Alt+Shift+T = 32881",
            "ツール(&T) › 画面を取り込む(&G) = 32900",
            "ツール(&T) —",
            "ツール(&T) › 設定(&S) = 32794",
            "ヘルプ(&H) › ホームページ(&H) = 32811",
            "ヘルプ(&H) › バージョン情報(&A)... = 57664",
        };
        // The comparison is exact, so any added, moved, hidden or renumbered item changes the
        // list.
        QCOMPARE(lines, expected);
    }

    void toolBarOrderAndTips() {
        TempSettings temp;
        FrameKit kit(temp.store);
        auto* toolBar = kit.frame->findChild<QToolBar*>();
        QVERIFY(toolBar);
        QStringList buttons;
        for (const QAction* action : toolBar->actions())
            buttons << (action->isSeparator() ? QStringLiteral("|") : action->toolTip());
        QCOMPARE(
            buttons.join(u' '),
            QStringLiteral(
                "上書き保存 | 元に戻す やり直す | 切り取り コピー 貼り付け | "
                "画像ファイルを追加 塗りつぶしレイヤー 楕円レイヤー | ピボット ものさし スナップ | "
                "差分 点滅 スワイプ 色分け"));
        // The compare views' buttons show their short names instead of a picture.
        for (const QAction* action : toolBar->actions()) {
            // Buttons are checked one by one, and a failure message gives the tooltip of the
            // button that has neither.
            if (!action->isSeparator())
                QVERIFY2(!action->icon().isNull() || action->iconText() == action->toolTip(),
                         qPrintable(action->toolTip()));
        }
    }

    void title_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("title");
        // A new document carries a placeholder name. A modified one adds ' *' after the name and
        // before ' - Vitrelle'.
        QTest::newRow("new") << "無題" << false << "無題 - Vitrelle";
        QTest::newRow("new and changed") << "無題" << true << "無題 * - Vitrelle";
        QTest::newRow("saved") << "photo.png.ovrelaproj" << false
                               << "photo.png.ovrelaproj - Vitrelle";
    }

    void title() {
        QFETCH(QString, name);
        QFETCH(bool, modified);
        QFETCH(QString, title);
        // TitleFor is static, so no frame is built for this test.
        QCOMPARE(CMainFrame::TitleFor(name, modified), title);
    }

    void commandsRunOnlyWhenEnabled() {
        TempSettings temp;
        FrameKit kit(temp.store);
        kit.frame->show();
        // On a fresh document both undo and delete are disabled. After posting them and processing
        // events, the undo history must still hold only its single starting state.
        QCoreApplication::postEvent(kit.frame.get(), new CCommandEvent(ID_EDIT_UNDO));
        QCoreApplication::postEvent(kit.frame.get(), new CCommandEvent(ID_EDIT_CLEAR));
        QCoreApplication::processEvents();
        QCOMPARE(kit.doc.undo->states.size(), size_t(1));

        // Adding an ellipse is enabled and raises the count to 2, one more than the starting
        // layer.
        QCoreApplication::postEvent(kit.frame.get(), new CCommandEvent(ID_ADD_ELLIPSE_FILL));
        QCoreApplication::processEvents();
        QCOMPARE(kit.doc.Current()->Count(), 2);
        // The enabled flags are refreshed only by UpdateCommandStates, so it runs before each
        // check of the undo action.
        kit.frame->UpdateCommandStates();
        QAction* undo = kit.frame->ActionOf(ID_EDIT_UNDO);
        QVERIFY(undo && undo->isEnabled());

        // Undoing returns to one layer, and with nothing left to undo the action is disabled
        // again.
        QCoreApplication::postEvent(kit.frame.get(), new CCommandEvent(ID_EDIT_UNDO));
        QCoreApplication::processEvents();
        QCOMPARE(kit.doc.Current()->Count(), 1);
        kit.frame->UpdateCommandStates();
        QVERIFY(!undo->isEnabled());
    }

    void pointerPanes() {
        TempSettings temp;
        FrameKit kit(temp.store);
        // Coordinates appear as plain numbers, negatives included, alongside the idle status text.
        kit.frame->SetPointerPosition(12, -3);
        QStringList texts;
        for (const QLabel* label : kit.frame->statusBar()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("12")));
        QVERIFY(texts.contains(QStringLiteral("-3")));
        QVERIFY(texts.contains(QStringLiteral("レディ")));
        // Passing noPointer for both axes clears the coordinate labels.
        kit.frame->SetPointerPosition(CMainFrame::noPointer, CMainFrame::noPointer);
        texts.clear();
        for (const QLabel* label : kit.frame->statusBar()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(!texts.contains(QStringLiteral("12")));
    }

    // The canvas tells the status bar the document pixel under the pointer.
    void canvasReportsThePointer() {
        TempSettings temp;
        FrameKit kit(temp.store);
        auto* canvas = kit.frame->findChild<COvrelaCtrl*>();
        QVERIFY(canvas);
        const auto texts = [&] {
            QStringList found;
            for (const QLabel* label : kit.frame->statusBar()->findChildren<QLabel*>())
                found << label->text();
            return found;
        };
        // A move to viewport point (30, 40) is reported as document pixel (22, 32), 8 less on each
        // axis in the frame's starting view.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), QPointF(30, 40), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the event at once, so the labels can be read straight after without
        // processing events.
        QApplication::sendEvent(canvas->viewport(), &move);
        QVERIFY(texts().contains(QStringLiteral("22")));
        QVERIFY(texts().contains(QStringLiteral("32")));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(canvas->viewport(), &leave);
        QVERIFY(!texts().contains(QStringLiteral("22")));
    }

    // The composite's colour under the pointer beside X and Y; gone with the pointer.
    void statusBarShowsTheColour() {
        TempSettings temp;
        FrameKit kit(temp.store);
        // A 200 × 200 fill at the origin covers the sampled point (20, 30).
        kit.doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            auto fill = std::make_shared<CKLayerF>(nullptr);
            fill->x = 0;
            fill->y = 0;
            fill->width = fill->height = 200;
            fill->color = 0xFF204080;
            list.layers.push_back(fill);
        });
        auto* canvas = kit.frame->findChild<COvrelaCtrl*>();
        auto* colour = kit.frame->statusBar()->findChild<QLabel*>(QStringLiteral("colourPane"));
        QVERIFY(canvas && colour);
        // DocToClient converts the document point so the move lands on it whatever the view's
        // offset and zoom.
        const KPointF at = canvas->DocToClient({20, 30});
        QMouseEvent move(QEvent::MouseMove, QPointF(at.x, at.y), QPointF(at.x, at.y), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &move);
        // 0xFF204080 is read as alpha FF, then red 20, green 40 and blue 80. That gives hex
        // #204080 and RGBA(32, 64, 128, 255).
        QVERIFY2(colour->text().contains(QStringLiteral("#204080  RGBA(32, 64, 128, 255)")),
                 qPrintable(colour->text()));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(canvas->viewport(), &leave);
        // Leaving the viewport empties the colour pane.
        QVERIFY(colour->text().isEmpty());
    }

    // Hidden on a first start; its command shows it, and the next start
    // opens it as it was left.
    void infoPaneIsRemembered() {
        TempSettings temp;
        {
            // The inner scope destroys the first frame before the second is built from the same
            // store, so the dock state it left is what the next start reads.
            FrameKit kit(temp.store);
            QDockWidget* dock = kit.frame->InfoDock();
            QVERIFY(dock && dock->isHidden());
            // The command's checked state follows the dock's visibility.
            QVERIFY(!kit.commands.State(ID_VIEW_INFO_PANE).checked);
            QVERIFY(kit.commands.Run(ID_VIEW_INFO_PANE));
            QVERIFY(!dock->isHidden());
            QVERIFY(kit.commands.State(ID_VIEW_INFO_PANE).checked);
            QVERIFY(dock->findChild<QWidget*>(QStringLiteral("infoPane")));
        }
        FrameKit again(temp.store);
        QVERIFY(!again.frame->InfoDock()->isHidden());
        // Running the command again on the second start hides the dock.
        QVERIFY(again.commands.Run(ID_VIEW_INFO_PANE));
        QVERIFY(again.frame->InfoDock()->isHidden());
    }

    void placementRoundTrip_data() {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximized") << true;
    }

    void placementRoundTrip() {
        QFETCH(bool, maximized);
        TempSettings temp;
        // The stored Right value is 60 + 900 = 960, the left edge plus the width, not
        // QRect::right(), which would be 959.
        const QRect normal(60, 70, 900, 640);
        {
            FrameKit kit(temp.store);
            kit.frame->setGeometry(normal);
            kit.frame->show();
            // Maximizing after show keeps normal as the normal geometry to be saved.
            if (maximized)
                kit.frame->showMaximized();
            QCoreApplication::processEvents();
            kit.frame->SetPaneWidth(280);
            QCoreApplication::processEvents();
            // SavePlacement writes the frame section, including Initialized = 1 and the pane
            // width.
            kit.frame->SavePlacement();
        }
        QCOMPARE(temp.store.ReadInt(sectionFrame, "Initialized", 0), 1);
        QCOMPARE(temp.store.ReadInt(sectionFrame, "Maximized", -1), maximized ? 1 : 0);
        QCOMPARE(temp.store.ReadInt(sectionFrame, "Iconic", -1), 0);
        QCOMPARE(temp.store.ReadInt(sectionFrame, "Left", -1), normal.left());
        QCOMPARE(temp.store.ReadInt(sectionFrame, "Right", -1), normal.left() + normal.width());
        QCOMPARE(temp.store.ReadInt(sectionFrame, "PropertyWidth", -1), 280);

        FrameKit again(temp.store);
        // The restore message is sent before show, so the window opens in the saved state.
        SendAppMessage(again.frame.get(), RestorePlacementMessage{});
        again.frame->show();
        QCoreApplication::processEvents();
        QCOMPARE(again.frame->isMaximized(), maximized);
        // A maximized window's geometry is screen-sized, so the saved size is compared through
        // normalGeometry instead.
        QCOMPARE(maximized ? again.frame->normalGeometry() : again.frame->geometry(), normal);
        QCOMPARE(again.frame->PaneColumnWidth(), 280);
    }

    void minimizedFromMaximizedOpensMaximized() {
        TempSettings temp;
        {
            FrameKit kit(temp.store);
            kit.frame->setGeometry(50, 50, 800, 600);
            kit.frame->showMaximized();
            // Setting the minimized and maximized flags together models a window minimized while
            // maximized; both flags are saved.
            kit.frame->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
            kit.frame->SavePlacement();
        }
        QCOMPARE(temp.store.ReadInt(sectionFrame, "Iconic", -1), 1);
        QCOMPARE(temp.store.ReadInt(sectionFrame, "Maximized", -1), 1);
        FrameKit again(temp.store);
        // Restoring opens the window maximized but not minimized.
        again.frame->RestorePlacement();
        again.frame->show();
        QVERIFY(again.frame->isMaximized());
        QVERIFY(!again.frame->isMinimized());
    }

    void firstStartKeepsDefaultPlacement() {
        TempSettings temp;
        FrameKit kit(temp.store);
        kit.frame->setGeometry(10, 20, 700, 500);
        // With nothing saved yet, RestorePlacement leaves the geometry that was set before it.
        kit.frame->RestorePlacement();
        QCOMPARE(kit.frame->geometry(), QRect(10, 20, 700, 500));
    }

    // The layer list starts at its own height and keeps it; the property pane
    // below takes the rest of the column and every change of the window.
    void layerListStartsAtItsInitialHeight() {
        TempSettings temp;
        FrameKit kit(temp.store);
        kit.frame->setGeometry(40, 40, 1000, 700);
        kit.frame->show();
        QCoreApplication::processEvents();
        QSplitter* inner = kit.frame->InnerSplitter();
        // The list starts at a height of 200, and the pane below must get more than that.
        QCOMPARE(inner->sizes().value(0), 200);
        const int paneBefore = inner->sizes().value(1);
        QVERIFY(paneBefore > 200);
        // Growing the window by 200 in height goes entirely to the property pane: the list stays
        // at 200 and the pane becomes paneBefore + 200.
        kit.frame->resize(1000, 900);
        QCoreApplication::processEvents();
        QCOMPARE(inner->sizes().value(0), 200);
        QCOMPARE(inner->sizes().value(1), paneBefore + 200);
    }

    void paneKeepsWidthWhenWindowResizes_data() {
        QTest::addColumn<bool>("propertyRight");
        QTest::newRow("panes left") << false;
        QTest::newRow("panes right") << true;
    }

    void paneKeepsWidthWhenWindowResizes() {
        QFETCH(bool, propertyRight);
        TempSettings temp;
        // Written before the frame is built, since the frame reads it at construction. It decides
        // the splitter's order: the canvas view sits at index 0 when the panes are on the right,
        // and at index 1 when they are on the left.
        temp.store.WriteInt(sectionSettings, "PropertyRight", propertyRight ? 1 : 0);
        FrameKit kit(temp.store);
        QCOMPARE(kit.frame->PropertyRight(), propertyRight);
        QSplitter* outer = kit.frame->OuterSplitter();
        QCOMPARE(outer->widget(propertyRight ? 0 : 1), kit.frame->GetPanes().view);
        kit.frame->setGeometry(40, 40, 1000, 700);
        kit.frame->show();
        // The pane column is fixed at 300, so widening the window by 400 goes wholly to the canvas
        // view.
        kit.frame->SetPaneWidth(300);
        QCoreApplication::processEvents();
        QCOMPARE(kit.frame->PaneColumnWidth(), 300);
        const int canvasBefore = kit.frame->GetPanes().view->width();

        kit.frame->resize(1400, 700);
        QCoreApplication::processEvents();
        QCOMPARE(kit.frame->PaneColumnWidth(), 300);
        QCOMPARE(kit.frame->GetPanes().view->width(), canvasBefore + 400);

        // A width dragged by the user is kept the same way.
        outer->setSizes(propertyRight ? QList<int>{1000, 350} : QList<int>{350, 1000});
        // After setSizes mimics a drag to 350, resizing keeps that width rather than going back to
        // 300.
        kit.frame->resize(1100, 700);
        QCoreApplication::processEvents();
        QCOMPARE(kit.frame->PaneColumnWidth(), 350);
    }

    void pointerOverProgramIsBroadcastOnChange() {
        TempSettings temp;
        FrameKit kit(temp.store);
        // The probe sits under the canvas view and expects the frame's broadcast to reach it; as a
        // Qt child it is deleted with the view.
        auto* probe = new MessageProbe(kit.frame->GetPanes().view);
        kit.frame->setGeometry(100, 100, 600, 400);
        kit.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(kit.frame.get()));

        QCursor::setPos(kit.frame->geometry().center());
        // With the pointer over the window, the first CheckPointer is a change and broadcasts
        // true, while the repeated call must send nothing. Moving the cursor far off then gives
        // false.
        kit.frame->CheckPointer();
        kit.frame->CheckPointer();
        QCursor::setPos(QPoint(5000, 5000));
        kit.frame->CheckPointer();
        QCOMPARE(probe->received, (QList<bool>{true, false}));
    }

    void droppedProjectAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("cancel") << int(CUserPrompt::AnswerCancel) << false;
        QTest::newRow("ok") << int(CUserPrompt::AnswerOk) << true;
    }

    void droppedProjectAsksFirst() {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        TempSettings temp;
        FrameKit kit(temp.store);
        QStringList openedPaths;
        // openProject is replaced so the test records the path instead of loading a file, and it
        // reports success.
        kit.frame->openProject = [&](const QString& path) {
            openedPaths << path;
            return true;
        };
        kit.prompt.answers.push_back(CUserPrompt::Answer(answer));
        const QString path = QStringLiteral("/tmp/dropped.png.ovrelaproj");
        // PostAppMessage queues the drop, so nothing happens until processEvents runs.
        PostAppMessage(kit.frame.get(), OpenProjectMessage{path});
        QCoreApplication::processEvents();
        // The prompt shows its wording and then the path after a CRLF. The project is opened only
        // when the answer is Ok.
        QCOMPARE(
            kit.prompt.messages,
            QStringList{QStringLiteral("現在のプロジェクトを閉じてこのファイルを開きます。\r\n") +
                        path});
        QCOMPARE(openedPaths, opened ? QStringList{path} : QStringList{});
    }

    void closingAsksTheDocumentFirst() {
        TempSettings temp;
        FrameKit kit(temp.store);
        bool allow = false;
        // canClose is consulted first. While it returns false, close fails, the window stays up
        // and no placement is written.
        kit.frame->canClose = [&] { return allow; };
        kit.frame->show();
        QVERIFY(!kit.frame->close());
        QVERIFY(kit.frame->isVisible());
        QVERIFY(!temp.store.Contains(sectionFrame, "Initialized"));
        allow = true;
        // Once allowed, closing succeeds and writes the placement, storing Initialized as 1.
        QVERIFY(kit.frame->close());
        QCOMPARE(temp.store.ReadInt(sectionFrame, "Initialized", 0), 1);
    }
};

VITRELLE_TEST(TestMainFrame);
#include "tst_MainFrame.moc"
