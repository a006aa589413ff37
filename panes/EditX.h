#pragma once

#include "gui/AppEvents.h"

#include <QLineEdit>
#include <QPointer>

#include <cstdint>

// Why a field reports its value: the user pressed Enter, or its text changed.
enum CommitReason : int {
    COMMIT_ENTER = 2,
    COMMIT_CHANGE = 4,
};

struct ValueCommitMessage {
    static constexpr AppMessage message = WM_APP_VALUECOMMIT;
    int control = 0;
    CommitReason reason = COMMIT_CHANGE;
};

// A single-line field the program can fill without the fill counting as the
// user's change, and that reports a committed value to its owner with a
// ValueCommitMessage (the control id and the CommitReason). The
// owner decides when to report: the property pane reports every text change
// and Enter; the dialogs handle their text changes themselves.
class CEditX : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditX(int controlId, QWidget* parent = nullptr);

    int ControlId() const { return controlId; }
    // The window told of commits; the parent when none is set.
    void SetOwner(QObject* owner) { this->owner = owner; }

    // Sets the text without reporting it and clears touched.
    virtual void SetTextSilently(const QString& text);
    // Tells the owner, unless the program is setting the text.
    void ReportCommit(CommitReason reason);

    bool IsProgramSetting() const { return programSet > 0; }
    bool IsReporting() const { return reporting > 0; }

    // The number the text starts with (see NumberText.h); 0 when it starts
    // with none.
    int64_t GetInteger() const;
    double GetNumber() const;
    void SetInteger(int64_t value);    // "%d"
    void SetNumber(double value);      // "%f"
    void SetTwoDecimals(double value); // "%.2f"

    // The selection as (start, end), the caret at end when nothing is selected.
    int SelectionStart() const;
    int SelectionEnd() const;
    void SelectRange(int start, int end);

    // Set by the owner when the user's key or mouse reaches the field; cleared
    // when the field gets the focus and whenever the program sets the text.
    bool touched = false;
    // The selection the owner saved before the user's last keystroke.
    int savedSelStart = 0;
    int savedSelEnd = 0;
    void SaveSelection();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    int controlId;
    QPointer<QObject> owner;
    int programSet = 0;
    int reporting = 0;
};
