#pragma once

// The anchor: the directory record that the packing tool writes behind the
// payload and the launcher looks for near the end of its own file. Shared by
// both programs so that they cannot disagree about the layout.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bootpack::anchor {

inline constexpr std::uint32_t firstMagic = 0x55AA66BC;
inline constexpr std::uint32_t secondMagic = 0x66BB55AB;

// The record is followed by four zero-terminated UTF-16LE strings: title,
// folder name, file 1 name, file 2 name.
inline constexpr std::size_t recordSize = 44;
inline constexpr std::size_t stringCount = 4;

// The anchor starts on a multiple of `alignment` inside the last `scanWindow`
// bytes of the file (window start rounded up to `alignment`).
inline constexpr std::uint32_t alignment = 128;
inline constexpr std::uint32_t scanWindow = 0x20000;

// FILETIME counts 100 ns ticks since 1601-01-01 UTC.
inline constexpr std::int64_t fileTimeTicksPerSecond = 10'000'000;
inline constexpr std::int64_t fileTimeUnixEpoch = 116'444'736'000'000'000;

struct Payload {
    std::uint64_t time = 0; // FILETIME of the last write
    std::uint32_t offset = 0;
    std::uint32_t size = 0;

    bool operator==(const Payload&) const = default;
};

struct Record {
    std::uint32_t payloadStart = 0;
    Payload file1;
    Payload file2;

    bool operator==(const Record&) const = default;
};

namespace detail {

template <typename T> T load(const std::byte* in) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= T(std::to_integer<std::uint8_t>(in[i])) << (8 * i);
    return value;
}

template <typename T> void store(std::byte* out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = std::byte(std::uint8_t(value >> (8 * i)));
}

} // namespace detail

inline bool hasMagics(const std::byte* in) {
    return detail::load<std::uint32_t>(in) == firstMagic &&
           detail::load<std::uint32_t>(in + 40) == secondMagic;
}

inline Record decode(const std::byte* in) {
    using detail::load;
    return {
        load<std::uint32_t>(in + 4),
        {load<std::uint64_t>(in + 8), load<std::uint32_t>(in + 24), load<std::uint32_t>(in + 28)},
        {load<std::uint64_t>(in + 16), load<std::uint32_t>(in + 32), load<std::uint32_t>(in + 36)}};
}

inline void encode(const Record& record, std::byte* out) {
    using detail::store;
    store(out, firstMagic);
    store(out + 4, record.payloadStart);
    store(out + 8, record.file1.time);
    store(out + 16, record.file2.time);
    store(out + 24, record.file1.offset);
    store(out + 28, record.file1.size);
    store(out + 32, record.file2.offset);
    store(out + 36, record.file2.size);
    store(out + 40, secondMagic);
}

// Whether a folder or file name taken from an anchor stays inside the folder it
// is joined to, on every platform the launcher runs on: no separator, no drive
// or stream colon, no control character, and no trailing dot or space (which
// also rules out "." and "..", and names that Windows would trim into them).
inline bool isSafeName(std::u16string_view name) {
    if (name.empty() || name.back() == u'.' || name.back() == u' ')
        return false;
    for (char16_t c : name) {
        if (c < 0x20 || c == u'/' || c == u'\\' || c == u':')
            return false;
    }
    return true;
}

} // namespace bootpack::anchor
