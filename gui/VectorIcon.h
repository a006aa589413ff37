#pragma once

#include <QIcon>

#include <functional>

class QPainter;

// An icon drawn by code at whatever size and pixel density it is shown, so it
// stays sharp on high-density screens. The painter's coordinates run from 0 to
// 16 on both axes whatever the real size; disabled icons are drawn greyed.
using IconPainter = std::function<void(QPainter&)>;
QIcon VectorIcon(IconPainter paint);

enum class CommandGlyph;

// The drawn pictures of commands; an empty icon for CommandGlyph::None and for
// commands without.
QIcon GlyphIcon(CommandGlyph glyph);
QIcon CommandIcon(int command);
