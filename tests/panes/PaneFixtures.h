#pragma once

#include "common/LayerFixtures.h"
#include "gui/AppEvents.h"
#include "panes/EditX.h"
#include "panes/FloatingSlider.h"
#include "panes/XSelectColorDialog.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <vector>

namespace fixtures {

// Records the messages the panes' controls send it, with what they carry: a
// field's control and reason, the slider's notification, the colour dialog's
// notification and colour.
class MessageProbe : public QWidget {
public:
    using QWidget::QWidget;
    struct Received {
        unsigned message;
        qintptr first;      // the control, or the notification
        qintptr second = 0; // the reason, or the colour
    };
    bool event(QEvent* event) override {
        if (const auto* commit = PayloadOf<ValueCommitMessage>(event))
            received.push_back({WM_APP_VALUECOMMIT, commit->control, commit->reason});
        else if (const auto* slider = PayloadOf<SliderMessage>(event))
            received.push_back({WM_APP_SLIDERNOTIFY, slider->what});
        else if (const auto* color = PayloadOf<ColorMessage>(event))
            received.push_back({WM_APP_COLORNOTIFY, color->what, qintptr(color->argb)});
        else
            return QWidget::event(event);
        return true;
    }
    // The first values received, in order.
    QList<qintptr> Firsts() const {
        QList<qintptr> list;
        for (const Received& r : received)
            list << r.first;
        return list;
    }
    std::vector<Received> received;
};

} // namespace fixtures
