/*
 * Decodes JPEG XL files with libjxl into 8-bit RGBA images, and reads their shown size from the
 * header alone. JxlDecoding drives one decoder through its events in order: the basic info is
 * checked against the pixel memory ceiling, the colour encoding decides whether the decoder
 * renders into sRGB or delivers its own space with an ICC profile, and the output buffer is a
 * large image the decoder writes into directly. The first full frame ends the loop; it is then
 * converted to sRGB when a profile was kept, and returned with its orientation.
 */
#include "imaging/JxlReader.h"

#include "imaging/ColourProfile.h"
#include "imaging/LargeImage.h"
#include "imaging/MemoryCeiling.h"

#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner_cxx.h>

namespace {

JxlColorEncoding Srgb(bool grey) {
    JxlColorEncoding srgb{};
    srgb.color_space = grey ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
    srgb.white_point = JXL_WHITE_POINT_D65;
    srgb.primaries = JXL_PRIMARIES_SRGB;
    srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
    srgb.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
    return srgb;
}

// Grey needs no primaries; RGB must have sRGB primaries, and both need a D65 white point and the
// sRGB transfer curve.
bool IsSrgb(const JxlColorEncoding& encoding) {
    const bool rgbOrGrey =
        encoding.color_space == JXL_COLOR_SPACE_GRAY ||
        (encoding.color_space == JXL_COLOR_SPACE_RGB && encoding.primaries == JXL_PRIMARIES_SRGB);
    return rgbOrGrey && encoding.white_point == JXL_WHITE_POINT_D65 &&
           encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The ICC profile of the pixels the decoder delivers, when they are not sRGB
// already; empty when they are or no profile is to be had.
QByteArray DataProfileUnlessSrgb(const JxlDecoder* decoder) {
    JxlColorEncoding encoding{};
    // The encoded form is asked for first: when it describes sRGB, no ICC bytes are needed.
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                           &encoding) == JXL_DEC_SUCCESS &&
        IsSrgb(encoding))
        return {};
    size_t size = 0;
    // A size above INT_MAX is refused so that it fits a QByteArray's length.
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0 || size > size_t(INT_MAX))
        return {};
    QByteArray icc(qsizetype(size), Qt::Uninitialized);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                       reinterpret_cast<uint8_t*>(icc.data()),
                                       size) != JXL_DEC_SUCCESS)
        return {};
    return icc;
}

// A decoder over the whole file that reports the events asked for.
JxlDecoderPtr DecoderFor(const QByteArray& bytes, int events) {
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                           size_t(bytes.size())) != JXL_DEC_SUCCESS)
        return nullptr;
    JxlDecoderCloseInput(decoder.get()); // no more is coming: a cut file is an error
    return decoder;
}

// The decoding of one file, event by event.
class JxlDecoding {
public:
    explicit JxlDecoding(const QByteArray& bytes)
        : decoder(
              DecoderFor(bytes, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE)),
          runner(JxlThreadParallelRunnerMake(nullptr,
                                             JxlThreadParallelRunnerDefaultNumWorkerThreads())) {}

    DecodedImage Run() {
        // Orientation is kept so the pixels stay as stored and Finished can report the tag; alpha
        // is unpremultiplied because Format_RGBA8888 holds straight alpha.
        if (!decoder || !runner ||
            JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) !=
                JXL_DEC_SUCCESS ||
            JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
            JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS)
            return {};
        while (true) {
            // Each call advances to the next subscribed event, so basic info, colour encoding, the
            // buffer request and the full frame arrive in that order.
            switch (JxlDecoderProcessInput(decoder.get())) {
            case JXL_DEC_BASIC_INFO:
                if (!TakeBasicInfo())
                    return {};
                break;
            case JXL_DEC_COLOR_ENCODING:
                ChooseColours();
                break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
                if (!SetOutput())
                    return {};
                break;
            case JXL_DEC_FULL_IMAGE: // the first frame is all we show
                return Finished();
            default: // an error, or the input ended before the frame
                return {};
            }
        }
    }

private:
    bool TakeBasicInfo() {
        if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
            return false;
        // At 4 bytes a pixel, a 16384 x 16384 picture exactly fills the default 1 GiB; this check
        // also keeps the int casts in SetOutput in range.
        return FitsPixelMemory(double(info.xsize), double(info.ysize));
    }

    // Pictures in the format's own colour space are rendered into sRGB by the
    // decoder; others come in their original space, converted afterwards.
    void ChooseColours() {
        if (!info.uses_original_profile) {
            // One colour channel asks for grey sRGB.
            const JxlColorEncoding srgb = Srgb(info.num_color_channels == 1);
            JxlDecoderSetPreferredColorProfile(decoder.get(), &srgb);
        }
        // Read after the preference is set, so it describes the pixels actually delivered.
        profile = DataProfileUnlessSrgb(decoder.get());
    }

    bool SetOutput() {
        // Four 8-bit channels with no row alignment: the decoder's buffer must match the image
        // byte for byte, and the check below refuses any difference.
        const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        picture = NewLargeImage(QSize(int(info.xsize), int(info.ysize)), QImage::Format_RGBA8888);
        size_t needed = 0;
        if (picture.isNull() ||
            JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed) != JXL_DEC_SUCCESS ||
            needed != size_t(picture.sizeInBytes()))
            return false;
        return JxlDecoderSetImageOutBuffer(decoder.get(), &format, picture.bits(), needed) ==
               JXL_DEC_SUCCESS;
    }

    DecodedImage Finished() {
        if (picture.isNull())
            return {};
        if (!profile.isEmpty())
            ConvertProfileToSrgb(picture, profile);
        // Orientation 1 means no change, so only 2 to 8 are passed on.
        const auto orientation = quint16(info.orientation);
        return {std::move(picture), orientation >= 2 && orientation <= 8
                                        ? std::optional<quint16>(orientation)
                                        : std::nullopt};
    }

    JxlDecoderPtr decoder;
    JxlThreadParallelRunnerPtr runner;
    JxlBasicInfo info{};
    QByteArray profile;
    QImage picture;
};

} // namespace

DecodedImage DecodeJxl(const QByteArray& bytes) {
    return JxlDecoding(bytes).Run();
}

QSize ReadJxlSize(const QByteArray& bytes) {
    const JxlDecoderPtr decoder = DecoderFor(bytes, JXL_DEC_BASIC_INFO);
    JxlBasicInfo info{};
    if (!decoder || JxlDecoderProcessInput(decoder.get()) != JXL_DEC_BASIC_INFO ||
        JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS || info.xsize > INT_MAX ||
        info.ysize > INT_MAX)
        return {};
    const QSize size(int(info.xsize), int(info.ysize));
    // When the orientation swaps axes, a 4000 x 3000 header gives 3000 x 4000.
    return SwapsAxes(quint16(info.orientation)) ? size.transposed() : size;
}
