#pragma once

class QWidget;

// For the start-up benchmark: when the environment variable
// VITRELLE_STARTUP_PROBE is set, the program prints the wall-clock time of the
// main window's first paint (nanoseconds since the epoch) and quits.
bool StartupProbeRequested();
bool StartupProbeWantsBareWindow(); // the baseline: an empty main window only
void ReportFirstPaintAndQuit(QWidget* window);
