/*
 * Reads the file names out of a file-group descriptor block, taking each descriptor's name field
 * as little-endian UTF-16. Before it reads any descriptor, it checks that the stated count fits in
 * the bytes it was given.
 */
#include "exchange/FileGroupDescriptor.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr qsizetype descriptorSize = 592;
constexpr qsizetype nameOffset = 72;
constexpr qsizetype nameUnits = 260;

} // namespace

std::optional<QStringList> ParseFileGroupDescriptor(const QByteArray& block) {
    if (block.size() < 4)
        return std::nullopt;
    uint32_t count;
    std::memcpy(&count, block.constData(), sizeof count);
    count = qFromLittleEndian(count);
    // Integer division counts the whole descriptors that fit. For example, 4 + 2 × 592 = 1188
    // bytes allows a count of 2 and rejects a count of 3, so every read below stays within block.
    if (qint64(count) > (block.size() - 4) / descriptorSize)
        return std::nullopt;
    QStringList names;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = block.constData() + 4 + qsizetype(i) * descriptorSize + nameOffset;
        // The name is copied into a local array instead of being read in place, so the code needs
        // no alignment for the 16-bit units.
        char16_t units[nameUnits];
        std::memcpy(units, name, sizeof units);
        qsizetype length = 0;
        // A name with no zero unit takes all 260 units.
        while (length < nameUnits && qFromLittleEndian(units[length]) != 0)
            ++length;
        QString text(length, Qt::Uninitialized);
        for (qsizetype k = 0; k < length; ++k)
            text[k] = QChar(qFromLittleEndian(units[k]));
        names << text;
    }
    return names;
}
