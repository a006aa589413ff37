/*
 * Implements the line edit that reports committed values to its owner. SetTextSilently holds a
 * CInternalUpdateAnchor on programSet while it writes, and ReportCommit returns early while
 * programSet is above zero, so program writes never reach the owner.
 */
#include "panes/EditX.h"

#include "gui/AppEvents.h"
#include "gui/InternalUpdateAnchor.h"
#include "model/NumberText.h"

#include <optional>

CEditX::CEditX(int controlId, QWidget* parent) : QLineEdit(parent), controlId(controlId) {}

void CEditX::SetTextSilently(const QString& text) {
    CInternalUpdateAnchor anchor(programSet);
    // Cleared before setText, so any handler that runs during the write already sees the field as
    // untouched.
    touched = false;
    setText(text);
}

void CEditX::ReportCommit(CommitReason reason) {
    if (programSet > 0)
        return;
    // A deleted owner reads as null through QPointer, so the report falls back to the parent.
    QObject* receiver = owner ? owner.data() : parent();
    if (!receiver)
        return;
    // While a text change is reported, the owner can tell it from Enter.
    std::optional<CInternalUpdateAnchor> anchor;
    // Only change reports hold the reporting anchor; during an Enter report IsReporting stays
    // false.
    if (reason == COMMIT_CHANGE)
        anchor.emplace(reporting);
    SendAppMessage(receiver, ValueCommitMessage{controlId, reason});
}

int64_t CEditX::GetInteger() const {
    return LeadingInteger(text());
}

double CEditX::GetNumber() const {
    return LeadingNumber(text());
}

void CEditX::SetInteger(int64_t value) {
    SetTextSilently(IntegerText(value));
}

void CEditX::SetNumber(double value) {
    SetTextSilently(DecimalText(value));
}

void CEditX::SetTwoDecimals(double value) {
    SetTextSilently(TwoDecimalText(value));
}

int CEditX::SelectionStart() const {
    // With no selection both ends are the caret, so a caret at 3 gives (3, 3).
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int CEditX::SelectionEnd() const {
    return hasSelectedText() ? selectionEnd() : cursorPosition();
}

void CEditX::SelectRange(int start, int end) {
    const int length = int(text().size());
    start = qBound(0, start, length);
    // Both ends are clamped to the text: with 4 characters, SelectRange(-2, 9) selects 0 to 4.
    end = qBound(0, end, length);
    setSelection(start, end - start);
}

void CEditX::SaveSelection() {
    savedSelStart = SelectionStart();
    savedSelEnd = SelectionEnd();
}

void CEditX::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    touched = false;
}
