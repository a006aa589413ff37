#include "app/RecoveryKeeper.h"

#include "document/OvrelaDoc.h"

#include <QThread>

CRecoveryKeeper::CRecoveryKeeper(COvrelaDoc& doc, const QString& folder,
                                 std::chrono::milliseconds interval)
    : doc(doc), file(folder) {
    timer.setInterval(interval);
    connect(&timer, &QTimer::timeout, this, &CRecoveryKeeper::Check);
    timer.start();
}

CRecoveryKeeper::~CRecoveryKeeper() {
    WaitForWrite();
}

void CRecoveryKeeper::Check() {
    if (Writing())
        return;
    if (!doc.IsModified())
        return Discard();
    // A drag changes the state as it goes; the copy waits for its end.
    if (doc.InteractionOpen() || written.lock() == doc.Current())
        return;
    // A picture whose file is still being written makes the snapshot wait
    // for the next step.
    inFlight = CRecoveryFile::Take(doc, false);
    if (!inFlight)
        return;
    written = doc.Current();
    writeSucceeded = std::make_shared<std::atomic<bool>>(false);
    writer =
        QThread::create([this, succeeded = writeSucceeded] { *succeeded = file.Write(*inFlight); });
    connect(writer, &QThread::finished, this, [this, thread = writer] {
        if (writer == thread)
            SettleWrite();
    });
    writer->start();
}

// On the interface thread, once the writer has ended; the snapshot goes here.
void CRecoveryKeeper::SettleWrite() {
    const bool done = *writeSucceeded;
    writer->deleteLater();
    writer = nullptr;
    inFlight.reset();
    hasCopy = hasCopy || done;
    if (!done)
        written.reset();
}

void CRecoveryKeeper::WaitForWrite() {
    if (!writer)
        return;
    writer->wait();
    SettleWrite();
}

bool CRecoveryKeeper::WriteNow() {
    WaitForWrite();
    if (!doc.IsModified()) {
        Discard();
        return true;
    }
    const std::optional<CRecoverySnapshot> snapshot = CRecoveryFile::Take(doc, true);
    const bool done = snapshot && file.Write(*snapshot);
    hasCopy = hasCopy || done;
    return done;
}

void CRecoveryKeeper::Discard() {
    WaitForWrite();
    if (hasCopy)
        file.Discard();
    hasCopy = false;
    written.reset();
}

void CRecoveryKeeper::FollowModified() {
    if (!doc.IsModified() && hasCopy)
        Discard();
}
