#pragma once

#include <QIcon>

#include <functional>

class QPainter;

// An icon drawn by code at whatever size and pixel density it is shown, so it
// stays sharp on high-density screens. The painter's coordinates run from 0 to
// 16 on both axes whatever the real size; disabled icons are drawn greyed.
using IconPainter = std::function<void(QPainter&)>;
QIcon VectorIcon(IconPainter paint);

// The toolbar's icons, by command number; an empty icon for others.
QIcon CommandIcon(int command);
