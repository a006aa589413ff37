#pragma once

#include <QPoint>

#include <optional>

class QWidget;

// Moves a dialog's top-left corner to point, keeping its size, then pulls it
// back left and up as far as it sticks out past the main window's right and
// bottom edges. Nothing happens without a point.
void PlaceInsideMainWindow(QWidget* dialog, std::optional<QPoint> point, const QWidget* mainWindow);
