/*
 * Holds one project's layer history, picture cache and effect cache, and the views attached to it
 * through self-registering link objects. Edits go through OpenEdit and CloseEdit: the current
 * state is pushed onto the undo buffer and the operation changes the copy. Afterwards the other
 * views are told, and the modified flag is worked out again from the undo buffer. Loading reads
 * into a new store and history and takes them only when the whole file was read. Saving writes
 * through a save file and puts the history's saved mark back when the write fails.
 */
#include "document/OvrelaDoc.h"

#include "imaging/CacheMan.h"
#include "imaging/Platform.h"
#include "imaging/SourceFile.h"
#include "model/Archive.h"
#include "model/DocView.h"
#include "model/FileErrors.h"
#include "model/UserPrompt.h"
#include "render/ApplyEffectCache.h"
#include "render/Compositor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

QString Untitled() {
    return QCoreApplication::translate("COvrelaDoc", "無題");
}

bool HasProjectExtension(const QString& path) {
    return path.right(projectExtension.size()).compare(projectExtension, Qt::CaseInsensitive) == 0;
}

} // namespace

COvrelaDoc::COvrelaDoc(CUserPrompt& prompt, qint64 cacheBudgetBytes)
    : prompt(prompt), cacheBudget(cacheBudgetBytes), title(Untitled()) {}

// Each link still attached is cut loose, so that a link outliving the document does not try to
// remove itself from a list that no longer exists.
COvrelaDoc::~COvrelaDoc() {
    for (CDocViewLink* link : links)
        link->doc = nullptr;
}

CDocViewLink::CDocViewLink(COvrelaDoc& doc, CDocView& view) : doc(&doc), view(view) {
    doc.links.push_back(this);
}

// A link removes itself only while its document is alive; the document's destructor has set doc to
// null otherwise.
CDocViewLink::~CDocViewLink() {
    if (doc)
        std::erase(doc->links, this);
}

void COvrelaDoc::ForEachView(const std::function<void(CDocView&)>& call) {
    // A view may close others, or itself, while it is being told.
    const std::vector<CDocViewLink*> attached = links;
    // The loop runs over a copy, and each link is looked up again in the live list before the
    // call, so that a view detached by an earlier call is skipped instead of being reached through
    // a dangling pointer.
    for (CDocViewLink* link : attached) {
        if (std::find(links.begin(), links.end(), link) != links.end())
            call(link->view);
    }
}

void COvrelaDoc::UpdateAllViews(CDocView* sender, int hint) {
    ForEachView([&](CDocView& view) {
        if (&view != sender)
            view.OnUpdate(sender, hint);
    });
}

void COvrelaDoc::InitialUpdateAllViews() {
    ForEachView([](CDocView& view) { view.OnInitialUpdate(); });
}

void COvrelaDoc::SendToViews(AppMessage message) {
    ForEachView([&](CDocView& view) { view.OnAppMessage(message); });
}

void COvrelaDoc::SetModifiedFlag(bool on) {
    modified = on;
    if (onTitleChanged)
        onTitleChanged();
}

void COvrelaDoc::SetPath(const QString& path) {
    pathName = path;
    // The title is the file name alone; an empty path gives the untitled text and does not reach
    // the recent-file callback.
    title = path.isEmpty() ? Untitled() : QFileInfo(path).fileName();
    if (!path.isEmpty() && onRecentFile)
        onRecentFile(path);
}

void COvrelaDoc::DeleteContents() {
    // Every part is built new: the undo buffer shares the new cache manager, and an empty layer
    // list becomes the history's first state. The modified flag is set without the title callback;
    // callers follow with SetModifiedFlag.
    cacheMan = std::make_shared<CCacheMan>(cacheBudget);
    cacheMan->SetDecodeInBackground(decodeInBackground);
    undo = std::make_shared<CUndoBuffer>(cacheMan);
    effectCache = std::make_shared<CApplyEffectCache>();
    undo->Reset(std::make_shared<CKLayerList>(cacheMan));
    editOpen = false;
    modified = false;
}

bool COvrelaDoc::OnNewDocument() {
    DeleteContents();
    SetPath(QString());
    SetModifiedFlag(false);
    return true;
}

