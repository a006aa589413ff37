#pragma once

#include "imaging/BitmapHolder.h"
#include "imaging/PictureNotifier.h"
#include "imaging/Prefetcher.h"
#include "imaging/TempStore.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <optional>
#include <vector>

class CSourceFile;

// One decoded picture kept in memory under its key. size counts 4 bytes a
// pixel, whatever the source format.
struct CCacheItem {
    BitmapPtr holder;
    QString key;
    qint64 size = 0;
};

// Every picture of a document lives as a PNG file in the document's temporary
// store, named by its key; the manager keeps the most recently used pictures
// decoded, while their sizes add up to less than the budget. Keys compare
// without regard to case. Holders the manager drops stay alive for as long as
// anyone else holds them. A picture that has to be encoded is written on
// another thread, so that it can be shown at once; the store is handed out
// only once every such file is complete. A picture whose file could not be
// written stays in memory until a later write succeeds, and a store whose
// folder vanished is made anew and refilled with the pictures still in memory,
// so that nothing the manager still holds is ever lost.
//
// A window that can show a picture before it is decoded has large pictures
// decoded on other threads (SetDecodeInBackground): AddPictureFile and
// PeekImage then return at once, reduced copies stand in for JPEG photos
// meanwhile, and the notifier tells when a picture has arrived. GetImage
// still always gives the picture itself, waiting for its decode if need be.
// The reduced copies count toward the budget like the pictures.
class CCacheMan {
public:
    // Makes the manager with a new store. A store that cannot be made leaves a
    // manager whose adds fail and whose keys find nothing.
    explicit CCacheMan(qint64 budgetBytes);
    // Drops the decodes still waiting; those under way end unheard.
    ~CCacheMan();
    CCacheMan(const CCacheMan&) = delete;
    CCacheMan& operator=(const CCacheMan&) = delete;

    // The budget for the setting "ImageCacheSizeInMB", in 64 bits so that 4096
    // and more work; negative settings give an empty budget.
    static qint64 BudgetFromMegabytes(qint64 megabytes);

    // The decoded picture of a key: from memory, else decoded again from the
    // store file. Nothing when the file is missing or does not decode.
    BitmapPtr GetImage(const QString& key);

    // Writes a decoded picture to the store under a new key, which outKey is set
    // to, and keeps it. Nothing when its file cannot be made.
    BitmapPtr AddImage(const BitmapPtr& holder, QString& outKey);

    // Decodes a picture file, turns it upright by its orientation tag and adds it
    // like AddImage. A PNG that needs no turning is stored as its own bytes.
    // Nothing when the file cannot be read, decoded or written.
    BitmapPtr AddImageFile(const QString& path, QString& outKey);

    // Takes the picture file lying at offset .. offset + length of source (a
    // project being opened) under a new key, which outKey is set to; its bytes
    // are copied into the store on another thread. Whatever reads the store
    // file waits for the copy. In background mode the size comes from the
    // source's header at once and a decode asked for meanwhile begins as soon
    // as the copy is done. False when no store file can be reserved.
    bool AddStoreFileFrom(const std::shared_ptr<const CSourceFile>& source, qint64 offset,
                          qint64 length, QString& outKey);

    // Drops the least recently used pictures from the first one at which the
    // sizes, summed from the most recent, reach the budget. The reduced copies
    // standing in for pictures count first.
    void TrimToBudget();

    // Waits for the files still being written, and for the pictures being
    // decoded that have no file yet. A picture whose file could not be written
    // stays in memory, its incomplete file removed at once, and its key names
    // no file until a later write succeeds.
    void FinishWrites();

    // Whether a store file is still being written, or a picture whose file is
    // still to come is being decoded; answers at once.
    bool WritesPending() const;

    // With on, pictures past backgroundPixels are decoded on other threads
    // (AddPictureFile, PeekImage, Prefetch); off, every call decodes at once.
    void SetDecodeInBackground(bool on) { background = on; }
    bool DecodesInBackground() const { return background; }
    // Pictures up to this many pixels decode quickly enough to be decoded at
    // once even in background mode.
    static constexpr qint64 backgroundPixels = 2'000'000;
    // The zoom the pictures are shown at, which chooses how far a stand-in
    // is reduced.
    void SetScreenScale(double scale) { screenScale = scale; }

    // Adds a picture file and gives its upright size. In background mode a
    // large picture is read only as far as its header now: its key is made
    // and its size returned at once, while a reduced copy to stand in for it
    // (for a JPEG) and then the picture itself are decoded on other threads,
    // and the notifier tells when each has arrived. Should the picture then
    // not decode, a transparent picture of its size takes its place and the
    // notifier tells that too. Otherwise the same as AddImageFile. Nothing
    // when the file cannot be read or its header makes no sense.
    std::optional<QSize> AddPictureFile(const QString& path, QString& outKey);

    // The picture of key when the manager has it now. Otherwise nothing; in
    // background mode a large picture then starts decoding on another thread
    // (once) and the notifier tells when it has arrived, while a small one,
    // or any outside background mode, is decoded at once as GetImage does.
    // A picture whose background decode failed gives nothing here; GetImage
    // tries it again.
    BitmapPtr PeekImage(const QString& key);
    // The reduced copy standing in for the picture of key until the picture
    // itself arrives; null when there is none.
    QImage StandIn(const QString& key) const;
    // Whether the picture of key is being decoded on another thread.
    bool IsDecoding(const QString& key) const;
    CPictureNotifier& Notifier() { return *notifier; }

