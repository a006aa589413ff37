/*
 * Keeps one handler and an optional enabling rule per command number, and decides in State whether
 * a command may run. Run consults State first, so a disabled or unknown command never reaches its
 * handler.
 */
#include "gui/CommandTable.h"

#include "gui/CommandCatalog.h"

void CCommandTable::Add(int command, Handler handler, UpdateRule rule) {
    entries[command] = Entry{std::move(handler), std::move(rule)};
}

void CCommandTable::Add(int command, std::function<void()> handler, UpdateRule rule) {
    // The wrapper ignores the context, so this handler never learns where the command came from.
    Add(
        command, [handler = std::move(handler)](const CommandContext&) { handler(); },
        std::move(rule));
}

CommandState CCommandTable::State(int command) const {
    const auto found = entries.find(command);
    if (found == entries.end())
        return {false, false};
    const Entry& entry = found->second;
    // No rule means enabled and unchecked. A busy document overrides only enabled, so a checked
    // item keeps its check.
    CommandState state = entry.rule ? entry.rule() : CommandState{};
    const bool changesDocument = DescribeCommand(command).effect == CommandEffect::ChangesDocument;
    if (changesDocument && documentBusy && documentBusy())
        state.enabled = false;
    return state;
}

bool CCommandTable::Run(int command, const CommandContext& context) const {
    const auto found = entries.find(command);
    if (found == entries.end() || !State(command).enabled)
        return false;
    // The handler may replace this table's entries (a command that rebuilds a
    // menu); run a copy.
    const Handler handler = found->second.handler;
    handler(context);
    return true;
}
