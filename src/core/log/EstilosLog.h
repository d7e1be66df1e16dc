#pragma once
// How a log line is shown: the markers at a line's start ("<>", "<f>", "<b>",
// "<i>", "->") choose colour and font style; a line without one shows its
// text after the first ":" in blue with elapsed times in navy italics.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Bitacora.h"

namespace vx {

inline constexpr Color kColorAzulMarino = 0x800000;

struct EstiloFuente {
    bool negrita = false;
    bool cursiva = false;
    friend bool operator==(const EstiloFuente&, const EstiloFuente&) = default;
};

// One marker style. `eliminar`: the marker is removed from the shown and the
// written text.
struct TEstilo {
    std::string_view prefijo;
    Color color;
    EstiloFuente estilo;
    bool eliminar;
};

// The marker styles in the order in which they are tested.
inline constexpr std::array<TEstilo, 5> kEstilosLog{{
    {"<f>", 0x8B3D48, {}, true},
    {"<b>", 0x000000, {true, false}, true},
    {"<>", 0x0000FF, {}, false},
    {"->", 0x9422A9, {}, false},
    {"<i>", 0x000000, {false, true}, true},
}};

// A piece of a shown line in one colour and font style.
struct Tramo {
    std::string texto;
    Color color = kColorNormal;
    EstiloFuente estilo;
    friend bool operator==(const Tramo&, const Tramo&) = default;
};

// The styled pieces of one line (no line breaks inside). A line with markers
// is shown once, in the style of the first marker of the table that it
// contains; removable markers never reach the screen. An empty line gives no
// pieces.
std::vector<Tramo> tramosDeLinea(std::string_view linea);

// The text with every occurrence of each removable marker deleted.
std::string quitaMarcadores(std::string_view texto);

}  // namespace vx
