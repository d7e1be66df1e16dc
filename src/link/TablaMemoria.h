#pragma once
// The in-memory table: named, typed columns held in memory, with append,
// edit, post, locate and a sequential walk. Column kinds are numbered as the
// dataset's type codes.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "link/ArenaTexto.h"

namespace vx {

namespace tipo {
inline constexpr int kDesconocido = 0;
inline constexpr int kTexto = 1;
inline constexpr int kSmallint = 2;
inline constexpr int kEntero = 3;
inline constexpr int kWord = 4;
inline constexpr int kBooleano = 5;
inline constexpr int kFlotante = 6;
inline constexpr int kMoneda = 7;
inline constexpr int kBcd = 8;
inline constexpr int kFecha = 9;
inline constexpr int kHora = 10;
inline constexpr int kFechaHora = 11;
inline constexpr int kAutoInc = 14;
inline constexpr int kBlob = 15;
inline constexpr int kMemo = 16;
inline constexpr int kFixedChar = 23;
inline constexpr int kWideString = 24;
inline constexpr int kLargeint = 25;
inline constexpr int kTimeStamp = 36;
inline constexpr int kFmtBcd = 37;
inline constexpr int kWideMemo = 39;
inline constexpr int kLongWord = 42;
inline constexpr int kShortint = 43;
inline constexpr int kByte = 44;
inline constexpr int kExtended = 45;
inline constexpr int kSingle = 51;
inline constexpr int kMaximo = 51;

bool esEntero(int t);
bool esFlotante(int t);  // also currency, BCD and the date kinds
bool esFecha(int t);
bool esBlob(int t);      // binary and text blobs: values carried as counted bytes
}  // namespace tipo

class ErrorTabla : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DefCampo {
    std::string nombre;
    int tipo = tipo::kTexto;
    int tamano = 0;
};

// One value of a table. Texts live in the table's arena; a cell keeps their
// place, so a table of many rows costs two allocations, not one per value.
struct Celda {
    enum class Clase : std::uint8_t { Nulo, Entero, Doble, Booleano, Texto };
    Clase clase = Clase::Nulo;
    union {
        std::int64_t entero;
        double doble;
        bool booleano;
        struct {
            std::uint32_t inicio, largo;
        } texto;
    };
    Celda() : entero(0) {}
    static Celda deEntero(std::int64_t v) {
        Celda c;
        c.clase = Clase::Entero;
        c.entero = v;
        return c;
    }
    static Celda deDoble(double v) {
        Celda c;
        c.clase = Clase::Doble;
        c.doble = v;
        return c;
    }
    static Celda deBooleano(bool v) {
        Celda c;
        c.clase = Clase::Booleano;
        c.booleano = v;
        return c;
    }
};

class TablaMemoria;

// A column of the current (or new) row.
class CampoMemoria {
public:
    CampoMemoria(TablaMemoria& t, std::size_t i) : t_(&t), i_(i) {}
    const DefCampo& definicion() const;
    const std::string& nombre() const { return definicion().nombre; }
    int tipo() const { return definicion().tipo; }

    bool isNull() const;
    std::string asString() const;  // the edit text: numbers with "." and no grouping, Booleans "True"/"False"
    std::string_view asView() const;  // texts only, without a copy (empty otherwise)
    std::int64_t asInt64() const;
    int asInt() const { return static_cast<int>(asInt64()); }
    double asDouble() const;
    bool asBool() const;

    void clear();
    // Sets the value from its edit text, converted to the column's kind;
    // throws ErrorTabla when the text is not a value of that kind. An empty
    // text makes a non-text column null.
    void setTexto(std::string_view texto);
    void setString(std::string_view s) { setTexto(s); }
    // The same from a text in the wire's code page (received datasets).
    void setTextoCp1252(std::string_view texto);
    void setInt64(std::int64_t v);
    void setDouble(double v);
    void setBool(bool v);
    void setBytes(std::string_view bytes);  // blobs and texts, stored as given

private:
    const Celda& celda() const;
    Celda& celdaEditable();
    void setNumeroTexto(std::string_view s);
    TablaMemoria* t_;
    std::size_t i_;
};

class TablaMemoria {
public:
    explicit TablaMemoria(std::string nombre = {});
    virtual ~TablaMemoria();
    TablaMemoria(const TablaMemoria&) = delete;
    TablaMemoria& operator=(const TablaMemoria&) = delete;

    const std::string& nombre() const { return nombre_; }
    void setNombre(std::string n) { nombre_ = std::move(n); }
    int tag = 0;

    // Column definitions (the table must be closed to change them).
    void agregaCampo(std::string nombre, int tipo, int tamano = 0);
    void borraDefiniciones();
    std::size_t numCampos() const { return campos_.size(); }
    const DefCampo& definicion(std::size_t i) const { return campos_.at(i); }
    int indiceCampo(std::string_view nombre) const;  // case-insensitive; -1 when absent

    void abre();
    void cierra();  // empties the rows
    bool activa() const { return activa_; }

    std::size_t numFilas() const { return filas_; }
    void agrega();  // starts a new row at the end
    void edita();   // edits the current row
    void graba();   // posts the new or edited row
    void cancela();
    void borra();   // deletes the current row
    void vacia();   // deletes every row
    // Makes room for about `filas` more rows and `bytes` more text.
    void reserva(std::size_t filas, std::size_t bytes);
    bool editando() const { return editando_; }

    void primero();
    void siguiente();
    void irA(std::size_t fila);
    bool eof() const { return actual_ >= filas_; }
    std::size_t posicion() const { return actual_; }
    // Moves to the first row whose columns equal the values (compared as
    // their edit texts); false (and no move) when none does.
    bool localiza(const std::vector<std::string>& campos, const std::vector<std::string>& valores);

    CampoMemoria campo(std::size_t i);
    CampoMemoria campo(std::string_view nombre);  // throws ErrorTabla when absent

    // For a reader that fills whole rows and already knows each column's
    // kind (the dataset reader): the cell `i` of the row being added, written
    // in place without the per-value checks of CampoMemoria.
    Celda& celdaNueva(std::size_t i) { return celdas_[filas_ * campos_.size() + i]; }
    // Appends bytes to the arena and returns their place.
    Celda guardaTexto(std::string_view s);
    // The same for a text in the wire's code page, converted to UTF-8, cut
    // to `caracteres` characters (0: whole) and placed in `celda`. False (and
    // nothing stored) when the text holds 0xC3: it may be UTF-8 read as
    // single bytes and needs reparaTexto first.
    bool guardaTextoCp1252(std::string_view cp1252, std::size_t caracteres, Celda& celda);

private:
    friend class CampoMemoria;
    void exigeActiva() const;
    std::string_view texto(const Celda& c) const { return arena_.vista(c.texto.inicio, c.texto.largo); }
    ErrorTabla demasiadoGrande() const;

    std::string nombre_;
    std::vector<DefCampo> campos_;
    std::vector<std::string> nombresMayusculas_;
    std::vector<Celda> celdas_;  // filas_ rows of numCampos() cells
    std::vector<Celda> edicion_;
    ArenaTexto arena_;
    std::size_t filas_ = 0;
    bool editando_ = false;
    bool nueva_ = false;
    bool activa_ = false;
    std::size_t actual_ = 0;
};

}  // namespace vx
