#include "imaging/CacheMan.h"

#include "imaging/FastPng.h"
#include "imaging/ImageCodec.h"
#include "imaging/Platform.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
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

std::future<bool> EncodeOnAnotherThread(const QString& path, const QImage& picture) {
    try {
        return std::async(std::launch::async, EncodeIntoReservedFile, path, picture);
    } catch (const std::system_error&) {
        std::promise<bool> done;
        done.set_value(EncodeIntoReservedFile(path, picture));
        return done.get_future();
    }
}

bool SameKey(const std::shared_ptr<CCacheItem>& item, const QString& key) {
    return item->key.compare(key, Qt::CaseInsensitive) == 0;
}

} // namespace

CCacheMan::CCacheMan(qint64 budgetBytes) : budget(budgetBytes) {
    store.CreateStore();
}

qint64 CCacheMan::BudgetFromMegabytes(qint64 megabytes) {
    return std::max<qint64>(megabytes, 0) * bytesPerMegabyte;
}

BitmapPtr CCacheMan::GetImage(const QString& key) {
    HealStore();
    SettleWrites(false);
    const auto found = std::find_if(items.rbegin(), items.rend(),
                                    [&](const auto& item) { return SameKey(item, key); });
    if (found != items.rend()) {
        auto item = *found;
        items.erase(std::next(found).base());
        items.push_back(item);
        return item->holder;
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
    pending.push_back(PendingWrite{key, path, picture, EncodeOnAnotherThread(path, picture)});
}

void CCacheMan::FinishWrites() const {
    SettleWrites(true);
}

bool CCacheMan::WritesPending() const {
    SettleWrites(false);
    return !pending.empty();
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
    for (const PendingWrite& write : pending)
        hold(write.key, write.picture);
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
        if (cached.contains(key, Qt::CaseInsensitive) || prefetcher.IsQueued(key))
            continue;
        FinishWrite(key); // a file still being written would not decode
        const auto path = store.FindFile(key);
        if (!path)
            continue;
        // The header tells the size; decoding tells whether the file is good.
        const QSize size = ReadImageFileSize(*path);
        if (!IsDecodableSize(size))
            continue; // the decoder would refuse it too
        sum += qint64(size.width()) * size.height() * 4;
        if (sum >= budget)
            return;
        prefetcher.Queue(key, *path);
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

BitmapPtr CCacheMan::HeldImage(const QString& key) const {
    const auto found = std::find_if(items.rbegin(), items.rend(),
                                    [&](const auto& item) { return SameKey(item, key); });
    return found != items.rend() ? (*found)->holder : nullptr;
}
