#include "imaging/CacheMan.h"

#include "imaging/FastPng.h"
#include "imaging/ImageCodec.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace {

constexpr qint64 bytesPerMegabyte = 1024 * 1024;

// Store files are never overwritten: a name given out twice fails the write.
bool WriteNewFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return false;
    }
    return true;
}

} // namespace

CCacheMan::CCacheMan(qint64 budgetBytes) : budget(budgetBytes) {
    store.CreateStore();
}

qint64 CCacheMan::BudgetFromMegabytes(qint64 megabytes) {
    return std::max<qint64>(megabytes, 0) * bytesPerMegabyte;
}

BitmapPtr CCacheMan::GetImage(const QString& key) {
    const auto found = std::find_if(items.rbegin(), items.rend(), [&](const auto& item) {
        return item->key.compare(key, Qt::CaseInsensitive) == 0;
    });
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
    const auto path = store.FindFile(key);
    QByteArray bytes;
    const BitmapPtr holder = path ? DecodeStoreFile(*path, bytes) : nullptr;
    if (!holder)
        return nullptr;
    Keep(holder, key);
    return holder;
}

BitmapPtr CCacheMan::AddImage(const BitmapPtr& holder, QString& outKey) {
    outKey.clear();
    // A store file too large to decode again would be of no use.
    if (!holder || !holder->HasBitmap() || !IsDecodableSize(holder->Bitmap().size()))
        return nullptr;
    return StoreAndKeep(holder, EncodeFastPng(holder->Bitmap()), outKey);
}

BitmapPtr CCacheMan::AddImageFile(const QString& path, QString& outKey) {
    outKey.clear();
    // An upright PNG decodes to exactly these pixels again, so its own bytes
    // serve as the store file and nothing needs encoding.
    QByteArray png;
    const BitmapPtr holder = DecodeImageFile(path, &png);
    if (!holder)
        return nullptr;
    return StoreAndKeep(holder, png.isEmpty() ? EncodeFastPng(holder->Bitmap()) : png, outKey);
}

BitmapPtr CCacheMan::StoreAndKeep(const BitmapPtr& holder, const QByteArray& png, QString& outKey) {
    const auto name = store.NewFileName();
    if (!name)
        return nullptr;
    outKey = *name;
    const auto path = store.FullPath(*name);
    if (png.isEmpty() || !path || !WriteNewFile(*path, png))
        return nullptr;
    Keep(holder, *name);
    return holder;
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
        const auto path = store.FindFile(key);
        if (!path)
            continue;
        // The header tells the size; decoding tells whether the file is good.
        const QSize size = QImageReader(*path).size();
        sum += qint64(qMax(size.width(), 0)) * qMax(size.height(), 0) * 4;
        if (sum >= budget)
            return;
        prefetcher.Queue(key, *path);
    }
}

void CCacheMan::Release(const QString& key) {
    std::erase_if(
        items, [&](const auto& item) { return item->key.compare(key, Qt::CaseInsensitive) == 0; });
}

QStringList CCacheMan::CachedKeys() const {
    QStringList keys;
    for (const auto& item : items)
        keys.append(item->key);
    return keys;
}
