#pragma once

#include "model/UserPrompt.h"

#include <QImage>
#include <QRandomGenerator>

namespace bench {

// A prompt for benchmarks, which must never be asked anything.
class SilentPrompt : public CUserPrompt {
public:
    Answer ShowMessage(const QString& text, Buttons, Icon) override {
        qFatal("unexpected message: %s", qPrintable(text));
    }
    std::optional<QString> AskSaveFileName(const SaveDialog&) override { return std::nullopt; }
};

// Smooth gradients with a little noise, so that the picture compresses like a
// photograph rather than like flat colour.
inline QImage GradientPhoto(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(16));
            row[x] = qRgb((x * 255 / width + noise) & 255, (y * 255 / height + noise) & 255,
                          ((x + y) / 32 + noise) & 255);
        }
    }
    return image;
}

} // namespace bench
