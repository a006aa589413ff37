// The document's commands: saving, undo and redo, and the layer commands.
#include "app/MainFrame.h"

#include "document/OvrelaDoc.h"
#include "exchange/LayerCommands.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "model/UserPrompt.h"

void CMainFrame::AddDocumentCommands() {
    commands.Add(ID_FILE_SAVE, [this] { doc.Save(); });
    commands.Add(ID_FILE_SAVE_AS, [this] { doc.SaveAs(); });
    commands.Add(
        ID_EDIT_UNDO, [this] { doc.Undo(); },
        [this] {
            return CommandState{doc.undo && doc.undo->CanUndo(), false};
        });
    commands.Add(
        ID_EDIT_REDO, [this] { doc.Redo(); },
        [this] {
            return CommandState{doc.undo && doc.undo->CanRedo(), false};
        });

    commands.Add(ID_ADD_IMAGE_FILE, [this] {
        if (const std::optional<QString> path = doc.Prompt().AskOpenFileName(ImageFileFilter()))
            AddImageFile(doc, nullptr, *path);
    });
    commands.Add(ID_ADD_RECT_FILL, [this] { AddFillLayer(doc, nullptr, false); });
    commands.Add(ID_ADD_ELLIPSE_FILL, [this] { AddFillLayer(doc, nullptr, true); });
    const auto whenReorderable = [this] { return CommandState{CanReorder(doc), false}; };
    commands.Add(
        ID_EDIT_CLEAR, [this] { DeleteSelected(doc, nullptr); }, whenReorderable);
    commands.Add(
        ID_BRING_TO_FRONT, [this] { BringToFront(doc, nullptr); }, whenReorderable);
    commands.Add(
        ID_SEND_TO_BACK, [this] { SendToBack(doc, nullptr); }, whenReorderable);
    commands.Add(ID_EDIT_SELECT_ALL, [this] { SelectAll(doc, nullptr); });
    commands.Add(
        ID_PIVOT, [this] { TogglePivot(doc, nullptr); },
        [this] {
            return CommandState{true, IsPivotMode(doc)};
        });
}
