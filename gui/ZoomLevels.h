#pragma once

#include <QString>

#include <array>

// The canvas's eleven zoom levels. Below 100 % a scroll unit is one screen
// pixel; from 100 % upward it is one canvas pixel.
struct ZoomLevel {
    float factor;
    const char* label;
};

inline constexpr std::array<ZoomLevel, 11> zoomLevels{{
    {0.125f, "12.5%"},
    {0.25f, "25%"},
    {0.5f, "50%"},
    {1.0f, "100%"},
    {2.0f, "200%"},
    {3.0f, "300%"},
    {4.0f, "400%"},
    {5.0f, "500%"},
    {6.0f, "600%"},
    {7.0f, "700%"},
    {8.0f, "800%"},
}};

inline constexpr int zoomIndex100 = 3;
inline constexpr int zoomIndexMax = int(zoomLevels.size()) - 1;

inline constexpr int ClampZoomIndex(int index) {
    return index < 0 ? 0 : index > zoomIndexMax ? zoomIndexMax : index;
}

inline constexpr float ZoomFactor(int index) {
    return zoomLevels[ClampZoomIndex(index)].factor;
}

inline QString ZoomLabel(int index) {
    return QString::fromLatin1(zoomLevels[ClampZoomIndex(index)].label);
}

// A zoom between the listed levels, as the view bar shows it: "37.5%".
inline QString FreeZoomLabel(float factor) {
    return QString::number(double(factor) * 100.0, 'f', 1) + u'%';
}

// What the view is fitted to: the whole canvas or the selected layers.
enum class ZoomFit { None, Window, Selection };

// The index whose label equals text exactly, else 100 %.
inline int ZoomIndexFromLabel(const QString& text) {
    for (int i = 0; i <= zoomIndexMax; ++i) {
        if (text == QLatin1String(zoomLevels[i].label))
            return i;
    }
    return zoomIndex100;
}
