#include "bootpack/AnchorReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Looks for the installer launcher's anchor in the bytes as the launcher reads
// the end of its own file. The first four bytes (little-endian) give the
// file's size, at least as large as the rest, which is the window read from
// where the scan starts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const auto bytes = std::as_bytes(std::span(data, size));
    std::uint32_t claimed = 0;
    for (int i = 0; i < 4; ++i)
        claimed |= std::uint32_t(data[i]) << (8 * i);
    const std::span window = bytes.subspan(4);
    const std::uint32_t fileSize = std::max<std::uint32_t>(claimed, std::uint32_t(window.size()));
    const std::uint32_t start = bootpack::scanWindowStart(fileSize);
    const std::size_t readable = std::min<std::size_t>(window.size(), fileSize - start);
    const auto found = bootpack::findAnchor(window.first(readable), start);
    return found && found->title.empty() ? 1 : 0; // the reader refuses empty strings
}
