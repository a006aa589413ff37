#include "imaging/CacheMan.h"

#include "imaging/ExifOrientation.h"
#include "imaging/FastPng.h"
#include "imaging/ImageCodec.h"
#include "imaging/PictureWorkers.h"
#include "imaging/Platform.h"
#include "imaging/ReducedDecode.h"
#include "imaging/SourceFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <system_error>

namespace {

constexpr qint64 bytesPerMegabyte = 1024 * 1024;

// Writes into the file the store reserved for a new name; a file that cannot
// be written completely is removed.
bool WriteReservedFile(const QString& path, const QByteArray& bytes) {
    {
        QFile file(path);
        if (!bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) &&
            file.write(bytes) == bytes.size() && file.flush())
            return true;
    }
    QFile::remove(path);
    return false;
}

// Encodes the picture into the file reserved for it.
bool EncodeIntoReservedFile(const QString& path, const QImage& picture) {
    const QByteArray png = EncodeFastPng(picture);
    QFile file(path);
    if (png.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        return false;
    return file.write(png) == png.size() && file.flush();
}

// Runs a store file's writing on a thread of its own, or here when no thread
// can be made.
template <typename Write> std::shared_future<bool> OnAnotherThread(Write write) {
    try {
        return std::async(std::launch::async, write).share();
    } catch (const std::system_error&) {
        std::promise<bool> done;
        done.set_value(write());
        return done.get_future().share();
    }
}

bool SameKey(const std::shared_ptr<CCacheItem>& item, const QString& key) {
    return item->key.compare(key, Qt::CaseInsensitive) == 0;
}

bool SameKey(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Stand-ins are made before the pictures they stand for.
constexpr int standInPriority = 2;
constexpr int picturePriority = 1;
// Pictures decoded unasked, kept until they are asked for.
constexpr size_t freshAtMost = 4;
// The Exif block of a JPEG lies in its first 64 KiB.
constexpr qint64 headBytes = 65536;

// A picture file decoded on another thread.
struct DecodedFile {
    BitmapPtr holder;
    QByteArray png; // an upright PNG's own bytes, which serve as its store file
};

DecodedFile DecodeAddedFile(const QString& path) {
    DecodedFile decoded;
    decoded.holder = DecodeImageFile(path, &decoded.png);
    return decoded;
}

DecodedFile DecodeStoredFile(const QString& path) {
    QByteArray bytes;
    return {DecodeStoreFile(path, bytes), {}};
}

std::optional<ReducedPicture> DecodeStandIn(const QString& path, int reduction,
                                            const std::shared_ptr<std::atomic<bool>>& cancel) {
    const auto bytes = ReadImageFileBytes(path);
    return bytes ? DecodeReducedJpeg(*bytes, reduction, cancel.get()) : std::nullopt;
}

// A picture that did not decode after its layer was made: transparent, in the
// size its header claimed, so that the project stays whole.
BitmapPtr TransparentPicture(QSize size) {
    QImage picture(size, QImage::Format_ARGB32);
    if (picture.isNull())
        return nullptr;
    picture.fill(Qt::transparent);
    auto holder = std::make_shared<CBitmapHolder>();
    return holder->CopyFrom(std::move(picture)) ? holder : nullptr;
}

} // namespace

struct CCacheMan::Decode {
    QString key;
    QString path; // the picture file added, or the store file
    QSize size;   // the upright size the header claims
    bool added = false;
    QFuture<DecodedFile> picture;
    QFuture<std::optional<ReducedPicture>> standIn;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

CCacheMan::CCacheMan(qint64 budgetBytes)
    : budget(budgetBytes), notifier(std::make_unique<CPictureNotifier>()) {
    store.CreateStore();
}

CCacheMan::~CCacheMan() {
    notifier.reset();
    for (const DecodePtr& decode : decodes) {
        decode->cancel->store(true);
        decode->picture.cancel();
        decode->standIn.cancel();
    }
}

qint64 CCacheMan::BudgetFromMegabytes(qint64 megabytes) {
    return std::max<qint64>(megabytes, 0) * bytesPerMegabyte;
}

BitmapPtr CCacheMan::GetImage(const QString& key) {
    HealStore();
    SettleWrites(false);
    if (const auto decoding = FindDecode(key); decoding != decodes.end())
        return TakeDecoded(*decoding);
    // A picture that arrived unasked is asked for now: the budget decides.
    const auto arrived = std::find_if(fresh.begin(), fresh.end(),
                                      [&](const auto& held) { return SameKey(held.first, key); });
    BitmapPtr held = arrived != fresh.end() ? arrived->second : nullptr;
    if (arrived != fresh.end())
        fresh.erase(arrived);
    const auto found = std::find_if(items.rbegin(), items.rend(),
                                    [&](const auto& item) { return SameKey(item, key); });
    if (found != items.rend()) {
        auto item = *found;
        items.erase(std::next(found).base());
        items.push_back(item);
        return item->holder;
    }
    if (held) {
        Keep(held, key);
        return held;
    }
    if (const std::optional<BitmapPtr> prefetched = prefetcher.Take(key)) {
        if (*prefetched)
            Keep(*prefetched, key);
        return *prefetched;
    }
    FinishWrite(key);
    const auto path = store.FindFile(key);
    QByteArray bytes;
    const BitmapPtr holder = path ? DecodeStoreFile(*path, bytes) : nullptr;
    if (!path) {
        const auto kept = std::find_if(unwritten.begin(), unwritten.end(),
                                       [&](const auto& item) { return SameKey(item, key); });
        return kept != unwritten.end() ? (*kept)->holder : nullptr;
    }
    if (!holder)
        return nullptr;
    Keep(holder, key);
    return holder;
}

BitmapPtr CCacheMan::AddImage(const BitmapPtr& holder, QString& outKey) {
    outKey.clear();
    HealStore();
    // A store file too large to decode again would be of no use.
    if (!holder || !holder->HasBitmap() || !IsDecodableSize(holder->Bitmap().size()))
        return nullptr;
    return StoreInBackground(holder, outKey);
}

BitmapPtr CCacheMan::AddImageFile(const QString& path, QString& outKey) {
    outKey.clear();
    HealStore();
    // An upright PNG decodes to exactly these pixels again, so its own bytes
    // serve as the store file and nothing needs encoding.
    QByteArray png;
    const BitmapPtr holder = DecodeImageFile(path, &png);
    if (!holder)
        return nullptr;
    return png.isEmpty() ? StoreInBackground(holder, outKey) : StoreAndKeep(holder, png, outKey);
}

BitmapPtr CCacheMan::StoreAndKeep(const BitmapPtr& holder, const QByteArray& png, QString& outKey) {
    const auto name = store.NewFileName();
    if (!name)
        return nullptr;
    outKey = *name;
    const auto path = store.FullPath(*name);
    if (!path || !WriteReservedFile(*path, png))
        return nullptr;
    Keep(holder, *name);
    return holder;
}

// The store reserves the new name with an empty file; the encoded picture follows
// from another thread while the picture is already in use.
BitmapPtr CCacheMan::StoreInBackground(const BitmapPtr& holder, QString& outKey) {
    SettleWrites(false);
    const auto name = store.NewFileName();
    if (!name)
        return nullptr;
    outKey = *name;
    const auto path = store.FullPath(*name);
    if (!path)
        return nullptr;
    WriteInBackground(*name, *path, holder->Bitmap());
    Keep(holder, *name);
    return holder;
}

void CCacheMan::WriteInBackground(const QString& key, const QString& path, const QImage& picture) {
    pending.push_back(PendingWrite{key, path, picture, OnAnotherThread([path, picture] {
                                       return EncodeIntoReservedFile(path, picture);
                                   }),
                                   std::nullopt});
}

bool CCacheMan::AddStoreFileFrom(const std::shared_ptr<const CSourceFile>& source, qint64 offset,
                                 qint64 length, QString& outKey) {
    outKey.clear();
    HealStore();
    SettleWrites(false);
    const auto name = store.NewFileName();
    const auto path = name ? store.FullPath(*name) : std::nullopt;
    if (!source || !path)
        return false;
    QBuffer head;
    head.setData(source->Read(offset, std::min(length, headBytes)));
    head.open(QIODevice::ReadOnly);
    CopyInBackground(*name, *path, CopiedPart{source, offset, length, ReadImageSize(head)});
    outKey = *name;
    return true;
}

void CCacheMan::CopyInBackground(const QString& key, const QString& path, const CopiedPart& part) {
    // One copy at a time, in the order the project names them: the first
    // pictures are whole soonest, and the copies never crowd out the
    // interface thread and the decodes.
    lastCopy = OnAnotherThread([path, source = part.source, offset = part.offset,
                                length = part.length, previous = lastCopy]() mutable {
        if (previous.valid())
            previous.wait();
        previous = {};
        const bool copied = source->CopyInto(offset, length, path);
        source.reset(); // the project file closes once no copy needs it
        return copied;
    });
    pending.push_back(PendingWrite{key, path, QImage(), lastCopy, part});
}

void CCacheMan::FinishWrites() {
    for (const DecodePtr& decode : std::vector(decodes)) {
        if (decode->added)
            TakeDecoded(decode);
    }
    SettleWrites(true);
}

bool CCacheMan::WritesPending() const {
    SettleWrites(false);
    return !pending.empty() ||
           std::any_of(decodes.begin(), decodes.end(), [](const auto& d) { return d->added; });
}

void CCacheMan::FinishWrite(const QString& key) const {
    for (const PendingWrite& write : pending) {
        if (write.key.compare(key, Qt::CaseInsensitive) == 0)
            write.written.wait();
    }
    SettleWrites(false);
}

void CCacheMan::SettleWrites(bool wait) const {
    std::erase_if(pending, [&](PendingWrite& write) {
        using namespace std::chrono_literals;
        if (!wait && write.written.wait_for(0s) != std::future_status::ready)
            return false;
        if (write.written.get())
            return true;
        // An incomplete file must not pass for the picture. The store may have
        // been made anew since, and the picture written there already.
        QFile::remove(write.path);
        const bool keptElsewhere =
            store.FindFile(write.key) ||
            std::any_of(unwritten.begin(), unwritten.end(),
                        [&](const auto& item) { return SameKey(item, write.key); });
        auto holder = std::make_shared<CBitmapHolder>();
        if (!keptElsewhere && holder->CopyFrom(std::move(write.picture)))
            unwritten.push_back(std::make_shared<CCacheItem>(
                CCacheItem{holder, write.key, holder->PixelCount() * 4}));
        return true;
    });
}

void CCacheMan::HealStore() {
    if (!store.Vanished())
        return;
    // Every picture still in memory, once: those being written, those kept,
    // and those whose write had failed.
    std::map<QString, std::pair<QString, QImage>> held; // by the key in capitals
    const auto hold = [&](const QString& key, const QImage& picture) {
        held.emplace(key.toUpper(), std::pair{key, picture});
    };
    std::vector<std::pair<QString, CopiedPart>> copies; // copied again from their source
    for (const PendingWrite& write : pending) {
        if (write.copiedFrom)
            copies.emplace_back(write.key, *write.copiedFrom);
        else
            hold(write.key, write.picture);
    }
    for (const auto& item : items)
        hold(item->key, item->holder->Bitmap());
    for (const auto& item : unwritten)
        hold(item->key, item->holder->Bitmap());
    FinishWrites(); // those in the old folder fail now and join the unwritten
    if (!store.Recreate())
        return;
    unwritten.clear();
    for (const auto& [upper, kept] : held) {
        const auto& [key, picture] = kept;
        const auto path = store.FullPath(key);
        if (path && os::CreateNewFile(*path) == 0)
            WriteInBackground(key, *path, picture);
        else
            WriteAgain(key, picture); // remembered as unwritten when it fails
    }
    for (const auto& [key, part] : copies) {
        const auto path = store.FullPath(key);
        if (path && os::CreateNewFile(*path) == 0)
            CopyInBackground(key, *path, part);
    }
}

bool CCacheMan::WriteAgain(const QString& key, const QImage& picture) {
    const auto path = store.FullPath(key);
    const bool written = path && (os::CreateNewFile(*path) == 0 || QFileInfo::exists(*path)) &&
                         EncodeIntoReservedFile(*path, picture);
    if (written)
        return true;
    if (path)
        QFile::remove(*path);
    auto holder = std::make_shared<CBitmapHolder>();
    if (holder->CopyFrom(picture))
        unwritten.push_back(
            std::make_shared<CCacheItem>(CCacheItem{holder, key, holder->PixelCount() * 4}));
    return false;
}

bool CCacheMan::StoreEveryPicture() {
    HealStore();
    FinishWrites();
    const auto retry = std::move(unwritten);
    unwritten.clear();
    for (const auto& item : retry)
        WriteAgain(item->key, item->holder->Bitmap());
    return unwritten.empty();
}

void CCacheMan::Keep(const BitmapPtr& holder, const QString& key) {
    const qint64 size = holder->PixelCount() * 4;
    items.push_back(std::make_shared<CCacheItem>(CCacheItem{holder, key, size}));
    TrimToBudget();
}

void CCacheMan::TrimToBudget() {
    qint64 sum = 0;
    for (const StandInItem& standIn : standIns)
        sum += standIn.picture.sizeInBytes();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        sum += (*it)->size;
        if (sum >= budget) {
            items.erase(items.begin(), it.base());
            return;
        }
    }
}

void CCacheMan::Prefetch(const QStringList& keys) {
    const QStringList cached = CachedKeys();
    qint64 sum = 0;
    for (const QString& key : keys) {
        if (cached.contains(key, Qt::CaseInsensitive) || prefetcher.IsQueued(key) ||
            IsDecoding(key))
            continue;
        // The header tells the size; decoding tells whether the file is good.
        const std::optional<StoreFile> file = FindStoreFile(key);
        if (!file || !IsDecodableSize(file->size))
            continue; // the decoder would refuse it too
        sum += qint64(file->size.width()) * file->size.height() * 4;
        if (sum >= budget)
            return;
        if (background)
            StartDecode(key, file->path, file->size, false, file->ready);
        else
            prefetcher.Queue(key, file->path);
    }
}

void CCacheMan::Release(const QString& key) {
    std::erase_if(items, [&](const auto& item) { return SameKey(item, key); });
}

QStringList CCacheMan::CachedKeys() const {
    QStringList keys;
    for (const auto& item : items)
        keys.append(item->key);
    return keys;
}

std::optional<QSize> CCacheMan::AddPictureFile(const QString& path, QString& outKey) {
    outKey.clear();
    const auto decodeNow = [&]() -> std::optional<QSize> {
        const BitmapPtr holder = AddImageFile(path, outKey);
        return holder ? std::optional(holder->Bitmap().size()) : std::nullopt;
    };
    if (!background)
        return decodeNow();
    // What the header claims decides; a file it does not describe, or a small
    // one, takes the path that reports every failure at once.
    QSize size = ReadImageFileSize(path);
    if (!IsDecodableSize(size) || qint64(size.width()) * size.height() <= backgroundPixels)
        return decodeNow();
    QFile file;
    if (!os::OpenRegularFile(file, path))
        return decodeNow();
    const QByteArray head = file.read(headBytes);
    if (SwapsAxes(ReadExifOrientation(head).value_or(1)))
        size.transpose();
    HealStore();
    const auto name = store.NewFileName();
    if (!name)
        return std::nullopt;
    outKey = *name;
    StartDecode(*name, path, size, true);
    return size;
}

std::optional<CCacheMan::StoreFile> CCacheMan::FindStoreFile(const QString& key) {
    if (background) {
        const auto copying = std::find_if(pending.begin(), pending.end(), [&](const auto& write) {
            return write.copiedFrom && write.copiedFrom->size.isValid() && SameKey(write.key, key);
        });
        if (copying != pending.end())
            return StoreFile{copying->path, copying->copiedFrom->size, copying->written};
    }
    FinishWrite(key); // a file still being written would not decode
    const auto path = store.FindFile(key);
    if (!path)
        return std::nullopt;
    return StoreFile{*path, ReadImageFileSize(*path), {}};
}

void CCacheMan::StartDecode(const QString& key, const QString& path, QSize size, bool added,
                            const std::shared_future<bool>& ready) {
    auto decode = std::make_shared<Decode>();
    decode->key = key;
    decode->path = path;
    decode->size = size;
    decode->added = added;
    if (added) {
        const int reduction = StandInReduction(screenScale);
        decode->standIn = RunOnPictureWorker<std::optional<ReducedPicture>>(
            [path, reduction, cancel = decode->cancel] {
                return DecodeStandIn(path, reduction, cancel);
            },
            standInPriority);
    }
    decode->picture = RunOnPictureWorker<DecodedFile>(
        [path, added, ready, standIn = decode->standIn]() mutable {
            // The stand-in reads on every core and shows first.
            standIn.waitForFinished();
            if (ready.valid() && !ready.get())
                return DecodedFile{}; // the file was never written
            return added ? DecodeAddedFile(path) : DecodeStoredFile(path);
        },
        picturePriority);
    decodes.push_back(decode);
    WatchDecode(decode);
}

// The watchers belong to the notifier, so that nothing is heard once the
// manager is going.
void CCacheMan::WatchDecode(const DecodePtr& decode) {
    if (decode->standIn.isValid()) {
        auto* watcher = new QFutureWatcher<std::optional<ReducedPicture>>(notifier.get());
        QObject::connect(watcher, &QFutureWatcherBase::finished, notifier.get(),
                         [this, decode, watcher] {
                             watcher->deleteLater();
                             TakeStandIn(decode);
                         });
        watcher->setFuture(decode->standIn);
    }
    auto* watcher = new QFutureWatcher<DecodedFile>(notifier.get());
    QObject::connect(watcher, &QFutureWatcherBase::finished, notifier.get(),
                     [this, decode, watcher] {
                         watcher->deleteLater();
                         TakeDecoded(decode);
                     });
    watcher->setFuture(decode->picture);
}

std::vector<CCacheMan::DecodePtr>::iterator CCacheMan::FindDecode(const QString& key) {
    return std::find_if(decodes.begin(), decodes.end(),
                        [&](const DecodePtr& decode) { return SameKey(decode->key, key); });
}

bool CCacheMan::IsDecoding(const QString& key) const {
    return std::any_of(decodes.begin(), decodes.end(),
                       [&](const DecodePtr& decode) { return SameKey(decode->key, key); });
}

void CCacheMan::TakeStandIn(const DecodePtr& decode) {
    const auto reduced = ResultOf(decode->standIn);
    if (!reduced || std::find(decodes.begin(), decodes.end(), decode) == decodes.end())
        return; // none, or the picture itself came first
    DropStandIn(decode->key);
    standIns.push_back({decode->key, reduced->image});
    TrimToBudget();
    Q_EMIT notifier->pictureArrived(decode->key);
}

BitmapPtr CCacheMan::TakeDecoded(const DecodePtr& decode) {
    const auto found = std::find(decodes.begin(), decodes.end(), decode);
    if (found == decodes.end())
        return nullptr;
    decodes.erase(found);
    decode->cancel->store(true); // a stand-in still to come is of no use now
    decode->picture.waitForFinished();
    DecodedFile decoded = ResultOf(decode->picture);
    DropStandIn(decode->key);
    BitmapPtr holder = decoded.holder;
    if (decode->added) {
        holder = TakeAddedPicture(*decode, std::move(decoded.holder), decoded.png);
    } else if (!holder) {
        undecodable.append(decode->key);
    } else {
        HoldFresh(decode->key, holder);
        Keep(holder, decode->key);
    }
    Q_EMIT notifier->pictureArrived(decode->key);
    return holder;
}

BitmapPtr CCacheMan::TakeAddedPicture(const Decode& decode, BitmapPtr holder,
                                      const QByteArray& png) {
    // The layer was made in the size the header claimed; a picture of any
    // other size would not fit it.
    const bool fits = holder && holder->Bitmap().size() == decode.size;
    if (!fits)
        holder = TransparentPicture(decode.size);
    if (!holder)
        return nullptr;
    const auto path = store.FullPath(decode.key);
    if (fits && !png.isEmpty() && path)
        pending.push_back(PendingWrite{
            decode.key, *path, holder->Bitmap(),
            OnAnotherThread([path = *path, png] { return WriteReservedFile(path, png); }),
            std::nullopt});
    else if (path)
        WriteInBackground(decode.key, *path, holder->Bitmap());
    Keep(holder, decode.key);
    HoldFresh(decode.key, holder);
    if (!fits)
        Q_EMIT notifier->pictureFailed(decode.path);
    return holder;
}

void CCacheMan::HoldFresh(const QString& key, const BitmapPtr& holder) {
    fresh.emplace_back(key, holder);
    if (fresh.size() > freshAtMost)
        fresh.erase(fresh.begin());
}

void CCacheMan::DropStandIn(const QString& key) {
    std::erase_if(standIns, [&](const StandInItem& item) { return SameKey(item.key, key); });
}

BitmapPtr CCacheMan::PeekImage(const QString& key) {
    if (!background)
        return GetImage(key);
    SettleWrites(false);
    const auto found = std::find_if(items.rbegin(), items.rend(),
                                    [&](const auto& item) { return SameKey(item, key); });
    if (found != items.rend())
        return GetImage(key); // moves it to the most recently used
    if (std::any_of(fresh.begin(), fresh.end(),
                    [&](const auto& held) { return SameKey(held.first, key); }))
        return GetImage(key);
    if (IsDecoding(key) || undecodable.contains(key, Qt::CaseInsensitive))
        return nullptr;
    if (prefetcher.IsQueued(key))
        return GetImage(key);
    const std::optional<StoreFile> file = FindStoreFile(key);
    if (!file || !IsDecodableSize(file->size) ||
        qint64(file->size.width()) * file->size.height() <= backgroundPixels)
        return GetImage(key);
    StartDecode(key, file->path, file->size, false, file->ready);
    return nullptr;
}

QImage CCacheMan::StandIn(const QString& key) const {
    const auto found = std::find_if(standIns.begin(), standIns.end(), [&](const StandInItem& item) {
        return SameKey(item.key, key);
    });
    return found != standIns.end() ? found->picture : QImage();
}

BitmapPtr CCacheMan::HeldImage(const QString& key) const {
    const auto found = std::find_if(items.rbegin(), items.rend(),
                                    [&](const auto& item) { return SameKey(item, key); });
    return found != items.rend() ? (*found)->holder : nullptr;
}
