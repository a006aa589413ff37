#pragma once

#include "gui/Shortcuts.h"

#include <QList>
#include <QWidget>

namespace fixtures {

// A window that records the commands posted to it.
class CommandSink : public QWidget {
public:
    bool event(QEvent* event) override {
        if (event->type() == CCommandEvent::type) {
            commands << static_cast<CCommandEvent*>(event)->command;
            return true;
        }
        return QWidget::event(event);
    }
    QList<int> commands;
};

} // namespace fixtures
