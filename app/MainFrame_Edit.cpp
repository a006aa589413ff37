// The document's commands: undo and redo, the layer commands and the clipboard.
#include "app/MainFrame.h"

#include "document/OvrelaDoc.h"
#include "exchange/ClipboardCommands.h"
#include "exchange/Import.h"
#include "exchange/LayerCommands.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "model/UserPrompt.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

QClipboard& Clipboard() {
    return *QGuiApplication::clipboard();
}

} // namespace

void CMainFrame::AddDocumentCommands() {
    // The table calls this to learn whether the document has an interaction open.
    commands.SetDocumentBusy([this] { return doc.InteractionOpen(); });
    commands.Add(
        ID_EDIT_UNDO, [this] { doc.Undo(); },
        [this] {
            // Undo and redo stay disabled while the document has no undo stack; neither is ever
            // checked.
            return CommandState{doc.undo && doc.undo->CanUndo(), false};
        });
    commands.Add(
        ID_EDIT_REDO, [this] { doc.Redo(); },
        [this] {
            return CommandState{doc.undo && doc.undo->CanRedo(), false};
        });

    commands.Add(ID_ADD_IMAGE_FILE, [this] {
        // A cancelled dialog gives no path, and nothing is added.
        if (const std::optional<QString> path = doc.Prompt().AskOpenFileName(ImageFileFilter()))
            AddImageFile(doc, nullptr, *path);
    });
    commands.Add(ID_ADD_RECT_FILL, [this] { AddFillLayer(doc, nullptr, false); });
    commands.Add(ID_ADD_ELLIPSE_FILL, [this] { AddFillLayer(doc, nullptr, true); });
    // One rule serves delete, front and back, and cut also uses CanReorder, so these four enable
    // together.
    const auto whenReorderable = [this] { return CommandState{CanReorder(doc), false}; };
    commands.Add(
        ID_EDIT_CLEAR, [this] { DeleteSelected(doc, nullptr); }, whenReorderable);
    commands.Add(
        ID_BRING_TO_FRONT, [this] { BringToFront(doc, nullptr); }, whenReorderable);
    commands.Add(
        ID_SEND_TO_BACK, [this] { SendToBack(doc, nullptr); }, whenReorderable);
    commands.Add(ID_EDIT_SELECT_ALL, [this] { SelectAll(doc, nullptr); });
    AddClipboardCommands();
    commands.Add(
        ID_PIVOT, [this] { TogglePivot(doc, nullptr); },
        [this] {
            // Pivot is always enabled; its check mark follows the document's pivot mode.
            return CommandState{true, IsPivotMode(doc)};
        });
}

void CMainFrame::AddClipboardCommands() {
    // Asking another program what it offers takes a round trip: ask only when
    // the clipboard changes, not for every update of the menus.
    canPaste = CanPaste(Clipboard().mimeData());
    // The answer is read once for the first menus, then again on each dataChanged.
    connect(&Clipboard(), &QClipboard::dataChanged, this,
            [this] { canPaste = CanPaste(Clipboard().mimeData()); });

    commands.Add(
        ID_EDIT_COPY, [this] { CopyLayers(doc, Clipboard()); },
        [this] {
            return CommandState{CanCopyLayers(doc), false};
        });
    commands.Add(
        ID_EDIT_CUT, [this] { CutLayers(doc, nullptr, Clipboard()); },
        [this] {
            return CommandState{CanReorder(doc), false};
        });
    commands.Add(ID_COPY_COMPOSITE, [this] { CopyComposite(doc, Clipboard()); });
    // canPaste is the cached answer, so a menu update asks the clipboard nothing.
    const auto whenPastable = [this] { return CommandState{canPaste, false}; };
    commands.Add(
        ID_EDIT_PASTE, [this] { PasteFromClipboard(std::nullopt); }, whenPastable);
    // The canvas's menu pastes toward the point it opened at.
    commands.Add(
        ID_EDIT_PASTE_HERE,
        [this](const CommandContext& context) { PasteFromClipboard(context.docPoint); },
        whenPastable);
}

void CMainFrame::PasteFromClipboard(std::optional<QPoint> at) {
    const QMimeData* data = Clipboard().mimeData();
    // Nothing happens when the clipboard offers no data.
    if (!data)
        return;
    doc.Prompt().BeginWait();
    // at is the document point from the canvas menu, or none for the plain paste; the wait state
    // is shown around the paste alone.
    Paste(doc, nullptr, *data, at);
    doc.Prompt().EndWait();
}
