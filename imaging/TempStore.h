#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// Who owns a store: the process, its computer and the store's folder. Internal
// clipboard blocks carry it so that a reader can tell whether the files they
// name belong to its own store.
struct CTempAnchor {
    int32_t processId = 0;
    QString computerName;
    QString folder;
};

// The folder that holds the picture files ("TMP%05d") of one document, named
// after the time it was made and a random number. All stores share one root
// folder in the user's temporary folder. A store's owner holds an exclusive
// advisory lock on its open "check.dat" for the store's whole life, which is how
// other instances tell a live store from one left behind by a crashed instance.
// The store removes its folder when destroyed.
class CTempStore {
public:
    CTempStore() = default;
    ~CTempStore();
    CTempStore(const CTempStore&) = delete;
    CTempStore& operator=(const CTempStore&) = delete;

    // Makes the folder, its lock file and the identity; when another instance's
    // clean-up takes the new folder first, tries again under a new name. False
    // when they cannot be made; nothing is left behind then.
    bool CreateStore();
    bool IsReady() const { return ready; }

    // Has the folder gone while the store lived (a temp cleaner, the user)?
    bool Vanished() const;
    // Makes the store anew under a new folder after it vanished; names go on
    // counting where they were, so that the names of files that were lost can
    // be written again and new names never meet them. The identity changes
    // with the folder.
    bool Recreate();

    // The next free picture name, reserved by creating its file, empty, so that
    // nothing else can take it; the caller writes the picture into that file.
    // Numbers count up from one more than the highest store file present when
    // the first name is asked for ("TMP00000" in an empty store), without
    // listing the folder again; a number whose name is taken is passed over.
    // Nothing when not ready or when the numbers are used up.
    std::optional<QString> NewFileName();

    // A new file holding a copy of the store file name (found without regard
    // to case); its name, or nothing when the copy cannot be made.
    std::optional<QString> CopyToNewFile(const QString& name);

    // The full path of a file of the store; nothing when not ready or when the
    // name would lead out of the folder.
    std::optional<QString> FullPath(const QString& name) const;

    // The full path of the existing file whose name equals name without regard
    // to case, as picture keys are compared; nothing when there is none.
    std::optional<QString> FindFile(const QString& name) const;

    std::shared_ptr<const CTempAnchor> GetIdentity() const { return anchor; }

    // Deletes the store's own files, the lock file and the folder. Other files
    // are left alone, and then the folder stays too.
    void DestroyStore();

    // Cleans the folders left by instances that ended without cleaning up: a
    // folder whose lock file can be locked has no living owner.
    static void CleanStaleStores();

    // The common root of all stores; made if missing. Nothing when the user's
    // temporary folder is unusable.
    static std::optional<QString> RootFolder();

    // Names that count as the store's own: TMP, five digits, then the end or a
    // dot and anything.
    static bool IsStoreFileName(const QString& name);
    static bool IsStoreFolderName(const QString& name);

    // The computer name as the identity carries it: empty when longer than 14
    // characters.
    static QString ComputerName();
    static QString IdentityComputerName(const QString& systemName);

private:
    void TryCreateStore();

    bool ready = false;
    int nextNumber = -1; // until the first name is asked for
    QString folder;
    int lockFd = -1;
    std::shared_ptr<CTempAnchor> anchor;
};
