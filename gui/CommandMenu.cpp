#include "gui/CommandMenu.h"

#include "gui/CommandStrings.h"
#include "gui/CommandTable.h"

#include <QCoreApplication>
#include <QMenu>
#include <QStatusTipEvent>

QMenu* CreateCommandMenu(std::span<const CommandMenuItem> items, const CCommandTable& commands,
                         QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const CommandMenuItem& item : items) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setData(item.command);
        const CommandState state = commands.State(item.command);
        action->setEnabled(state.enabled);
        if (state.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        const int command = item.command;
        QObject::connect(action, &QAction::triggered, menu,
                         [&commands, command] { commands.Run(command); });
    }
    ShowCommandPrompts(menu, parent);
    return menu;
}

void ShowCommandPrompts(QMenu* menu, QWidget* owner) {
    const auto show = [owner](const QString& prompt) {
        QStatusTipEvent tip(prompt);
        QCoreApplication::sendEvent(owner, &tip);
    };
    QObject::connect(menu, &QMenu::hovered, owner,
                     [show](QAction* action) { show(CommandPrompt(action->data().toInt())); });
    QObject::connect(menu, &QMenu::aboutToHide, owner, [show] { show({}); });
}
