/*
 * Splits one log line into coloured, styled pieces. The first marker of kEstilosLog found anywhere
 * in the line splits it into plain text before the marker and styled text from the marker on, with
 * removable markers deleted from both parts. A line with no marker keeps its text up to the first
 * colon plain and shows the rest in blue, with each nn:ss.zzz time in navy italics.
 */
#include "core/log/EstilosLog.h"

namespace vx {
namespace {

constexpr std::string_view kPatronTranscurrido = "00:00.000";

bool esDigito(char c) { return c >= '0' && c <= '9'; }

// "nn:ss.zzz" at the start of s.
bool empiezaTranscurrido(std::string_view s) {
    if (s.size() < kPatronTranscurrido.size()) return false;
    for (std::size_t i = 0; i < kPatronTranscurrido.size(); ++i) {
        const char p = kPatronTranscurrido[i];
        // A '0' in the pattern accepts any digit, while the colon and the dot must match exactly,
        // so "12:34.567" matches and "12:34,567" does not.
        if (p == '0' ? !esDigito(s[i]) : s[i] != p) return false;
    }
    return true;
}

void agrega(std::vector<Tramo>& tramos, std::string texto, Color color, EstiloFuente estilo = {}) {
    // Empty pieces are dropped, so a line that starts with a marker or a time gives no empty
    // leading piece.
    if (!texto.empty()) tramos.push_back({std::move(texto), color, estilo});
}

// Blue text with every elapsed-time token in navy italics.
void agregaValor(std::vector<Tramo>& tramos, std::string_view valor) {
    std::size_t inicioAzul = 0;
    for (std::size_t i = 0; i < valor.size();) {
        if (!empiezaTranscurrido(valor.substr(i))) {
            ++i;
            continue;
        }
        agrega(tramos, std::string(valor.substr(inicioAzul, i - inicioAzul)), kColorAzul);
        agrega(tramos, std::string(valor.substr(i, kPatronTranscurrido.size())), kColorAzulMarino, {false, true});
        i += kPatronTranscurrido.size();
        inicioAzul = i;
    }
    agrega(tramos, std::string(valor.substr(inicioAzul)), kColorAzul);
}

std::vector<Tramo> tramosSinMarcador(std::string_view linea) {
    std::vector<Tramo> tramos;
    const auto dosPuntos = linea.find(':');
    if (dosPuntos == std::string_view::npos) {
        agrega(tramos, std::string(linea), kColorNormal);
        return tramos;
    }
    agrega(tramos, std::string(linea.substr(0, dosPuntos + 1)), kColorNormal);
    agregaValor(tramos, linea.substr(dosPuntos + 1));
    return tramos;
}

}  // namespace

std::string quitaMarcadores(std::string_view texto) {
    std::string resultado(texto);
    for (const TEstilo& e : kEstilosLog) {
        if (!e.eliminar) continue;
        for (auto p = resultado.find(e.prefijo); p != std::string::npos; p = resultado.find(e.prefijo, p))
            resultado.erase(p, e.prefijo.size());
    }
    return resultado;
}

std::vector<Tramo> tramosDeLinea(std::string_view linea) {
    for (const TEstilo& e : kEstilosLog) {
        const auto p = linea.find(e.prefijo);
        if (p == std::string_view::npos) continue;
        // A kept marker such as "<>" or "->" stays at the front of the styled piece, while a
        // removable one starts the piece just after itself.
        const auto inicioEstilo = e.eliminar ? p + e.prefijo.size() : p;
        std::vector<Tramo> tramos;
        agrega(tramos, quitaMarcadores(linea.substr(0, p)), kColorNormal);
        agrega(tramos, quitaMarcadores(linea.substr(inicioEstilo)), e.color, e.estilo);
        return tramos;
    }
    return tramosSinMarcador(linea);
}

}  // namespace vx
