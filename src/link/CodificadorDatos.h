#pragma once
// The dataset text: a header of columns ("code|size|name|" ... BEL) and the
// values of each row, each followed by STX SOH. Null is ETX; blobs are a byte
// count, STX SOH, the bytes. The text is built and read in the wire's code
// page (one byte per character). A value's own STX and a leading ETX are
// escaped with STX so that no value can end early or read as null.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "link/TablaMemoria.h"

namespace vx {

inline constexpr char kSeparador = '|';
inline constexpr char kBel = '\x07';
inline constexpr char kStx = '\x02';
inline constexpr char kSoh = '\x01';
inline constexpr char kEtx = '\x03';
inline constexpr std::size_t kUmbralBloque = 24576;

// The step of ErrorDatos for a value that does not read in a well-formed text.
inline constexpr int kPasoValor = 40;

class ErrorDatos : public std::runtime_error {
public:
    ErrorDatos(int paso, const std::string& mensaje) : std::runtime_error(mensaje), paso_(paso) {}
    int paso() const { return paso_; }

private:
    int paso_;
};

class EscritorDatos {
public:
    std::string texto;  // bytes in the wire's code page

    void columna(int codigo, int tamano, std::string_view nombreUtf8);
    void finEncabezado() { texto.push_back(kBel); }
    void nulo();
    // A text already in single-byte form (the database's ISO8859_1 bytes map
    // one-to-one onto the wire's code page except 0x80..0x9F).
    void valorLatin1(std::string_view latin1);
    void valorUtf8(std::string_view utf8);
    void valorAscii(std::string_view ascii);  // numbers, day numbers, "0"/"1"
    void valorBlob(std::string_view bytes);
    // Appends text that is already a run of encoded values.
    void agregaCodificado(std::string_view bytes) { texto.append(bytes); }

private:
    void fin() { texto.append("\x02\x01", 2); }
    template <typename F>
    void escapado(std::string_view s, F convierte);
};

// An in-memory table's columns from `desde` on: the header, and one row's
// values in their edit form.
void escribeEncabezado(EscritorDatos& w, const TablaMemoria& t, std::size_t desde);
void escribeFila(EscritorDatos& w, TablaMemoria& t, std::size_t desde);

// Reads the values of one block into a table, one column after the other.
class LectorDatos {
public:
    LectorDatos(std::string_view bloque, TablaMemoria& tabla) : b_(bloque), t_(tabla) {}

    // Header: definitions (when `define`) or skipped; returns the columns read.
    std::size_t encabezado(bool define);
    // Values up to the end of the block for the first `columnas` columns of
    // the table (those the header announced; columns added locally stay
    // empty); rows are appended. The row being filled continues across calls
    // (blocks break between rows, so it is empty at the end of a good block).
    void valores(std::size_t columnas, std::size_t& columna);
    // Continues with the next block of the same dataset.
    void siguienteBloque(std::string_view bloque) {
        b_ = bloque;
        p_ = 0;
    }

private:
    std::string token();
    // The raw value up to its end mark, unescaped (a view of the block when
    // it holds no escapes).
    std::string_view valorCrudo();
    void asigna(CampoMemoria& campo, bool booleano, bool fecha, std::string_view crudo);
    std::string escapado_;

    std::string_view b_;
    TablaMemoria& t_;
    std::size_t p_ = 0;
};

// "Ã±o" -> "ño": a received text that is the UTF-8 form of a Spanish letter
// read as single-byte text.
std::string reparaTexto(std::string texto);

}  // namespace vx
