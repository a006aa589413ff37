/*
 * Implements the same platform layer on Windows: paths are wide strings copied unit for unit from
 * UTF-16, files are kernel HANDLEs kept as intptr_t, errors show in a message box, and programs
 * start through the shell. File owns its handle like the POSIX version, with moves leaving invalid
 * behind. Folder keeps only a path here; its handle is never opened, and files are named by full
 * path. runAndWait waits for the started process and reports its exit code when the shell hands
 * one back.
 */
#include "Platform.h"

#include <windows.h>

#include <shellapi.h>

namespace bootpack::os {

namespace {

constexpr DWORD longPath = 32767;
const std::intptr_t invalid = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);

HANDLE native(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

void closeHandle(std::intptr_t& handle) {
    if (handle != invalid)
        CloseHandle(native(handle));
    handle = invalid;
}

// Fills a path buffer through one of the API's (buffer, size) getters.
template <typename Getter> std::optional<Path> pathFrom(Getter get) {
    // The buffer is sized for the longest path the wide API takes.
    Path buffer(longPath, L'\0');
    DWORD length = get(buffer.data(), longPath);
    // Both getters return 0 on failure and a value not below the size when the path did not fit,
    // so both count as no path.
    if (length == 0 || length >= longPath)
        return std::nullopt;
    buffer.resize(length);
    return buffer;
}

} // namespace

// wchar_t holds UTF-16 here.
Path toPath(std::u16string_view text) {
    return Path(text.begin(), text.end());
}

std::u16string toText(const Path& path) {
    return std::u16string(path.begin(), path.end());
}

std::optional<Path> ownPath() {
    return pathFrom(
        [](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); });
}

std::optional<Path> tempDirectory() {
    return pathFrom([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

void showError(std::u16string_view caption, std::u16string_view text) {
    const Path title(caption.begin(), caption.end());
    const Path message(text.begin(), text.end());
    MessageBoxW(nullptr, message.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

std::optional<File> File::openForReading(const Path& path) {
    // FILE_SHARE_READ lets others read the file meanwhile but not write or delete it.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    return File(reinterpret_cast<std::intptr_t>(handle));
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
    LARGE_INTEGER size;
    if (!GetFileSizeEx(native(handle_), &size))
        return std::nullopt;
    return std::uint64_t(size.QuadPart);
}

// Seeks and then reads through the handle's file pointer, so calls on one File must not overlap.
// Like the POSIX version, it stops early only at end of file.
std::optional<std::size_t> File::readAt(std::uint64_t offset, std::span<std::byte> into) {
    LARGE_INTEGER position;
    position.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(native(handle_), position, nullptr, FILE_BEGIN))
        return std::nullopt;
    std::size_t done = 0;
    while (done < into.size()) {
        DWORD got = 0;
        if (!ReadFile(native(handle_), into.data() + done, DWORD(into.size() - done), &got,
                      nullptr))
            return std::nullopt;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool File::write(std::span<const std::byte> data) {
    DWORD put = 0;
    // A single WriteFile call; any partial write reports false.
    return WriteFile(native(handle_), data.data(), DWORD(data.size()), &put, nullptr) &&
           put == data.size();
}

void File::setLastWriteTime(std::uint64_t fileTime) {
    // FILETIME holds the 64-bit tick count as low and high 32-bit halves. Creation and access
    // times stay unchanged, and failure is ignored.
    FILETIME time{DWORD(fileTime), DWORD(fileTime >> 32)};
    SetFileTime(native(handle_), nullptr, nullptr, &time);
}

std::optional<Folder> Folder::open(const Path& path) {
    // The folder may exist already; the temporary directory is the user's own.
    CreateDirectoryW(path.c_str(), nullptr);
    // The handle stays invalid, so the destructor has nothing to close. Whether the directory was
    // created or not is not checked.
    return Folder(path, invalid);
}

Folder::Folder(Folder&& other) noexcept : path_(std::move(other.path_)), handle_(other.handle_) {
    other.handle_ = invalid;
}

Folder& Folder::operator=(Folder&& other) noexcept {
    path_ = std::move(other.path_);
    handle_ = other.handle_;
    return *this;
}

Folder::~Folder() = default;

std::optional<File> Folder::createFile(const Path& name, bool) {
    // The executable flag has no effect here. Share mode 0 keeps the file exclusive while open,
    // and CREATE_ALWAYS truncates an existing file.
    HANDLE handle = CreateFileW(pathOf(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    return File(reinterpret_cast<std::intptr_t>(handle));
}

void Folder::removeFile(const Path& name) {
    DeleteFileW(pathOf(name).c_str());
}

void Folder::remove() {
    // Succeeds only on an empty folder.
    RemoveDirectoryW(path_.c_str());
}

Launch runAndWait(const Path& program, const Path& workingDirectory) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOCLOSEPROCESS hands back the process handle to wait on, NOASYNC finishes the launch before
    // returning, and FLAG_NO_UI suppresses the shell's error dialogs.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = program.c_str();
    info.lpDirectory = workingDirectory.c_str();
    info.nShow = SW_SHOW;
    // Failing to start gives the empty Launch; started without a process means started but with no
    // exit code.
    if (!ShellExecuteExW(&info))
        return {};
    // The shell may hand the file to a running process and return none.
    if (info.hProcess == nullptr)
        return {true, std::nullopt};
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    // The DWORD exit code is cast to int, so codes at or above 0x80000000 come out negative.
    return {true, int(code)};
}

} // namespace bootpack::os
