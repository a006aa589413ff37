#pragma once

// The few operating-system services the launcher needs, with one
// implementation per platform.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace bootpack::os {

#ifdef _WIN32
using Path = std::wstring;
inline constexpr wchar_t separator = L'\\';
#else
using Path = std::string;
inline constexpr char separator = '/';
#endif

// Joins two path parts with one separator.
inline Path join(const Path& first, const Path& second) {
    if (first.empty())
        return second;
    if (first.back() == separator)
        return first + second;
    return first + separator + second;
}

Path toPath(std::u16string_view text);
std::u16string toText(const Path& path);

std::optional<Path> ownPath();
std::optional<Path> tempDirectory();

// Tells the user about a failure; the caption may be empty.
void showError(std::u16string_view caption, std::u16string_view text);

class File {
public:
    static std::optional<File> openForReading(const Path& path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    std::optional<std::uint64_t> size() const;
    // Reads up to into.size() bytes at an absolute offset; fewer only at the end.
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::byte> into);
    bool write(std::span<const std::byte> data);
    // Sets the last-write time from a FILETIME, leaving the other times alone.
    void setLastWriteTime(std::uint64_t fileTime);

private:
    friend class Folder;
    explicit File(std::intptr_t handle) : handle_(handle) {}

    std::intptr_t handle_;
};

// The extraction folder, in which the payload files are created.
class Folder {
public:
    // Creates the folder, or takes an existing one if it is safe to write into.
    static std::optional<Folder> open(const Path& path);

    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    ~Folder();

    const Path& path() const { return path_; }
    Path pathOf(const Path& name) const { return join(path_, name); }

    // Creates or truncates a file for writing; never follows a link.
    std::optional<File> createFile(const Path& name, bool executable);
    void removeFile(const Path& name);
    // Removes the folder itself, if it is empty.
    void remove();

private:
    Folder(Path path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}

    Path path_;
    std::intptr_t handle_;
};

struct Launch {
    bool started = false;
    std::optional<int> exitStatus; // none when there is no process to wait for
};

// Starts a program without arguments in a working directory and waits for it.
Launch runAndWait(const Path& program, const Path& workingDirectory);

} // namespace bootpack::os
