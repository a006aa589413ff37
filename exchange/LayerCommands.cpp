/*
 * Carries out the layer-stack commands. Almost every change goes through doc.DoEdit with an update
 * hint; SelectAll is the exception, changing the current list directly and only notifying the
 * views. New fill layers and image layers enter through AddLayer. The pivot commands set pivotMode
 * and pivotPlaced together.
 */
#include "exchange/LayerCommands.h"

#include "document/OvrelaDoc.h"
#include "imaging/ImageCodec.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/UserPrompt.h"

#include <QCoreApplication>
#include <QFileInfo>

void AddLayer(COvrelaDoc& doc, CDocView* sender, const LayerPtr& layer) {
    doc.DoEdit(sender, HINT_ALL, [&](CKLayerList& list) {
        list.selection.clear();
        // The last index is the front of the stack, and the new layer's index replaces the whole
        // selection.
        list.layers.push_back(layer);
        list.selection.push_back(uint32_t(list.layers.size() - 1));
    });
}

bool AddImageFile(COvrelaDoc& doc, CDocView* sender, const QString& path) {
    // The wait state ends before any message is shown, so the message box does not appear under a
    // wait cursor.
    doc.Prompt().BeginWait();
    const ImageLayerPtr layer = CreateImageLayer(doc.cacheMan, nullptr, path);
    doc.Prompt().EndWait();
    if (!layer) {
        doc.Prompt().ShowMessage(QCoreApplication::translate("LayerCommands", "%1を開けません。")
                                     .arg(QFileInfo(path).absoluteFilePath()),
                                 CUserPrompt::Ok, CUserPrompt::NoIcon);
        return false;
    }
    AddLayer(doc, sender, layer);
    return true;
}

void AddFillLayer(COvrelaDoc& doc, CDocView* sender, bool ellipse) {
    auto layer = std::make_shared<CKLayerF>(doc.cacheMan);
    layer->width = 100;
    layer->height = 100;
    layer->color = 0x80000000;
    layer->ellipse = ellipse;
    AddLayer(doc, sender, layer);
}

bool CanReorder(const COvrelaDoc& doc) {
    const LayerListPtr list = doc.Current();
    // Without a current list, nothing can be reordered.
    return list && list->CanReorder();
}

void DeleteSelected(COvrelaDoc& doc, CDocView* sender) {
    if (CanReorder(doc))
        doc.DoEdit(sender, HINT_ALL, [](CKLayerList& list) { list.DeleteSelected(); });
}

void BringToFront(COvrelaDoc& doc, CDocView* sender) {
    // Reordering passes HINT_STRUCTURE, where deleting passes HINT_ALL.
    if (CanReorder(doc))
        doc.DoEdit(sender, HINT_STRUCTURE, [](CKLayerList& list) { list.BringToFront(); });
}

void SendToBack(COvrelaDoc& doc, CDocView* sender) {
    if (CanReorder(doc))
        doc.DoEdit(sender, HINT_STRUCTURE, [](CKLayerList& list) { list.SendToBack(); });
}

void SelectAll(COvrelaDoc& doc, CDocView* sender) {
    const LayerListPtr list = doc.Current();
    if (!list)
        return;
    // This changes the current list outside DoEdit, so views are told only of a selection change
    // and no undo step is made.
    list->SelectAll();
    doc.UpdateAllViews(sender, HINT_SELECTION);
}

void TogglePivot(COvrelaDoc& doc, CDocView* sender) {
    doc.DoEdit(sender, HINT_ALL, [](CKLayerList& list) {
        list.pivotMode = !list.pivotMode;
        // Clearing pivotPlaced makes the next press place the pivot again, whichever way the mode
        // was toggled.
        list.pivotPlaced = false;
    });
}

void SetPivotAt(COvrelaDoc& doc, CDocView* sender, QPoint at) {
    doc.DoEdit(sender, HINT_ALL, [at](CKLayerList& list) {
        list.pivotMode = true;
        // The integer point is handed to SetPivotPoint as float coordinates.
        list.SetPivotPoint({float(at.x()), float(at.y())});
    });
}

void ReleasePivot(COvrelaDoc& doc, CDocView* sender) {
    doc.DoEdit(sender, HINT_ALL, [](CKLayerList& list) {
        list.pivotMode = false;
        list.pivotPlaced = false;
    });
}

bool IsPivotMode(const COvrelaDoc& doc) {
    const LayerListPtr list = doc.Current();
    return list && list->pivotMode;
}

QString ImageFileFilter() {
    QStringList patterns;
    for (const QString& extension : imageFileExtensions)
        patterns << QStringLiteral("*.") + extension;
    // For example, the extensions png and jpg give "*.png;*.jpg", which fills both %1 places in
    // the translated text.
    const QString list = patterns.join(QLatin1Char(';'));
    return QCoreApplication::translate("LayerCommands",
                                       "画像ファイル(%1) | %1 | すべてのファイル(*.*) | *||")
        .arg(list);
}
