#include "link/CodificadorDatos.h"

#include <charconv>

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

void EscritorDatos::columna(int codigo, int tamano, std::string_view nombreUtf8) {
    texto += std::to_string(codigo);
    texto.push_back(kSeparador);
    texto += std::to_string(tamano);
    texto.push_back(kSeparador);
    agregaCp1252(texto, nombreUtf8);
    texto.push_back(kSeparador);
}

void EscritorDatos::nulo() {
    texto.push_back(kEtx);
    fin();
}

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

void EscritorDatos::valorUtf8(std::string_view utf8) {
    if (utf8.find(kStx) == std::string_view::npos && (utf8.empty() || utf8.front() != kEtx)) {
        agregaCp1252(texto, utf8);
        fin();
        return;
    }
    valorLatin1(utf8ACp1252(utf8));
}

void EscritorDatos::valorAscii(std::string_view ascii) {
    texto.append(ascii);
    fin();
}

void EscritorDatos::valorBlob(std::string_view bytes) {
    texto += std::to_string(bytes.size());
    fin();
    texto.append(bytes);
    fin();
}

// ---- LectorDatos -------------------------------------------------------------

std::string LectorDatos::token() {
    const std::size_t inicio = p_;
    while (p_ < b_.size() && b_[p_] != kSeparador && b_[p_] != kBel) ++p_;
    if (p_ >= b_.size()) throw ErrorDatos(10, "Encabezado sin terminar");
    return std::string(b_.substr(inicio, p_ - inicio));
}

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
        if (!esEntero(codigo, c) || !esEntero(tamano, t) || t < 0 || t > 1 << 20)
            throw ErrorDatos(10, "Definición de columna inválida: " + codigo + "|" + tamano);
        ++columnas;
        if (!define) continue;
        int tipoCampo = c == tipo::kMoneda ? tipo::kFlotante : (c >= 0 && c <= tipo::kMaximo ? static_cast<int>(c) : 1);
        const bool conTamano = tipoCampo == tipo::kTexto || tipoCampo == tipo::kMemo;
        t_.agregaCampo(cp1252AUtf8(nombre), tipoCampo, conTamano ? static_cast<int>(t) : 0);
    }
}

std::string LectorDatos::valorCrudo() {
    std::string v;
    while (true) {
        if (p_ >= b_.size()) throw ErrorDatos(30, "Valor sin terminar");
        const char c = b_[p_++];
        if (c != kStx) {
            v.push_back(c);
            continue;
        }
        if (p_ >= b_.size()) throw ErrorDatos(30, "Valor sin terminar");
        const char siguiente = b_[p_++];
        if (siguiente == kSoh) return v;
        v.push_back(siguiente);
    }
}

void LectorDatos::valores(std::size_t columnas, std::size_t& columna) {
    if (columnas == 0) return;
    if (columnas > t_.numCampos()) throw ErrorDatos(30, "El encabezado tiene más columnas que la tabla");
    while (p_ < b_.size()) {
        if (columna == 0) t_.agrega();
        const int tipoCampo = t_.definicion(columna).tipo;
        // A null is exactly ETX before its end mark (an escaped ETX is text).
        const bool nulo = b_.substr(p_, 3) == std::string_view("\x03\x02\x01", 3);
        if (nulo) {
            p_ += 3;
            t_.campo(columna).clear();
        } else if (tipo::esBlob(tipoCampo)) {
            const std::string cuenta = valorCrudo();
            long long n = 0;
            if (!esEntero(cuenta, n) || n < 0 || static_cast<std::size_t>(n) > b_.size() - p_)
                throw ErrorDatos(35, "Longitud de blob inválida: " + cuenta.substr(0, 20));
            std::string bytes(b_.substr(p_, static_cast<std::size_t>(n)));
            p_ += static_cast<std::size_t>(n);
            if (b_.substr(p_, 2) != std::string_view("\x02\x01", 2)) throw ErrorDatos(35, "Blob sin terminar");
            p_ += 2;
            t_.campo(columna).setBytes(tipoCampo == tipo::kBlob ? std::move(bytes) : cp1252AUtf8(bytes));
        } else {
            asigna(columna, valorCrudo());
        }
        if (++columna == columnas) {
            t_.graba();
            columna = 0;
        }
    }
}

void LectorDatos::asigna(std::size_t columna, const std::string& crudo) {
    CampoMemoria campo = t_.campo(columna);
    const int tipoCampo = campo.tipo();
    try {
        if (tipoCampo == tipo::kBooleano) {
            campo.setBool(crudo == "1");
        } else if (tipo::esFecha(tipoCampo)) {
            double dias = 0;
            if (!leeNumero(crudo, dias)) throw ErrorTabla("'" + crudo.substr(0, 30) + "' no es una fecha válida");
            campo.setDouble(dias);
        } else {
            campo.setTexto(reparaTexto(cp1252AUtf8(crudo)));
        }
    } catch (const ErrorTabla& e) {
        throw ErrorDatos(40, e.what());
    }
}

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
