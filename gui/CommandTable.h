#pragma once

#include <QPoint>

#include <functional>
#include <map>
#include <optional>

// Whether a command can run now, and whether its menu item shows a check.
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// Where a command was asked for: a context menu of the canvas gives the
// document point it opened at (paste here, pivot here).
struct CommandContext {
    std::optional<QPoint> docPoint;
};

// What a command does to the document, as the command catalog describes it:
// commands that change it or move through its history wait while a drag or
// another continuous edit holds on to its current state.
enum class CommandEffect { ReadsOnly, ChangesDocument };

// Who answers each command: a handler and the rule that says whether it is
// enabled. Menus, the toolbar, context menus and shortcuts all run commands
// through this table, so one rule governs every way of reaching a command;
// what a command shows is described in gui/CommandCatalog.h.
class CCommandTable {
public:
    using Handler = std::function<void(const CommandContext&)>;
    using UpdateRule = std::function<CommandState()>;

    // Without a rule the command is always enabled. A later entry for the same
    // command replaces the earlier one.
    void Add(int command, Handler handler, UpdateRule rule = {});
    // The same for a command that needs no context.
    void Add(int command, std::function<void()> handler, UpdateRule rule = {});
    bool Has(int command) const { return entries.count(command) != 0; }

    // While this says the document is busy, every command the catalog says
    // changes it is disabled.
    void SetDocumentBusy(std::function<bool()> busy) { documentBusy = std::move(busy); }

    // A command nobody answers is disabled.
    CommandState State(int command) const;

    // Runs the command when it is enabled now; returns whether it ran.
    bool Run(int command, const CommandContext& context = {}) const;

private:
    struct Entry {
        Handler handler;
        UpdateRule rule;
    };
    std::map<int, Entry> entries;
    std::function<bool()> documentBusy;
};