    // Before a save: every picture the manager holds gets its store file. A
    // vanished store is made anew, writes under way are waited for, and those
    // that failed are tried again. True when every held picture has its file.
    bool StoreEveryPicture();

    // Starts decoding the stored pictures of keys that are not in memory on
    // every core, in the order given, and returns at once; GetImage of such a
    // key takes the decoded picture, waiting for it if need be. Only as many are
    // taken as fit the budget together, and only a few are decoded ahead of
    // their GetImage at any time. Rendering a composite uses it, and so can
    // the window program after opening a project. In background mode the
    // pictures are decoded as PeekImage decodes them, and announced.
    void Prefetch(const QStringList& keys);

    // Lets go of the picture of key: its memory is freed as soon as no one else
    // holds it, and the next GetImage decodes the store file again.
    void Release(const QString& key);

    CTempStore& GetStore() {
        FinishWrites();
        return store;
    }
    // For the store's identity and names: the files of pictures still being
    // decoded are not waited for.
    const CTempStore& GetStore() const {
        SettleWrites(true);
        return store;
    }
    qint64 Budget() const { return budget; }
    // Keys of the pictures held in memory, least recently used first.
    QStringList CachedKeys() const;
    // The picture of key if it is held in memory, else nothing: never decodes,
    // never touches the store or the order of use, so it may run at every
    // pointer move.
    BitmapPtr HeldImage(const QString& key) const;

private:
    // Where a store file being copied comes from.
    struct CopiedPart {
        std::shared_ptr<const CSourceFile> source;
        qint64 offset = 0;
        qint64 length = 0;
        QSize size; // the size the picture's header claims; invalid when unread
    };
    // A store file being written on another thread: encoded from the picture,
    // which is the file's content should its writing fail, or copied.
    struct PendingWrite {
        QString key;
        QString path; // in the folder the store had when the write began
        QImage picture;
        std::shared_future<bool> written;
        std::optional<CopiedPart> copiedFrom;
    };
    // The store file of a key, the size its header claims, and what has to
    // end before it can be read (nothing to wait for when invalid).
    struct StoreFile {
        QString path;
        QSize size;
        std::shared_future<bool> ready;
    };

    // A picture being decoded on another thread, and the stand-in for it.
    struct Decode;
    using DecodePtr = std::shared_ptr<Decode>;
    // A reduced copy standing in for a picture.
    struct StandInItem {
        QString key;
        QImage picture;
    };

    BitmapPtr StoreAndKeep(const BitmapPtr& holder, const QByteArray& png, QString& outKey);
    // Starts decoding path on other threads for key; added pictures get their
    // store file once decoded.
    void StartDecode(const QString& key, const QString& path, QSize size, bool added,
                     const std::shared_future<bool>& ready = {});
    void WatchDecode(const DecodePtr& decode);
    std::vector<DecodePtr>::iterator FindDecode(const QString& key);
    // Takes a decode's stand-in once it has arrived, unless the picture came first.
    void TakeStandIn(const DecodePtr& decode);
    // Takes a decoded picture in, waiting for it if need be; nothing when it
    // was taken already.
    BitmapPtr TakeDecoded(const DecodePtr& decode);
    BitmapPtr TakeAddedPicture(const Decode& decode, BitmapPtr holder, const QByteArray& png);
    void DropStandIn(const QString& key);
    // Keeps a decoded picture that arrived unasked until it is asked for,
    // also when the budget would drop it at once.
    void HoldFresh(const QString& key, const BitmapPtr& holder);
    BitmapPtr StoreInBackground(const BitmapPtr& holder, QString& outKey);
    // Encodes the picture into the file reserved for key on another thread.
    void WriteInBackground(const QString& key, const QString& path, const QImage& picture);
    // Makes a vanished store anew and writes into it every picture still held.
    void HealStore();
    // Writes a picture that is only in memory into the store again, now.
    bool WriteAgain(const QString& key, const QImage& picture);
    // Copies a part of a source file into the file reserved for key on another thread.
    void CopyInBackground(const QString& key, const QString& path, const CopiedPart& part);
    // The store file of key; one still being copied is not waited for in
    // background mode when its size is known.
    std::optional<StoreFile> FindStoreFile(const QString& key);
    // Waits for the file of key alone, should it still be being written.
    void FinishWrite(const QString& key) const;
    void Keep(const BitmapPtr& holder, const QString& key);
    // Takes in the writes that have ended, or with wait all of them.
    void SettleWrites(bool wait) const;

    CTempStore store;
    qint64 budget;
    std::vector<std::shared_ptr<CCacheItem>> items;
    // After the store: writes end before the store's folder goes.
    mutable std::vector<PendingWrite> pending;
    std::shared_future<bool> lastCopy; // the copy the next one waits for
    mutable std::vector<std::shared_ptr<CCacheItem>> unwritten;
    CPrefetcher prefetcher; // goes first, before the files it reads

    bool background = false;
    double screenScale = 1;
    std::vector<DecodePtr> decodes;
    std::vector<StandInItem> standIns;
    std::vector<std::pair<QString, BitmapPtr>> fresh;
    QStringList undecodable; // background decodes that failed
    // Goes first: nothing is heard of the decodes once the manager is going.
    std::unique_ptr<CPictureNotifier> notifier;
};

using CacheManPtr = std::shared_ptr<CCacheMan>;
