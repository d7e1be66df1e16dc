/*
 * Prepares SQL text on a connection inside a transaction, binds parameters, runs the statement and
 * reads rows through Campo accessors that convert the raw output message. setSQL rewrites the text
 * into positional form and records the distinct parameters; posiciones_ maps each marker to its
 * parameter. prepare runs once and reads the input and output metadata, and each Columna gets
 * offsets into the row buffer fila_. exec builds an input message whose shape follows each
 * parameter's value, caches that shape, then either opens a cursor or executes directly; next
 * fetches rows into fila_. Statements register with their Database, which lets them close cursors
 * when their transaction ends and free their handles before it detaches.
 */
#include "db/fb/Sentencia.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/FechaHora.h"
#include "core/Texto.h"
#include "db/fb/Api.h"

namespace vx::fb {
namespace {

// Day 0 of the program (1899-12-30) in the library's day count (1858-11-17).
constexpr int kDesfaseFecha = 15018;
// ISC_TIME counts ten-thousandths of a second, so one day is 86400 × 10000 = 864000000 ticks.
constexpr double kUnidadesHoraPorDia = 864000000.0;  // ISC_TIME ticks (1/10000 s)
// Largest length of a VARCHAR input slot; a non-blob value longer than this is refused in
// mensajeEntrada.
constexpr unsigned kMaxVarchar = 32765;
// Blobs are read and written in pieces of this many bytes.
constexpr std::size_t kSegmentoBlob = 32768;

bool esNumeroExacto(unsigned t) { return t == sql::kShort || t == sql::kLong || t == sql::kInt64; }

// Reads an integer of the column's width from the row in native byte order; memcpy avoids
// unaligned access. Any type other than SHORT or LONG is read as 64 bits, so callers pass only
// exact-number types.
std::int64_t enteroCrudo(unsigned tipo, const unsigned char* d) {
    switch (tipo) {
    case sql::kShort: { std::int16_t v; std::memcpy(&v, d, sizeof v); return v; }
    case sql::kLong: { std::int32_t v; std::memcpy(&v, d, sizeof v); return v; }
    default: { std::int64_t v; std::memcpy(&v, d, sizeof v); return v; }
    }
}

// Exact power of ten by repeated multiplication; a negative exponent gives the reciprocal, e.g. -2
// → 1/100.
double potencia10(int e) {
    double r = 1;
    for (int i = 0; i < std::abs(e); ++i) r *= 10;
    return e < 0 ? 1 / r : r;
}

// Writes a scaled integer as decimal text without going through floating point. Example: v=-12345,
// escala=-3 → digits "12345", integer part "12", fraction "345" → "-12.345". Trailing fraction
// zeros are dropped, and so is the point when nothing is left, so 1200 at -2 gives "12".
std::string textoEscalado(std::int64_t v, int escala) {
    if (escala >= 0) {
        std::string s = std::to_string(v);
        // A positive scale appends zeros: 7 at scale 2 → "700". Zero stays "0".
        if (v != 0) s.append(static_cast<std::size_t>(escala), '0');
        return s;
    }
    const bool negativo = v < 0;
    // The magnitude is taken in unsigned arithmetic so that negating INT64_MIN does not overflow.
    const auto magnitud = negativo ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string digitos = std::to_string(magnitud);
    const auto decimales = static_cast<std::size_t>(-escala);
    // Left-pads so that at least one integer digit remains: 5 at scale -2 → "005" → "0.05".
    if (digitos.size() <= decimales) digitos.insert(0, decimales - digitos.size() + 1, '0');
    std::string entero = digitos.substr(0, digitos.size() - decimales);
    std::string fraccion = digitos.substr(digitos.size() - decimales);
    while (!fraccion.empty() && fraccion.back() == '0') fraccion.pop_back();
    std::string s = negativo ? "-" : "";
    s += entero;
    if (!fraccion.empty()) s += "." + fraccion;
    return s;
}

// Shifts the library's day count so that 1899-12-30 becomes day 0 of the program's day numbers.
double diaDeFecha(ISC_DATE f) { return static_cast<double>(f - kDesfaseFecha); }
double diaDeHora(ISC_TIME h) { return h / kUnidadesHoraPorDia; }

// Splits a fractional day number into a date and a tick count. A fraction that rounds up to a
// whole day (e.g. .99999999999) carries into the next date with time 0, so the time never reaches
// 864000000.
void aTimestamp(double dias, ISC_TIMESTAMP& ts) {
    double entero = std::floor(dias);
    auto ticks = static_cast<long long>(std::llround((dias - entero) * kUnidadesHoraPorDia));
    if (ticks >= static_cast<long long>(kUnidadesHoraPorDia)) { entero += 1; ticks = 0; }
    ts.timestamp_date = static_cast<ISC_DATE>(entero) + kDesfaseFecha;
    ts.timestamp_time = static_cast<ISC_TIME>(ticks);
}

std::string textoFecha(double dias, bool fecha, bool hora) {
    const FechaCivil f = civilDeDiaNumero(dias);
    char b[40];
    if (fecha && hora)
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo);
    else if (fecha)
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", f.anio, f.mes, f.dia);
    else
        std::snprintf(b, sizeof b, "%02d:%02d:%02d", f.hora, f.minuto, f.segundo);
    return b;
}

// The type of a parameter the statement does not have.
constexpr unsigned kSinTipo = ~0u;
// Forms of the input message kept per statement: a statement with many
// parameters meets a new form at almost every execution.
constexpr std::size_t kMaxFormasEntrada = 32;

// Rounds a text length up to a power of two starting at 32, capped at 32765, so values of similar
// length share one input shape: 5 → 32, 40 → 64, 20000 → 32768 → capped to 32765.
unsigned longitudCubeta(std::size_t n) {
    unsigned l = 32;
    while (l < n && l < kMaxVarchar) l *= 2;
    return std::min(l, kMaxVarchar);
}

// unique_ptr deleter that calls release(), so an exception thrown by verifica still gives the
// interface back.
struct Liberador {
    template <typename T>
    void operator()(T* p) const {
        if (p) p->release();
    }
};

}  // namespace

