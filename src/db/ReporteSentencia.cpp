/*
 * Builds plain-text debug reports of a prepared or unprepared statement: a header with the date
 * and time (and, for the replication engine, the program version and transaction), the optional
 * note, the statement name and SQL, then one line per parameter. Parameter values go through
 * comoDoble or textoPlano, and textoValor picks the format from the parameter's declared type. A
 * parameter whose value cannot be converted is reported with a leading "-" and its type instead of
 * the value, so building a report does not throw on a bad value.
 */
#include "db/ReporteSentencia.h"

#include <cmath>
#include <cstdio>

#include "core/FechaHora.h"
#include "core/Texto.h"
#include "core/Version.h"

namespace vx {
namespace {

// Case-insensitive substring match on the upper-cased name, so "PWD_USUARIO" or "user_password" is
// masked as well as an exact "PASSWORD".
bool pareceContrasena(const std::string& nombre) {
    const std::string n = mayusculas(nombre);
    for (const char* p : {"PASSWORD", "PASSWD", "CONTRASENA", "CONTRASEÑA", "CLAVE_ACCESO", "SECRET", "PWD"})
        if (n.find(mayusculas(p)) != std::string::npos) return true;
    return false;
}

// Prints four decimals and then strips trailing zeros and a bare point: 12.5 gives "12.5000" and
// then "12.5", and 3.0 gives "3.0000" and then "3".
std::string textoMoneda(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Scaled integers become valor times ten to the power escala, so valor 12345 with escala -2 gives
// 123.45. Strings are trimmed and parsed. Any other alternative, or an unparsable string, throws
// std::invalid_argument, which lineasParametros turns into a "-" line.
double comoDoble(const fb::ValorParametro& v) {
    if (const auto* x = std::get_if<fb::Escalado>(&v)) return static_cast<double>(x->valor) * std::pow(10.0, x->escala);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (const auto* f = std::get_if<fb::DiaNumero>(&v)) return f->dias;
    if (const auto* s = std::get_if<std::string>(&v)) {
        double r;
        if (leeNumero(recorta(*s), r)) return r;
    }
    throw std::invalid_argument("valor");
}

// Bytes are returned as their raw data, scale-0 integers as exact integer text, and dates through
// the same date-time formatter as the header. An alternative not listed here yields an empty
// string.
std::string textoPlano(const fb::ValorParametro& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<fb::Bytes>(&v)) return b->datos;
    if (const auto* x = std::get_if<fb::Escalado>(&v))
        return x->escala == 0 ? std::to_string(x->valor) : textoNumero(comoDoble(v));
    if (const auto* d = std::get_if<double>(&v)) return textoNumero(*d);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (const auto* f = std::get_if<fb::DiaNumero>(&v)) return textoFechaHora(civilDeDiaNumero(f->dias), true);
    return {};
}

// The value as the report shows it for the parameter's declared type.
std::string textoValor(fb::Statement& q, std::size_t i, const std::string& tipo) {
    const auto& v = q.param(i).valor();
    // The money-style formatter covers DOUBLE PRECISION, every BIGINT type and every NUMERIC(18,…)
    // type by prefix match; FLOAT keeps the general number text, and INTEGER and SMALLINT are
    // rounded to the nearest whole number.
    if (tipo == "DOUBLE PRECISION" || tipo.rfind("BIGINT", 0) == 0 || tipo.rfind("NUMERIC(18", 0) == 0)
        return textoMoneda(comoDoble(v));
    if (tipo == "FLOAT") return textoNumero(comoDoble(v));
    if (tipo == "INTEGER" || tipo == "SMALLINT") return std::to_string(std::llround(comoDoble(v)));
    if (tipo == "DATE" || tipo == "TIME" || tipo == "TIMESTAMP") {
        if (const auto* f = std::get_if<fb::DiaNumero>(&v)) return textoFechaHora(civilDeDiaNumero(f->dias), true);
        return textoFechaHora(civilDeDiaNumero(comoDoble(v)), true);
    }
    std::string t = textoPlano(v);
    // Long texts are cut to 200 bytes. If byte 200 is a UTF-8 continuation byte, the cut moves
    // back to that character's lead byte, so the partial character is dropped rather than split.
    if (t.size() > 200) {
        std::size_t corte = 200;
        while (corte > 0 && (static_cast<unsigned char>(t[corte]) & 0xC0) == 0x80) --corte;  // whole characters
        t.resize(corte);
    }
    return t;
}

}  // namespace

std::string lineasParametros(fb::Statement& q) {
    std::string r;
    for (std::size_t i = 0; i < q.paramCount(); ++i) {
        const std::string& nombre = q.param(i).nombre();
        const std::string prefijo = std::to_string(i) + ": " + nombre + " = ";
        // NULL is tested before the name, so a null password parameter still shows NULL. The
        // masking test runs before any value is read, so a password value is never converted.
        if (q.param(i).isNull()) {
            r += "+ " + prefijo + "NULL\r\n";
            continue;
        }
        if (pareceContrasena(nombre)) {
            r += "+ " + prefijo + "[***]\r\n";
            continue;
        }
        std::string tipo;
        try {
            // The declared type is asked for only on a prepared statement; an empty type sends
            // every value through textoPlano. If the type lookup itself throws, the "-" line shows
            // UNKNOWN.
            tipo = q.prepared() ? q.descripcionTipoParametro(i) : std::string();
            r += "+ " + prefijo + "[" + textoValor(q, i, tipo) + "]\r\n";
        } catch (const std::exception&) {
            r += "- " + prefijo + "[" + (tipo.empty() ? std::string("UNKNOWN") : tipo) + "]\r\n";
        }
    }
    return r;
}

std::string reporteSentencia(fb::Statement& q, const std::string& nota) {
    std::string r = textoFechaHora(Reloj::now(), true) + "\r\n";
    if (!nota.empty()) r += nota + "\r\n\r\n";
    r += "Query: " + q.nombre() + "\r\n";
    r += q.sql() + "\r\n";
    r += lineasParametros(q);
    return r;
}

std::string reporteSentenciaMotor(fb::Statement& q, const std::string& nota) {
    std::string r = std::string(kVersionPrograma) + " - " + textoFechaHora(Reloj::now(), true) + "\r\n";
    if (!nota.empty()) r += nota + "\r\n\r\n";
    const int tag = q.transaction().tag;
    // Tags 1 and 2 are the ones Trdata gives its read and update transactions; any other tag is
    // printed as a number.
    const std::string tran = tag == 1 ? "Tran VIEW" : tag == 2 ? "Tran UPDATE" : "Tran: " + std::to_string(tag);
    r += "Query: " + q.nombre() + " - " + tran + "\r\n";
    r += q.sql() + "\r\n";
    r += lineasParametros(q);
    return r;
}

}  // namespace vx
