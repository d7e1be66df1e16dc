#pragma once
// A prepared statement with named parameters (":NAME", a name may repeat),
// typed access to parameters and result columns, and the options of the
// program's statement components (start its transaction by itself, commit by
// itself, trim character values). Text is UTF-8 here and ISO8859_1 on the
// connection.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/fb/Conexion.h"
#include "db/fb/Error.h"

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace vx::fb {

// SQL type codes of the client library (ibase.h), without the null flag.
namespace sql {
inline constexpr unsigned kText = 452;
inline constexpr unsigned kVarying = 448;
inline constexpr unsigned kShort = 500;
inline constexpr unsigned kLong = 496;
inline constexpr unsigned kFloat = 482;
inline constexpr unsigned kDouble = 480;
inline constexpr unsigned kDFloat = 530;
inline constexpr unsigned kTimestamp = 510;
inline constexpr unsigned kBlob = 520;
inline constexpr unsigned kArray = 540;
inline constexpr unsigned kQuad = 550;
inline constexpr unsigned kTime = 560;
inline constexpr unsigned kDate = 570;
inline constexpr unsigned kInt64 = 580;
inline constexpr unsigned kBoolean = 32764;
inline constexpr unsigned kNull = 32766;
}  // namespace sql

struct Columna {
    std::string nombre;    // as the statement names it (alias)
    std::string campo;     // the underlying field name
    std::string relacion;  // its table, when it comes from one
    unsigned tipo = 0;     // sql::k...
    int subtipo = 0;
    int escala = 0;
    unsigned longitud = 0;  // bytes
    unsigned charset = 0;
    bool admiteNulo = true;
    unsigned desplazamiento = 0;
    unsigned desplazamientoNulo = 0;

    bool esTexto() const { return tipo == sql::kText || tipo == sql::kVarying; }
    bool esBinario() const;  // character data in OCTETS, or a binary blob
    // A short English description of the type, as in "INTEGER", "VARCHAR(40)".
    std::string descripcionTipo() const;
};

// A value given to a parameter.
struct Escalado {
    std::int64_t valor;
    int escala;
};
struct DiaNumero {
    double dias;
};
struct Bytes {
    std::string datos;
};
using ValorParametro = std::variant<std::monostate, std::string, Bytes, Escalado, double, bool, DiaNumero>;

class Parametro {
public:
    explicit Parametro(std::string nombre) : nombre_(std::move(nombre)) {}
    const std::string& nombre() const { return nombre_; }

    void clear() { valor_ = std::monostate{}; }
    void setString(std::string_view utf8) { valor_ = std::string(utf8); }
    void setBytes(std::string datos) { valor_ = Bytes{std::move(datos)}; }
    void setInt64(std::int64_t v, int escala = 0) { valor_ = Escalado{v, escala}; }
    void setInt(int v) { setInt64(v); }
    void setDouble(double v) { valor_ = v; }
    void setBool(bool v) { valor_ = v; }
    void setDiaNumero(double dias) { valor_ = DiaNumero{dias}; }
    void setValor(ValorParametro v) { valor_ = std::move(v); }

    bool isNull() const { return std::holds_alternative<std::monostate>(valor_); }
    const ValorParametro& valor() const { return valor_; }

private:
    std::string nombre_;
    ValorParametro valor_;
};

class Statement;

// A column of the current row.
class Campo {
public:
    Campo(Statement& s, unsigned i) : s_(&s), i_(i) {}
    const Columna& columna() const;
    const std::string& nombre() const { return columna().nombre; }
    bool isNull() const;
    // Character data as UTF-8 (trimmed when the statement trims); numbers as
    // decimal text with "." and their scale; dates as "yyyy-mm-dd"; times as
    // "hh:mm:ss"; timestamps as both; Booleans "1"/"0"; blobs as their text.
    std::string asString() const;
    std::int64_t asInt64() const;  // numbers rounded; texts parsed; null 0
    int asInt() const { return static_cast<int>(asInt64()); }
    double asDouble() const;
    double asDiaNumero() const;  // dates, times and timestamps
    bool asBool() const;
    std::string asBytes() const;  // raw bytes of blobs and character data
    // Integer value and scale of an exact numeric column.
    Escalado asEscalado() const;

private:
    const unsigned char* dato() const;
    Statement* s_;
    unsigned i_;
};

struct OpcionesSentencia {
    bool iniciaTransaccion = true;  // start the transaction when it is not active
    bool confirmaSola = false;      // commit after executing (statements without a cursor)
    bool recortaTexto = true;       // trim trailing blanks of character values
    bool revisaParametros = true;   // ":NAME" are parameters (off for DDL and PSQL bodies)
    // Only "?" are parameters: ":NAME" is left to the server (an EXECUTE
    // BLOCK whose body names its own variables). Needs revisaParametros.
    bool soloSignos = false;
    // A select that returns at most one row (a lookup by a unique key): run
    // in one round trip, without a cursor. More than one row is an error.
    bool unaFila = false;
};

class Statement final : public Dependiente {
public:
    Statement(Transaction& t, std::string nombre = {}, OpcionesSentencia opciones = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const std::string& nombre() const { return nombre_; }
    void setNombre(std::string n) { nombre_ = std::move(n); }
    OpcionesSentencia opciones;
    Database& database() const { return transaction_->database(); }
    Transaction& transaction() const { return *transaction_; }
    void setTransaction(Transaction& t);

    // Replaces the statement text (the statement is prepared again on use).
    void setSQL(std::string texto);
    // Sets the text from lines joined by CR LF, as the program builds its texts.
    void setSQL(const std::vector<std::string>& lineas);
    void setSQL(std::initializer_list<const char*> lineas) { setSQL(std::vector<std::string>(lineas.begin(), lineas.end())); }
    const std::string& sql() const { return sql_; }
    bool tieneTexto() const;

    void prepare();
    bool prepared() const { return statement_ != nullptr; }

    // Parameters: unique names in order of first appearance; positional "?"
    // parameters are named "?1", "?2" ...
    std::size_t paramCount();
    Parametro& param(std::size_t i);
    Parametro& param(std::string_view nombre);  // case-insensitive; throws when unknown
    Parametro* findParam(std::string_view nombre);
    // The type the server expects for parameter i (its first use).
    Columna tipoParametro(std::size_t i);
    // Input metadata of the prepared statement (for reports).
    std::string descripcionTipoParametro(std::size_t i);

    // Executes; a statement with a result opens it and reads the first row.
    void exec();
    bool next();  // reads the next row; false at the end
    bool eof() const { return eof_; }
    bool open() const { return abierto_; }
    void close() noexcept;
    // Rows read so far from the open result.
    std::size_t fetched() const { return leidas_; }
    // Rows inserted, updated or deleted by the last execution.
    std::uint64_t rowsAffected() const { return afectadas_; }

    unsigned fieldCount();
    const Columna& column(unsigned i);
    const std::vector<Columna>& columns();
    int fieldIndex(std::string_view nombre);  // -1 when absent (case-insensitive)
    Campo field(unsigned i);
    Campo field(std::string_view nombre);  // throws when absent

    // Called with every execution error before it reaches the caller.
    std::function<void(Statement&, const Error&)> alFallar;

    void liberaManejadores() noexcept override;
    void transaccionTermina(Transaction& t) noexcept override;

private:
    friend class Campo;
    struct Entrada;
    void ejecuta();
    std::vector<unsigned char> mensajeEntrada(Firebird::IMessageMetadata*& meta);
    void leeColumnas();
    void cierraCursor() noexcept;
    [[noreturn]] void falla(const Error& e);

    std::string nombre_;
    Transaction* transaction_;
    std::string sql_;
    std::string sqlPosicional_;
    std::vector<Parametro> parametros_;
    std::vector<std::size_t> posiciones_;  // parameter index of every "?" in order

    Firebird::IStatement* statement_ = nullptr;
    Firebird::IResultSet* cursor_ = nullptr;
    Firebird::IMessageMetadata* metaSalida_ = nullptr;
    Firebird::IMessageMetadata* metaEntrada_ = nullptr;
    std::map<std::string, Firebird::IMessageMetadata*> metaCoercion_;
    unsigned tipoSentencia_ = 0;
    std::vector<Columna> columnas_;
    std::vector<std::string> nombresMayusculas_;
    std::vector<unsigned char> fila_;
    bool abierto_ = false;
    bool eof_ = true;
    std::size_t leidas_ = 0;
    std::uint64_t afectadas_ = 0;
};

// Splits named parameters out of a statement text: ":NAME" outside quoted
// strings, quoted identifiers and comments becomes "?"; returns the names in
// order of appearance (upper-cased; "?" already in the text gives an empty
// name) and where each "?" is in the new text. With conNombres false only
// "?" counts.
struct TextoConParametros {
    std::string sql;
    std::vector<std::string> nombres;
    std::vector<std::size_t> posiciones;
};
TextoConParametros separaParametros(std::string_view sql, bool conNombres = true);
// The text with every parameter written as ":" and the name `nombre` gives
// for the index of its distinct name (a name that repeats keeps one index).
std::string renombraParametros(std::string_view sql, const std::function<std::string(std::size_t)>& nombre);
// A type as a PSQL declaration ("VARCHAR(40) CHARACTER SET ISO8859_1"); empty
// for a type or character set it cannot declare.
std::string declaracionTipo(const Columna& c);

}  // namespace vx::fb
