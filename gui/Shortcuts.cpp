/*
 * Turns the command catalog's key chords into two flat shortcut tables at start-up and matches key
 * presses against them. CShortcutFilter installs itself on a widget and on everything inside it,
 * and translates key presses through its table. On a match it swallows the key and posts a
 * CCommandEvent to the top-level window, which runs the command later. When several rows match,
 * the first row in table order wins.
 */
#include "gui/Shortcuts.h"

#include "gui/CommandCatalog.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

#include <vector>

namespace {

// The keys of the commands whose scope reaches as far as asked.
std::vector<Shortcut> KeysOf(bool everywhereOnly) {
    std::vector<Shortcut> table;
    for (const CommandDescription& command : CommandCatalog()) {
        if (everywhereOnly && command.scope != KeyScope::Everywhere)
            continue;
        // Each command gives up to two rows, one per non-zero key; key 0 marks an unused slot.
        for (const KeyChord& chord : command.keys) {
            if (chord.key)
                table.push_back({command.id, chord.modifiers, chord.key});
        }
    }
    return table;
}

// Built during static initialisation of this file, before the spans below, which only point into
// these vectors.
const std::vector<Shortcut> fullTable = KeysOf(false);
const std::vector<Shortcut> undoTable = KeysOf(true);

} // namespace

const std::span<const Shortcut> fullShortcuts(fullTable);
const std::span<const Shortcut> undoShortcuts(undoTable);

// Registered once, so every CCommandEvent carries the same event type, which no other registered
// type uses.
const QEvent::Type CCommandEvent::type = QEvent::Type(QEvent::registerEventType());

int ShortcutModifiers(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers();
    // Example: Ctrl+Shift gives 8 | 4 = 12. That matches only rows whose modifiers are exactly 12,
    // not a plain Ctrl row.
    return (held & Qt::ControlModifier ? ModCtrl : 0) | (held & Qt::ShiftModifier ? ModShift : 0) |
           (held & Qt::AltModifier ? ModAlt : 0);
}

std::optional<int> TranslateShortcut(std::span<const Shortcut> table, const QKeyEvent& event) {
    // Only presses count, and a held key's auto-repeat also arrives as presses.
    if (event.type() != QEvent::KeyPress)
        return std::nullopt;
    const int modifiers = ShortcutModifiers(event);
    for (const Shortcut& shortcut : table) {
        if (shortcut.key == event.key() && shortcut.modifiers == modifiers)
            return shortcut.command;
    }
    return std::nullopt;
}

void PostCommand(QWidget* from, int command) {
    // postEvent takes ownership of the event and delivers it later, after the key handling has
    // returned.
    QCoreApplication::postEvent(from->window(), new CCommandEvent(command));
}

CShortcutFilter::CShortcutFilter(std::span<const Shortcut> table, QWidget* watched)
    : QObject(watched), table(table) {
    Watch(watched);
}

void CShortcutFilter::Watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        Watch(child);
}

bool CShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
    // Children added later (a list's editor, a rebuilt form) are watched too.
    if (event->type() == QEvent::ChildAdded)
        Watch(static_cast<QChildEvent*>(event)->child());
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto command = TranslateShortcut(table, *static_cast<QKeyEvent*>(event));
    if (!command)
        return false;
    PostCommand(static_cast<QWidget*>(watched), *command);
    // Returning true consumes the press, so the focused widget never sees it.
    return true;
}
