#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The colour chooser of the settings pages: it starts at a colour, offers 16
// custom colours it may change, and returns the chosen colour or nothing when
// cancelled. Colours are 0x00BBGGRR values. Tests put a chooser of their own.
using CustomColors = std::array<uint32_t, 16>;
using ColorChooser =
    std::function<std::optional<uint32_t>(QWidget* parent, uint32_t initial, CustomColors& custom)>;

// The platform's chooser, shown with all its parts.
std::optional<uint32_t> ChooseSystemColor(QWidget* parent, uint32_t initial, CustomColors& custom);

// The stored form of the custom colours: 64 bytes, each colour red, green,
// blue and a zero byte. Anything of another length gives 16 whites.
CustomColors CustomColorsFromBytes(const QByteArray& bytes);
QByteArray BytesFromCustomColors(const CustomColors& colors);
