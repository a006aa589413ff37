#pragma once

#include "common/LayerFixtures.h"
#include "gui/AppEvents.h"
#include "panes/EditX.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <any>
#include <vector>

namespace fixtures {

// Records the program's messages it receives, as (message, wParam, lParam).
class MessageProbe : public QWidget {
public:
    using QWidget::QWidget;
    struct Received {
        unsigned message;
        qintptr wParam;
        std::any lParam;
    };
    bool event(QEvent* event) override {
        if (const unsigned message = CAppEvent::MessageOf(event)) {
            const auto* app = static_cast<CAppEvent*>(event);
            received.push_back({message, app->wParam, app->lParam});
            return true;
        }
        return QWidget::event(event);
    }
    // The wParams received, in order.
    QList<qintptr> WParams() const {
        QList<qintptr> list;
        for (const Received& r : received)
            list << r.wParam;
        return list;
    }
    std::vector<Received> received;
};

} // namespace fixtures