// ---- Columna -------------------------------------------------------------

bool Columna::esBinario() const {
    // Binary means text in the OCTETS character set, or any blob whose subtype is not 1 (text).
    return (esTexto() && charset == kCharsetOctets) || (tipo == sql::kBlob && subtipo != 1);
}

std::string Columna::descripcionTipo() const {
    switch (tipo) {
    case sql::kText: return "CHAR(" + std::to_string(longitud) + ")";
    case sql::kVarying: return "VARCHAR(" + std::to_string(longitud) + ")";
    // The scale is stored negative, so escala -2 shows as NUMERIC(4,2); the precision shown is the
    // widest that the storage type holds.
    case sql::kShort: return escala ? "NUMERIC(4," + std::to_string(-escala) + ")" : "SMALLINT";
    case sql::kLong: return escala ? "NUMERIC(9," + std::to_string(-escala) + ")" : "INTEGER";
    case sql::kInt64: return escala ? "NUMERIC(18," + std::to_string(-escala) + ")" : "BIGINT";
    case sql::kFloat: return "FLOAT";
    case sql::kDouble:
    case sql::kDFloat: return "DOUBLE PRECISION";
    case sql::kTimestamp: return "TIMESTAMP";
    case sql::kDate: return "DATE";
    case sql::kTime: return "TIME";
    case sql::kBlob: return "BLOB SUB_TYPE " + std::to_string(subtipo);
    case sql::kBoolean: return "BOOLEAN";
    case sql::kNull: return "NULL";
    default: return "TYPE " + std::to_string(tipo);
    }
}

// ---- Campo -----------------------------------------------------------------

const Columna& Campo::columna() const { return s_->columnas_.at(i_); }

const unsigned char* Campo::dato() const {
    // Reading a value without a current row is an error, while isNull reports such a field as
    // null.
    if (!s_->abierto_ || s_->eof_) throw Error("No hay un registro actual en " + s_->nombre_, {});
    return s_->fila_.data() + columna().desplazamiento;
}

// Null when there is no current row, when the column has the NULL type, or when the row's 16-bit
// indicator at desplazamientoNulo is nonzero.
bool Campo::isNull() const {
    const Columna& c = columna();
    if (!s_->abierto_ || s_->eof_) return true;
    if (c.tipo == sql::kNull) return true;
    std::int16_t nulo;
    std::memcpy(&nulo, s_->fila_.data() + c.desplazamientoNulo, sizeof nulo);
    return nulo != 0;
}

// Raw bytes. CHAR gives the full declared length, padding included; VARCHAR gives the bytes after
// its 2-byte length prefix; a blob is read whole through its id in the statement's transaction.
// Other types fall back to asString.
std::string Campo::asBytes() const {
    if (isNull()) return {};
    const Columna& c = columna();
    const unsigned char* d = dato();
    switch (c.tipo) {
    case sql::kText:
        return std::string(reinterpret_cast<const char*>(d), c.longitud);
    case sql::kVarying: {
        std::uint16_t n;
        std::memcpy(&n, d, sizeof n);
        return std::string(reinterpret_cast<const char*>(d + 2), n);
    }
    case sql::kBlob: {
        ISC_QUAD id;
        std::memcpy(&id, d, sizeof id);
        Estado e;
        std::unique_ptr<Firebird::IBlob, Liberador> blob(
            s_->database().attachment()->openBlob(&e, s_->transaction_->handle(), &id, 0, nullptr));
        e.verifica();
        std::string out;
        std::string trozo(kSegmentoBlob, '\0');
        while (true) {
            unsigned leido = 0;
            const int r = blob->getSegment(&e, static_cast<unsigned>(trozo.size()), trozo.data(), &leido);
            e.verifica();
            // Every result other than NO_DATA, whether a full segment or a partial one, is
            // appended, and reading goes on.
            if (r == Firebird::IStatus::RESULT_NO_DATA) break;
            out.append(trozo.data(), leido);
        }
        blob->close(&e);
        e.verifica();
        // A successful close already frees the blob interface, so the unique_ptr gives up the
        // pointer; if close fails, verifica throws and the deleter releases it.
        blob.release();
        return out;
    }
    default:
        return asString();
    }
}

