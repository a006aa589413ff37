/*
 * Implements CUserPrompt with Qt dialogs parented on the window given to SetParent. Message boxes
 * translate the prompt's icon and button enums into QMessageBox values and the clicked button back
 * into an Answer. File dialogs get their filters from QtNameFilters. Progress is shown by a
 * window-modal QProgressDialog that the returned object owns and that appears only once work
 * outlasts progressDelayMs.
 */
#include "gui/WidgetPrompt.h"

#include "gui/ApplicationTitle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>

namespace {

// Any icon other than Exclamation or Question shows none.
QMessageBox::Icon BoxIcon(CUserPrompt::Icon icon) {
    switch (icon) {
    case CUserPrompt::Exclamation:
        return QMessageBox::Warning;
    case CUserPrompt::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// Any result other than Yes, No or Cancel, Ok included, counts as AnswerOk.
CUserPrompt::Answer AnswerOf(int button) {
    switch (button) {
    case QMessageBox::Yes:
        return CUserPrompt::AnswerYes;
    case QMessageBox::No:
        return CUserPrompt::AnswerNo;
    case QMessageBox::Cancel:
        return CUserPrompt::AnswerCancel;
    default:
        return CUserPrompt::AnswerOk;
    }
}

// Any button set not listed gets a single Ok.
QMessageBox::StandardButtons ButtonsOf(CUserPrompt::Buttons buttons) {
    switch (buttons) {
    case CUserPrompt::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case CUserPrompt::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case CUserPrompt::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

// Work shorter than this shows no dialog.
constexpr int progressDelayMs = 200;
// The bar's range: a share of 0.25 becomes 250.
constexpr int progressSteps = 1000;

class CDialogProgress : public CUserPrompt::Progress {
public:
    CDialogProgress(const QString& text, QWidget* parent)
        : dialog(text, QCoreApplication::translate("WidgetPrompt", "中止"), 0, progressSteps,
                 parent) {
        dialog.setWindowTitle(applicationTitle);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(progressDelayMs);
        // With auto close and reset off, reaching 1000 leaves the dialog shown at full until the
        // owning object is destroyed.
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setValue(0);
    }

    // Shares outside 0 to 1 are clamped, so 1.3 shows 1000. Once cancelled the value is no longer
    // set, and false tells the caller to stop.
    bool Update(double share) override {
        if (!dialog.wasCanceled())
            dialog.setValue(qBound(0, int(share * progressSteps), progressSteps));
        return !dialog.wasCanceled();
    }

private:
    QProgressDialog dialog;
};

} // namespace

// Example: "Pictures (*.png;*.jpg)|*.png;*.jpg|All|*.*||" gives "Pictures (*.png *.jpg)" and "All
// (*.*)". The pair after that is empty on both sides and ends the loop, and an unpaired trailing
// part is ignored.
QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Strips a parenthesised pattern list already at the label's end, so the patterns are not
    // shown twice.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (label.isEmpty() && patterns.isEmpty())
            break;
        label.remove(trailingPatterns);
        filters << QStringLiteral("%1 (%2)").arg(label,
                                                 patterns.split(QLatin1Char(';')).join(u' '));
    }
    return filters;
}

CUserPrompt::Answer CWidgetPrompt::ShowMessage(const QString& text, Buttons buttons, Icon icon) {
    // Messages break lines as "\r\n"; a label wants a plain line feed.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(BoxIcon(icon), applicationTitle, shown, ButtonsOf(buttons), parent);
    return AnswerOf(box.exec());
}

std::optional<QString> CWidgetPrompt::AskSaveFileName(const SaveDialog& dialog) {
    QFileDialog box(parent);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    // A save writes a picture and a project beside it; the document asks once
    // about both (AskReplace), the dialog would ask about the picture alone.
    box.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtNameFilters(dialog.filter);
    box.setNameFilters(filters);
    // filterIndex counts from 1; outside the list the dialog keeps its default filter.
    if (dialog.filterIndex >= 1 && dialog.filterIndex <= filters.size())
        box.selectNameFilter(filters[dialog.filterIndex - 1]);
    box.setDefaultSuffix(dialog.defaultExtension);
    box.selectFile(dialog.initialName);
    // Cancelling, or accepting with nothing selected, gives nothing.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return std::nullopt;
    return box.selectedFiles().first();
}

std::optional<QString> CWidgetPrompt::AskOpenFileName(const QString& filter) {
    QFileDialog box(parent);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setNameFilters(QtNameFilters(filter));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return std::nullopt;
    return box.selectedFiles().first();
}

// Qt stacks override cursors, so each BeginWait needs its own EndWait.
void CWidgetPrompt::BeginWait() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CWidgetPrompt::EndWait() {
    QApplication::restoreOverrideCursor();
}

// The dialog lives exactly as long as the returned object.
std::unique_ptr<CUserPrompt::Progress> CWidgetPrompt::BeginProgress(const QString& text) {
    return std::make_unique<CDialogProgress>(text, parent);
}
