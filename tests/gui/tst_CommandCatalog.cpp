#include "common/TestRegistry.h"
#include "gui/CommandCatalog.h"
#include "gui/CommandIds.h"
#include "gui/CommandMenu.h"
#include "gui/Shortcuts.h"

#include <QMenu>
#include <QTest>

#include <set>

// The catalog describes every command once; the menus' key names, the
// shortcut tables and the busy rule all come from it.
class TestCommandCatalog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyNames_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("Ctrl+S") << int(ModCtrl) << int(Qt::Key_S) << "Ctrl+S";
        QTest::newRow("Delete spelt out") << 0 << int(Qt::Key_Delete) << "Delete";
        QTest::newRow("Shift+Insert") << int(ModShift) << int(Qt::Key_Insert) << "Shift+Insert";
        QTest::newRow("Alt+Backspace") << int(ModAlt) << int(Qt::Key_Backspace) << "Alt+Backspace";
        QTest::newRow("Ctrl+Shift+Z") << (ModCtrl | ModShift) << int(Qt::Key_Z) << "Ctrl+Shift+Z";
    }
    void keyNames() {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(QString, name);
        QCOMPARE(KeyName({modifiers, key}), name);
    }

    void menuTexts_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("withKey");
        QTest::newRow("save") << int(ID_FILE_SAVE) << "上書き保存(&S)"
                              << "上書き保存(&S)\tCtrl+S";
        // Undo has two keys; the menu names the first.
        QTest::newRow("undo") << int(ID_EDIT_UNDO) << "元に戻す(&U)"
                              << "元に戻す(&U)\tCtrl+Z";
        QTest::newRow("delete") << int(ID_EDIT_CLEAR) << "削除(D)"
                                << "削除(D)\tDelete";
        QTest::newRow("without a key") << int(ID_PIVOT) << "ピボット(&O)"
                                       << "ピボット(&O)";
        QTest::newRow("the third recent project")
            << int(ID_FILE_MRU_FILE1 + 2) << "最近使ったプロジェクト"
            << "最近使ったプロジェクト";
        QTest::newRow("not a command") << 1 << ""
                                       << "";
    }
    void menuTexts() {
        QFETCH(int, command);
        QFETCH(QString, plain);
        QFETCH(QString, withKey);
        QCOMPARE(CommandText(command), plain);
        QCOMPARE(CommandTextWithKey(command), withKey);
    }

    // One key must never stand for two commands, nor a command be described twice.
    void keysAndNumbersAreUnique() {
        std::set<int> ids;
        std::set<std::pair<int, int>> keys;
        for (const CommandDescription& command : CommandCatalog()) {
            QVERIFY2(ids.insert(command.id).second, qPrintable(QString::number(command.id)));
            QVERIFY(command.text && *command.text);
            for (const KeyChord& chord : command.keys) {
                if (chord.key)
                    QVERIFY2(keys.insert({chord.modifiers, chord.key}).second,
                             qPrintable(KeyName(chord)));
            }
        }
        QCOMPARE(fullShortcuts.size(), keys.size());
    }

    // The text fields' table holds exactly the keys of the commands that reach them.
    void textFieldsGetOnlyTheirKeys() {
        std::set<int> commands;
        for (const Shortcut& shortcut : undoShortcuts)
            commands.insert(shortcut.command);
        QCOMPARE(commands, (std::set<int>{ID_FILE_SAVE, ID_EDIT_UNDO, ID_EDIT_REDO}));
    }

    // Whatever the rule says, a command that changes the document waits while
    // it is busy; one that only reads it does not.
    void busyDocumentDisablesItsCommands_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("enabledWhileBusy");
        QTest::newRow("undo") << int(ID_EDIT_UNDO) << false;
        QTest::newRow("recent project") << int(ID_FILE_MRU_FILE1 + 1) << false;
        QTest::newRow("copy") << int(ID_EDIT_COPY) << true;
        QTest::newRow("settings") << int(ID_TOOLS_SETTINGS) << true;
    }
    void busyDocumentDisablesItsCommands() {
        QFETCH(int, command);
        QFETCH(bool, enabledWhileBusy);
        CCommandTable table;
        int runs = 0;
        table.Add(command, [&runs] { ++runs; });
        bool busy = true;
        table.SetDocumentBusy([&busy] { return busy; });
        QCOMPARE(table.State(command).enabled, enabledWhileBusy);
        QCOMPARE(table.Run(command), enabledWhileBusy);
        busy = false;
        QVERIFY(table.Run(command));
        QCOMPARE(runs, enabledWhileBusy ? 2 : 1);
    }

    // A context menu shows the catalog's texts without keys, and its command
    // runs with the menu's context only once the event loop turns.
    void contextMenuRunsQueuedWithItsContext() {
        CCommandTable table;
        std::optional<QPoint> pastedAt;
        table.Add(ID_EDIT_PASTE_HERE,
                  [&pastedAt](const CommandContext& context) { pastedAt = context.docPoint; });
        QWidget owner;
        constexpr int items[] = {ID_EDIT_COPY, 0, ID_EDIT_PASTE_HERE};
        QMenu* menu = CreateCommandMenu(items, table, &owner, {QPoint(7, 9)});
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->text(), QStringLiteral("コピー(&C)"));
        QVERIFY(!actions[0]->isEnabled()); // nobody answers copy
        QVERIFY(actions[1]->isSeparator());
        actions[2]->trigger();
        QVERIFY(!pastedAt);
        QCoreApplication::processEvents();
        QCOMPARE(pastedAt, std::optional<QPoint>(QPoint(7, 9)));
        delete menu;
    }
};

VITRELLE_TEST(TestCommandCatalog);
#include "tst_CommandCatalog.moc"
