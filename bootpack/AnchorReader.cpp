/*
 * Finds the anchor in the bytes read from the end of the launcher's file. findCandidate steps
 * through the window in 128-byte strides looking for both magics. findAnchor then decodes the
 * record and reads the four strings that follow it: title, folder, file 1 and file 2.
 */
#include "AnchorReader.h"

namespace bootpack {

namespace {

// Reads the zero-terminated UTF-16LE string at `pos` and moves past its
// terminator; an unterminated string reads as empty and ends the data.
std::u16string readString(std::span<const std::byte> data, std::size_t& pos) {
    std::u16string text;
    for (; pos + 2 <= data.size(); pos += 2) {
        auto unit = anchor::detail::load<std::uint16_t>(data.data() + pos);
        if (unit == 0) {
            pos += 2;
            return text;
        }
        text.push_back(char16_t(unit));
    }
    return {};
}

std::optional<std::size_t> findCandidate(std::span<const std::byte> window) {
    for (std::size_t k = 0; k + anchor::recordSize <= window.size(); k += anchor::alignment) {
        if (anchor::hasMagics(window.data() + k))
            return k;
    }
    return std::nullopt;
}

} // namespace

std::uint32_t scanWindowStart(std::uint32_t fileSize) {
    if (fileSize <= anchor::scanWindow)
        return 0;
    std::uint32_t start = fileSize - anchor::scanWindow;
    // Rounds up so that window offsets that are multiples of 128 are file offsets that are too.
    // For a 200000-byte file, 200000 - 131072 = 68928 rounds up to 68992.
    return (start + anchor::alignment - 1) / anchor::alignment * anchor::alignment;
}

std::optional<FoundAnchor> findAnchor(std::span<const std::byte> window,
                                      std::uint32_t windowStart) {
    auto k = findCandidate(window);
    if (!k || windowStart + *k == 0)
        return std::nullopt;

    std::size_t pos = *k + anchor::recordSize;
    FoundAnchor found{anchor::decode(window.data() + *k), {}, {}, {}, {}};
    for (std::u16string* text : {&found.title, &found.folder, &found.file1, &found.file2}) {
        *text = readString(window, pos);
        if (text->empty())
            return std::nullopt;
    }
    for (const std::u16string* name : {&found.folder, &found.file1, &found.file2}) {
        if (!anchor::isSafeName(*name))
            return std::nullopt;
    }
    return found;
}

} // namespace bootpack
