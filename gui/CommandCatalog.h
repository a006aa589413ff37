#pragma once

#include "gui/CommandTable.h"

#include <QString>

#include <array>
#include <span>

// Every command of the program described once: what its menu items, toolbar
// button, status bar and keys show and how it affects the document. Who
// answers a command and when it is enabled stays with its owner (the command
// table); menus, the toolbar and the shortcut tables are all built from here.

// The drawn picture of a command's toolbar button (gui/VectorIcon.h).
enum class CommandGlyph {
    None,
    Save,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    AddPicture,
    AddRect,
    AddEllipse,
    Pivot,
    Ruler,
    Snap,
};

// A key with its modifiers (ShortcutModifier sum, see gui/Shortcuts.h); key 0: none.
struct KeyChord {
    int modifiers = 0;
    int key = 0;
};

// Where a command's keys work: in the canvas, its bar and the layer list, or
// also in the text fields of the property pane, whose own editing keys (copy,
// paste, delete) must win there.
enum class KeyScope { Layers, Everywhere };

struct CommandDescription {
    int id = 0;
    // The texts are Japanese in UTF-8, marked with QT_TRANSLATE_NOOP("Command", ...)
    // and translated by the functions below.
    // The menu item's text with its mnemonic; the main menu adds the first
    // key's name after a tab.
    const char* text = nullptr;
    // The status bar's text while the item or button is under the pointer.
    const char* prompt = nullptr;
    // The toolbar button's tooltip.
    const char* tooltip = nullptr;
    CommandGlyph glyph = CommandGlyph::None;
    // The first key is the one menus name.
    std::array<KeyChord, 2> keys{};
    KeyScope scope = KeyScope::Layers;
    CommandEffect effect = CommandEffect::ReadsOnly;
    // The menu item shows a check mark while the command's state says so.
    bool checkable = false;
};

std::span<const CommandDescription> CommandCatalog();
// The command's description; an empty one (id 0) for numbers not described.
const CommandDescription& DescribeCommand(int command);

// The texts as menus show them: without keys (context menus) or with the
// first key's name after a tab (the main menu); empty for commands without.
QString CommandText(int command);
QString CommandTextWithKey(int command);
QString CommandPrompt(int command);
QString CommandTooltip(int command);
// "Ctrl+S", "Delete": a key as menus name it.
QString KeyName(KeyChord chord);
