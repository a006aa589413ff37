#pragma once

class QWidget;

// For the start-up benchmark: when the environment variable
// VITRELLE_STARTUP_PROBE is set, the program prints the wall-clock time of the
// main window's first paint (nanoseconds since the epoch) and quits.
bool StartupProbeRequested();
// The baselines: an empty main window only ("bare"), or one showing a line of
// Japanese text ("bare-text"), which loads the fonts the real window needs.
bool StartupProbeWantsBareWindow();
bool StartupProbeWantsText();
void ReportFirstPaintAndQuit(QWidget* window);
