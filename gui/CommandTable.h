#pragma once

#include <functional>
#include <map>

// Whether a command can run now, and whether its menu item shows a check.
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// Who answers each command: a handler and the rule that says whether it is
// enabled. Menus, the toolbar, context menus and shortcuts all run commands
// through this table, so one rule governs every way of reaching a command.
class CCommandTable {
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<CommandState()>;

    // Without a rule the command is always enabled. A later entry for the same
    // command replaces the earlier one.
    void Add(int command, Handler handler, UpdateRule rule = {});
    bool Has(int command) const { return entries.count(command) != 0; }

    // A command nobody answers is disabled.
    CommandState State(int command) const;

    // Runs the command when it is enabled now; returns whether it ran.
    bool Run(int command) const;

private:
    struct Entry {
        Handler handler;
        UpdateRule rule;
    };
    std::map<int, Entry> entries;
};
