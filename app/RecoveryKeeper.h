#pragma once

#include "document/Recovery.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class COvrelaDoc;
class QThread;

// Keeps the recovery copy of the open project in step with its unsaved
// changes: at every interval while there are some, a copy is written on
// another thread from a snapshot taken at once, so that the interface never
// waits; once nothing is unsaved, the copy goes.
class CRecoveryKeeper : public QObject {
public:
    CRecoveryKeeper(COvrelaDoc& doc, const QString& folder, std::chrono::milliseconds interval);
    // Waits for a write under way; the copy itself stays.
    ~CRecoveryKeeper() override;

    // The interval's step: starts a write when the project changed since the
    // copy was written, removes the copy when nothing is unsaved.
    void Check();
    // For a session that is ending: writes the copy now, waiting for it, when
    // the project has unsaved changes. False when it could not be written.
    bool WriteNow();
    // The user has decided about the changes (saved, or chose not to).
    void Discard();
    // Follows the document's modified flag: an unmodified project keeps no copy.
    void FollowModified();

    bool Writing() const { return writer != nullptr; }
    const CRecoveryFile& File() const { return file; }

private:
    void WaitForWrite();
    void SettleWrite();

    COvrelaDoc& doc;
    CRecoveryFile file;
    QTimer timer;
    std::weak_ptr<CKLayerList> written; // the state the copy holds
    bool hasCopy = false;
    QThread* writer = nullptr;
    std::optional<CRecoverySnapshot> inFlight;
    std::shared_ptr<std::atomic<bool>> writeSucceeded;
};
