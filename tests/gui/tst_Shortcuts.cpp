/*
 * Checks the shortcut tables two ways: translate runs each key press of a data table through
 * TranslateShortcut against both fullShortcuts and undoShortcuts, and filterRoutesKeysOfChildren
 * installs CShortcutFilter on real widgets and reads which command ids reach a CommandSink. An
 * expected id of 0 stands for no translation, since the optional result is compared through
 * value_or(0). Rows pair near-miss modifier sets with the real shortcut, so extra modifiers are
 * shown to break a match.
 */
#include "common/CommandSink.h"
#include "common/TestRegistry.h"
#include "gui/CommandIds.h"
#include "gui/Shortcuts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using fixtures::CommandSink;

class TestShortcuts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void translate_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("full"); // 0: not a shortcut
        // Id expected from the undo table; most rows expect 0 there, and only undo, redo and save
        // translate.
        QTest::addColumn<int>("undoOnly");

        // Modifier flags are held as ints so rows can combine them with | and store them in the
        // int column.
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << int(ID_EDIT_COPY) << 0;
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << ctrl << int(ID_EDIT_COPY) << 0;
        QTest::newRow("Ctrl+Shift+C is not copy") << int(Qt::Key_C) << (ctrl | shift) << 0 << 0;
        QTest::newRow("C alone") << int(Qt::Key_C) << 0 << 0 << 0;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << int(ID_EDIT_CUT) << 0;
        QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << int(ID_EDIT_CUT) << 0;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << int(ID_EDIT_PASTE) << 0;
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << shift << int(ID_EDIT_PASTE) << 0;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << int(ID_EDIT_CLEAR) << 0;
        QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << 0 << 0;
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << int(ID_EDIT_UNDO) << int(ID_EDIT_UNDO);
        QTest::newRow("Alt+Backspace")
            << int(Qt::Key_Backspace) << alt << int(ID_EDIT_UNDO) << int(ID_EDIT_UNDO);
        QTest::newRow("Ctrl+Alt+Z") << int(Qt::Key_Z) << (ctrl | alt) << 0 << 0;
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << int(ID_EDIT_REDO) << int(ID_EDIT_REDO);
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << (ctrl | shift) << 0 << 0;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << int(ID_EDIT_SELECT_ALL) << 0;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << int(ID_FILE_SAVE) << int(ID_FILE_SAVE);
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << int(ID_VIEW_FIT) << 0;
        // The keypad flag alone does not stop Delete from meaning clear, unlike Control in the
        // Ctrl+Delete row.
        QTest::newRow("Keypad Delete")
            << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << int(ID_EDIT_CLEAR) << 0;
    }

    void translate() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, full);
        QFETCH(int, undoOnly);
        const QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(TranslateShortcut(fullShortcuts, press).value_or(0), full);
        QCOMPARE(TranslateShortcut(undoShortcuts, press).value_or(0), undoOnly);
        // The same keys on release give no command from the full table: only presses translate.
        const QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!TranslateShortcut(fullShortcuts, release));
    }

    // A text field under the undo table keeps its editing keys but hands undo
    // to the document; under the full table even Ctrl+C becomes a command.
    void filterRoutesKeysOfChildren() {
        // The filter is made with pane as its parent; field exists before it and late after it,
        // and both have their keys routed.
        CommandSink window;
        auto* pane = new QWidget(&window);
        auto* field = new QLineEdit(pane);
        auto* layout = new QVBoxLayout(pane);
        layout->addWidget(field);
        new CShortcutFilter(undoShortcuts, pane);
        auto* late = new QLineEdit(pane); // added after the filter
        window.show();

        field->setText(QStringLiteral("abc"));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        // late was created after the filter, so its Ctrl+Y reaching the sink shows that later
        // children are covered too.
        QTest::keyClick(late, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier); // cuts the text itself
        // Lets queued events run before the sink's command list is read.
        QCoreApplication::processEvents();
        QCOMPARE(window.commands, (QList<int>{ID_EDIT_UNDO, ID_EDIT_REDO}));
        // The empty text shows that Ctrl+X, absent from the undo table, reached the line edit and
        // cut the selected "abc".
        QCOMPARE(field->text(), QString());

        CommandSink other;
        auto* canvasLike = new QLineEdit(&other);
        new CShortcutFilter(fullShortcuts, &other);
        other.show();
        QTest::keyClick(canvasLike, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+Shift+C is in no table, so only the first click adds a command.
        QTest::keyClick(canvasLike, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QCOMPARE(other.commands, QList<int>{ID_EDIT_COPY});
    }
};

VITRELLE_TEST(TestShortcuts);
#include "tst_Shortcuts.moc"
