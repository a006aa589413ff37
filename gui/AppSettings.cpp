/*
 * Reads the stored settings into CAppSettings, falls back to a default for each missing key, and
 * keeps the pattern choice within the pattern list.
 */
#include "gui/AppSettings.h"

#include "gui/SettingsStore.h"
#include "gui/ZoomLevels.h"

// Keys count from 1, so pattern index 0 is stored under CheckerPatternColor1.
QString settingsKey::CheckerPatternColor(int number) {
    return QStringLiteral("CheckerPatternColor%1").arg(number);
}

void CAppSettings::LoadCheckerPatterns() {
    // The list is reset to the factory patterns first. A pattern that is missing, or too short to
    // parse, then keeps its factory colours rather than those of an earlier load.
    checkerPatterns = FactoryCheckerPatterns();
    for (size_t i = 0; i < checkerPatterns.size(); ++i) {
        const QString stored =
            store.ReadString(sectionSettings, settingsKey::CheckerPatternColor(int(i) + 1));
        if (const auto pattern = ParseCheckerPattern(stored))
            checkerPatterns[i] = *pattern;
    }
}

void CAppSettings::Load() {
    LoadCheckerPatterns();
    const int index = store.ReadInt(sectionSettings, settingsKey::checkerPattern, -1);
    // A missing index (-1), or one past the end of the pattern list, falls back to 1.
    checkerPatternIndex = index >= 0 && index < int(checkerPatterns.size()) ? index : 1;
    useLowRes = store.ReadInt(sectionSettings, settingsKey::useLowRes, 1) != 0;
    lowResCacheMax = store.ReadInt(sectionSettings, settingsKey::lowResCacheMax, 4);
    defaultZoomIndex =
        ZoomIndexFromLabel(store.ReadString(sectionSettings, settingsKey::defaultZoom));
    hitInteriorOnSel = store.ReadInt(sectionSettings, settingsKey::hitInteriorOnSel, 1) != 0;
    snapToLayers = store.ReadInt(sectionSettings, settingsKey::snapToLayers, 0) != 0;
    pixelMemoryCeiling = PixelMemoryCeilingFromMegabytes(
        store.ReadInt(sectionSettings, settingsKey::pixelMemoryLimitInMB, 0));
}

const CCheckerPatternColors& CAppSettings::CurrentPattern() const {
    const size_t index = size_t(checkerPatternIndex);
    // Guards against an index that was moved out of range after Load.
    return index < checkerPatterns.size() ? checkerPatterns[index] : checkerPatterns.at(1);
}
