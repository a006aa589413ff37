#include "imaging/HeifReader.h"

#include "imaging/ColourProfile.h"
#include "imaging/MemoryCeiling.h"

#include <libheif/heif.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Options = std::unique_ptr<heif_decoding_options, OptionsDeleter>;

// The file's structure as read, and its primary picture.
struct ParsedFile {
    Context context;
    Handle primary;
};

void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); }); // for the life of the program
}

std::optional<ParsedFile> Parse(const QByteArray& bytes) {
    InitialiseOnce();
    ParsedFile file{Context(heif_context_alloc()), nullptr};
    if (!file.context)
        return std::nullopt;
    // The decoder refuses every picture it makes with a side at or past this
    // limit, also the canvas of a grid of tiles, whose size the file states
    // apart from the one checked below: no side may pass the square that
    // fills the ceiling, so no canvas can (give or take the padding of one
    // coding unit, as the limit counts the coded picture before its edges
    // are cropped).
    constexpr double bytesPerPixel = 4, codingUnit = 64;
    const double side = std::floor(std::sqrt(double(PixelMemoryCeiling()) / bytesPerPixel));
    heif_context_set_maximum_image_size_limit(
        file.context.get(), int(std::clamp(side + codingUnit + 1, 1.0, double(INT_MAX))));
    heif_image_handle* primary = nullptr;
    if (heif_context_read_from_memory_without_copy(file.context.get(), bytes.constData(),
                                                   size_t(bytes.size()), nullptr)
                .code != heif_error_Ok ||
        heif_context_get_primary_image_handle(file.context.get(), &primary).code != heif_error_Ok)
        return std::nullopt;
    file.primary.reset(primary);
    return file;
}

// Both the coded size and the size after cropping and turning must fit.
bool FitsCeiling(const heif_image_handle* handle) {
    return FitsPixelMemory(heif_image_handle_get_ispe_width(handle),
                           heif_image_handle_get_ispe_height(handle)) &&
           FitsPixelMemory(heif_image_handle_get_width(handle),
                           heif_image_handle_get_height(handle));
}

QByteArray ColourProfile(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return {};
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > size_t(INT_MAX))
        return {};
    QByteArray icc(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
        return {};
    return icc;
}

void ReleaseImage(void* image) {
    heif_image_release(static_cast<const heif_image*>(image));
}

// The decoded picture's interleaved 8-bit RGBA plane, lent to a QImage that
// releases it with its last copy.
QImage Wrapped(heif_image* image, bool premultiplied) {
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0 || stride < 4 * width) {
        heif_image_release(image);
        return {};
    }
    return QImage(plane, width, height, stride,
                  premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888,
                  ReleaseImage, image);
}

} // namespace

DecodedImage DecodeHeif(const QByteArray& bytes) {
    const std::optional<ParsedFile> file = Parse(bytes);
    if (!file || !FitsCeiling(file->primary.get()))
        return {};
    const Options options(heif_decoding_options_alloc());
    if (!options)
        return {};
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    if (heif_decode_image(file->primary.get(), &decoded, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, options.get())
            .code != heif_error_Ok)
        return {};
    const bool premultiplied = heif_image_handle_is_premultiplied_alpha(file->primary.get()) != 0;
    QImage picture = Wrapped(decoded, premultiplied);
    // A coded picture of another size than the file claims means a damaged or
    // forged file.
    const QSize claimed(heif_image_handle_get_width(file->primary.get()),
                        heif_image_handle_get_height(file->primary.get()));
    if (picture.isNull() || picture.size() != claimed)
        return {};
    if (const QByteArray icc = ColourProfile(file->primary.get()); !icc.isEmpty()) {
        if (premultiplied)
            picture.convertTo(QImage::Format_RGBA8888);
        ConvertProfileToSrgb(picture, icc);
    }
    return {std::move(picture), std::nullopt};
}

QSize ReadHeifSize(const QByteArray& bytes) {
    const std::optional<ParsedFile> file = Parse(bytes);
    if (!file)
        return {};
    return QSize(heif_image_handle_get_width(file->primary.get()),
                 heif_image_handle_get_height(file->primary.get()));
}
