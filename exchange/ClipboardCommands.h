#pragma once

class CDocView;
class COvrelaDoc;
class QClipboard;

// Copy, cut and copy-composite. The clipboard gets the program's layer blocks
// (the internal one at once, the self-contained one on request) and, for other
// programs, a PNG file and a bitmap of the copied area made on request.

// Copies the selected layers; does nothing without a selection.
bool CopyLayers(COvrelaDoc& doc, QClipboard& clipboard);
bool CanCopyLayers(const COvrelaDoc& doc);

// Copies, then deletes the selected layers as one undo step; only while the
// selection holds a layer other than the canvas.
bool CutLayers(COvrelaDoc& doc, CDocView* sender, QClipboard& clipboard);

// The composite of every layer, as a PNG file and a bitmap only.
void CopyComposite(COvrelaDoc& doc, QClipboard& clipboard);

// Before the program ends: whatever it still offers is made now, except the
// internal block, so it can stay on the clipboard after the program.
void RenderClipboardAtExit(QClipboard& clipboard);
