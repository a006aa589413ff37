#pragma once

#include "imaging/MemoryCeiling.h"
#include "render/CheckerPattern.h"

#include <cstdint>

class CSettingsStore;

// The settings the program reads once at start and the windows consult while
// it runs. One object is handed to every window that needs it; the settings
// pages change it in place, which is how a change takes effect at once.
class CAppSettings {
public:
    explicit CAppSettings(CSettingsStore& store) : store(store) {}

    // Reads every value below except pixelsRealTime, which start-up measures
    // when the stored threshold is negative.
    void Load();
    // The six patterns: a stored pattern replaces the factory one of its number.
    void LoadCheckerPatterns();

    const CCheckerPatternColors& CurrentPattern() const;
    CSettingsStore& Store() const { return store; }

    CheckerPatternList checkerPatterns = FactoryCheckerPatterns();
    int checkerPatternIndex = 1;
    // The largest picture, in pixels, whose size and opacity changes are drawn
    // live at full resolution.
    int32_t pixelsRealTime = -1;
    bool useLowRes = true;
    int lowResCacheMax = 4;
    int defaultZoomIndex = 3;
    bool hitInteriorOnSel = true;
    // Dragged and resized layers snap to the others' edges and centres.
    bool snapToLayers = false;
    // The most pixel memory one picture may take; the core refuses larger ones.
    qint64 pixelMemoryCeiling = defaultPixelMemoryCeiling;

private:
    CSettingsStore& store;
};

// Keys of the section "Settings".
namespace settingsKey {
inline const QString checkerPattern = QStringLiteral("CheckerPattern");
inline const QString pixelsRealTime = QStringLiteral("PixelsRealTime2");
inline const QString useLowRes = QStringLiteral("UseLowRes");
inline const QString lowResCacheMax = QStringLiteral("LowResCacheMax");
inline const QString defaultZoom = QStringLiteral("DefaultZoom");
inline const QString hitInteriorOnSel = QStringLiteral("HitInteriorOnSel");
inline const QString imageCacheSizeInMB = QStringLiteral("ImageCacheSizeInMB");
inline const QString pixelMemoryLimitInMB = QStringLiteral("PixelMemoryLimitInMB");
inline const QString propertyRight = QStringLiteral("PropertyRight");
inline const QString snapToLayers = QStringLiteral("SnapToLayers");
inline const QString infoPaneShown = QStringLiteral("InfoPane");
inline const QString customColors = QStringLiteral("CustomColors");
QString CheckerPatternColor(int number); // number counts from 1
} // namespace settingsKey
