#pragma once

class CDocView;
class COvrelaDoc;
class QClipboard;

// Copy, cut and copy-composite. The clipboard gets the program's layer blocks
// (the internal one at once, the self-contained one on request) and, for other
// programs, a PNG file and a bitmap of the copied area made on request.

// Copies the selected layers; does nothing without a selection. The pictures
// for other programs are left out when the copied area would pass the pixel
// memory ceiling; the layers are offered all the same.
bool CopyLayers(COvrelaDoc& doc, QClipboard& clipboard);
bool CanCopyLayers(const COvrelaDoc& doc);

// Copies, then deletes the selected layers as one undo step; only while the
// selection holds a layer other than the canvas.
bool CutLayers(COvrelaDoc& doc, CDocView* sender, QClipboard& clipboard);

// The composite of every layer, as a PNG file and bitmaps only. A composite
// past the pixel memory ceiling is refused with the program's message before
// anything of its size is made, and the clipboard stays as it was.
bool CopyComposite(COvrelaDoc& doc, QClipboard& clipboard);

// Before the program ends: whatever it still offers is made now, except the
// internal block, so it can stay on the clipboard after the program.
void RenderClipboardAtExit(QClipboard& clipboard);
