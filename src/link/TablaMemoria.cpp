/*
 * An in-memory table and its column handle. Cells are stored row after row in one flat vector, and
 * text bytes are appended to one arena that the cells point into. CampoMemoria holds only the
 * table and a column index, reads the cell of the current row or of the row being edited, and
 * converts between the column's kind and the caller's. agrega writes a new row in place just past
 * the last counted row, while edita works on a copy in edicion_; graba commits either one and
 * cancela drops it. Moving through the rows posts any pending edit first.
 */
#include "link/TablaMemoria.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/FechaHora.h"
#include "core/Texto.h"
#include "link/CodificadorDatos.h"

namespace vx {

namespace tipo {
bool esEntero(int t) {
    return t == kSmallint || t == kEntero || t == kWord || t == kAutoInc || t == kLargeint || t == kLongWord ||
           t == kShortint || t == kByte;
}
// Date kinds count as floating, so date columns hold Doble cells and are set from numeric text.
bool esFlotante(int t) {
    return t == kFlotante || t == kMoneda || t == kBcd || t == kFmtBcd || t == kExtended || t == kSingle || esFecha(t);
}
bool esFecha(int t) { return t == kFecha || t == kHora || t == kFechaHora || t == kTimeStamp; }
// A blob kind is never cut to the column's size by setTexto or setTextoCp1252.
bool esBlob(int t) { return t == kBlob || t == kMemo || t == 17 || t == 18 || t == kWideMemo; }
}  // namespace tipo

namespace {

using Clase = Celda::Clase;

// Cells keep a text's place in 32 bits.
constexpr std::size_t kMaximoArena = std::numeric_limits<std::uint32_t>::max();

// Bytes of the first `tamano` UTF-8 characters.
std::size_t largoEnCaracteres(std::string_view s, int tamano) {
    // A size of zero or less means no cut. When the byte count already fits, no character can pass
    // the limit, because each one takes at least a byte. Example: tamano 3 on "añob" (5 bytes)
    // steps over a, ñ (two bytes) and o, and returns 4.
    if (tamano <= 0 || s.size() <= static_cast<std::size_t>(tamano)) return s.size();
    std::size_t i = 0;
    for (int n = 0; n < tamano && i < s.size(); ++n) leeCodigo(s, i);
    return i;
}

bool textoBooleano(std::string_view s) {
    // Trimmed and upper-cased, so " true " is true; any other text, "0" included, is false rather
    // than an error.
    const std::string t = mayusculas(recorta(s));
    return t == "1" || t == "TRUE" || t == "S" || t == "T";
}

}  // namespace

// ---- CampoMemoria ----------------------------------------------------------

const DefCampo& CampoMemoria::definicion() const { return t_->campos_[i_]; }

// A closed table, or a walk past the last row, reads as one shared null cell, so readers never
// throw. Cell index example: with 3 columns, row 2 column 1 is 2*3+1 = 7.
const Celda& CampoMemoria::celda() const {
    static const Celda kNulo;
    if (!t_->activa_) return kNulo;
    if (t_->editando_) return t_->nueva_ ? t_->celdas_[t_->filas_ * t_->campos_.size() + i_] : t_->edicion_[i_];
    if (t_->eof()) return kNulo;
    return t_->celdas_[t_->actual_ * t_->campos_.size() + i_];
}

Celda& CampoMemoria::celdaEditable() {
    // Writing needs the edit mode that agrega or edita starts.
    if (!t_->editando_) throw ErrorTabla("La tabla " + t_->nombre_ + " no está en edición");
    // A new row is written in place after the last one; an edited row in a copy.
    return t_->nueva_ ? t_->celdas_[t_->filas_ * t_->campos_.size() + i_] : t_->edicion_[i_];
}

bool CampoMemoria::isNull() const { return celda().clase == Clase::Nulo; }

std::string_view CampoMemoria::asView() const {
    const Celda& c = celda();
    return c.clase == Clase::Texto ? t_->texto(c) : std::string_view();
}

// A null and an empty text both give "", so localiza cannot tell them apart.
std::string CampoMemoria::asString() const {
    const Celda& c = celda();
    switch (c.clase) {
    case Clase::Texto: return std::string(t_->texto(c));
    case Clase::Entero: return std::to_string(c.entero);
    case Clase::Doble: return textoNumero(c.doble);
    case Clase::Booleano: return c.booleano ? "True" : "False";
    case Clase::Nulo: break;
    }
    return {};
}

std::int64_t CampoMemoria::asInt64() const {
    const Celda& c = celda();
    switch (c.clase) {
    case Clase::Entero: return c.entero;
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case Clase::Doble: return static_cast<std::int64_t>(std::llround(c.doble));
    case Clase::Booleano: return c.booleano ? 1 : 0;
    case Clase::Nulo: return 0;
    case Clase::Texto: break;
    }
    // The text is trimmed first. Empty text is 0, integer text is exact, and decimal text is
    // rounded (" 7.6 " gives 8); anything else throws.
    const std::string t = recorta(t_->texto(c));
    long long r;
    double d;
    if (t.empty()) return 0;
    if (esEntero(t, r)) return r;
    if (leeNumero(t, d)) return static_cast<std::int64_t>(std::llround(d));
    throw ErrorTabla("'" + t + "' no es un número entero válido (" + nombre() + ")");
}

double CampoMemoria::asDouble() const {
    const Celda& c = celda();
    switch (c.clase) {
    case Clase::Doble: return c.doble;
    case Clase::Entero: return static_cast<double>(c.entero);
    case Clase::Booleano: return c.booleano ? 1 : 0;
    case Clase::Nulo: return 0;
    case Clase::Texto: break;
    }
    // Text is trimmed; empty text reads as 0 and unparsable text throws.
    const std::string t = recorta(t_->texto(c));
    double d;
    if (t.empty()) return 0;
    if (leeNumero(t, d)) return d;
    throw ErrorTabla("'" + t + "' no es un número válido (" + nombre() + ")");
}

bool CampoMemoria::asBool() const {
    const Celda& c = celda();
    switch (c.clase) {
    case Clase::Booleano: return c.booleano;
    case Clase::Texto: return textoBooleano(t_->texto(c));
    case Clase::Nulo: return false;
    // Entero and Doble go through asDouble, so 0.0 is false and 0.4 is true.
    default: return asDouble() != 0;
    }
}

void CampoMemoria::clear() { celdaEditable() = Celda(); }

// Integer and floating kinds from their text; empty is null.
void CampoMemoria::setNumeroTexto(std::string_view texto) {
    // Only spaces and tabs are trimmed here.
    const std::string_view s = [&] {
        std::size_t a = 0, b = texto.size();
        while (a < b && (texto[a] == ' ' || texto[a] == '\t')) ++a;
        while (b > a && (texto[b - 1] == ' ' || texto[b - 1] == '\t')) --b;
        return texto.substr(a, b - a);
    }();
    // A blank number becomes null, not 0.
    if (s.empty()) return clear();
    // Integer kinds take only integer text, so "3.5" throws. Every other kind reaching here, dates
    // included, is parsed as a decimal number. Error messages quote at most 40 characters.
    if (tipo::esEntero(tipo())) {
        long long v;
        if (!esEntero(s, v)) throw ErrorTabla("'" + std::string(s.substr(0, 40)) + "' no es un número entero válido (" + nombre() + ")");
        celdaEditable() = Celda::deEntero(v);
        return;
    }
    double v;
    if (!leeNumero(s, v)) throw ErrorTabla("'" + std::string(s.substr(0, 40)) + "' no es un número válido (" + nombre() + ")");
    celdaEditable() = Celda::deDoble(v);
}

void CampoMemoria::setTexto(std::string_view texto) {
    const int t = tipo();
    if (tipo::esEntero(t) || tipo::esFlotante(t)) return setNumeroTexto(texto);
    if (t == tipo::kBooleano) {
        // A blank Boolean text makes the column null.
        if (recorta(texto).empty()) return clear();
        return setBool(textoBooleano(texto));
    }
    // Non-blob texts are cut to the column's size in characters; a size of 0 keeps the whole text.
    const std::size_t largo = tipo::esBlob(t) ? texto.size() : largoEnCaracteres(texto, definicion().tamano);
    Celda& c = celdaEditable();
    // The bytes of the previous value stay in the arena, which only grows until vacia.
    c = t_->guardaTexto(texto.substr(0, largo));
}

void CampoMemoria::setTextoCp1252(std::string_view texto) {
    const int t = tipo();
    // Because these texts are ASCII digits, no code-page conversion is needed.
    if (tipo::esEntero(t) || tipo::esFlotante(t)) return setNumeroTexto(texto);  // ASCII digits
    if (t == tipo::kBooleano) return setTexto(cp1252AUtf8(texto));
    const int tamano = tipo::esBlob(t) ? 0 : definicion().tamano;
    // max(tamano, 0) treats a negative size as no cut. When guardaTextoCp1252 refuses a text
    // holding 0xC3, it is converted and repaired, then stored by setTexto, which applies the same
    // character cut.
    if (!t_->guardaTextoCp1252(texto, static_cast<std::size_t>(std::max(tamano, 0)), celdaEditable()))
        setTexto(reparaTexto(cp1252AUtf8(texto)));
}

void CampoMemoria::setInt64(std::int64_t v) {
    if (tipo::esFlotante(tipo())) celdaEditable() = Celda::deDoble(static_cast<double>(v));
    else if (tipo::esEntero(tipo())) celdaEditable() = Celda::deEntero(v);
    else if (tipo() == tipo::kBooleano) celdaEditable() = Celda::deBooleano(v != 0);
    else celdaEditable() = t_->guardaTexto(std::to_string(v));
}

void CampoMemoria::setDouble(double v) {
    // Integer kinds round the value (2.5 gives 3). Text kinds store textoNumero's form, the same
    // one asString returns.
    if (tipo::esEntero(tipo())) celdaEditable() = Celda::deEntero(std::llround(v));
    else if (tipo::esFlotante(tipo())) celdaEditable() = Celda::deDoble(v);
    else if (tipo() == tipo::kBooleano) celdaEditable() = Celda::deBooleano(v != 0);
    else celdaEditable() = t_->guardaTexto(textoNumero(v));
}

void CampoMemoria::setBool(bool v) {
    // Text columns get "True"/"False", matching asString and read back as true/false by
    // textoBooleano.
    if (tipo() == tipo::kBooleano) celdaEditable() = Celda::deBooleano(v);
    else if (tipo::esEntero(tipo())) celdaEditable() = Celda::deEntero(v ? 1 : 0);
    else if (tipo::esFlotante(tipo())) celdaEditable() = Celda::deDoble(v ? 1.0 : 0.0);
    else celdaEditable() = t_->guardaTexto(v ? "True" : "False");
}

// There is no cut and no kind check: even a numeric column gets a Texto cell.
void CampoMemoria::setBytes(std::string_view bytes) { celdaEditable() = t_->guardaTexto(bytes); }

// ---- TablaMemoria ------------------------------------------------------------

TablaMemoria::TablaMemoria(std::string nombre) : nombre_(std::move(nombre)) {}
TablaMemoria::~TablaMemoria() = default;

ErrorTabla TablaMemoria::demasiadoGrande() const { return ErrorTabla("La tabla " + nombre_ + " es demasiado grande"); }

Celda TablaMemoria::guardaTexto(std::string_view s) {
    // The check comes before the append, so a failed store leaves the arena unchanged. Keeping the
    // arena total within 32 bits lets both start and length fit the cell.
    if (arena_.size() + s.size() > kMaximoArena) throw demasiadoGrande();
    Celda c;
    c.clase = Clase::Texto;
    c.texto = {static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(s.size())};
    arena_.agrega(s);
    return c;
}

bool TablaMemoria::guardaTextoCp1252(std::string_view cp1252, std::size_t caracteres, Celda& celda) {
    // The refusal comes before anything is reserved or converted.
    if (cp1252.find('\xC3') != std::string_view::npos) return false;
    // One byte is one character, so the cut comes before the conversion.
    if (caracteres > 0 && cp1252.size() > caracteres) cp1252 = cp1252.substr(0, caracteres);
    const std::size_t inicio = arena_.size();
    // This reserves worst-case room, up to kMaximoUtf8DeCp1252 bytes per input byte. Only avanza
    // commits the written bytes, so the throw just below leaves the arena's size as it was.
    char* destino = arena_.espacio(cp1252.size() * kMaximoUtf8DeCp1252);
    const auto largo = static_cast<std::size_t>(escribeDeCp1252(cp1252, destino) - destino);
    if (inicio + largo > kMaximoArena) throw demasiadoGrande();
    arena_.avanza(largo);
    celda.clase = Clase::Texto;
    celda.texto = {static_cast<std::uint32_t>(inicio), static_cast<std::uint32_t>(largo)};
    return true;
}

void TablaMemoria::agregaCampo(std::string nombre, int t, int tamano) {
    if (activa_) throw ErrorTabla("No se pueden cambiar los campos de " + nombre_ + " mientras está abierta");
    // nombresMayusculas_ stays parallel to campos_ so that lookups can ignore case.
    nombresMayusculas_.push_back(mayusculas(nombre));
    campos_.push_back({std::move(nombre), t, tamano});
}

void TablaMemoria::borraDefiniciones() {
    cierra();
    campos_.clear();
    nombresMayusculas_.clear();
}

int TablaMemoria::indiceCampo(std::string_view nombre) const {
    // This is a linear scan; with duplicate names the first one wins.
    const std::string n = mayusculas(nombre);
    for (std::size_t i = 0; i < nombresMayusculas_.size(); ++i)
        if (nombresMayusculas_[i] == n) return static_cast<int>(i);
    return -1;
}

void TablaMemoria::abre() {
    // Opening keeps any rows already held; only cierra and vacia drop them.
    activa_ = true;
    actual_ = 0;
}

void TablaMemoria::cierra() {
    activa_ = false;
    vacia();  // keeps the memory: a table is usually filled again
}

void TablaMemoria::exigeActiva() const {
    if (!activa_) throw ErrorTabla("La tabla " + nombre_ + " no está abierta");
}

void TablaMemoria::agrega() {
    // A pending edit is posted first. The new row's cells go past the counted rows, and filas_
    // counts them only at graba. Example: 2 rows of 3 columns grow celdas_ from 6 to 9 cells,
    // using cells 6 to 8; graba then sets actual_ to 2 and filas_ to 3.
    exigeActiva();
    if (editando_) graba();
    celdas_.resize(celdas_.size() + campos_.size());
    editando_ = true;
    nueva_ = true;
}

void TablaMemoria::edita() {
    exigeActiva();
    // Calling this while a new row is pending keeps that new row, without copying anything.
    if (editando_) return;
    if (eof()) throw ErrorTabla("La tabla " + nombre_ + " no tiene un registro actual");
    const auto inicio = celdas_.begin() + static_cast<std::ptrdiff_t>(actual_ * campos_.size());
    edicion_.assign(inicio, inicio + static_cast<std::ptrdiff_t>(campos_.size()));
    editando_ = true;
    nueva_ = false;
}

void TablaMemoria::graba() {
    if (!editando_) return;
    if (nueva_) {
        actual_ = filas_++;
    } else {
        // The edited copy overwrites the current row's cells, which edita copied from actual_.
        std::copy(edicion_.begin(), edicion_.end(),
                  celdas_.begin() + static_cast<std::ptrdiff_t>(actual_ * campos_.size()));
    }
    editando_ = false;
}

void TablaMemoria::cancela() {
    // A pending new row loses its extra cells; an edited row's copy is just abandoned.
    if (editando_ && nueva_) celdas_.resize(filas_ * campos_.size());
    editando_ = false;
}

void TablaMemoria::borra() {
    exigeActiva();
    // Any pending edit is dropped before deleting. actual_ stays put, so the next row becomes
    // current, or eof when the last row is deleted.
    cancela();
    if (eof()) return;
    const auto inicio = celdas_.begin() + static_cast<std::ptrdiff_t>(actual_ * campos_.size());
    celdas_.erase(inicio, inicio + static_cast<std::ptrdiff_t>(campos_.size()));
    --filas_;
}

void TablaMemoria::reserva(std::size_t filas, std::size_t bytes) {
    if (editando_ && nueva_) filas += 1;
    const std::size_t celdas = celdas_.size() + filas * campos_.size();
    // Capacity at least doubles, so repeated small reservations do not reallocate each time.
    if (celdas > celdas_.capacity()) celdas_.reserve(std::max(celdas, celdas_.capacity() * 2));
    arena_.espacio(bytes);
}

void TablaMemoria::vacia() {
    // The table stays open (activa_ unchanged) with no rows.
    celdas_.clear();
    arena_.vacia();
    filas_ = 0;
    editando_ = false;
    actual_ = 0;
}

void TablaMemoria::primero() {
    if (editando_) graba();
    actual_ = 0;
}

void TablaMemoria::siguiente() {
    if (editando_) graba();
    // This stops at filas_, the eof position, never past it.
    if (actual_ < filas_) ++actual_;
}

void TablaMemoria::irA(std::size_t fila) {
    if (editando_) graba();
    // A row past the end is clamped to filas_, which is eof.
    actual_ = std::min(fila, filas_);
}

bool TablaMemoria::localiza(const std::vector<std::string>& campos, const std::vector<std::string>& valores) {
    // A closed table or unequal list sizes give false, but an unknown column throws. With two
    // empty lists the first row matches whenever the table has rows.
    if (!activa_ || campos.size() != valores.size()) return false;
    if (editando_) graba();
    std::vector<std::size_t> indices;
    for (const auto& c : campos) {
        const int i = indiceCampo(c);
        if (i < 0) throw ErrorTabla("La tabla " + nombre_ + " no tiene el campo " + c);
        indices.push_back(static_cast<std::size_t>(i));
    }
    const std::size_t guardado = actual_;
    for (actual_ = 0; actual_ < filas_; ++actual_) {
        bool iguales = true;
        for (std::size_t k = 0; k < indices.size() && iguales; ++k)
            iguales = CampoMemoria(*this, indices[k]).asString() == valores[k];
        // On a match the cursor stays on the found row.
        if (iguales) return true;
    }
    actual_ = guardado;
    return false;
}

CampoMemoria TablaMemoria::campo(std::size_t i) {
    if (i >= campos_.size()) throw ErrorTabla("La tabla " + nombre_ + " no tiene el campo " + std::to_string(i));
    return CampoMemoria(*this, i);
}

CampoMemoria TablaMemoria::campo(std::string_view nombre) {
    const int i = indiceCampo(nombre);
    if (i < 0) throw ErrorTabla("La tabla " + nombre_ + " no tiene el campo " + std::string(nombre));
    return CampoMemoria(*this, static_cast<std::size_t>(i));
}

}  // namespace vx
