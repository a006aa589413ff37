/*
 * Builds an installer file by writing the launcher, both payload files and an anchor block back to
 * back. pack first completes the request with default names and checks them, then measures the
 * inputs and derives the offsets. The first payload starts where the launcher ends and the second
 * where the first ends. The anchor block goes on the next 128-byte boundary, with zero padding
 * before it. Every refusal is a std::runtime_error, and a failure while writing removes the
 * partial output.
 */
#include "Packer.h"
#include "Anchor.h"
#include "Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace bootpack {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(const std::string& why) {
    throw std::runtime_error(why);
}

std::string quoted(const fs::path& path) {
    return '"' + path.string() + '"';
}

std::uint64_t regularFileSize(const fs::path& path) {
    std::error_code error;
    // A missing path is reported through the error code instead of throwing, so it ends up in this
    // message.
    if (!fs::is_regular_file(path, error))
        refuse(quoted(path) + " is not a readable file");
    return fs::file_size(path);
}

std::uint64_t fileTimeOf(const fs::path& path) {
    using namespace std::chrono;
    auto since1970 = file_clock::to_sys(fs::last_write_time(path)).time_since_epoch();
    // Counts 100 ns ticks since 1970, then shifts by fileTimeUnixEpoch to count from 1601; earlier
    // times clamp to 0.
    auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(since1970);
    return std::uint64_t(std::max<std::int64_t>(0, ticks.count() + anchor::fileTimeUnixEpoch));
}

void checkName(const std::u16string& name, const char* what) {
    if (!anchor::isSafeName(name))
        refuse(std::string(what) + " \"" + utf8FromUtf16(name) +
               "\" must be a plain file name: not empty, no '/', '\\', ':' or control "
               "characters, not ending in '.' or ' '");
}

void appendString(std::vector<std::byte>& out, const std::u16string& text) {
    for (char16_t unit : text) {
        // A zero unit would end the string early when the launcher reads it.
        if (unit == 0)
            refuse("a text must not contain a zero character");
        out.push_back(std::byte(unit & 0xFF));
        out.push_back(std::byte(unit >> 8));
    }
    out.insert(out.end(), 2, std::byte{0});
}

void copyInto(std::ofstream& out, const fs::path& from) {
    std::ifstream in(from, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    // Stops at end of input, which sets failbit with eofbit, or on a write error; the last partial
    // read is still written through gcount.
    while (in && out) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        out.write(buffer.data(), in.gcount());
    }
    if (!out)
        refuse("cannot write the output");
    // Only a read that reached end of file counts as complete.
    if (in.bad() || !in.eof())
        refuse("cannot read " + quoted(from));
}

// The anchor record followed by its four strings.
std::vector<std::byte> anchorBlock(const PackRequest& request, const anchor::Record& record) {
    std::vector<std::byte> block(anchor::recordSize);
    anchor::encode(record, block.data());
    for (const auto* text : {&request.title, &request.folder, &request.name1, &request.name2})
        appendString(block, *text);
    return block;
}

void complete(PackRequest& request) {
    if (request.folder.empty())
        request.folder = newFolderName();
    // Default names come from the inputs' file names and go through the same checks as given
    // names.
    if (request.name1.empty())
        request.name1 = utf16FromUtf8(request.file1.filename().string());
    if (request.name2.empty())
        request.name2 = utf16FromUtf8(request.file2.filename().string());
    if (request.title.empty())
        refuse("the title must not be empty");
    checkName(request.folder, "folder name");
    checkName(request.name1, "file 1 name");
    checkName(request.name2, "file 2 name");
    // An error from equivalent, as when the output does not exist yet, counts as a different file.
    for (const auto* input : {&request.launcher, &request.file1, &request.file2}) {
        std::error_code error;
        if (fs::equivalent(*input, request.output, error))
            refuse("the output must not overwrite " + quoted(*input));
    }
}

// Writes the inputs back to back, then the anchor block on the next 128-byte boundary.
void write(const PackRequest& request, std::size_t padding, const std::vector<std::byte>& block) {
    std::ofstream out(request.output, std::ios::binary | std::ios::trunc);
    if (!out)
        refuse("cannot create " + quoted(request.output));
    for (const auto* input : {&request.launcher, &request.file1, &request.file2})
        copyInto(out, *input);
    // The padding brings the anchor onto its boundary: after 1000 bytes of inputs, 24 zeros put
    // the block at 1024.
    const std::vector<char> zeros(padding, '\0');
    out.write(zeros.data(), std::streamsize(zeros.size()));
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    // Closing flushes, so the check below also covers buffered data.
    out.close();
    if (!out)
        refuse("cannot write " + quoted(request.output));
}

} // namespace

void pack(PackRequest request) {
    complete(request);
    std::uint64_t launcherSize = regularFileSize(request.launcher);
    std::uint64_t size1 = regularFileSize(request.file1);
    std::uint64_t size2 = regularFileSize(request.file2);
    // An empty launcher would also place the anchor at file offset 0, which findAnchor rejects,
    // whenever both payloads are empty too.
    if (launcherSize == 0)
        refuse("the launcher " + quoted(request.launcher) + " is empty");

    std::uint64_t payloadEnd = launcherSize + size1 + size2;
    std::uint64_t anchorOffset =
        (payloadEnd + anchor::alignment - 1) / anchor::alignment * anchor::alignment;
    anchor::Record record{
        std::uint32_t(launcherSize),
        {fileTimeOf(request.file1), std::uint32_t(launcherSize), std::uint32_t(size1)},
        {fileTimeOf(request.file2), std::uint32_t(launcherSize + size1), std::uint32_t(size2)}};
    auto block = anchorBlock(request, record);
    // Checks the end of the whole file, because the launcher casts the file size to 32 bits.
    if (anchorOffset + block.size() > UINT32_MAX)
        refuse("the installer file would reach 4 GiB; offsets in the anchor are 32-bit");
    // The block sits at the very end of the file, so it has to fit inside the window the launcher
    // reads.
    if (block.size() > anchor::scanWindow)
        refuse("the texts are too long for the anchor to be found");

    try {
        write(request, std::size_t(anchorOffset - payloadEnd), block);
        // Runs like the launcher; stays writable so that it can be packed again.
        fs::permissions(request.output, fs::status(request.launcher).permissions() |
                                            fs::perms::owner_read | fs::perms::owner_write);
    } catch (...) {
        // Removal errors are ignored so that the original exception is the one rethrown.
        std::error_code ignored;
        fs::remove(request.output, ignored);
        throw;
    }
}

std::u16string newFolderName() {
    std::random_device source;
    std::uint8_t bytes[16];
    for (auto& byte : bytes)
        byte = std::uint8_t(source());
    bytes[6] = (bytes[6] & 0x0F) | 0x40; // version 4: random
    // Sets the two top bits of byte 8 to 10, the GUID variant, next to the version nibble set
    // above.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string name = u"{";
    // Each byte prints as two hex digits in order, with dashes before bytes 4, 6, 8 and 10, giving
    // the 8-4-4-4-12 grouping inside braces.
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            name += u'-';
        name += digits[bytes[i] >> 4];
        name += digits[bytes[i] & 0x0F];
    }
    return name + u'}';
}

} // namespace bootpack
