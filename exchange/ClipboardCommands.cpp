/*
 * Puts the program's layer data on the clipboard for copy, cut and copy-composite. Each command
 * builds a CLayerMimeData from a clone of the current state and hands it to setMimeData, which in
 * Qt takes ownership.
 */
#include "exchange/ClipboardCommands.h"

#include "document/CompositeExport.h"
#include "document/OvrelaDoc.h"
#include "exchange/LayerCommands.h"
#include "exchange/LayerMimeData.h"
#include "model/UserPrompt.h"

#include <QClipboard>

#include <memory>

bool CanCopyLayers(const COvrelaDoc& doc) {
    const LayerListPtr list = doc.Current();
    return list && !list->selection.empty();
}

bool CopyLayers(COvrelaDoc& doc, QClipboard& clipboard) {
    if (!CanCopyLayers(doc))
        return false;
    // A clone, so later edits of the document do not change what was copied.
    clipboard.setMimeData(new CLayerMimeData(doc.cacheMan, doc.Current()->Clone(),
                                             CLayerMimeData::LayersAndPictures));
    return true;
}

bool CutLayers(COvrelaDoc& doc, CDocView* sender, QClipboard& clipboard) {
    // CanReorder is checked first, so nothing reaches the clipboard when the cut could not delete.
    if (!CanReorder(doc) || !CopyLayers(doc, clipboard))
        return false;
    DeleteSelected(doc, sender);
    return true;
}

bool CopyComposite(COvrelaDoc& doc, QClipboard& clipboard) {
    const LayerListPtr all = doc.Current()->Clone();
    // Every index is selected so that the composite covers all layers.
    for (int i = 0; i < all->Count(); ++i)
        all->selection.push_back(uint32_t(i));
    // Held in a unique_ptr so that it is freed on the refusal path; release hands it to the
    // clipboard.
    auto data = std::make_unique<CLayerMimeData>(doc.cacheMan, all, CLayerMimeData::PicturesOnly);
    if (!data->OffersPictures()) {
        doc.Prompt().ShowMessage(CannotCreatePictureText(), CUserPrompt::Ok, CUserPrompt::NoIcon);
        return false;
    }
    clipboard.setMimeData(data.release());
    return true;
}

// The clipboard gets RenderAll's result in place of the program's own object.
void RenderClipboardAtExit(QClipboard& clipboard) {
    // While the clipboard holds the program's own data it hands back that object.
    if (const auto* offered = dynamic_cast<const CLayerMimeData*>(clipboard.mimeData()))
        clipboard.setMimeData(offered->RenderAll());
}
