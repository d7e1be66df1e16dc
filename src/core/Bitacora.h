#pragma once
// The log that every part of the program writes to. The desktop pane and the
// headless daily-file log implement it; an implementation called from a worker
// thread is responsible for handing the line to the thread that shows it.
#include <cstdint>
#include <string>

namespace vx {

// Colours as the platform stores them: 0x00BBGGRR.
using Color = std::uint32_t;
inline constexpr Color kColorNormal = 0x000000;  // the window text colour
inline constexpr Color kColorRojo = 0x0000FF;
inline constexpr Color kColorAzul = 0xFF0000;

class Bitacora {
public:
    virtual ~Bitacora() = default;
    // One line (CR LF inside a text makes several lines); empty adds an empty line.
    virtual void Log(const std::string& texto) = 0;
    // A status message for the owner's notice area, with its colour.
    virtual void Estatus(const std::string& mensaje, Color color) = 0;
};

// Writes to a Bitacora that may be null, as the program's objects do when
// they were created without a log pane.
inline void registra(Bitacora* bitacora, const std::string& texto) {
    if (bitacora) bitacora->Log(texto);
}

}  // namespace vx
