#include "canvas/OvrelaCtrl.h"
#include "common/AppFixtures.h"
#include "common/PictureFixtures.h"
#include "common/TestRegistry.h"
#include "model/KLayerF.h"
#include "panes/LayerListView.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

#include <cmath>

using namespace fixtures;

namespace {

// The main window shown on a document holding a 400 × 300 rectangle.
struct ShownFrame : FrameKit {
    explicit ShownFrame(CSettingsStore& store) : FrameKit(store) {
        doc.DoEdit(nullptr, HINT_ALL, [](CKLayerList& list) {
            auto fill = std::make_shared<CKLayerF>(nullptr);
            fill->width = 400;
            fill->height = 300;
            list.layers.push_back(fill);
        });
        frame->resize(1000, 700);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }

    // A 20 × 20 picture, as another program copies one.
    void PutPictureOnClipboard() const {
        QApplication::clipboard()->setImage(render::Solid(20, 20, 0xff20a040));
    }

    COvrelaCtrl& Canvas() const { return *frame->findChild<COvrelaCtrl*>(); }

    // Opens the canvas's menu with a right click at a document point.
    QMenu* CanvasMenuAt(QPointF at) const {
        const KPointF client = Canvas().DocToClient({float(at.x()), float(at.y())});
        const QPoint point(int(std::lround(client.x)), int(std::lround(client.y)));
        QTest::mouseClick(Canvas().viewport(), Qt::RightButton, {}, point);
        return Canvas().ContextMenu();
    }
    QMenu* ListMenu() const {
        return frame->findChild<CLayerListView*>()->ShowContextMenu(QPoint(200, 200));
    }
};

QAction* Item(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// The context menus in the main window, with its real commands.
class TestFrameContextMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A hovered item shows its command's prompt in the status bar, as the main
    // menu's items do; an item without one and a closed menu show none.
    void promptsInTheStatusBar_data() {
        QTest::addColumn<bool>("canvas");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("canvas: paste here") << true << QStringLiteral("貼り付け(&P)")
                                            << QStringLiteral("クリップボードの内容を貼り付け");
        QTest::newRow("canvas: select all") << true << QStringLiteral("すべて選択(&A)")
                                            << QStringLiteral("ファイル内のすべてを選択");
        QTest::newRow("canvas: set pivot here")
            << true << QStringLiteral("ここにピボットを設定(&O)") << QString();
        QTest::newRow("list: copy") << false << QStringLiteral("コピー(&C)")
                                    << QStringLiteral("選択範囲をコピーしてクリップボードに保存");
        QTest::newRow("list: delete")
            << false << QStringLiteral("削除(D)") << QStringLiteral("選択範囲を削除");
    }
    void promptsInTheStatusBar() {
        QFETCH(bool, canvas);
        QFETCH(QString, item);
        QFETCH(QString, prompt);
        TempSettings temp;
        ShownFrame kit(temp.store);
        // Disabled items are never active; these are all enabled.
        kit.PutPictureOnClipboard();
        kit.doc.Current()->selection = {1};
        kit.frame->statusBar()->showMessage(QStringLiteral("before"));
        QMenu* menu = canvas ? kit.CanvasMenuAt({100, 100}) : kit.ListMenu();
        QVERIFY(menu);
        QAction* action = Item(menu, item);
        QVERIFY(action);

        menu->setActiveAction(action);
        QCOMPARE(kit.frame->statusBar()->currentMessage(), prompt);
        menu->close();
        QCOMPARE(kit.frame->statusBar()->currentMessage(), QString());
    }

    // "Paste" from the canvas's menu runs the frame's paste of the clipboard
    // and moves what came right and down until its centre is at the pointer.
    void pasteHereThroughTheFrame() {
        TempSettings temp;
        ShownFrame kit(temp.store);
        kit.PutPictureOnClipboard();

        QMenu* menu = kit.CanvasMenuAt({160, 120});
        QVERIFY(menu);
        QAction* paste = Item(menu, QStringLiteral("貼り付け(&P)"));
        QVERIFY(paste && paste->isEnabled());
        paste->trigger();
        menu->close();
        QApplication::processEvents();

        const LayerListPtr list = kit.doc.Current();
        QCOMPARE(list->Count(), 3);
        const CKLayer& pasted = *list->layers[2];
        QCOMPARE(pasted.GetDisplayName(), QStringLiteral("貼り付けた画像"));
        QCOMPARE(QRect(pasted.x, pasted.y, pasted.width, pasted.height), QRect(150, 110, 20, 20));
        QCOMPARE(list->selection, std::vector<uint32_t>{2});
    }
};

VITRELLE_TEST(TestFrameContextMenus);
#include "tst_FrameContextMenus.moc"
