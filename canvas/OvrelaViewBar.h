#pragma once

#include <QPointer>
#include <QWidget>

class CAppSettings;
class QComboBox;

// The thin bar above the canvas: the zoom ("拡大表示") and the background
// pattern ("背景模様"). A zoom chosen goes to the canvas; a pattern chosen is
// remembered and every window of the frame lays itself out afresh.
class COvrelaViewBar : public QWidget {
    Q_OBJECT
public:
    explicit COvrelaViewBar(CAppSettings& settings, QWidget* parent = nullptr);

    // Where a chosen zoom is sent.
    void SetCanvas(QObject* target) { canvas = target; }

    QComboBox* ZoomList() const { return zoomList; }
    QComboBox* PatternList() const { return patternList; }

    // The patterns' names in order, the current one selected.
    void FillPatternList();

protected:
    bool event(QEvent* event) override;

private:
    void OnZoomChosen(int index);
    void OnPatternChosen(int index);

    CAppSettings& settings;
    QPointer<QObject> canvas;
    QComboBox* zoomList;
    QComboBox* patternList;
};
