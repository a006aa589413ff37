#pragma once

#include "Anchor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace bootpack {

// An anchor found in the launcher's file, with its four strings.
struct FoundAnchor {
    anchor::Record record;
    std::u16string title;
    std::u16string folder;
    std::u16string file1;
    std::u16string file2;
};

// Offset of the first byte to scan in a file of `fileSize` bytes.
std::uint32_t scanWindowStart(std::uint32_t fileSize);

// Finds the anchor in `window`, the bytes read from file offset `windowStart`.
// Only the first candidate on a 128-byte boundary counts; it is rejected as
// damaged if it sits at file offset 0, a string is empty or unterminated, or
// a name could lead out of the extraction folder.
std::optional<FoundAnchor> findAnchor(std::span<const std::byte> window, std::uint32_t windowStart);

} // namespace bootpack