std::string Campo::asString() const {
    if (isNull()) return {};
    const Columna& c = columna();
    const unsigned char* d = dato();
    switch (c.tipo) {
    case sql::kText:
    case sql::kVarying: {
        std::string crudo = asBytes();
        if (c.charset == kCharsetOctets) return crudo;
        std::string s = latin1AUtf8(crudo);
        // CHAR is always right-trimmed of its padding; VARCHAR is trimmed only when the
        // recortaTexto option asks for it. OCTETS text is returned unconverted.
        return s_->opciones.recortaTexto || c.tipo == sql::kText ? recortaDerecha(s) : s;
    }
    case sql::kShort:
    case sql::kLong:
    case sql::kInt64:
        // Exact numbers go through textoEscalado, so NUMERIC values keep every digit.
        return textoEscalado(enteroCrudo(c.tipo, d), c.escala);
    case sql::kFloat:
    case sql::kDouble:
    case sql::kDFloat:
        return textoNumero(asDouble());
    case sql::kDate:
        return textoFecha(asDiaNumero(), true, false);
    case sql::kTime:
        return textoFecha(asDiaNumero(), false, true);
    case sql::kTimestamp:
        return textoFecha(asDiaNumero(), true, true);
    case sql::kBoolean:
        return *d ? "1" : "0";
    case sql::kBlob: {
        std::string crudo = asBytes();
        return c.subtipo == 1 && c.charset != kCharsetOctets ? latin1AUtf8(crudo) : crudo;
    }
    default:
        throw Error("Tipo de columna no soportado: " + c.descripcionTipo(), {});
    }
}

// Exact types keep their raw integer and scale; any other type is rounded by asInt64 and given
// scale 0. Null gives {0, 0}.
Escalado Campo::asEscalado() const {
    if (isNull()) return {0, 0};
    const Columna& c = columna();
    if (esNumeroExacto(c.tipo)) return {enteroCrudo(c.tipo, dato()), c.escala};
    return {asInt64(), 0};
}

double Campo::asDouble() const {
    if (isNull()) return 0;
    const Columna& c = columna();
    const unsigned char* d = dato();
    switch (c.tipo) {
    case sql::kShort:
    case sql::kLong:
    case sql::kInt64:
        // Scaled through double, e.g. 12345 at scale -2 → 123.45, which may not be exact.
        return static_cast<double>(enteroCrudo(c.tipo, d)) * potencia10(c.escala);
    case sql::kFloat: { float v; std::memcpy(&v, d, sizeof v); return v; }
    case sql::kDouble:
    case sql::kDFloat: { double v; std::memcpy(&v, d, sizeof v); return v; }
    case sql::kDate:
    case sql::kTime:
    case sql::kTimestamp:
        return asDiaNumero();
    case sql::kBoolean:
        return *d ? 1 : 0;
    default: {
        double v;
        // Text, blobs and any other type are parsed after trimming, and the call throws when the
        // text is not a number.
        if (!leeNumero(recorta(asString()), v))
            throw Error("El valor de " + c.nombre + " no es un número", {});
        return v;
    }
    }
}

// A scale-0 exact column is returned directly. Text and blobs are first tried as integers, so
// large values keep full precision. Anything else rounds asDouble with llround, halves away from
// zero: NUMERIC 2.5 → 3.
std::int64_t Campo::asInt64() const {
    if (isNull()) return 0;
    const Columna& c = columna();
    if (esNumeroExacto(c.tipo) && c.escala == 0) return enteroCrudo(c.tipo, dato());
    if (c.esTexto() || c.tipo == sql::kBlob) {
        const std::string t = recorta(asString());
        long long v;
        if (esEntero(t, v)) return v;
    }
    return static_cast<std::int64_t>(std::llround(asDouble()));
}

