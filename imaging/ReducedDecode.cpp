#include "imaging/ReducedDecode.h"

#include "imaging/ExifOrientation.h"
#include "imaging/ImageCodec.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// The decoder reports fatal errors by jumping back here; nothing with a
// destructor lives between the jump and its target.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1);
}

void Silent(j_common_ptr) {}

bool IsJpeg(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3));
}

// Rows decoded between two looks at the cancel flag.
constexpr int rowsPerLook = 16;

// Reads the header and picks the output; the image is made by the caller
// between this and DecodeRows. False on any error.
bool StartDecode(jpeg_decompress_struct& info, ErrorJump& error, const QByteArray& bytes,
                 int reduction) {
    if (setjmp(error.back))
        return false;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        break;
    default:
        return false; // CMYK and YCCK: the picture itself comes soon enough
    }
    if (!IsDecodableSize(QSize(int(info.image_width), int(info.image_height))))
        return false;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(reduction);
    // Bytes B, G, R, A: the program's own pixel format on this byte order.
    info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_calc_output_dimensions(&info);
    return true;
}

bool DecodeRows(jpeg_decompress_struct& info, ErrorJump& error, QImage& image,
                const std::atomic<bool>* cancel) {
    if (setjmp(error.back))
        return false;
    jpeg_start_decompress(&info);
    if (int(info.output_width) != image.width() || int(info.output_height) != image.height())
        return false;
    while (info.output_scanline < info.output_height) {
        if (cancel && info.output_scanline % rowsPerLook == 0 && cancel->load())
            return false;
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// The reduced picture as stored, and in full the size of the picture itself.
QImage DecodeScaled(const QByteArray& bytes, int reduction, const std::atomic<bool>* cancel,
                    QSize& full) {
    jpeg_decompress_struct info{};
    ErrorJump error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpBack;
    error.manager.output_message = Silent;
    jpeg_create_decompress(&info);
    QImage image;
    if (StartDecode(info, error, bytes, reduction)) {
        full = QSize(int(info.image_width), int(info.image_height));
        image = QImage(int(info.output_width), int(info.output_height), QImage::Format_ARGB32);
        if (image.isNull() || !DecodeRows(info, error, image, cancel))
            image = QImage();
    }
    jpeg_destroy_decompress(&info);
    return image;
}

} // namespace

int StandInReduction(double screenScale) {
    for (const int reduction : {8, 4, 2}) {
        if (screenScale * reduction <= 1)
            return reduction;
    }
    return 8;
}

QSize ReducedSize(QSize full, int reduction) {
    return QSize((full.width() + reduction - 1) / reduction,
                 (full.height() + reduction - 1) / reduction);
}

std::optional<ReducedPicture> DecodeReducedJpeg(const QByteArray& bytes, int reduction,
                                                const std::atomic<bool>* cancel) {
    if (!IsJpeg(bytes) || (reduction != 2 && reduction != 4 && reduction != 8))
        return std::nullopt;
    QSize full;
    QImage image = DecodeScaled(bytes, reduction, cancel, full);
    if (image.isNull())
        return std::nullopt;
    const quint16 orientation = ReadExifOrientation(bytes).value_or(1);
    if (SwapsAxes(orientation))
        full.transpose();
    return ReducedPicture{Oriented(std::move(image), orientation), full, reduction};
}
