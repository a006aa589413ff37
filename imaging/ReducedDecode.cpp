#include "imaging/ReducedDecode.h"

#include "imaging/ExifOrientation.h"
#include "imaging/ImageCodec.h"
#include "imaging/JpegBlockMeans.h"
#include "imaging/Platform.h"

#include <QFile>
#include <QThread>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <unistd.h>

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

// Below this size one thread reads a JPEG's codes sooner than two start.
constexpr qsizetype bytesWorthParts = 256 * 1024;

// Rows decoded between two looks at the cancel flag.
constexpr int rowsPerLook = 16;

// Where the compressed bytes come from: memory, or a file read a little at a
// time, which spares a copy of the whole file.
struct Source {
    const QByteArray* bytes = nullptr;
    std::FILE* file = nullptr;
};

// Reads the header and picks the output; the image is made by the caller
// between this and DecodeRows. False on any error.
bool StartDecode(jpeg_decompress_struct& info, ErrorJump& error, const Source& source,
                 int reduction) {
    if (setjmp(error.back))
        return false;
    if (source.file)
        jpeg_stdio_src(&info, source.file);
    else
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(source.bytes->constData()),
                     static_cast<unsigned long>(source.bytes->size()));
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

// The last coefficient, in zigzag order, that a decode reduced by reduction
// uses: an eighth needs only the mean of every block, a quarter its 2 x 2
// lowest frequencies. A half needs so many that its first scans hold them
// only coarsely: it reads every scan.
int LastCoefficientUsed(int reduction) {
    return reduction == 8 ? 0 : 4;
}

// Whether the scans read so far hold every coefficient the reduced copy uses,
// in every component, to some precision.
bool HasLowFrequencies(const jpeg_decompress_struct& info, int reduction) {
    for (int component = 0; component < info.num_components; ++component) {
        for (int k = 0; k <= LastCoefficientUsed(reduction); ++k) {
            if (info.coef_bits[component][k] < 0)
                return false;
        }
    }
    return true;
}

// A progressive JPEG sends the lowest frequencies of the whole picture first:
// the reduced copy is made from those first scans, without reading the rest.
void ReadFirstScans(jpeg_decompress_struct& info, int reduction) {
    while (!jpeg_input_complete(&info) && !HasLowFrequencies(info, reduction)) {
        int status = JPEG_SUSPENDED;
        do
            status = jpeg_consume_input(&info);
        while (status != JPEG_SCAN_COMPLETED && status != JPEG_REACHED_EOI &&
               status != JPEG_SUSPENDED);
        if (status != JPEG_SCAN_COMPLETED)
            break;
    }
    jpeg_start_output(&info, info.input_scan_number);
}

bool DecodeRows(jpeg_decompress_struct& info, ErrorJump& error, QImage& image, int reduction,
                const std::atomic<bool>* cancel) {
    if (setjmp(error.back))
        return false;
    const bool progressive = jpeg_has_multiple_scans(&info) && reduction >= 4;
    info.buffered_image = progressive ? TRUE : FALSE;
    jpeg_start_decompress(&info);
    if (int(info.output_width) != image.width() || int(info.output_height) != image.height())
        return false;
    if (progressive)
        ReadFirstScans(info, reduction);
    while (info.output_scanline < info.output_height) {
        if (cancel && info.output_scanline % rowsPerLook == 0 && cancel->load())
            return false;
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (progressive) {
        // Ending the output would read the next scan: the finer scans are
        // the picture's business.
        jpeg_abort_decompress(&info);
    } else {
        jpeg_finish_decompress(&info);
    }
    return true;
}

// The reduced picture as stored, and in full the size of the picture itself.
QImage DecodeScaled(const Source& source, int reduction, const std::atomic<bool>* cancel,
                    QSize& full) {
    jpeg_decompress_struct info{};
    ErrorJump error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpBack;
    error.manager.output_message = Silent;
    jpeg_create_decompress(&info);
    QImage image;
    if (StartDecode(info, error, source, reduction)) {
        full = QSize(int(info.image_width), int(info.image_height));
        image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
        if (image.isNull() || !DecodeRows(info, error, image, reduction, cancel))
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

namespace {

bool Offered(int reduction) {
    return reduction == 2 || reduction == 4 || reduction == 8;
}

// The decoded copy turned upright by the orientation the head of its file
// records.
std::optional<ReducedPicture> Upright(QImage image, QSize full, int reduction,
                                      const QByteArray& head) {
    if (image.isNull())
        return std::nullopt;
    const quint16 orientation = ReadExifOrientation(head).value_or(1);
    if (SwapsAxes(orientation))
        full.transpose();
    return ReducedPicture{Oriented(std::move(image), orientation), full, reduction};
}

} // namespace

std::optional<ReducedPicture> DecodeReducedJpeg(const QByteArray& bytes, int reduction,
                                                const std::atomic<bool>* cancel) {
    if (!IsJpeg(bytes) || !Offered(reduction))
        return std::nullopt;
    if (reduction == 8) {
        // The means of the blocks, read on every core when there are enough.
        const int parts = bytes.size() >= bytesWorthParts ? QThread::idealThreadCount() : 1;
        if (std::optional<BlockMeans> means = DecodeJpegBlockMeans(bytes, parts, cancel))
            return Upright(std::move(means->image), means->fullSize, reduction, bytes);
        if (cancel && cancel->load())
            return std::nullopt;
    }
    QSize full;
    QImage image = DecodeScaled(Source{&bytes, nullptr}, reduction, cancel, full);
    return Upright(std::move(image), full, reduction, bytes);
}

std::optional<ReducedPicture> DecodeReducedJpegFile(const QString& path, int reduction,
                                                    const std::atomic<bool>* cancel) {
    QFile file;
    if (!Offered(reduction) || !os::OpenRegularFile(file, path))
        return std::nullopt;
    // The Exif block lies in the first 64 KiB of a JPEG.
    const QByteArray head = file.read(65536);
    if (!IsJpeg(head))
        return std::nullopt;
    std::FILE* stream = ::fdopen(::dup(file.handle()), "rb");
    if (!stream)
        return std::nullopt;
    // Large reads: the decoder asks for a few kilobytes at a time.
    std::setvbuf(stream, nullptr, _IOFBF, 1 << 20);
    std::rewind(stream);
    QSize full;
    QImage image = DecodeScaled(Source{nullptr, stream}, reduction, cancel, full);
    std::fclose(stream);
    return Upright(std::move(image), full, reduction, head);
}
