#pragma once

#include "exchange/Import.h"
#include "model/UserPrompt.h"

#include <functional>

class QAction;
class QDropEvent;
class QMenu;
class QWidget;

// The question after a drag with the right button: "ここにコピー(&C)",
// "ここに移動(&M)" or "キャンセル". An effect that is not allowed is not offered;
// cancel always is.
QMenu* CreateDropEffectMenu(bool copyAllowed, bool moveAllowed, QWidget* parent);

// The effect an item of that menu stands for; none for cancel or no item.
DropEffect DropEffectOf(const QAction* chosen);

// Shows the question at the pointer and waits for the answer; dismissing the
// menu cancels.
DropEffect AskDropEffect(QWidget* owner, bool copyAllowed, bool moveAllowed);

// The wait cursor while a drop imports, from when it is known to go ahead.
class CDropWait {
public:
    explicit CDropWait(CUserPrompt& prompt) : prompt(prompt) {}
    ~CDropWait() {
        if (on)
            prompt.EndWait();
    }
    CDropWait(const CDropWait&) = delete;
    CDropWait& operator=(const CDropWait&) = delete;
    void Begin() {
        if (!on)
            prompt.BeginWait();
        on = true;
    }

private:
    CUserPrompt& prompt;
    bool on = false;
};

bool CtrlHeld(const QDropEvent& event);

// Tells the drag what a drop here would do.
void AnswerDrag(QDropEvent& event, int effect);

// What a drop on a window of the main frame needs: the question after a right
// drag through ask (the wait cursor begins once it is answered), the point
// dropped pictures go toward, a project file opened by the frame.
DropActions FrameDropActions(QWidget& target, CDropWait& wait,
                             const std::function<int(bool moveAllowed)>& ask,
                             std::optional<QPoint> placeAt = std::nullopt);
