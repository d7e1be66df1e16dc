#include "link/TablaMemoria.h"

#include <cmath>

#include "core/FechaHora.h"
#include "core/Texto.h"

namespace vx {

namespace tipo {
bool esEntero(int t) {
    return t == kSmallint || t == kEntero || t == kWord || t == kAutoInc || t == kLargeint || t == kLongWord ||
           t == kShortint || t == kByte;
}
bool esFlotante(int t) {
    return t == kFlotante || t == kMoneda || t == kBcd || t == kFmtBcd || t == kExtended || t == kSingle || esFecha(t);
}
bool esFecha(int t) { return t == kFecha || t == kHora || t == kFechaHora || t == kTimeStamp; }
bool esBlob(int t) { return t == kBlob || t == kMemo || t == 17 || t == 18 || t == kWideMemo; }
}  // namespace tipo

namespace {

std::string truncaCaracteres(std::string_view s, int tamano) {
    if (tamano <= 0 || s.size() <= static_cast<std::size_t>(tamano)) return std::string(s);
    std::size_t i = 0;
    for (int n = 0; n < tamano && i < s.size(); ++n) leeCodigo(s, i);
    return std::string(s.substr(0, i));
}

}  // namespace

// ---- CampoMemoria ----------------------------------------------------------

const DefCampo& CampoMemoria::definicion() const { return t_->campos_.at(i_); }

const ValorMemoria& CampoMemoria::valor() const {
    static const ValorMemoria kNulo;
    if (!t_->activa_) return kNulo;
    if (t_->edicion_) return (*t_->edicion_)[i_];
    if (t_->eof()) return kNulo;
    return t_->filas_[t_->actual_][i_];
}

ValorMemoria& CampoMemoria::celda() {
    if (!t_->edicion_) throw ErrorTabla("La tabla " + t_->nombre_ + " no está en edición");
    return (*t_->edicion_)[i_];
}

bool CampoMemoria::isNull() const { return std::holds_alternative<std::monostate>(valor()); }

std::string CampoMemoria::asString() const {
    const ValorMemoria& v = valor();
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return textoNumero(*d);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    return {};
}

std::int64_t CampoMemoria::asInt64() const {
    const ValorMemoria& v = valor();
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*d));
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (const auto* s = std::get_if<std::string>(&v)) {
        const std::string t = recorta(*s);
        long long r;
        if (t.empty()) return 0;
        if (esEntero(t, r)) return r;
        double d;
        if (leeNumero(t, d)) return static_cast<std::int64_t>(std::llround(d));
        throw ErrorTabla("'" + t + "' no es un número entero válido (" + nombre() + ")");
    }
    return 0;
}

double CampoMemoria::asDouble() const {
    const ValorMemoria& v = valor();
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (const auto* s = std::get_if<std::string>(&v)) {
        const std::string t = recorta(*s);
        double d;
        if (t.empty()) return 0;
        if (leeNumero(t, d)) return d;
        throw ErrorTabla("'" + t + "' no es un número válido (" + nombre() + ")");
    }
    return 0;
}

bool CampoMemoria::asBool() const {
    const ValorMemoria& v = valor();
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    if (const auto* s = std::get_if<std::string>(&v)) {
        const std::string t = mayusculas(recorta(*s));
        return t == "1" || t == "TRUE" || t == "S" || t == "T";
    }
    if (isNull()) return false;
    return asDouble() != 0;
}

void CampoMemoria::clear() { celda() = std::monostate{}; }

void CampoMemoria::setTexto(std::string_view texto) {
    const int t = tipo();
    if (tipo::esEntero(t)) {
        const std::string s = recorta(texto);
        if (s.empty()) return clear();
        long long v;
        if (!esEntero(s, v)) throw ErrorTabla("'" + s + "' no es un número entero válido (" + nombre() + ")");
        return setInt64(v);
    }
    if (tipo::esFlotante(t)) {
        const std::string s = recorta(texto);
        if (s.empty()) return clear();
        double v;
        if (!leeNumero(s, v)) throw ErrorTabla("'" + s + "' no es un número válido (" + nombre() + ")");
        return setDouble(v);
    }
    if (t == tipo::kBooleano) {
        const std::string s = mayusculas(recorta(texto));
        if (s.empty()) return clear();
        return setBool(s == "1" || s == "TRUE" || s == "S" || s == "T");
    }
    celda() = tipo::esBlob(t) ? std::string(texto) : truncaCaracteres(texto, definicion().tamano);
}

void CampoMemoria::setInt64(std::int64_t v) {
    if (tipo::esFlotante(tipo())) celda() = static_cast<double>(v);
    else if (tipo::esEntero(tipo())) celda() = v;
    else if (tipo() == tipo::kBooleano) celda() = v != 0;
    else celda() = std::to_string(v);
}

