#include "imaging/OwnFormats.h"

#include "imaging/AvifReader.h"
#include "imaging/HeifReader.h"
#include "imaging/JxlReader.h"
#include "imaging/MemoryCeiling.h"

#include <algorithm>
#include <vector>

namespace {

quint32 BigEndian32(QByteArrayView bytes, qsizetype at) {
    quint32 value = 0;
    for (qsizetype i = at; i < at + 4; ++i)
        value = value << 8 | quint8(bytes[i]);
    return value;
}

// The brands of the file-type box that opens every HEIF-family file: the major
// brand and the compatible ones, as far as the bytes go.
std::vector<QByteArrayView> Brands(QByteArrayView head) {
    // Box size and type, major brand, minor version, then the compatible brands.
    constexpr qsizetype majorBrand = 8, compatible = 16;
    if (head.size() < compatible || head.sliced(4, 4) != QByteArrayView("ftyp"))
        return {};
    const qsizetype boxSize = std::min<qsizetype>(BigEndian32(head, 0), head.size());
    if (boxSize < compatible)
        return {};
    std::vector<QByteArrayView> brands{head.sliced(majorBrand, 4)};
    for (qsizetype at = compatible; at + 4 <= boxSize; at += 4)
        brands.push_back(head.sliced(at, 4));
    return brands;
}

bool HasBrand(const std::vector<QByteArrayView>& brands,
              std::initializer_list<const char*> wanted) {
    for (const QByteArrayView brand : brands) {
        for (const char* name : wanted) {
            if (brand == QByteArrayView(name, 4))
                return true;
        }
    }
    return false;
}

bool IsJxl(QByteArrayView head) {
    static constexpr char container[] = "\0\0\0\x0CJXL \r\n\x87\n";
    return head.startsWith(QByteArrayView("\xFF\x0A", 2)) ||
           head.startsWith(QByteArrayView(container, sizeof container - 1));
}

} // namespace

OwnFormat RecogniseOwnFormat(QByteArrayView head) {
    if (IsJxl(head))
        return OwnFormat::Jxl;
    const auto brands = Brands(head);
    // An AVIF file names the general image brands too; its own decides.
    if (HasBrand(brands, {"avif", "avis"}))
        return OwnFormat::Avif;
    if (HasBrand(brands, {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"}))
        return OwnFormat::Heif;
    return OwnFormat::None;
}

std::optional<DecodedImage> DecodeOwnFormat(const QByteArray& bytes) {
    switch (RecogniseOwnFormat(bytes)) {
    case OwnFormat::Avif:
        return DecodeAvif(bytes);
    case OwnFormat::Heif:
        return DecodeHeif(bytes);
    case OwnFormat::Jxl:
        return DecodeJxl(bytes);
    case OwnFormat::None:
        break;
    }
    return std::nullopt;
}

std::optional<QSize> ReadOwnFormatSize(QIODevice& file) {
    constexpr qint64 brandsAtMost = 256;
    const OwnFormat format = RecogniseOwnFormat(file.peek(brandsAtMost));
    if (format == OwnFormat::None)
        return std::nullopt;
    // Larger files are refused by the decode path as well.
    if (file.size() > PixelMemoryCeiling())
        return QSize();
    const QByteArray bytes = file.readAll();
    switch (format) {
    case OwnFormat::Avif:
        return ReadAvifSize(bytes);
    case OwnFormat::Heif:
        return ReadHeifSize(bytes);
    default:
        return ReadJxlSize(bytes);
    }
}
