#pragma once
// Dates travel and are shown as day numbers: days since 30 December 1899, the
// fraction being the time of day (local time).
#include <chrono>
#include <string>

namespace vx {

using Reloj = std::chrono::system_clock;
using Instante = Reloj::time_point;

struct FechaCivil {
    int anio = 1899, mes = 12, dia = 30;
    int hora = 0, minuto = 0, segundo = 0, milisegundo = 0;
};

FechaCivil aCivil(Instante t);            // local time
Instante deCivil(const FechaCivil& f);    // local time
double diaNumero(const FechaCivil& f);
FechaCivil civilDeDiaNumero(double dias);
inline double diaNumero(Instante t) { return diaNumero(aCivil(t)); }

// "13-dic-2026 08:05:01", with milliseconds "13-dic-2026 08:05:01.123".
std::string textoFechaHora(const FechaCivil& f, bool conMilisegundos = false);
inline std::string textoFechaHora(Instante t, bool conMilisegundos = false) {
    return textoFechaHora(aCivil(t), conMilisegundos);
}
std::string textoFecha(const FechaCivil& f);                 // "13-dic-2026"
std::string textoHora(const FechaCivil& f);                  // "08:05:01"
std::string textoTranscurrido(std::chrono::milliseconds d);  // "nn:ss.zzz"

// Decimal text of a number with up to 15 significant digits, "." as the
// decimal separator, no grouping (the number form of the wire).
std::string textoNumero(double valor);
// Parses the number form of the wire; false when the text is not a number.
bool leeNumero(std::string_view texto, double& valor);

}  // namespace vx
