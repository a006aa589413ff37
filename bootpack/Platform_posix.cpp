/*
 * Implements the platform layer on POSIX: paths are UTF-8 bytes converted to and from UTF-16 text,
 * File and Folder wrap raw descriptors, errors go to stderr, and programs start in a child
 * process. File and Folder each own one descriptor stored as an intptr_t; moves hand it over and
 * leave invalid behind, so only the last owner closes it. A Folder opens its directory once,
 * checks that it is private, and then creates and removes files relative to that descriptor with
 * openat and unlinkat, so a later change to what the path names does not redirect them. runAndWait
 * forks, execs and waits, telling a failed start apart from the program's own exit code.
 */
#include "Anchor.h"
#include "Platform.h"
#include "Utf.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bootpack::os {

namespace {

constexpr std::intptr_t invalid = -1;

int fd(std::intptr_t handle) {
    return int(handle);
}

// Resetting to invalid after closing makes a second call, or a destructor after a move, close
// nothing.
void closeHandle(std::intptr_t& handle) {
    if (handle != invalid)
        ::close(fd(handle));
    handle = invalid;
}

timespec fromFileTime(std::uint64_t fileTime) {
    // Floor division keeps times before 1970 right.
    using anchor::fileTimeTicksPerSecond;
    // A file-time tick is 100 ns, since the remainder times 100 becomes tv_nsec. Shifting to the
    // Unix epoch first makes seconds count from 1970.
    std::int64_t ticks = std::int64_t(fileTime) - anchor::fileTimeUnixEpoch;
    std::int64_t seconds = ticks / fileTimeTicksPerSecond;
    std::int64_t rest = ticks % fileTimeTicksPerSecond;
    // C++ division truncates toward zero: with T ticks a second, ticks -1 gives seconds 0 and rest
    // -1, corrected here to seconds -1 and rest T-1.
    if (rest < 0) {
        seconds -= 1;
        rest += fileTimeTicksPerSecond;
    }
    return {time_t(seconds), long(rest * 100)};
}

// A folder others may not write into is one whose contents only we control.
bool isPrivateFolder(int dir) {
    // The checks require the handle to be a directory, owned by the effective user, and without
    // group or other write permission.
    struct stat info {};
    return ::fstat(dir, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

Path toPath(std::u16string_view text) {
    return utf8FromUtf16(text);
}

std::u16string toText(const Path& path) {
    return utf16FromUtf8(path);
}

std::optional<Path> ownPath() {
    std::string buffer(256, '\0');
    for (;;) {
        // readlink does not add a terminating zero and silently truncates, so a result that fills
        // the whole buffer may be cut short.
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::nullopt;
        if (std::size_t(length) < buffer.size()) {
            buffer.resize(std::size_t(length));
            return buffer;
        }
        // Example: 256 bytes back from a 256-byte buffer triggers a retry with 512, and so on
        // until the link fits with room to spare.
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<Path> tempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    if (dir == nullptr || *dir == '\0')
        return Path("/tmp");
    // A relative directory would place the files wherever we happen to run.
    if (*dir != '/')
        return std::nullopt;
    return Path(dir);
}

void showError(std::u16string_view caption, std::u16string_view text) {
    std::string message;
    if (!caption.empty())
        message = utf8FromUtf16(caption) + '\n';
    // Carriage returns are dropped so that CRLF text prints as plain lines.
    for (char c : utf8FromUtf16(text)) {
        if (c != '\r')
            message.push_back(c);
    }
    message.push_back('\n');
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);
}

std::optional<File> File::openForReading(const Path& path) {
    // O_CLOEXEC keeps the descriptor out of programs started by runAndWait.
    int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return std::nullopt;
    return File(handle);
}

File::File(File&& other) noexcept : handle_(other.handle_) {
    other.handle_ = invalid;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        closeHandle(handle_);
        handle_ = other.handle_;
        other.handle_ = invalid;
    }
    return *this;
}

File::~File() {
    closeHandle(handle_);
}

std::optional<std::uint64_t> File::size() const {
    struct stat info {};
    if (::fstat(fd(handle_), &info) != 0)
        return std::nullopt;
    return std::uint64_t(info.st_size);
}

// Reads until the span is full or end of file; a short count means the file ended, and only a real
// error gives nothing. Interrupted calls are retried.
std::optional<std::size_t> File::readAt(std::uint64_t offset, std::span<std::byte> into) {
    std::size_t done = 0;
    while (done < into.size()) {
        ssize_t got =
            ::pread(fd(handle_), into.data() + done, into.size() - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return done;
}

bool File::write(std::span<const std::byte> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t put = ::write(fd(handle_), data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (put <= 0)
            return false;
        done += std::size_t(put);
    }
    return true;
}

void File::setLastWriteTime(std::uint64_t fileTime) {
    // UTIME_OMIT leaves the access time as it is; only the modification time is set. Failure is
    // ignored.
    const timespec times[2] = {{0, UTIME_OMIT}, fromFileTime(fileTime)};
    ::futimens(fd(handle_), times);
}

std::optional<Folder> Folder::open(const Path& path) {
    // Created owner-only; an existing folder is accepted, but only if it passes the checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    // O_NOFOLLOW refuses a symbolic link in place of the folder itself.
    int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return std::nullopt;
    // Rejects a folder that exists but belongs to another user or is writable by others.
    if (!isPrivateFolder(dir)) {
        ::close(dir);
        return std::nullopt;
    }
    return Folder(path, dir);
}

Folder::Folder(Folder&& other) noexcept : path_(std::move(other.path_)), handle_(other.handle_) {
    other.handle_ = invalid;
}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        closeHandle(handle_);
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        other.handle_ = invalid;
    }
    return *this;
}

Folder::~Folder() {
    closeHandle(handle_);
}

std::optional<File> Folder::createFile(const Path& name, bool executable) {
    // O_TRUNC reuses an existing file, O_NOFOLLOW refuses a link in its place.
    const mode_t mode = executable ? 0700 : 0600;
    // Non-blocking so that a planted pipe cannot stall us; it fails the check below.
    int handle = ::openat(fd(handle_), name.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (handle < 0)
        return std::nullopt;
    // Wrapped before the checks so that every early return below closes the descriptor.
    File file(handle);
    struct stat info {};
    // Only a regular file is accepted. fchmod sets the mode exactly, because the creation mode is
    // reduced by the umask and an existing file keeps its old mode.
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || ::fchmod(handle, mode) != 0)
        return std::nullopt;
    return file;
}

// Flag 0 removes only non-directories; a failure is ignored.
void Folder::removeFile(const Path& name) {
    ::unlinkat(fd(handle_), name.c_str(), 0);
}

// rmdir succeeds only on an empty folder, so files must be removed first; it goes by the stored
// path, not the descriptor.
void Folder::remove() {
    ::rmdir(path_.c_str());
}

Launch runAndWait(const Path& program, const Path& workingDirectory) {
    // The child reports a failed exec through a pipe that closes on success.
    int report[2];
    // Both ends close on exec, so a successful execv in the child closes its write end without
    // writing anything.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {};
    pid_t child = ::fork();
    // In the child: on a failed chdir or execv, errno goes into the pipe, and 127 is the exit
    // status.
    if (child == 0) {
        ::close(report[0]);
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        if (::chdir(workingDirectory.c_str()) == 0)
            ::execv(program.c_str(), argv);
        int error = errno;
        [[maybe_unused]] auto written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return {};
    }
    int error = 0;
    ssize_t got;
    // Reading 0 bytes means the exec happened; reading the errno means it failed.
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);

    int status = 0;
    // The child is reaped in both cases, so none is left behind.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A reported exec failure gives the empty Launch, the same as a failed pipe or fork.
    if (got > 0)
        return {};
    // Death by a signal maps to 128 plus its number, as shells do: SIGKILL (9) gives 137.
    if (WIFSIGNALED(status))
        return {true, 128 + WTERMSIG(status)};
    return {true, WEXITSTATUS(status)};
}

} // namespace bootpack::os
