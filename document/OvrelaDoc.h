#pragma once

#include "model/AppMessages.h"
#include "model/UndoBuffer.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Project files end in this; a saved project is named after its picture plus it.
inline const QString projectExtension = QStringLiteral(".ovrelaproj");

class CApplyEffectCache;
class CBitmapHolder;
class CDocView;
class CDocViewLink;
class CUserPrompt;

// What a drag over the program carries, as its entry classified it.
struct CDropState {
    enum Kind { None = 0, Layers = 1, Pictures = 2, Project = 3 };
    int kind = None;
    QString projectPath;
    bool rightButtonDrag = false;
};

// The one open project: the undo buffer whose current snapshot is the project,
// the cache manager holding its pictures, and the effect cache. Every change
// goes through the edit protocol (DoEdit, or BeginEdit ... EndEdit), which
// pushes a snapshot, changes it and tells the views.
class COvrelaDoc {
public:
    COvrelaDoc(CUserPrompt& prompt, qint64 cacheBudgetBytes);
    ~COvrelaDoc();
    COvrelaDoc(const COvrelaDoc&) = delete;
    COvrelaDoc& operator=(const COvrelaDoc&) = delete;

    // Tells every view but the sender. Views attach through a CDocViewLink.
    void UpdateAllViews(CDocView* sender, int hint);
    // After a new project is made or one is opened, as the window program does.
    void InitialUpdateAllViews();

    LayerListPtr Current() const { return undo ? undo->Current() : nullptr; }
    bool IsModified() const { return modified; }
    QString GetTitle() const { return title; }
    // The project file's path; empty for a project never saved or opened.
    QString GetPathName() const { return pathName; }

    void DeleteContents();
    bool OnNewDocument();
    bool OnOpenDocument(const QString& path);
    // Opens a recovery copy of a project with unsaved changes: the project
    // shows as modified, under its own path (empty for one never saved).
    bool OpenRecovery(const QString& recoveryFile, const QString& projectPath);
    // Before New, Open and Exit: false when the user cancels or the save fails.
    bool SaveModified();
    // Save the composite picture and the project beside it (CompositeExport.cpp).
    bool Save();
    bool SaveAs();
    void Serialize(class CArchive& ar);

    // Writes the project file (through a temporary file beside it) and, when
    // that worked, makes it the document's path.
    bool WriteProjectFile(const QString& projectPath);

    // The composite of the whole canvas; nothing when it cannot be made.
    std::shared_ptr<CBitmapHolder> RenderDocumentBitmap(bool& hasTransparency);

    // Starts decoding the project's pictures on every core, back to front, so
    // that the first paint after opening a project finds them ready.
    void PrefetchPictures();

    // A window that can show pictures before they are decoded asks for this:
    // the cache managers then decode large pictures on other threads, this
    // one and every one made for later contents.
    void SetDecodeInBackground(bool on);

    void DoEdit(CDocView* sender, int hint, const std::function<void(CKLayerList&)>& operation);
    // A continuous edit: one undo step however long it lasts. Returns the state
    // to change until EndEdit.
    LayerListPtr BeginEdit(CDocView* sender, int liveEditState);
    void EndEdit(CDocView* sender, int hint);
    // Sets the modified flag by the modified rule and refreshes the title, for
    // a continuous edit that shows its changes as they happen.
    void ApplyModifiedRule();
    void Undo();
    void Redo();
    // The modified flag follows the history again, for an edit still open.
    void RefreshModified();

    // A pointer gesture (a drag on the canvas, a drag out of the layer list)
    // holds on to the current state and the indices of its layers from press
    // to release. While it or a continuous edit is open, commands that change
    // the document or move through its history are refused.
    void OpenGesture() { ++gestures; }
    void CloseGesture() { gestures = std::max(gestures - 1, 0); }
    bool InteractionOpen() const { return editOpen || gestures > 0; }

    CUserPrompt& Prompt() { return prompt; }

    std::shared_ptr<CCacheMan> cacheMan;
    UndoBufferPtr undo;
    std::shared_ptr<CApplyEffectCache> effectCache;
    int32_t liveEdit = 0;
    bool editOpen = false;
    CDropState drop;

    // The frame refreshes its title; the recent-file list learns of opened and
    // saved projects.
    std::function<void()> onTitleChanged;
    std::function<void(const QString&)> onRecentFile;

private:
    friend class CDocViewLink;
    // Calls every attached view; one detached by an earlier call is skipped.
    void ForEachView(const std::function<void(CDocView&)>& call);
    LayerListPtr OpenEdit(CDocView* sender);
    void CloseEdit(CDocView* sender, int hint);
    void MoveInHistory(bool (CUndoBuffer::*step)());
    void SendToViews(AppMessage message);
    void SetModifiedFlag(bool on);
    void SetPath(const QString& path);
    bool FailOpen();
    bool ReadProjectFile(const QString& path);

    CUserPrompt& prompt;
    qint64 cacheBudget;
    bool decodeInBackground = false;
    std::vector<CDocViewLink*> links;
    QString title;
    QString pathName;
    bool modified = false;
    int gestures = 0;
};

// Attaches a view to a document for exactly the link's lifetime. A view holds
// its link as a member, so the document can never call a view that is gone; a
// document that goes first leaves its links detached.
class CDocViewLink {
public:
    CDocViewLink(COvrelaDoc& doc, CDocView& view);
    ~CDocViewLink();
    CDocViewLink(const CDocViewLink&) = delete;
    CDocViewLink& operator=(const CDocViewLink&) = delete;

    // The document, or nothing once it is gone.
    COvrelaDoc* Document() const { return doc; }

private:
    friend class COvrelaDoc;
    COvrelaDoc* doc;
    CDocView& view;
};