bool COvrelaDoc::OnOpenDocument(const QString& path) {
    if (!HasProjectExtension(path)) {
        prompt.ShowMessage(
            QCoreApplication::translate(
                "COvrelaDoc", "拡張子.ovrelaproj以外のファイルはプロジェクトとして開けません。"),
            CUserPrompt::Ok, CUserPrompt::Exclamation);
        return FailOpen();
    }
    if (!ReadProjectFile(path))
        return FailOpen();
    // The absolute path is stored, so the title and the recent files get the same name however the
    // path was given.
    SetPath(QFileInfo(path).absoluteFilePath());
    SetModifiedFlag(false);
    UpdateAllViews(nullptr, HINT_ALL);
    return true;
}

bool COvrelaDoc::OpenRecovery(const QString& recoveryFile, const QString& projectPath) {
    if (!ReadProjectFile(recoveryFile))
        return FailOpen();
    // Not an opening of the project's file: the recent files stay as they are.
    pathName = projectPath.isEmpty() ? QString() : QFileInfo(projectPath).absoluteFilePath();
    title = projectPath.isEmpty() ? Untitled() : QFileInfo(projectPath).fileName();
    // Here pathName and title are set directly, not through SetPath, so the recovery file's name
    // never reaches the recent-file callback.
    undo->savedIndex = -1; // what is on disk is not this state
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, HINT_ALL);
    return true;
}

bool COvrelaDoc::ReadProjectFile(const QString& path) {
    int error = 0;
    const int fd = os::OpenForReading(path, error);
    if (fd < 0) {
        prompt.ShowMessage(FileErrorText(error, QFileInfo(path).absoluteFilePath()),
                           CUserPrompt::Ok, CUserPrompt::Exclamation);
        return false;
    }
    QFile file;
    // The archive buffers; a second buffer in QFile would only copy twice.
    file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    // The contents are cleared before reading, so a failed read leaves an emptied document;
    // callers then go through FailOpen.
    DeleteContents();
    SetModifiedFlag(true);
    if (file.size() == 0)
        return true; // an empty file is an empty project
    try {
        CArchive ar(file, CArchive::Load);
        ar.pictureSource = CSourceFile::Share(fd);
        Serialize(ar);
        return true;
    } catch (const CArchiveException& e) {
        prompt.ShowMessage(
            e.cause == CArchiveException::EndOfFile
                ? QCoreApplication::translate("COvrelaDoc", "予期しないファイル形式です。")
                : QCoreApplication::translate("COvrelaDoc",
                                              "ドキュメントを開くことに失敗しました。"),
            CUserPrompt::Ok, CUserPrompt::Exclamation);
        return false;
    }
}

// The document is reset to a new untitled one and every view is told, so no view keeps showing the
// layers of the failed file. It always returns false, so callers can return its result.
bool COvrelaDoc::FailOpen() {
    title = Untitled();
    OnNewDocument();
    UpdateAllViews(nullptr, HINT_ALL);
    return false;
}

void COvrelaDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        undo->SerializeUndo(ar);
        return;
    }
    // Read into a new store and history; the document takes them only when the
    // whole file was read.
    auto newCacheMan = std::make_shared<CCacheMan>(cacheBudget);
    newCacheMan->SetDecodeInBackground(decodeInBackground);
    auto newUndo = std::make_shared<CUndoBuffer>(newCacheMan);
    newUndo->SerializeUndo(ar);
    // The swap is reached only when SerializeUndo returned without throwing; an exception leaves
    // the current store and history in place.
    cacheMan = std::move(newCacheMan);
    undo = std::move(newUndo);
    effectCache = std::make_shared<CApplyEffectCache>();
}

bool COvrelaDoc::WriteProjectFile(const QString& projectPath) {
    // Storing may move the history's saved mark, so it is remembered here and restored when the
    // file is not written.
    const int savedBefore = undo->savedIndex;
    QSaveFile file(projectPath);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (written) {
        try {
            CArchive ar(file, CArchive::Store);
            Serialize(ar);
            ar.Flush();
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed or thrown write leaves the old project file intact.
            written = file.commit();
        } catch (const CArchiveException&) {
            written = false;
        }
    }
    if (!written) {
        undo->savedIndex = savedBefore; // the file on disk is still the old one
        prompt.ShowMessage(
            QCoreApplication::translate("COvrelaDoc", "プロジェクトをファイルに保存できません。"),
            CUserPrompt::Ok, CUserPrompt::Exclamation);
        return false;
    }
    SetPath(QFileInfo(projectPath).absoluteFilePath());
    // The flag follows the undo buffer instead of being cleared, so the project counts as modified
    // whenever the buffer reports a change.
    SetModifiedFlag(undo->IsModified());
    return true;
}

