/*
 * Reads and decodes store files into bitmap holders, and runs those decodes ahead of need on the
 * prefetcher's own pool. Queue adds entries under the mutex, and StartWaiting hands waiting ones
 * to workers, counting them in started up to the limit. Decode fills an entry and wakes waiters on
 * decoded. Take removes the entry, blocks until its decode ends, then frees the slot and starts
 * the next. Spare file buffers pass between decodes under the same lock.
 */
#include "imaging/Prefetcher.h"

#include "imaging/FastPng.h"
#include "imaging/ImageCodec.h"
#include "imaging/MemoryCeiling.h"
#include "imaging/Platform.h"

#include <QFile>
#include <QThread>

#include <algorithm>

namespace {

// Reads a whole store file into bytes. Memory they already hold is reused: a
// fresh buffer costs more in first touches than the reading itself.
bool ReadStoreFile(const QString& path, QByteArray& bytes) {
    QFile file(path);
    // A file larger than the pixel memory ceiling is refused before any buffer is made for it.
    if (!file.open(QIODevice::ReadOnly) || file.size() > PixelMemoryCeiling())
        return false;
    const qint64 size = file.size();
    // Only a buffer that is too small is replaced; a larger one keeps its capacity, and the resize
    // just sets its length.
    if (bytes.capacity() < size) {
        bytes = QByteArray(size, Qt::Uninitialized);
        os::AdviseHugePages(bytes.data(), size_t(size));
    }
    bytes.resize(size);
    return file.read(bytes.data(), size) == size;
}

} // namespace

BitmapPtr DecodeStoreFile(const QString& path, QByteArray& bytes) {
    return ReadStoreFile(path, bytes) ? DecodeStoreBytes(bytes) : nullptr;
}

BitmapPtr DecodeStoreBytes(const QByteArray& bytes) {
    QImage picture = DecodeFastPng(bytes);
    if (picture.isNull())
        picture = DecodeImageData(bytes).image;
    auto holder = std::make_shared<CBitmapHolder>();
    if (!holder->CopyFrom(std::move(picture)))
        return nullptr;
    return holder;
}

struct CPrefetcher::Entry {
    enum class State { Waiting, Decoding, Decoded };

    QString key;
    QString path;
    State state = State::Waiting;
    BitmapPtr picture;
};

CPrefetcher::CPrefetcher() : limit(std::max(1, QThread::idealThreadCount())) {
    workers.setMaxThreadCount(limit);
}

CPrefetcher::~CPrefetcher() {
    {
        const std::lock_guard lock(mutex);
        // Decoding entries stay; waitForDone has to follow, since each running Decode still locks
        // this object's mutex.
        std::erase_if(entries,
                      [](const EntryPtr& entry) { return entry->state == Entry::State::Waiting; });
    }
    workers.waitForDone();
}

std::vector<CPrefetcher::EntryPtr>::iterator CPrefetcher::Find(const QString& key) {
    return std::find_if(entries.begin(), entries.end(), [&](const EntryPtr& entry) {
        return entry->key.compare(key, Qt::CaseInsensitive) == 0;
    });
}

void CPrefetcher::Queue(const QString& key, const QString& path) {
    const std::lock_guard lock(mutex);
    if (Find(key) != entries.end())
        return;
    auto entry = std::make_shared<Entry>();
    entry->key = key;
    entry->path = path;
    entries.push_back(std::move(entry));
    StartWaiting();
}

bool CPrefetcher::IsQueued(const QString& key) {
    const std::lock_guard lock(mutex);
    return Find(key) != entries.end();
}

void CPrefetcher::StartWaiting() {
    for (const EntryPtr& entry : entries) {
        // started also counts decoded entries not yet taken, so a picture nobody takes keeps
        // holding its slot.
        if (started >= limit)
            return;
        if (entry->state != Entry::State::Waiting)
            continue;
        entry->state = Entry::State::Decoding;
        ++started;
        workers.start([this, entry] { Decode(entry); });
    }
}

void CPrefetcher::Decode(const EntryPtr& entry) {
    QByteArray bytes;
    {
        const std::lock_guard lock(mutex);
        if (!spareBytes.empty()) {
            bytes = std::move(spareBytes.back());
            spareBytes.pop_back();
        }
    }
    // The file is read and decoded outside the lock, so Queue and Take can go on meanwhile.
    BitmapPtr picture = DecodeStoreFile(entry->path, bytes);
    const std::lock_guard lock(mutex);
    entry->picture = std::move(picture);
    entry->state = Entry::State::Decoded;
    // The file buffer serves the next decode; with none left to start it goes.
    const bool moreToDo = std::any_of(entries.begin(), entries.end(), [](const EntryPtr& e) {
        return e->state == Entry::State::Waiting;
    });
    if (moreToDo)
        spareBytes.push_back(std::move(bytes));
    decoded.notify_all();
}

std::optional<BitmapPtr> CPrefetcher::Take(const QString& key) {
    std::unique_lock lock(mutex);
    const auto found = Find(key);
    if (found == entries.end())
        return std::nullopt;
    const EntryPtr entry = *found;
    // The entry is erased before any wait, so a waiting one is just dropped, and a later Queue of
    // the key starts afresh.
    entries.erase(found);
    if (entry->state == Entry::State::Waiting)
        return std::nullopt;
    decoded.wait(lock, [&] { return entry->state == Entry::State::Decoded; });
    // The slot is freed only once the decode has ended, so started never drops for an entry still
    // in a worker.
    --started;
    StartWaiting();
    if (entries.empty())
        spareBytes.clear();
    return std::move(entry->picture);
}