void CampoMemoria::setDouble(double v) {
    if (tipo::esEntero(tipo())) celda() = static_cast<std::int64_t>(std::llround(v));
    else if (tipo::esFlotante(tipo())) celda() = v;
    else if (tipo() == tipo::kBooleano) celda() = v != 0;
    else celda() = textoNumero(v);
}

void CampoMemoria::setBool(bool v) {
    if (tipo() == tipo::kBooleano) celda() = v;
    else if (tipo::esEntero(tipo())) celda() = std::int64_t{v ? 1 : 0};
    else if (tipo::esFlotante(tipo())) celda() = v ? 1.0 : 0.0;
    else celda() = std::string(v ? "True" : "False");
}

void CampoMemoria::setBytes(std::string bytes) { celda() = std::move(bytes); }

void CampoMemoria::setValor(ValorMemoria v) { celda() = std::move(v); }

// ---- TablaMemoria ------------------------------------------------------------

TablaMemoria::TablaMemoria(std::string nombre) : nombre_(std::move(nombre)) {}
TablaMemoria::~TablaMemoria() = default;

void TablaMemoria::agregaCampo(std::string nombre, int t, int tamano) {
    if (activa_) throw ErrorTabla("No se pueden cambiar los campos de " + nombre_ + " mientras está abierta");
    nombresMayusculas_.push_back(mayusculas(nombre));
    campos_.push_back({std::move(nombre), t, tamano});
}

void TablaMemoria::borraDefiniciones() {
    cierra();
    campos_.clear();
    nombresMayusculas_.clear();
}

int TablaMemoria::indiceCampo(std::string_view nombre) const {
    const std::string n = mayusculas(nombre);
    for (std::size_t i = 0; i < nombresMayusculas_.size(); ++i)
        if (nombresMayusculas_[i] == n) return static_cast<int>(i);
    return -1;
}

void TablaMemoria::abre() {
    activa_ = true;
    actual_ = 0;
}

void TablaMemoria::cierra() {
    activa_ = false;
    filas_.clear();
    filas_.shrink_to_fit();
    edicion_.reset();
    actual_ = 0;
}

void TablaMemoria::exigeActiva() const {
    if (!activa_) throw ErrorTabla("La tabla " + nombre_ + " no está abierta");
}

void TablaMemoria::agrega() {
    exigeActiva();
    if (edicion_) graba();
    edicion_.emplace(campos_.size());
    nueva_ = true;
}

void TablaMemoria::edita() {
    exigeActiva();
    if (edicion_) return;
    if (eof()) throw ErrorTabla("La tabla " + nombre_ + " no tiene un registro actual");
    edicion_ = filas_[actual_];
    nueva_ = false;
}

void TablaMemoria::graba() {
    if (!edicion_) return;
    if (nueva_) {
        filas_.push_back(std::move(*edicion_));
        actual_ = filas_.size() - 1;
    } else {
        filas_[actual_] = std::move(*edicion_);
    }
    edicion_.reset();
}

void TablaMemoria::cancela() { edicion_.reset(); }

void TablaMemoria::borra() {
    exigeActiva();
    edicion_.reset();
    if (eof()) return;
    filas_.erase(filas_.begin() + static_cast<std::ptrdiff_t>(actual_));
}

void TablaMemoria::vacia() {
    filas_.clear();
    edicion_.reset();
    actual_ = 0;
}

void TablaMemoria::primero() {
    if (edicion_) graba();
    actual_ = 0;
}

void TablaMemoria::siguiente() {
    if (edicion_) graba();
    if (actual_ < filas_.size()) ++actual_;
}

void TablaMemoria::irA(std::size_t fila) {
    if (edicion_) graba();
    actual_ = std::min(fila, filas_.size());
}

bool TablaMemoria::localiza(const std::vector<std::string>& campos, const std::vector<std::string>& valores) {
    if (!activa_ || campos.size() != valores.size()) return false;
    if (edicion_) graba();
    std::vector<std::size_t> indices;
    for (const auto& c : campos) {
        const int i = indiceCampo(c);
        if (i < 0) throw ErrorTabla("La tabla " + nombre_ + " no tiene el campo " + c);
        indices.push_back(static_cast<std::size_t>(i));
    }
    const std::size_t guardado = actual_;
    for (actual_ = 0; actual_ < filas_.size(); ++actual_) {
        bool iguales = true;
        for (std::size_t k = 0; k < indices.size() && iguales; ++k)
            iguales = CampoMemoria(*this, indices[k]).asString() == valores[k];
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
