/*
 * Encodes in-memory tables into the wire format and decodes them back. A block has a header of
 * code, size and name entries, each field ended by a separator, and the header ends with BEL. The
 * values follow, each closed by an end mark that the reader takes as STX SOH. Inside a value, STX
 * STX stands for one STX, a lone ETX before the mark is a null, and a blob is a byte count
 * followed by raw bytes. Texts travel as code page 1252 and become UTF-8 in the table.
 */
#include "link/CodificadorDatos.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/FechaHora.h"
#include "core/Texto.h"

namespace vx {
namespace {

// Latin-1 0x80..0x9F are control characters; the wire's code page keeps only
// its five unassigned bytes for them.
char latin1AWire(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return static_cast<char>(b);
    return (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) ? static_cast<char>(b) : '?';
}

}  // namespace

// Header entry: code, size and name, each followed by the separator; the name is converted from
// UTF-8 to 1252.
void EscritorDatos::columna(int codigo, int tamano, std::string_view nombreUtf8) {
    texto += std::to_string(codigo);
    texto.push_back(kSeparador);
    texto += std::to_string(tamano);
    texto.push_back(kSeparador);
    agregaCp1252(texto, nombreUtf8);
    texto.push_back(kSeparador);
}

// A null is one ETX plus the end mark. Text that starts with ETX gets an STX prefix from escapado,
// so the two never look alike.
void EscritorDatos::nulo() {
    texto.push_back(kEtx);
    fin();
}

// Doubles every STX and prefixes a leading ETX with STX, which the reader undoes. E.g. ETX 'a' STX
// goes out as STX ETX 'a' STX STX, then the end mark.
template <typename F>
void EscritorDatos::escapado(std::string_view s, F convierte) {
    if (!s.empty() && s.front() == kEtx) texto.push_back(kStx);
    for (const char c : s) {
        if (c == kStx) texto.push_back(kStx);
        convierte(c);
    }
    fin();
}

void EscritorDatos::valorLatin1(std::string_view latin1) {
    escapado(latin1, [this](char c) { texto.push_back(latin1AWire(static_cast<unsigned char>(c))); });
}

// With nothing to escape, the UTF-8 is converted straight into the buffer. Otherwise it is
// converted to 1252 first and goes through valorLatin1's escaping.
void EscritorDatos::valorUtf8(std::string_view utf8) {
    if (utf8.find(kStx) == std::string_view::npos && (utf8.empty() || utf8.front() != kEtx)) {
        agregaCp1252(texto, utf8);
        fin();
        return;
    }
    valorLatin1(utf8ACp1252(utf8));
}

// No escaping is done, so the text must hold no STX and must not start with ETX; the callers pass
// digits only.
void EscritorDatos::valorAscii(std::string_view ascii) {
    texto.append(ascii);
    fin();
}

// The byte count is its own value, then come the raw bytes and a second end mark. The reader takes
// exactly that many bytes, so an STX inside them needs no escape.
void EscritorDatos::valorBlob(std::string_view bytes) {
    texto += std::to_string(bytes.size());
    fin();
    texto.append(bytes);
    fin();
}

// Columns before desde are left out, so the header lists numCampos minus desde columns.
void escribeEncabezado(EscritorDatos& w, const TablaMemoria& t, std::size_t desde) {
    for (std::size_t i = desde; i < t.numCampos(); ++i) {
        const DefCampo& d = t.definicion(i);
        w.columna(d.tipo, d.tamano, d.nombre);
    }
    w.finEncabezado();
}

// Values follow the header's column order, from desde on. Booleans go as "1"/"0", floats in
// general format with up to 15 significant digits, and integers in decimal.
void escribeFila(EscritorDatos& w, TablaMemoria& t, std::size_t desde) {
    char numero[40];
    for (std::size_t i = desde; i < t.numCampos(); ++i) {
        const CampoMemoria c(t, i);
        if (c.isNull()) {
            w.nulo();
            continue;
        }
        const int k = c.tipo();
        if (k == tipo::kBooleano) {
            w.valorAscii(c.asBool() ? "1" : "0");
        } else if (tipo::esFlotante(k)) {
            const auto r = std::to_chars(numero, numero + sizeof numero, c.asDouble(), std::chars_format::general, 15);
            w.valorAscii(std::string_view(numero, static_cast<std::size_t>(r.ptr - numero)));
        } else if (tipo::esEntero(k)) {
            const auto r = std::to_chars(numero, numero + sizeof numero, c.asInt64());
            w.valorAscii(std::string_view(numero, static_cast<std::size_t>(r.ptr - numero)));
        } else {
            // Texts, blobs and memos are kept as texts; anything else set on
            // such a column was stored as its text too.
            const std::string_view v = c.asView();
            // kBlob bytes go as they are. Other blob types are converted from UTF-8 to 1252, and
            // the reader converts them back as memos.
            if (k == tipo::kBlob) w.valorBlob(v);
            else if (tipo::esBlob(k)) w.valorBlob(utf8ACp1252(v));
            else w.valorUtf8(v);
        }
    }
}

// ---- LectorDatos -------------------------------------------------------------

std::string LectorDatos::token() {
    // Reads up to a separator or BEL without consuming it; reaching the buffer's end first is an
    // unterminated header.
    const std::size_t inicio = p_;
    while (p_ < b_.size() && b_[p_] != kSeparador && b_[p_] != kBel) ++p_;
    if (p_ >= b_.size()) throw ErrorDatos(10, "Encabezado sin terminar");
    return std::string(b_.substr(inicio, p_ - inicio));
}

// A BEL where a code would start ends the header; a BEL after a non-empty code, or in place of a
// size or name, is an error. With define false the columns are only counted.
std::size_t LectorDatos::encabezado(bool define) {
    std::size_t columnas = 0;
    while (true) {
        std::string codigo = token();
        if (b_[p_] == kBel) {
            if (!codigo.empty()) throw ErrorDatos(10, "Encabezado incompleto");
            ++p_;
            return columnas;
        }
        ++p_;
        std::string tamano = token();
        if (b_[p_] != kSeparador) throw ErrorDatos(10, "Encabezado incompleto");
        ++p_;
        std::string nombre = token();
        if (b_[p_] != kSeparador) throw ErrorDatos(10, "Encabezado incompleto");
        ++p_;
        long long c = 0, t = 0;
        // Code and size must be integers, and the size must be 0..1048576 (1 << 20).
        if (!esEntero(codigo, c) || !esEntero(tamano, t) || t < 0 || t > 1 << 20)
            throw ErrorDatos(10, "Definición de columna inválida: " + codigo + "|" + tamano);
        ++columnas;
        if (!define) continue;
        // Currency becomes a float column, and codes outside 0..kMaximo become type 1. Only text
        // and memo columns keep the size; e.g. a text column of size 30 is defined with 30, a
        // float with 0.
        int tipoCampo = c == tipo::kMoneda ? tipo::kFlotante : (c >= 0 && c <= tipo::kMaximo ? static_cast<int>(c) : 1);
        const bool conTamano = tipoCampo == tipo::kTexto || tipoCampo == tipo::kMemo;
        t_.agregaCampo(cp1252AUtf8(nombre), tipoCampo, conTamano ? static_cast<int>(t) : 0);
    }
}

// Returns a view into the buffer when the value has no escapes, otherwise a view of escapado_. The
// next call overwrites escapado_, so the result must be used first.
std::string_view LectorDatos::valorCrudo() {
    const std::size_t inicio = p_;
    const char* base = b_.data();
    // Fast path: the first STX is the end mark.
    const void* stx = std::memchr(base + p_, kStx, b_.size() - p_);
    if (!stx) throw ErrorDatos(30, "Valor sin terminar");
    std::size_t q = static_cast<std::size_t>(static_cast<const char*>(stx) - base);
    if (q + 1 >= b_.size()) throw ErrorDatos(30, "Valor sin terminar");
    // First STX is followed by SOH, so the value has no escapes: e.g. "ab" STX SOH returns "ab",
    // and p_ moves past the mark.
    if (b_[q + 1] == kSoh) {
        p_ = q + 2;
        return b_.substr(inicio, q - inicio);
    }
    // Copies up to that STX and decodes from it: STX SOH ends the value, and STX followed by any
    // other byte keeps that byte.
    escapado_.assign(b_.substr(inicio, q - inicio));
    p_ = q;
    while (true) {
        if (p_ >= b_.size()) throw ErrorDatos(30, "Valor sin terminar");
        const char c = b_[p_++];
        if (c != kStx) {
            escapado_.push_back(c);
            continue;
        }
        if (p_ >= b_.size()) throw ErrorDatos(30, "Valor sin terminar");
        const char siguiente = b_[p_++];
        if (siguiente == kSoh) return escapado_;
        escapado_.push_back(siguiente);
    }
}

namespace {

// How the values of a column are read, decided once per block.
enum class Lectura : std::uint8_t { Texto, Entero, Flotante, Fecha, Booleano, Blob, Memo };

// kBlob is tested before the blob family, so only kBlob reads as raw bytes and the other blob
// types read as memos.
Lectura lecturaDe(int t) {
    if (t == tipo::kBlob) return Lectura::Blob;
    if (tipo::esBlob(t)) return Lectura::Memo;
    if (t == tipo::kBooleano) return Lectura::Booleano;
    if (tipo::esFecha(t)) return Lectura::Fecha;
    if (tipo::esEntero(t)) return Lectura::Entero;
    if (tipo::esFlotante(t)) return Lectura::Flotante;
    return Lectura::Texto;
}

// The common values the sender writes (plain numbers, texts that fit their
// column) go straight into the new row's cell; anything else takes the
// general conversion.
bool asignaRapido(TablaMemoria& t, Celda& celda, Lectura lectura, int tamano, std::string_view crudo) {
    // An empty value takes the general path. So do integers with trailing characters or out of
    // range: e.g. "12" becomes an integer cell here, "12x" does not. Booleans, blobs and memos
    // always return false.
    if (crudo.empty()) return false;
    switch (lectura) {
    case Lectura::Entero: {
        long long v;
        const auto r = std::from_chars(crudo.data(), crudo.data() + crudo.size(), v);
        if (r.ec != std::errc() || r.ptr != crudo.data() + crudo.size()) return false;
        celda = Celda::deEntero(v);
        return true;
    }
    case Lectura::Flotante:
    case Lectura::Fecha: {
        double v;
        if (!leeNumero(crudo, v)) return false;
        celda = Celda::deDoble(v);
        return true;
    }
    case Lectura::Texto:
        return t.guardaTextoCp1252(crudo, static_cast<std::size_t>(std::max(tamano, 0)), celda);
    default:
        return false;
    }
}

}  // namespace

// columna carries over between calls, so a row split across blocks continues where it stopped. A
// row is added at column 0 and saved with graba after its last column.
void LectorDatos::valores(std::size_t columnas, std::size_t& columna) {
    if (columnas == 0) return;
    if (columnas > t_.numCampos()) throw ErrorDatos(30, "El encabezado tiene más columnas que la tabla");
    std::vector<Lectura> lecturas(columnas);
    std::vector<int> tamanos(columnas);
    for (std::size_t i = 0; i < columnas; ++i) {
        lecturas[i] = lecturaDe(t_.definicion(i).tipo);
        tamanos[i] = t_.definicion(i).tamano;
    }
    // Room for the block's text at once.
    t_.reserva(0, b_.size() - p_);
    while (p_ < b_.size()) {
        if (columna == 0) t_.agrega();
        Celda& celda = t_.celdaNueva(columna);
        // A null is exactly ETX before its end mark (an escaped ETX is text);
        // the cells of a new row start null.
        if (b_[p_] == kEtx && b_.substr(p_, 3) == std::string_view("\x03\x02\x01", 3)) {
            p_ += 3;
        } else if (lecturas[columna] == Lectura::Blob || lecturas[columna] == Lectura::Memo) {
            const std::string_view cuenta = valorCrudo();
            long long n = 0;
            // The count must be a non-negative integer no larger than the bytes left. E.g. a count
            // of 5 takes the next five bytes, then requires STX SOH.
            if (!esEntero(cuenta, n) || n < 0 || static_cast<std::size_t>(n) > b_.size() - p_)
                throw ErrorDatos(35, "Longitud de blob inválida: " + std::string(cuenta.substr(0, 20)));
            const std::string_view bytes = b_.substr(p_, static_cast<std::size_t>(n));
            p_ += static_cast<std::size_t>(n);
            if (b_.substr(p_, 2) != std::string_view("\x02\x01", 2)) throw ErrorDatos(35, "Blob sin terminar");
            p_ += 2;
            if (lecturas[columna] == Lectura::Blob) celda = t_.guardaTexto(bytes);
            else celda = t_.guardaTexto(cp1252AUtf8(bytes));
        } else {
            const std::string_view crudo = valorCrudo();
            if (!asignaRapido(t_, celda, lecturas[columna], tamanos[columna], crudo)) {
                CampoMemoria campo(t_, columna);
                asigna(campo, lecturas[columna] == Lectura::Booleano, lecturas[columna] == Lectura::Fecha, crudo);
            }
        }
        if (++columna == columnas) {
            t_.graba();
            columna = 0;
        }
    }
}

// A boolean is true only for "1", and a date is read as a number of days. ErrorTabla is rethrown
// as ErrorDatos with kPasoValor.
void LectorDatos::asigna(CampoMemoria& campo, bool booleano, bool fecha, std::string_view crudo) {
    try {
        if (booleano) {
            campo.setBool(crudo == "1");
        } else if (fecha) {
            double dias = 0;
            if (!leeNumero(crudo, dias))
                throw ErrorTabla("'" + std::string(crudo.substr(0, 30)) + "' no es una fecha válida");
            campo.setDouble(dias);
        } else {
            campo.setTextoCp1252(crudo);
        }
    } catch (const ErrorTabla& e) {
        throw ErrorDatos(kPasoValor, e.what());
    }
}

// Returns the text unchanged unless it holds the bytes of Ã. Otherwise, for each pair in order, Ã
// or ã followed by the pair's second sequence is replaced by the pair's replacement.
std::string reparaTexto(std::string texto) {
    static constexpr std::string_view kAMayuscula = "\xC3\x83";  // Ã
    static constexpr std::string_view kAMinuscula = "\xC3\xA3";  // ã
    if (texto.find(kAMayuscula) == std::string::npos) return texto;
    struct Par {
        std::string_view segundo, reemplazo;
    };
    static constexpr Par kPares[] = {
        {"\xC2\xA1", "á"}, {"\xC2\xA9", "é"}, {"\xC2\xAD", "í"}, {"\xC2\xB3", "ó"},
        {"\xC2\xBA", "ú"}, {"\xC6\x92", ""},  {"\xC2\xB1", "ñ"}, {"\xE2\x80\x98", "Ñ"},
    };
    // Each pair rewrites the whole text in its own pass, building a new string each time.
    for (const Par& par : kPares) {
        std::string salida;
        salida.reserve(texto.size());
        std::size_t i = 0;
        while (i < texto.size()) {
            const std::string_view resto = std::string_view(texto).substr(i);
            const bool a = resto.substr(0, 2) == kAMayuscula || resto.substr(0, 2) == kAMinuscula;
            if (a && resto.substr(2, par.segundo.size()) == par.segundo) {
                salida += par.reemplazo;
                i += 2 + par.segundo.size();
            } else {
                salida.push_back(texto[i++]);
            }
        }
        texto = std::move(salida);
    }
    return texto;
}

}  // namespace vx