// Date → whole day number, time → fraction of a day, timestamp → their sum; e.g. noon is 432000000
// ticks / 864000000 = 0.5.
double Campo::asDiaNumero() const {
    if (isNull()) return 0;
    const Columna& c = columna();
    const unsigned char* d = dato();
    switch (c.tipo) {
    case sql::kDate: { ISC_DATE f; std::memcpy(&f, d, sizeof f); return diaDeFecha(f); }
    case sql::kTime: { ISC_TIME h; std::memcpy(&h, d, sizeof h); return diaDeHora(h); }
    case sql::kTimestamp: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, d, sizeof ts);
        return diaDeFecha(ts.timestamp_date) + diaDeHora(ts.timestamp_time);
    }
    default:
        return asDouble();
    }
}

bool Campo::asBool() const {
    if (isNull()) return false;
    const Columna& c = columna();
    if (c.tipo == sql::kBoolean) return *dato() != 0;
    if (c.esTexto()) {
        // Text is true for "1", "S", "T" or "TRUE" in any case after trimming; other types are
        // true when their integer value is nonzero.
        const std::string t = mayusculas(recorta(asString()));
        return t == "1" || t == "S" || t == "T" || t == "TRUE";
    }
    return asInt64() != 0;
}

// ---- Statement ---------------------------------------------------------------

TextoConParametros separaParametros(std::string_view sql, bool conNombres) {
    TextoConParametros r;
    r.sql.reserve(sql.size());
    auto esInicioNombre = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    auto esNombre = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {  // string literal or quoted identifier; doubled quote escapes
            const std::size_t inicio = i++;
            while (i < n) {
                if (sql[i] == c) {
                    // A doubled quote is an escaped quote, so 'it''s' stays one literal.
                    if (i + 1 < n && sql[i + 1] == c) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            r.sql.append(sql.substr(inicio, i - inicio));
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const std::size_t fin = sql.find('\n', i);
            const std::size_t hasta = fin == std::string_view::npos ? n : fin;
            r.sql.append(sql.substr(i, hasta - i));
            i = hasta;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t fin = sql.find("*/", i + 2);
            const std::size_t hasta = fin == std::string_view::npos ? n : fin + 2;
            r.sql.append(sql.substr(i, hasta - i));
            i = hasta;
        } else if (conNombres && c == ':' && i + 1 < n && esInicioNombre(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < n && esNombre(sql[j])) ++j;
            r.nombres.push_back(mayusculas(sql.substr(i + 1, j - i - 1)));
            r.posiciones.push_back(r.sql.size());
            r.sql.push_back('?');
            i = j;
        } else if (c == '?') {
            r.nombres.emplace_back();
            r.posiciones.push_back(r.sql.size());
            r.sql.push_back('?');
            ++i;
        } else {
            r.sql.push_back(c);
            ++i;
        }
    }
    return r;
}

// Rewrites each marker as ":" plus the callback's name for its index among distinct parameters.
// Repeated names share an index and each anonymous ? gets a new one: ":a ? :a ?" → indices 0, 1,
// 0, 2.
std::string renombraParametros(std::string_view sql, const std::function<std::string(std::size_t)>& nombre) {
    const TextoConParametros t = separaParametros(sql);
    std::vector<std::string> distintos;
    std::string r;
    std::size_t desde = 0;
    for (std::size_t k = 0; k < t.posiciones.size(); ++k) {
        auto it = std::find(distintos.begin(), distintos.end(), t.nombres[k]);
        if (it == distintos.end() || t.nombres[k].empty()) it = distintos.insert(distintos.end(), t.nombres[k]);
        r.append(t.sql, desde, t.posiciones[k] - desde);
        r += ":" + nombre(static_cast<std::size_t>(it - distintos.begin()));
        // Skips the single '?' that stood for the marker.
        desde = t.posiciones[k] + 1;
    }
    r.append(t.sql, desde, std::string::npos);
    return r;
}

// Builds a column declaration. Text lengths are turned from bytes into characters by the width of
// the character set: a 40-byte VARCHAR in UTF8 → VARCHAR(10) CHARACTER SET UTF8. It returns an
// empty string for the NULL type, unknown types or a character set missing from the table.
std::string declaracionTipo(const Columna& c) {
    // Bytes per character of the character sets a declaration may name.
    static const std::map<unsigned, std::pair<std::string, unsigned>> kJuegos = {
        {kCharsetNone, {"NONE", 1}}, {kCharsetOctets, {"OCTETS", 1}}, {kCharsetLatin1, {"ISO8859_1", 1}},
        {3, {"UNICODE_FSS", 3}},     {4, {"UTF8", 4}}};
    const bool conJuego = c.esTexto() || (c.tipo == sql::kBlob && c.subtipo == 1);
    if (!conJuego) return c.tipo == sql::kNull || c.descripcionTipo().starts_with("TYPE ") ? "" : c.descripcionTipo();
    const auto j = kJuegos.find(c.charset);
    if (j == kJuegos.end()) return "";
    const auto& [nombre, bytes] = j->second;
    std::string tipo = c.tipo == sql::kBlob ? "BLOB SUB_TYPE 1"
                                            : std::string(c.tipo == sql::kText ? "CHAR(" : "VARCHAR(") +
                                                  std::to_string(std::max(1u, c.longitud / bytes)) + ")";
    return tipo + " CHARACTER SET " + nombre;
}

Statement::Statement(Transaction& t, std::string nombre, OpcionesSentencia o)
    : opciones(o), nombre_(std::move(nombre)), transaction_(&t) {
    // Registration lets the Database free this statement's handles before it detaches and tell it
    // when a transaction ends.
    database().registra(this);
}

Statement::~Statement() {
    liberaManejadores();
    database().olvida(this);
}

void Statement::setTransaction(Transaction& t) {
    // Handles belong to the old connection, so they are freed and the registration moves. With the
    // same database only the cursor is closed and the prepared statement is kept.
    if (&t.database() != &database()) {
        liberaManejadores();
        database().olvida(this);
        transaction_ = &t;
        database().registra(this);
        return;
    }
    close();
    transaction_ = &t;
}

bool Statement::tieneTexto() const { return !recorta(sql_).empty(); }

// Drops the prepared handles. Anonymous ? markers are named "?1", "?2"… in order, repeated names
// share one Parametro, and posiciones_ gives the parameter of each marker: ":A ? :A" → parameters
// A and ?1, positions 0, 1, 0. Without revisaParametros the text is sent as it is and no
// parameters are known.
void Statement::setSQL(std::string texto) {
    liberaManejadores();
    sql_ = std::move(texto);
    parametros_.clear();
    posiciones_.clear();
    if (opciones.revisaParametros) {
        TextoConParametros t = separaParametros(sql_, !opciones.soloSignos);
        sqlPosicional_ = std::move(t.sql);
        std::size_t anonimos = 0;
        for (auto& nombre : t.nombres) {
            if (nombre.empty()) nombre = "?" + std::to_string(++anonimos);
            auto it = std::find_if(parametros_.begin(), parametros_.end(),
                                   [&](const Parametro& p) { return p.nombre() == nombre; });
            if (it == parametros_.end()) {
                parametros_.emplace_back(nombre);
                it = parametros_.end() - 1;
            }
            posiciones_.push_back(static_cast<std::size_t>(it - parametros_.begin()));
        }
    } else {
        sqlPosicional_ = sql_;
    }
}

void Statement::setSQL(const std::vector<std::string>& lineas) {
    std::string texto;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        // Lines are joined with CR LF.
        if (i) texto += "\r\n";
        texto += lineas[i];
    }
    setSQL(std::move(texto));
}

