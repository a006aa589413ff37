#pragma once

#include <QPointer>
#include <QWidget>

class CAppSettings;
class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

// The thin bar above the canvas: the zoom ("拡大表示") and the background
// pattern ("背景模様"). A zoom chosen goes to the canvas; a pattern chosen is
// remembered and every window of the frame lays itself out afresh. Then the
// compare views' settings: the difference's threshold, ignoring
// anti-aliasing, and the blink interval.
class COvrelaViewBar : public QWidget {
    Q_OBJECT
public:
    explicit COvrelaViewBar(CAppSettings& settings, QWidget* parent = nullptr);

    // Where a chosen zoom is sent.
    void SetCanvas(QObject* target) { canvas = target; }

    QComboBox* ZoomList() const { return zoomList; }
    QComboBox* PatternList() const { return patternList; }
    QDoubleSpinBox* ThresholdBox() const { return thresholdBox; }
    // The compare settings' row, while a compare view is on.
    void ShowCompareSettings(bool shown);
    bool CompareSettingsShown() const { return !compareSettings->isHidden(); }
    QCheckBox* AntialiasingBox() const { return antialiasingBox; }
    QSpinBox* BlinkIntervalBox() const { return blinkBox; }

    // The patterns' names in order, the current one selected.
    void FillPatternList();

Q_SIGNALS:
    // The threshold (0 to 1), ignoring anti-aliasing, the blink interval (ms).
    void compareSettingsChanged(double threshold, bool ignoreAntialiasing, int blinkInterval);

protected:
    bool event(QEvent* event) override;

private:
    void OnZoomChosen(int index);
    void OnPatternChosen(int index);
    void AddCompareSettings(QHBoxLayout* layout);
    void OnCompareSettingChanged();

    CAppSettings& settings;
    QPointer<QObject> canvas;
    QComboBox* zoomList;
    QComboBox* patternList;
    QWidget* compareSettings = nullptr;
    QDoubleSpinBox* thresholdBox = nullptr;
    QCheckBox* antialiasingBox = nullptr;
    QSpinBox* blinkBox = nullptr;
};
