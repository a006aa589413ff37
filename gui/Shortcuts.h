#pragma once

#include <QEvent>
#include <QObject>

#include <optional>
#include <span>

class QKeyEvent;
class QWidget;

// The program's keyboard shortcuts. There is no application-wide shortcut
// table: the canvas, its bar and the layer list translate keys with the full
// table, while the property pane uses only the undo table so that its text
// fields keep Ctrl+C, Ctrl+V and the other editing keys.
struct Shortcut {
    int command;
    int modifiers; // the sum of Ctrl 8, Shift 4 and Alt 32; must match exactly
    int key;       // a Qt::Key
};

enum ShortcutModifier { ModCtrl = 8, ModShift = 4, ModAlt = 32 };

// Both tables come from the keys of the command catalog (gui/CommandCatalog.h):
// every key, and the keys of the commands whose scope is everywhere.
extern const std::span<const Shortcut> fullShortcuts;
extern const std::span<const Shortcut> undoShortcuts;

// The modifier sum of a key event: Ctrl, Shift and Alt; others are ignored.
int ShortcutModifiers(const QKeyEvent& event);

// The command a key press stands for, if any.
std::optional<int> TranslateShortcut(std::span<const Shortcut> table, const QKeyEvent& event);

// The event a shortcut or a pop-up menu posts to the main window to run a command.
class CCommandEvent : public QEvent {
public:
    static const QEvent::Type type;
    explicit CCommandEvent(int command) : QEvent(type), command(command) {}
    const int command;
};

// Posts the command to the window that holds from.
void PostCommand(QWidget* from, int command);

// Watches key presses of a widget and of everything inside it; a press that is
// a shortcut of the table is consumed and its command posted.
class CShortcutFilter : public QObject {
public:
    CShortcutFilter(std::span<const Shortcut> table, QWidget* watched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QObject* object);

    std::span<const Shortcut> table;
};
