#pragma once

#include "imaging/BitmapHolder.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Decodes a store file: the fast decoder takes the files the store writes
// itself, the general decoder anything else. Stored pictures are upright
// already, so there is no orientation step. bytes holds the file while it is
// decoded and keeps its memory for the next one.
BitmapPtr DecodeStoreFile(const QString& path, QByteArray& bytes);
// The same for a store file's bytes.
BitmapPtr DecodeStoreBytes(const QByteArray& bytes);

// Decodes store files ahead of need on other threads, in the order they were
// queued. Decoded pictures wait until they are taken; at most as many pictures
// as there are cores are being decoded or waiting at any time, so memory stays
// bounded however far ahead the queue reaches. Keys compare without regard to
// case. Used from one thread only; the workers are its own.
class CPrefetcher {
public:
    CPrefetcher();
    // Drops what is still queued and waits for the decodes under way.
    ~CPrefetcher();
    CPrefetcher(const CPrefetcher&) = delete;
    CPrefetcher& operator=(const CPrefetcher&) = delete;

    // Queues the store file at path under key, unless key is queued already.
    void Queue(const QString& key, const QString& path);
    bool IsQueued(const QString& key);

    // Nothing when key is not queued, or is queued but not started yet: it is
    // then taken off the queue, and the caller decodes it itself. Otherwise the
    // decoded picture, once its decode is over; a null holder when the file did
    // not decode.
    std::optional<BitmapPtr> Take(const QString& key);

private:
    struct Entry;
    using EntryPtr = std::shared_ptr<Entry>;

    std::vector<EntryPtr>::iterator Find(const QString& key);
    // Starts waiting entries while fewer than the limit are decoding or waiting
    // decoded. Called with the lock held.
    void StartWaiting();
    void Decode(const EntryPtr& entry);

    std::mutex mutex;
    std::condition_variable decoded;
    std::vector<EntryPtr> entries;
    std::vector<QByteArray> spareBytes; // file buffers between decodes
    int started = 0;                    // entries decoding or decoded, not yet taken
    const int limit;
    QThreadPool workers;
};
