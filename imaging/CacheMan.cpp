#include "imaging/CacheMan.h"

#include "imaging/FastPng.h"
#include "imaging/ImageCodec.h"

#include <QFile>

#include <algorithm>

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
    // Stored files are upright already: no orientation step.
    const auto path = store.FindFile(key);
    const auto bytes = path ? ReadImageFileBytes(*path) : std::nullopt;
    if (!bytes)
        return nullptr;
    auto holder = std::make_shared<CBitmapHolder>();
    if (!holder->CopyFrom(DecodeImageData(*bytes).image))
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
    if (!path || !WriteReservedFile(*path, png))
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

QStringList CCacheMan::CachedKeys() const {
    QStringList keys;
    for (const auto& item : items)
        keys.append(item->key);
    return keys;
}
