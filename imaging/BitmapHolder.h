#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

// A decoded picture in memory the program owns, in the one pixel format every
// bitmap of the program uses: 32 bits a pixel, straight alpha, bytes B, G, R, A,
// rows top to bottom (QImage::Format_ARGB32). The 24-bit form (B, G, R, rows
// padded to four bytes) serves encoders that take no alpha. The bitmap view is
// an image over the holder's pixels; it is null until a copy succeeds.
class CBitmapHolder {
public:
    // Makes the holder a 32-bit copy of a decoded image. The platform conversion
    // gives alpha 255 to pictures without alpha and alpha 0 to transparent
    // palette entries. False, and no view, when the image has no pixels.
    bool CopyFrom(QImage decoded);
    // The same, turned and mirrored as an orientation tag's value asks. The
    // turn is made into the one copy that is kept, a band of rows at a time,
    // so that no third full-size picture is ever made.
    bool CopyUprightFrom(QImage decoded, quint16 orientation);
    // The same with red, green and blue inverted; alpha stays.
    bool CopyNegativeFrom(QImage decoded);
    // A 24-bit copy: alpha is dropped, not blended with any background. Made a
    // band of rows at a time beside the source, never from a full 32-bit copy.
    bool CopyRgb24From(QImage decoded);

    // Encodes the view into a file whose type follows the path's ending:
    // ".jpg" or ".jpeg" JPEG, ".bmp" BMP, anything else PNG. A file already at
    // the path is replaced only once the new one is complete.
    bool SaveToFile(const QString& path) const;

    bool HasBitmap() const { return !view.isNull(); }
    const QImage& Bitmap() const { return view; }
    const uchar* Bits() const { return view.constBits(); }
    int Width() const { return view.width(); }
    int Height() const { return view.height(); }
    qint64 PixelCount() const { return qint64(view.width()) * view.height(); }
    qsizetype Stride() const { return view.bytesPerLine(); }

private:
    QImage view;
};

using BitmapPtr = std::shared_ptr<CBitmapHolder>;

// Decodes a picture file, turns it upright by its orientation tag and copies it
// into a new holder; nothing when the file cannot be read or decoded. With
// keptPng, a PNG that needed no turning also hands back the file's own bytes,
// which decode to exactly the holder's pixels; keptPng is left empty otherwise.
BitmapPtr DecodeImageFile(const QString& path, QByteArray* keptPng = nullptr);
// The same for a file's bytes; wasUpright tells whether they needed no turn.
BitmapPtr DecodeImageBytes(const QByteArray& bytes, bool& wasUpright);