bool COvrelaDoc::SaveModified() {
    if (!modified)
        return true;
    // Yes returns the result of the save. No lets the caller go on without saving. Cancel, or any
    // other answer, returns false so the caller stops.
    switch (prompt.ShowMessage(QCoreApplication::translate("COvrelaDoc", "変更を保存しますか？"),
                               CUserPrompt::YesNoCancel, CUserPrompt::Question)) {
    case CUserPrompt::AnswerYes:
        return Save();
    case CUserPrompt::AnswerNo:
        return true;
    default:
        return false;
    }
}

LayerListPtr COvrelaDoc::OpenEdit(CDocView* sender) {
    // The focus window is cleared, and every view is asked to save its focus, before the state is
    // pushed, so the focus is remembered against the state the edit starts from.
    Current()->focusWindow = nullptr;
    SendToViews(WM_APP_SAVEFOCUS);
    // PushState returns the state the edit changes; the earlier one stays in the history for undo.
    LayerListPtr state = undo->PushState();
    if (sender)
        sender->OnAppMessage(WM_APP_EDITBEGIN);
    return state;
}

void COvrelaDoc::CloseEdit(CDocView* sender, int hint) {
    if (sender)
        sender->OnAppMessage(WM_APP_EDITEND);
    // Geometry still pending on any layer is cleared once the edit is over.
    for (const LayerPtr& layer : Current()->layers) {
        if (layer->HasPendingGeometry())
            layer->ClearPendingGeometry();
    }
    UpdateAllViews(sender, hint);
    ApplyModifiedRule();
}

void COvrelaDoc::DoEdit(CDocView* sender, int hint,
                        const std::function<void(CKLayerList&)>& operation) {
    LayerListPtr state = OpenEdit(sender);
    operation(*state);
    CloseEdit(sender, hint);
}

// BeginEdit leaves the edit open, with liveEdit set, until EndEdit closes it; each call must be
// paired with EndEdit, unlike DoEdit, which closes its own edit.
LayerListPtr COvrelaDoc::BeginEdit(CDocView* sender, int liveEditState) {
    LayerListPtr state = OpenEdit(sender);
    liveEdit = liveEditState;
    editOpen = true;
    return state;
}

void COvrelaDoc::EndEdit(CDocView* sender, int hint) {
    CloseEdit(sender, hint);
    liveEdit = 0;
    editOpen = false;
}

void COvrelaDoc::ApplyModifiedRule() {
    SetModifiedFlag(undo->IsModified());
}

// Undo and redo at the ends of the history still tell the views and give the
// focus back, so the panes stay in step either way.
void COvrelaDoc::MoveInHistory(bool (CUndoBuffer::*step)()) {
    Current()->focusWindow = nullptr;
    SendToViews(WM_APP_SAVEFOCUS);
    (undo.get()->*step)();
    UpdateAllViews(nullptr, HINT_ALL);
    SetModifiedFlag(undo->IsModified());
    SendToViews(WM_APP_RESTOREFOCUS);
}

void COvrelaDoc::RefreshModified() {
    if (undo)
        SetModifiedFlag(undo->IsModified());
}

void COvrelaDoc::Undo() {
    MoveInHistory(&CUndoBuffer::Undo);
}

void COvrelaDoc::Redo() {
    MoveInHistory(&CUndoBuffer::Redo);
}

BitmapPtr COvrelaDoc::RenderDocumentBitmap(bool& hasTransparency) {
    return ::RenderDocumentBitmap(Current(), cacheMan, effectCache, hasTransparency);
}

void COvrelaDoc::SetDecodeInBackground(bool on) {
    decodeInBackground = on;
    if (cacheMan)
        cacheMan->SetDecodeInBackground(on);
}

void COvrelaDoc::PrefetchPictures() {
    // Prefetching runs only when both a cache manager and a current state exist; it is passed the
    // picture keys of the current layer list.
    if (cacheMan && Current())
        cacheMan->Prefetch(PictureKeys(*Current(), false));
}
