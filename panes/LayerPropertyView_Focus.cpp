// The property pane's keyboard: Enter commits, and undo returns the focus and
// the caret to where they were before the keystroke that made the step.

#include "panes/LayerPropertyView.h"

#include "panes/EditX.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CLayerPropertyView::RouteFieldEvent(CEditX* edit, QEvent* event) {
    if (!IsUserInput(event->type()))
        return false;
    // The caret before the keystroke, for the undo step the keystroke may make.
    if (!edit->IsProgramSetting()) {
        edit->SaveSelection();
        edit->touched = true;
    }
    // Enter commits again and never reaches a default button.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edit->ReportCommit(COMMIT_ENTER);
            return true;
        }
    }
    return false;
}

void CLayerPropertyView::SaveFocus() {
    QWidget* focus = QApplication::focusWidget();
    const LayerListPtr state = doc.Current();
    if (!focus || !state || !isAncestorOf(focus))
        return;
    state->focusWindow = focus;
    if (auto* edit = qobject_cast<CEditX*>(focus)) {
        // A step made by typing remembers the caret as it was before the keystroke.
        const bool typing = edit->IsReporting() && edit->touched;
        state->editSelStart = typing ? edit->savedSelStart : edit->SelectionStart();
        state->editSelEnd = typing ? edit->savedSelEnd : edit->SelectionEnd();
    }
}

void CLayerPropertyView::RestoreFocus() {
    const LayerListPtr state = doc.Current();
    auto* focus = state ? qobject_cast<QWidget*>(state->focusWindow.data()) : nullptr;
    if (!focus || !isAncestorOf(focus))
        return;
    focus->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<CEditX*>(focus))
        edit->SelectRange(state->editSelStart, state->editSelEnd);
}

void CLayerPropertyView::OnEditBegin() {
    HoldSelected();
}
