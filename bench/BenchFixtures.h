#pragma once

#include "model/UserPrompt.h"

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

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

// Smooth shading, fine texture, hard edges and sensor-like noise: decodes and
// draws like a photograph; the seed shifts the shading and the noise.
inline QImage PhotoLike(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            double v = 0.5 + 0.3 * std::sin(fx * 7 + fy * 3 + seed) * std::cos(fy * 5 - fx * 2);
            v += 0.06 * std::sin(x * 0.21 + std::sin(y * 0.05) * 4) * std::sin(y * 0.17);
            if ((x / 300 + y / 250) % 5 == 0)
                v += 0.15;
            const int noise = int(random.bounded(9)) - 4;
            const auto channel = [&](double k) {
                return std::clamp(int(255 * v * k) + noise, 0, 255);
            };
            row[x] = qRgb(channel(1.0), channel(0.85 + 0.1 * fy), channel(0.7 + 0.2 * fx));
        }
    }
    return image;
}

} // namespace bench
