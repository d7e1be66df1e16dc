/*
 * Converts received cells into statement parameters and into key value lines, and lines back into
 * parameters. A date line carries kMarcaFecha followed by its day number, so asignaLineaDato can
 * tell it from text after decoding.
 */
#include "engine/aplicacion/ValoresFila.h"

#include "core/EncdDecd_Vexlor.h"
#include "core/FechaHora.h"
#include "core/Texto.h"

namespace vx {

std::string lineaDato(CampoMemoria c) {
    // A null cell and an empty string give the same line.
    if (c.isNull()) return codificaTexto("");
    if (tipo::esFecha(c.tipo())) return codificaTexto(std::string(kMarcaFecha) + textoNumero(c.asDouble()));
    return codificaTexto(c.asString());
}

std::string lineaLegible(const std::string& linea) {
    try {
        return decodificaTexto(linea);
    } catch (const ErrorCodificacion&) {
        return "?";
    }
}

std::string textoDato(const std::vector<std::string>& lineas) { return uneLineas(lineas); }

bool asignaLineaDato(fb::Parametro& p, const std::string& linea) {
    std::string texto;
    try {
        texto = decodificaTexto(linea);
    } catch (const ErrorCodificacion&) {
        return false;
    }
    // Decoded text without the date mark is set as a string, even when it reads as a number.
    if (!empiezaCon(texto, kMarcaFecha)) {
        p.setString(texto);
        return true;
    }
    double dias = 0;
    // A marked line needs a number after the mark, with surrounding spaces trimmed; anything else
    // makes the line unreadable.
    if (!leeNumero(recorta(std::string_view(texto).substr(kMarcaFecha.size())), dias)) return false;
    p.setDiaNumero(dias);
    return true;
}

void asignaCelda(fb::Parametro& p, CampoMemoria c) {
    if (c.isNull()) return p.clear();
    const int t = c.tipo();
    if (t == tipo::kMoneda || t == tipo::kBcd || t == tipo::kFmtBcd) return p.setString(c.asString());
    if (tipo::esFecha(t)) return p.setDiaNumero(c.asDouble());
    if (tipo::esEntero(t)) return p.setInt64(c.asInt64());
    if (tipo::esFlotante(t)) return p.setDouble(c.asDouble());
    if (t == tipo::kBooleano) return p.setBool(c.asBool());
    // The blob's bytes are copied out of the view into a string.
    if (t == tipo::kBlob) return p.setBytes(std::string(c.asView()));
    p.setString(c.asString());
}

}  // namespace vx
