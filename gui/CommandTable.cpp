#include "gui/CommandTable.h"

void CCommandTable::Add(int command, Handler handler, UpdateRule rule) {
    entries[command] = Entry{std::move(handler), std::move(rule)};
}

CommandState CCommandTable::State(int command) const {
    const auto found = entries.find(command);
    if (found == entries.end())
        return {false, false};
    return found->second.rule ? found->second.rule() : CommandState{};
}

bool CCommandTable::Run(int command) const {
    const auto found = entries.find(command);
    if (found == entries.end() || !State(command).enabled)
        return false;
    // The handler may replace this table's entries (a command that rebuilds a
    // menu); run a copy.
    const Handler handler = found->second.handler;
    handler();
    return true;
}
