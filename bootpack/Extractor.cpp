/*
 * Drives one launcher run. runJob resolves the launcher's own path and the temporary directory,
 * opens the launcher and locates the anchor in its tail. It then hands over to install, which
 * creates the extraction folder, copies both payloads out of the launcher and runs the first. Each
 * failing step goes through fail, which shows the message under caption_, so failures before the
 * anchor is read have an empty caption. run turns a false result into failureStatus and otherwise
 * returns the status install stored.
 */
#include "Extractor.h"
#include "Messages.h"

#include <algorithm>
#include <vector>

namespace bootpack {

int Extractor::run() {
    int status = 0;
    return runJob(status) ? status : failureStatus;
}

bool Extractor::runJob(int& status) {
    auto self = os::ownPath();
    if (!self)
        return fail(messages::noOwnPath);
    auto temp = os::tempDirectory();
    if (!temp)
        return fail(messages::noTempPath);
    auto launcher = os::File::openForReading(*self);
    if (!launcher)
        return fail(messages::cannotOpen);
    auto found = locateAnchor(*launcher);
    if (!found)
        return fail(messages::noAnchor);
    caption_ = found->title;
    return install(*launcher, *temp, *found, status);
}

bool Extractor::install(os::File& launcher, const os::Path& temp, const FoundAnchor& found,
                        int& status) {
    auto folderPath = os::join(temp, os::toPath(found.folder));
    auto folder = os::Folder::open(folderPath);
    if (!folder)
        return fail(std::u16string(messages::cannotCreate) + os::toText(folderPath));
    auto program = os::toPath(found.file1);
    auto package = os::toPath(found.file2);
    if (!extract(launcher, *folder, program, found.record.file1, true) ||
        !extract(launcher, *folder, package, found.record.file2, false))
        return false;

    // The extraction folder is also the working directory of the started program.
    auto launch = os::runAndWait(folder->pathOf(program), folder->path());
    if (!launch.started)
        return fail(messages::cannotStart);
    // Without a process to wait for, the files may still be in use.
    if (launch.exitStatus) {
        folder->removeFile(program);
        folder->removeFile(package);
        folder->remove();
    }
    // With no exit status, the run counts as a success with status 0.
    status = launch.exitStatus.value_or(0);
    return true;
}

std::optional<FoundAnchor> Extractor::locateAnchor(os::File& launcher) {
    auto size = launcher.size();
    if (!size)
        return std::nullopt;
    // Offsets in the anchor are 32-bit, and so is the size the window is measured from.
    auto fileSize = std::uint32_t(*size);
    auto start = scanWindowStart(fileSize);
    // Covers the whole tail from the window start to the end; a file of 100000 bytes starts at 0
    // and is read entirely.
    std::vector<std::byte> window(fileSize - start);
    auto got = launcher.readAt(start, window);
    if (!got)
        return std::nullopt;
    // readAt may return fewer bytes at the end, so the window is shrunk to what was actually read
    // before scanning.
    window.resize(*got);
    return findAnchor(window, start);
}

bool Extractor::extract(os::File& launcher, os::Folder& folder, const os::Path& name,
                        const anchor::Payload& payload, bool executable) {
    std::vector<std::byte> buffer(transferSize);
    auto target = folder.createFile(name, executable);
    if (!target)
        return fail(std::u16string(messages::cannotCreate) + os::toText(folder.pathOf(name)));
    // Copies in chunks of at most transferSize, so a 2.5 MiB payload takes reads of 1, 1 and 0.5
    // MiB. A short read fails because the payload must lie wholly inside the launcher.
    for (std::uint32_t done = 0; done < payload.size;) {
        auto piece =
            std::span(buffer).first(std::min<std::size_t>(payload.size - done, transferSize));
        auto got = launcher.readAt(std::uint64_t(payload.offset) + done, piece);
        if (!got || *got != piece.size())
            return fail(messages::cannotRead);
        if (!target->write(piece))
            return fail(messages::cannotWrite);
        done += std::uint32_t(piece.size());
    }
    // Set only after the last write, since writing would otherwise move the last-write time again.
    target->setLastWriteTime(payload.time);
    return true;
}

bool Extractor::fail(std::u16string_view message) {
    os::showError(caption_, message);
    return false;
}

} // namespace bootpack