void Statement::falla(const Error& e) {
    // The callback sees the error first; then it is thrown again in any case.
    if (alFallar) alFallar(*this, e);
    throw e;
}

// Does nothing once prepared. The text goes to the server as Latin-1 in the database's dialect. On
// failure every partly obtained handle is freed, so a later call prepares from scratch.
void Statement::prepare() {
    if (statement_) return;
    if (!tieneTexto()) throw Error("La sentencia " + nombre_ + " no tiene texto", {});
    if (opciones.iniciaTransaccion) transaction_->asegura();
    try {
        Estado e;
        auto* s = database().attachment()->prepare(&e, transaction_->handle(), 0, utf8ALatin1(sqlPosicional_).c_str(),
                                                   static_cast<unsigned>(database().dialect),
                                                   Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        e.verifica();
        statement_ = s;
        tipoSentencia_ = statement_->getType(&e);
        metaEntrada_ = statement_->getInputMetadata(&e);
        metaSalida_ = statement_->getOutputMetadata(&e);
        e.verifica();
        leeColumnas();
    } catch (const Error& err) {
        liberaManejadores();
        falla(err);
    }
}

void Statement::leeColumnas() {
    Estado e;
    columnas_.clear();
    nombresMayusculas_.clear();
    const unsigned n = metaSalida_->getCount(&e);
    e.verifica();
    for (unsigned i = 0; i < n; ++i) {
        Columna c;
        c.nombre = latin1AUtf8(metaSalida_->getAlias(&e, i));
        c.campo = latin1AUtf8(metaSalida_->getField(&e, i));
        c.relacion = latin1AUtf8(metaSalida_->getRelation(&e, i));
        // The lowest bit of the type marks a nullable column; it is masked off so that tipo
        // compares equal to the sql constants.
        c.tipo = metaSalida_->getType(&e, i) & ~1u;
        c.subtipo = metaSalida_->getSubType(&e, i);
        c.escala = metaSalida_->getScale(&e, i);
        c.longitud = metaSalida_->getLength(&e, i);
        c.charset = metaSalida_->getCharSet(&e, i);
        c.admiteNulo = metaSalida_->isNullable(&e, i);
        c.desplazamiento = metaSalida_->getOffset(&e, i);
        c.desplazamientoNulo = metaSalida_->getNullOffset(&e, i);
        e.verifica();
        nombresMayusculas_.push_back(mayusculas(c.nombre));
        columnas_.push_back(std::move(c));
    }
    // fila_ holds one whole output message; each Columna's offsets point into it.
    fila_.assign(metaSalida_->getMessageLength(&e), 0);
    e.verifica();
}

std::size_t Statement::paramCount() { return parametros_.size(); }

Parametro& Statement::param(std::size_t i) { return parametros_.at(i); }

Parametro* Statement::findParam(std::string_view nombre) {
    const std::string n = mayusculas(nombre);
    for (auto& p : parametros_)
        if (p.nombre() == n) return &p;
    return nullptr;
}

Parametro& Statement::param(std::string_view nombre) {
    if (auto* p = findParam(nombre)) return *p;
    throw Error("La sentencia " + nombre_ + " no tiene el parámetro " + std::string(nombre), {});
}

// Describes the type that the server expects at the first marker that refers to parameter i, or
// returns kSinTipo when no marker does.
Columna Statement::tipoParametro(std::size_t i) {
    prepare();
    Columna c;
    for (std::size_t k = 0; k < posiciones_.size(); ++k) {
        if (posiciones_[k] != i) continue;
        Estado e;
        const auto u = static_cast<unsigned>(k);
        c.tipo = metaEntrada_->getType(&e, u) & ~1u;
        c.subtipo = metaEntrada_->getSubType(&e, u);
        c.escala = metaEntrada_->getScale(&e, u);
        c.longitud = metaEntrada_->getLength(&e, u);
        c.charset = metaEntrada_->getCharSet(&e, u);
        e.verifica();
        return c;
    }
    c.tipo = kSinTipo;
    return c;
}

std::string Statement::descripcionTipoParametro(std::size_t i) {
    const Columna c = tipoParametro(i);
    return c.tipo == kSinTipo ? "UNKNOWN" : c.descripcionTipo();
}

// The input message: every parameter is described by the type of the value
// given to it, and the server converts it to the column's type.
std::vector<unsigned char> Statement::mensajeEntrada(Firebird::IMessageMetadata*& meta) {
    Estado e;
    const unsigned n = static_cast<unsigned>(posiciones_.size());
    struct Forma {
        unsigned tipo, subtipo, longitud, charset;
        int escala;
    };
    // Each marker's shape starts as the type the server expects; the value's own type then
    // replaces it, except for null values and blob targets.
    std::vector<Forma> formas(n);
    std::vector<std::string> textos(n);
    std::string firma;
    for (unsigned k = 0; k < n; ++k) {
        const ValorParametro& v = parametros_[posiciones_[k]].valor();
        const unsigned destino = metaEntrada_->getType(&e, k) & ~1u;
        const unsigned charsetDestino = metaEntrada_->getCharSet(&e, k);
        Forma& f = formas[k];
        f = {destino, static_cast<unsigned>(metaEntrada_->getSubType(&e, k)), metaEntrada_->getLength(&e, k),
             charsetDestino, metaEntrada_->getScale(&e, k)};
        e.verifica();
        // Strings are sent as a Latin-1 VARCHAR of bucketed length, or OCTETS when the target is
        // OCTETS. For a blob target the shape stays blob and the text is written into a new blob.
        if (const auto* s = std::get_if<std::string>(&v)) {
            textos[k] = utf8ALatin1(*s);
            if (destino != sql::kBlob) {
                f = {sql::kVarying, 0, longitudCubeta(textos[k].size()),
                     charsetDestino == kCharsetOctets ? kCharsetOctets : kCharsetLatin1, 0};
            }
        } else if (const auto* b = std::get_if<Bytes>(&v)) {
            textos[k] = b->datos;
            if (destino != sql::kBlob) f = {sql::kVarying, 0, longitudCubeta(textos[k].size()), kCharsetOctets, 0};
        } else if (const auto* x = std::get_if<Escalado>(&v)) {
            f = {sql::kInt64, 0, 8, 0, x->escala};
        } else if (std::holds_alternative<double>(v)) {
            f = {sql::kDouble, 0, 8, 0, 0};
        } else if (std::holds_alternative<bool>(v)) {
            f = {sql::kBoolean, 0, 1, 0, 0};
        } else if (std::holds_alternative<DiaNumero>(v)) {
            f = {sql::kTimestamp, 0, 8, 0, 0};
        }
        if (f.tipo != sql::kBlob && textos[k].size() > kMaxVarchar && !std::holds_alternative<std::monostate>(v))
            throw Error("El valor del parámetro " + parametros_[posiciones_[k]].nombre() + " es demasiado largo", {});
        // The signature joins every marker's shape; equal signatures reuse one metadata object
        // from metaCoercion_.
        firma += std::to_string(f.tipo) + "/" + std::to_string(f.subtipo) + "/" + std::to_string(f.longitud) + "/" +
                 std::to_string(f.charset) + "/" + std::to_string(f.escala) + ";";
    }

    auto it = metaCoercion_.find(firma);
    // A new signature arriving when 32 are already cached releases them all and starts the cache
    // again.
    if (it == metaCoercion_.end() && metaCoercion_.size() >= kMaxFormasEntrada) {
        for (auto& [f, m] : metaCoercion_) m->release();
        metaCoercion_.clear();
    }
    if (it == metaCoercion_.end()) {
        auto* constructor = metaEntrada_->getBuilder(&e);
        e.verifica();
        for (unsigned k = 0; k < n; ++k) {
            const Forma& f = formas[k];
            // OR-ing in 1 makes every slot nullable, so each has a null indicator to write.
            constructor->setType(&e, k, f.tipo | 1u);
            constructor->setSubType(&e, k, static_cast<int>(f.subtipo));
            constructor->setLength(&e, k, f.longitud);
            constructor->setCharSet(&e, k, f.charset);
            constructor->setScale(&e, k, f.escala);
        }
        auto* m = constructor->getMetadata(&e);
        constructor->release();
        e.verifica();
        it = metaCoercion_.emplace(firma, m).first;
    }
    meta = it->second;

    std::vector<unsigned char> buffer(meta->getMessageLength(&e), 0);
    e.verifica();
    for (unsigned k = 0; k < n; ++k) {
        const ValorParametro& v = parametros_[posiciones_[k]].valor();
        unsigned char* d = buffer.data() + meta->getOffset(&e, k);
        // Null values (monostate) get indicator -1 and no data.
        const std::int16_t nulo = std::holds_alternative<std::monostate>(v) ? -1 : 0;
        std::memcpy(buffer.data() + meta->getNullOffset(&e, k), &nulo, sizeof nulo);
        e.verifica();
        if (nulo) continue;
        const Forma& f = formas[k];
        // The blob is created in the statement's transaction. Numbers bound to a blob are written
        // as their text, and the data goes out in 32768-byte pieces before the blob id is stored
        // in the message.
        if (f.tipo == sql::kBlob) {
            ISC_QUAD id;
            std::unique_ptr<Firebird::IBlob, Liberador> blob(
                database().attachment()->createBlob(&e, transaction_->handle(), &id, 0, nullptr));
            e.verifica();
            std::string texto = textos[k];
            if (const auto* x = std::get_if<Escalado>(&v)) texto = textoEscalado(x->valor, x->escala);
            else if (const auto* dbl = std::get_if<double>(&v)) texto = textoNumero(*dbl);
            for (std::size_t p = 0; p < texto.size(); p += kSegmentoBlob) {
                const auto trozo = std::min(kSegmentoBlob, texto.size() - p);
                blob->putSegment(&e, static_cast<unsigned>(trozo), texto.data() + p);
                e.verifica();
            }
            blob->close(&e);
            e.verifica();
            blob.release();
            std::memcpy(d, &id, sizeof id);
        } else if (f.tipo == sql::kVarying) {
            // The length fits 16 bits because longer values were refused above.
            const auto largo = static_cast<std::uint16_t>(textos[k].size());
            std::memcpy(d, &largo, sizeof largo);
            std::memcpy(d + 2, textos[k].data(), largo);
        } else if (const auto* x = std::get_if<Escalado>(&v)) {
            std::memcpy(d, &x->valor, sizeof x->valor);
        } else if (const auto* dbl = std::get_if<double>(&v)) {
            std::memcpy(d, dbl, sizeof *dbl);
        } else if (const auto* bo = std::get_if<bool>(&v)) {
            *d = *bo ? 1 : 0;
        } else if (const auto* dn = std::get_if<DiaNumero>(&v)) {
            ISC_TIMESTAMP ts;
            aTimestamp(dn->dias, ts);
            std::memcpy(d, &ts, sizeof ts);
        }
    }
    return buffer;
}

// Closes any previous cursor, prepares, and ensures the transaction has started. On an error the
// cursor is closed and the error goes through falla.
void Statement::exec() {
    close();
    prepare();
    if (opciones.iniciaTransaccion) transaction_->asegura();
    try {
        ejecuta();
    } catch (const Error& err) {
        cierraCursor();
        falla(err);
    }
}

// A select without unaFila opens a cursor and fetches the first row at once. A single-row select
// executes straight into fila_. Other statements record how many rows they changed and commit when
// confirmaSola is set.
void Statement::ejecuta() {
    Estado e;
    Firebird::IMessageMetadata* meta = nullptr;
    std::vector<unsigned char> entrada;
    if (!posiciones_.empty()) entrada = mensajeEntrada(meta);
    afectadas_ = 0;
    leidas_ = 0;
    const bool esSelect =
        tipoSentencia_ == isc_info_sql_stmt_select || tipoSentencia_ == isc_info_sql_stmt_select_for_upd;
    const bool conCursor = esSelect && !opciones.unaFila;
    if (conCursor) {
        cursor_ = statement_->openCursor(&e, transaction_->handle(), meta, entrada.empty() ? nullptr : entrada.data(),
                                         metaSalida_, 0);
        e.verifica();
        abierto_ = true;
        eof_ = false;
        next();
        return;
    }
    const bool conSalida = !columnas_.empty();
    statement_->execute(&e, transaction_->handle(), meta, entrada.empty() ? nullptr : entrada.data(),
                        conSalida ? metaSalida_ : nullptr, conSalida ? fila_.data() : nullptr);
    if (esSelect) {
        // A single-row select that finds nothing reports the end of the stream.
        try {
            e.verifica();
        } catch (const Error& err) {
            // Only the end-of-stream error is turned into an empty result: opened, at eof, no row
            // read.
            if (!err.tiene(codigo::kFinDeFilas)) throw;
            abierto_ = true;
            eof_ = true;
            return;
        }
        abierto_ = true;
        eof_ = false;
        leidas_ = 1;
        return;
    }
    e.verifica();
    afectadas_ = statement_->getAffectedRecords(&e);
    // A failed count is not treated as an error; the count is 0.
    if (e.fallo()) afectadas_ = 0;
    // A non-select statement with output columns exposes its one output row as the current row.
    if (conSalida) {
        abierto_ = true;
        eof_ = false;
        leidas_ = 1;
    }
    if (opciones.confirmaSola) transaction_->commit();
}

// Returns false when nothing is open or the end was reached. Without a cursor, the single row
// already read was the only one.
bool Statement::next() {
    if (!abierto_ || eof_) return false;
    if (!cursor_) {  // a single row of output: there is no next one
        eof_ = true;
        return false;
    }
    Estado e;
    const int r = cursor_->fetchNext(&e, fila_.data());
    if (e.fallo()) {
        try {
            e.verifica();
        } catch (const Error& err) {
            cierraCursor();
            falla(err);
        }
    }
    if (r == Firebird::IStatus::RESULT_OK) {
        ++leidas_;
        return true;
    }
    eof_ = true;
    return false;
}

// close frees the cursor on success; when it fails the interface is released instead. abierto_
// false and eof_ true make Campo reads report null afterwards.
void Statement::cierraCursor() noexcept {
    if (cursor_) {
        Estado e;
        cursor_->close(&e);
        if (e.fallo()) cursor_->release();
        cursor_ = nullptr;
    }
    abierto_ = false;
    eof_ = true;
}

void Statement::close() noexcept { cierraCursor(); }

unsigned Statement::fieldCount() {
    prepare();
    return static_cast<unsigned>(columnas_.size());
}

const Columna& Statement::column(unsigned i) {
    prepare();
    return columnas_.at(i);
}

const std::vector<Columna>& Statement::columns() {
    prepare();
    return columnas_;
}

// Case-insensitive search by alias; the first match wins, and -1 means no such column.
int Statement::fieldIndex(std::string_view nombre) {
    prepare();
    const std::string n = mayusculas(nombre);
    for (std::size_t i = 0; i < nombresMayusculas_.size(); ++i)
        if (nombresMayusculas_[i] == n) return static_cast<int>(i);
    return -1;
}

Campo Statement::field(unsigned i) {
    prepare();
    if (i >= columnas_.size()) throw Error("La sentencia " + nombre_ + " no tiene la columna " + std::to_string(i), {});
    return Campo(*this, i);
}

Campo Statement::field(std::string_view nombre) {
    const int i = fieldIndex(nombre);
    if (i < 0) throw Error("La sentencia " + nombre_ + " no tiene la columna " + std::string(nombre), {});
    return Campo(*this, static_cast<unsigned>(i));
}

void Statement::transaccionTermina(Transaction& t) noexcept {
    // Only a cursor that runs in the ending transaction is closed.
    if (&t == transaction_) cierraCursor();
}

// The cursor is closed before the statement is freed. The cached shapes and both metadata objects
// are released, and if free fails the statement interface is released instead.
void Statement::liberaManejadores() noexcept {
    cierraCursor();
    for (auto& [firma, m] : metaCoercion_) m->release();
    metaCoercion_.clear();
    if (metaEntrada_) metaEntrada_->release();
    if (metaSalida_) metaSalida_->release();
    metaEntrada_ = metaSalida_ = nullptr;
    if (statement_) {
        Estado e;
        statement_->free(&e);
        if (e.fallo()) statement_->release();
        statement_ = nullptr;
    }
}

}  // namespace vx::fb
