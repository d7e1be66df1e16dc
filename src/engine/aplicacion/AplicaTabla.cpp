#include "engine/aplicacion/AplicaTabla.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

#include "core/EncdDecd_Vexlor.h"
#include "core/FechaHora.h"
#include "core/Texto.h"
#include "db/ReporteSentencia.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ErroresEscritura.h"
#include "engine/aplicacion/ValoresFila.h"
#include "link/TablaMemoria.h"
#include "link/Transport.h"

namespace vx {
namespace {

const std::string kCrLf = "\r\n";

bool contiene(const std::vector<std::string>& v, const std::string& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

template <std::size_t N>
bool entre(int id, const std::array<int, N>& ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Document masters whose single key is the document the caller applies.
constexpr std::array<int, 11> kMaestrosDocumento = {1005, 1009, 1011, 1012, 1013, 1014, 1015, 1018, 1026, 1027, 100901};
// Tables whose rows keep the sender's primary key.
constexpr std::array<int, 3> kConLlavePropia = {900, 10091, 325};
// Owner tables a DATOS_ADICIONALES row may name.
const std::vector<std::string> kPropietarios = {"ARTICULOS", "CLIENTES", "PROVEEDORES"};
// The additional data of one kind of one owner row.
const std::vector<std::string> kBorraDatosAdicionales = {"delete from datos_adicionales", "where nom_tabla=:nom",
                                                         "  and elem_id=:eid", "  and tipo_reg=:id"};

std::string unidas(const std::vector<std::string>& partes, const std::string& separador) {
    std::string r;
    for (const auto& p : partes) r += (r.empty() ? "" : separador) + p;
    return r;
}

std::vector<std::string> citados(const std::vector<std::string>& nombres) {
    std::vector<std::string> r;
    for (const auto& n : nombres) r.push_back(citaIdentificador(n));
    return r;
}

std::vector<std::string> legibles(const std::vector<std::string>& lineas) {
    std::vector<std::string> r;
    for (const auto& l : lineas) r.push_back(lineaLegible(l));
    return r;
}

std::string recortado(CampoMemoria c) { return c.isNull() ? std::string() : recorta(c.asString()); }

}  // namespace

AplicaTabla::AplicaTabla(TorbSQL& motor, TablaMemoria& datos, ParametrosAplicacion p)
    : m_(motor), DD(datos), p_(std::move(p)) {}

// ---- preparation ---------------------------------------------------------------------

AplicaTabla::Columna AplicaTabla::columna(const std::string& nombre) const {
    Columna c;
    c.nombre = nombre;
    c.posicion = DD.indiceCampo(nombre);
    if (c.posicion < 0) c.posicion = DD.indiceCampo(nombre + "_1");
    for (const auto& r : m_.get_FK(p_.tabla))
        if (r.campo == nombre && r.traducible()) c.ref = r;
    // A branch that arrives by name is this database's branch of that name.
    if (!c.ref && nombre == "SUCURSAL_ID" && sucursalPorNombre(p_.tabla) && DD.indiceCampo(nombre) < 0 &&
        DD.indiceCampo(nombre + "_1") >= 0)
        c.ref = referenciaSucursal();
    return c;
}

bool AplicaTabla::prepara() {
    paso_ = 1;
    const auto campos = m_.get_FF(p_.tabla);
    documento_ = p_.iTabla > 1000 && p_.iTabla != 1001 && p_.iTabla != 1004;
    for (const auto& c : campos) {
        Columna col = columna(c);
        if (col.posicion >= 0) columnas_.push_back(std::move(col));
        else if (documento_ && c == "SUCURSAL_ID") columnas_.push_back(Columna{c, -1, std::nullopt, true});
    }
    pk_ = m_.get_PK(p_.tabla);
    libres_ = empiezaCon(mayusculas(p_.tabla), "LIBRES_");
    // Local ids are never taken from the sender.
    if (!entre(p_.iTabla, kConLlavePropia) && !libres_)
        std::erase_if(columnas_, [&](const Columna& c) { return contiene(pk_, c.nombre); });
    if (libres_ && columnas_.size() <= 1) {
        if (p_.iTabla < 1000) m_.Log("  No hay campos a guardar");
        return false;
    }
    datosAdicionales_ = p_.tabla == "DATOS_ADICIONALES";
    colNomTabla_ = DD.indiceCampo("NOM_TABLA");
    colTipo_ = DD.indiceCampo("D_TIPO");
    paso_ = 2;
    for (const auto& k : pk_) pkPosiciones_.push_back(columna(k).posicion);
    if (!m_.fUsarAlmacenes) {
        m_.AlmacenesXsucursal();
        const auto s = m_.mSuc.find(p_.iSucursal);
        m_.iAlm = s != m_.mSuc.end() && s->second.AlmID != 0 ? s->second.AlmID : m_.AlmacenPredeterminado();
    }
    uq_ = m_.get_UQ(p_.tabla);
    if (uq_.empty()) uq_ = pk_;
    preparaAlmacenPropio();
    conEtiquetador_ = p_.iTabla == 335 && m_.ExisteCampo(p_.tabla, "ES_ETIQUETADOR");
    paso_ = 3;
    conBorrado_ = p_.docID < 1 && !uq_.empty();
    if (conBorrado_) preparaBorrado();
    if (p_.iTabla == 10055 && !pk_.empty()) {
        columnas_.push_back(columna(pk_.front()));
        pk_.clear();
    }
    if (columnas_.empty()) {
        for (const auto& k : pk_) columnas_.push_back(columna(k));
        pk_.clear();
    }
    preparaEscritura();
    // These rows are matched by their primary-key value itself.
    if (libres_ || p_.iTabla == 900 || p_.iTabla == 10091) pk_.clear();
    paso_ = 4;
    preparaConsultasReferencias();
    colId_ = p_.mMaster ? p_.mMaster->indiceCampo("ID") : DD.indiceCampo("ID");
    preparaLote();
    return true;
}

// Rows whose write needs the master document, a second statement, a local
// rule for their own key or a caller's transaction go one at a time.
bool AplicaTabla::admiteLote() {
    if (!poseeTransaccion() || p_.docID >= 1 || p_.mMaster || p_.fMaster != "-" || p_.Limite > 0 || documento_ ||
        p_.iTabla == 1004 || DD.numFilas() < 2)
        return false;
    if (pk_.size() != 1 || m_.get_PK(p_.tabla).size() != 1 || entre(p_.iTabla, kMaestrosDocumento)) return false;
    if (p_.iTabla == 191 || p_.iTabla == 200 || p_.iTabla == 63 || datosAdicionales_ || conEtiquetador_) return false;
    const fb::Statement* q = m_.consultaLlave(p_.tabla);
    return q && q->opciones.unaFila;
}

void AplicaTabla::preparaLote() {
    if (m_.filasPorLote < 2 || !admiteLote()) return;
    try {
        lote_ = LoteEscritura::crea(m_, *escritura_, *m_.consultaLlave(p_.tabla),
                                    static_cast<std::size_t>(m_.filasPorLote));
    } catch (const fb::Error& e) {
        m_.Log("  <> " + p_.tabla + " se aplica registro por registro: " + TraduceError(e.what()));
    }
}

// Without replicated warehouses a row of a warehouse-keyed table is stored
// under the branch's own warehouse, so it is found under it too.
void AplicaTabla::preparaAlmacenPropio() {
    if (m_.fUsarAlmacenes) return;
    const auto k = std::find(uq_.begin(), uq_.end(), "ALMACEN_ID");
    if (k == uq_.end()) return;
    const Columna c = columna(*k);
    if (!c.ref || c.ref->tabla != "ALMACENES") return;
    llaveAlmacen_ = static_cast<int>(k - uq_.begin());
    almacenPropio_ = m_.lineasLlaveDe("ALMACENES", m_.iAlm);
}

// The key values of the branch's own warehouse in place of the row's, when
// key column k is the warehouse; false otherwise.
bool AplicaTabla::llenaAlmacenPropio(std::size_t k, int valores, fb::Statement& q, std::size_t& parametro) {
    if (static_cast<int>(k) != llaveAlmacen_) return false;
    for (int v = 0; v < valores && parametro < q.paramCount(); ++v, ++parametro) {
        const std::string linea = v < static_cast<int>(almacenPropio_.size()) ? almacenPropio_[v] : codificaTexto("");
        asignaLineaDato(q.param(parametro), linea);
        m_.dato.push_back(linea);
    }
    return true;
}

void AplicaTabla::preparaEscritura() {
    std::vector<std::string> nombres;
    for (const auto& c : columnas_) nombres.push_back(c.nombre);
    for (const auto& k : pk_)
        if (!contiene(nombres, k)) nombres.push_back(k);
    std::vector<std::string> parametros;
    for (std::size_t i = 0; i < nombres.size(); ++i) parametros.push_back(":P" + std::to_string(i));
    std::string sql = "UPDATE OR INSERT INTO " + citaIdentificador(p_.tabla) + kCrLf + "(" +
                      unidas(citados(nombres), ", ") + ")" + kCrLf + "VALUES(" + unidas(parametros, ",") + ")";
    if (p_.iTabla == 10124) sql += kCrLf + "MATCHING (" + unidas(citados(uq_), ",") + ")";
    const auto llave = m_.get_PK(p_.tabla);
    if (!llave.empty()) sql += kCrLf + "RETURNING " + unidas(citados(llave), ",");
    escritura_ = &m_.sentenciaAplicacion(sql);
    // The key columns not among the applied ones are the last parameters.
    std::erase_if(pk_, [&](const std::string& k) {
        return std::any_of(columnas_.begin(), columnas_.end(), [&](const Columna& c) { return c.nombre == k; });
    });
}

void AplicaTabla::preparaBorrado() {
    sqlBorrado_ = "DELETE FROM " + citaIdentificador(p_.tabla) + kCrLf;
    for (std::size_t i = 0; i < uq_.size(); ++i)
        sqlBorrado_ += std::string(i == 0 ? "WHERE " : "  AND ") + citaIdentificador(uq_[i]) + "=:pk" +
                       std::to_string(i) + kCrLf;
}

void AplicaTabla::preparaConsultasReferencias() {
    for (const auto& c : columnas_) {
        if (!c.ref || c.nombre == p_.fMaster) continue;
        try {
            m_.consultaLlave(c.ref->tabla);
        } catch (const fb::Error& e) {
            m_.Log("<--- UQuery error --->");
            m_.Log(TraduceError(e.what()));
            m_.Log(m_.mUQ_sql.count("UQ-" + c.ref->tabla) ? m_.mUQ_sql["UQ-" + c.ref->tabla].sql : c.ref->tabla);
        }
    }
}

// ---- the walk ---------------------------------------------------------------------------

int AplicaTabla::ejecuta() {
    if (!DD.activa() || DD.numFilas() == 0 || !m_.fConectado) return -1;
    inicio_ = ultimoAvance_ = std::chrono::steady_clock::now();
    const std::size_t n = DD.numFilas();
    if (p_.enviarMax) m_.Log(p_.Indent + "Guardando " + (n == 1 ? "1 registro" : std::to_string(n) + " registros"));
    try {
        if (poseeTransaccion()) m_.transaccionAplicacion().asegura();
        if (!prepara()) {
            // Nothing to apply: the rows are done with all the same.
            if (usaMarcas()) {
                DD.irA(DD.numFilas() - 1);
                marcas_.filaHecha(DD.campo(0u).asInt64());
                marcas_.confirma();
                reportaMarca(0);
            }
            return -1;
        }
        if (p_.Limite == 0) DD.primero();
        while (!DD.eof() && m_.fConectado) {
            paso_ = 10;
            const std::int64_t marca = usaMarcas() ? DD.campo(0u).asInt64() : 0;
            const Desenlace d = aplicaFila();
            if (d.enLote) {
                if (detenido_) break;
                DD.siguiente();
                continue;
            }
            // The rows waiting in the batch come first.
            if (!vaciaLote() || !cuenta(d, marca)) break;
            reciclaConexion();
            DD.siguiente();
        }
        if (m_.fConectado) vaciaLote();
        if (poseeTransaccion()) confirmaLote();
    } catch (const std::exception& e) {
        revierteLote();
        m_.Log("LD [" + std::to_string(paso_) + "] " + p_.tabla + " - " + std::to_string(p_.iTabla) + " - " +
               e.what());
        resultado_ = -2;
    }
    if (!m_.fConectado) resultado_ = -2;
    reporteFinal(resultado_);
    return resultado_;
}

// What a row's outcome means for the dataset: false when it ends here.
bool AplicaTabla::cuenta(const Desenlace& d, std::int64_t marca) {
    resultado_ = d.resultado;
    ++m_.totalIns;
    if (usaMarcas()) {
        if (d.hecha) marcas_.filaHecha(marca);
        else marcas_.filaFallida();
    }
    ++contador_;
    avance();
    return !(d.resultado == -2 || d.detiene || (p_.Limite > 0 && contador_ >= p_.Limite));
}

AplicaTabla::Desenlace AplicaTabla::aplicaFila() {
    const std::string tipo = colTipo_ < 0 ? "U" : recortado(DD.campo(static_cast<std::size_t>(colTipo_)));
    if (tipo == "D") {
        // A deletion follows the writes before it.
        if (!vaciaLote()) return {-1, false, false, true};
        return borraFila();
    }
    if (tipo == "U" || tipo == "E" || tipo == "X" || tipo == "Z") return escribeFila(lote_ != nullptr);
    return {0, true, false};
}

// ---- the batch ------------------------------------------------------------------------------

// The row's values and its own key's lookup values wait in the batch, which
// runs when full.
AplicaTabla::Desenlace AplicaTabla::encolaEscritura(const std::vector<fb::Parametro>& valores) {
    fb::Statement& q = *m_.consultaLlave(p_.tabla);
    Pendiente p{DD.posicion(), usaMarcas() ? DD.campo(0u).asInt64() : 0, {}, {}};
    LoteEscritura::Fila f;
    for (const auto& v : valores) f.valores.push_back(v.valor());
    auto valoresConsulta = [&q] {
        std::vector<fb::ValorParametro> r;
        for (std::size_t i = 0; i < q.paramCount(); ++i) r.push_back(q.param(i).valor());
        return r;
    };
    f.porCapturada = llenaLlaveCapturada(q);
    if (f.porCapturada) p.capturada = m_.dato;
    f.capturada = valoresConsulta();
    llenaLlaveActual(q);
    p.actual = m_.dato;
    f.actual = valoresConsulta();
    // When the current key is the captured one, its answer is already known.
    f.porActual = p.capturada != p.actual;
    pendientes_.push_back(std::move(p));
    filasLote_.push_back(std::move(f));
    if (filasLote_.size() >= lote_->capacidad()) vaciaLote();
    return {0, true, false, true};
}

// Runs the rows waiting in the batch and counts their outcomes in order. A
// refused row is applied again alone, so its error is handled as always;
// the rows after it go in the next batch. False when a row ended the
// dataset (the rows after it are not applied).
bool AplicaTabla::vaciaLote() {
    while (!filasLote_.empty() && !detenido_) {
        std::vector<Pendiente> pendientes = std::move(pendientes_);
        std::vector<LoteEscritura::Fila> filas = std::move(filasLote_);
        pendientes_.clear();
        filasLote_.clear();
        const auto resultados = lote_->ejecuta(filas);
        const std::size_t actual = DD.posicion();
        std::size_t i = 0;
        for (; i < resultados.size() && !detenido_; ++i) {
            DD.irA(pendientes[i].fila);
            const Desenlace d = resultados[i].fallo ? escribeFila(false) : terminaEnLote(pendientes[i], resultados[i]);
            detenido_ = !cuenta(d, pendientes[i].marca);
            if (!detenido_) reciclaConexion();
        }
        DD.irA(actual);
        if (detenido_ || i >= filas.size()) continue;
        pendientes_.insert(pendientes_.begin(), std::make_move_iterator(pendientes.begin() + static_cast<std::ptrdiff_t>(i)),
                           std::make_move_iterator(pendientes.end()));
        filasLote_.insert(filasLote_.begin(), std::make_move_iterator(filas.begin() + static_cast<std::ptrdiff_t>(i)),
                          std::make_move_iterator(filas.end()));
    }
    return !detenido_;
}

// A row the batch wrote: what the write of one row does after it.
AplicaTabla::Desenlace AplicaTabla::terminaEnLote(const Pendiente& p, const LoteEscritura::Resultado& r) {
    if (r.ambigua != 0) {
        m_.dato = r.ambigua == 1 ? p.capturada : p.actual;
        m_.avisaLlaveAmbigua(p_.tabla);
    }
    m_.dato = p.actual;
    const int resultado = static_cast<int>(r.id);
    if (resultado > 0 && !p.actual.empty()) m_.mFKdato.agrega(p_.tabla, textoDato(p.actual), resultado);
    if (resultado > 0) anotaIdLocal(resultado);
    return {resultado, true, false};
}

// ---- writing a row ----------------------------------------------------------------------

AplicaTabla::Desenlace AplicaTabla::escribeFila(bool porLote) {
    paso_ = 11;
    // The values are gathered first: a missing row requested meanwhile may
    // apply rows through the same statements.
    std::vector<fb::Parametro> valores;
    for (std::size_t i = 0; i < columnas_.size(); ++i) {
        valores.emplace_back(escritura_->param(i).nombre());
        switch (valorColumna(columnas_[i], valores.back())) {
            case Valor::Listo: break;
            case Valor::OmiteFila: return {0, true, false};
            case Valor::FallaFila: return {-1, true, false};
            case Valor::Fatal: return {-2, false, false};
        }
    }
    if (porLote) return encolaEscritura(valores);
    paso_ = 12;
    switch (valoresLlavePrimaria(valores)) {
        case Valor::Listo: break;
        case Valor::OmiteFila: return {0, true, false};
        case Valor::FallaFila: return {-1, true, false};
        case Valor::Fatal: return {-2, false, false};
    }
    const std::vector<std::string> datoPropio = m_.dato;
    // A row that writes more than once is undone as a whole.
    const bool variasEscrituras = p_.iTabla == 191 || p_.iTabla == 200 || p_.iTabla == 63;
    if (variasEscrituras) marcaPunto("SAVEPOINT VX_FILA");
    paso_ = 13;
    fb::Statement& q = *escritura_;
    if (&q.transaction() != &m_.transaccionAplicacion()) q.setTransaction(m_.transaccionAplicacion());
    for (std::size_t i = 0; i < valores.size(); ++i) q.param(i) = valores[i];
    try {
        if ((p_.iTabla == 191 || p_.iTabla == 200) && conBorrado_) {
            fb::Statement& b = m_.sentenciaAplicacion(sqlBorrado_);
            if (llenaBorrado(b)) b.exec();
        }
        if (p_.iTabla == 63) {
            fb::Statement& b = m_.sentenciaAplicacion(uneLineas(kBorraDatosAdicionales));
            b.param("nom") = valorDe(valores, "NOM_TABLA");
            b.param("eid") = valorDe(valores, "ELEM_ID");
            b.param("id") = valorDe(valores, "TIPO_REG");
            b.exec();
        }
        q.exec();
    } catch (const fb::Error& e) {
        if (variasEscrituras) marcaPunto("ROLLBACK TO SAVEPOINT VX_FILA");
        m_.dato = datoPropio;
        return fallaEscritura(e, q, idPropio_);
    }
    int resultado = 0;
    if (!q.eof() && q.fieldCount() > 0 && !q.field(0u).isNull()) resultado = q.field(0u).asInt();
    q.close();
    if (variasEscrituras) marcaPunto("RELEASE SAVEPOINT VX_FILA ONLY");
    if (resultado > 0 && !datoPropio.empty()) m_.mFKdato.agrega(p_.tabla, textoDato(datoPropio), resultado);
    if (resultado > 0 && !p_.mMaster) anotaIdLocal(resultado);
    return {resultado, true, false};
}

const fb::Parametro& AplicaTabla::valorDe(const std::vector<fb::Parametro>& valores, const std::string& columna) const {
    for (std::size_t i = 0; i < columnas_.size(); ++i)
        if (columnas_[i].nombre == columna) return valores.at(i);
    throw std::runtime_error("falta la columna " + columna);
}

AplicaTabla::Valor AplicaTabla::valorColumna(const Columna& c, fb::Parametro& p) {
    if (c.sucursalPropia) {
        p.setInt(m_.iSucursalMsp);
        return Valor::Listo;
    }
    if (c.posicion < 0 || DD.campo(static_cast<std::size_t>(c.posicion)).isNull()) {
        p.clear();
        return Valor::Listo;
    }
    if (c.ref && c.nombre == p_.fMaster) return valorMaestro(c, p);
    // A detail row's key to its document is the document being applied.
    if (p_.docID > 0 && ((!c.ref && !p_.mMaster && c.nombre == p_.fMaster) ||
                         (c.ref && p_.mMaster && c.nombre == m_.fLocalMasterFF))) {
        p.setInt(p_.docID);
        return Valor::Listo;
    }
    if (c.ref || (datosAdicionales_ && c.nombre == "ELEM_ID")) return valorReferencia(c, p);
    if (documento_ && c.nombre == "SUCURSAL_ID") p.setInt(m_.iSucursalMsp);
    else asignaCelda(p, DD.campo(static_cast<std::size_t>(c.posicion)));
    return Valor::Listo;
}

AplicaTabla::Valor AplicaTabla::valorMaestro(const Columna& c, fb::Parametro& p) {
    if (!p_.mMaster) {
        if ((p_.iTabla == 10153 && c.nombre == "DOCTO_CC_ACR_ID") || (p_.iTabla == 10113 && c.nombre == "DOCTO_CP_ACR_ID"))
            return valorReferencia(c, p);
        p.setInt(p_.docID);
        return Valor::Listo;
    }
    const std::string v = DD.campo(static_cast<std::size_t>(c.posicion)).asString();
    if (colId_ >= 0 && p_.mMaster->localiza({p_.fMaster}, {v}))
        p.setInt64(p_.mMaster->campo(static_cast<std::size_t>(colId_)).asInt64());
    else p.clear();
    return Valor::Listo;
}

// The owner table a DATOS_ADICIONALES row names, when it is one rows may
// name; empty otherwise.
std::string AplicaTabla::tablaPropietaria() {
    const std::string t = colNomTabla_ < 0 ? std::string() : mayusculas(recortado(DD.campo(static_cast<std::size_t>(colNomTabla_))));
    return contiene(kPropietarios, t) ? t : std::string();
}

AplicaTabla::Valor AplicaTabla::valorReferencia(const Columna& c, fb::Parametro& p) {
    std::string R = c.ref ? c.ref->tabla : std::string();
    if (datosAdicionales_ && c.nombre == "ELEM_ID") {
        R = tablaPropietaria();
        if (R.empty()) {
            m_.Log("  <> Se rechaza el registro: tabla propietaria no válida en " + p_.tabla);
            return Valor::FallaFila;
        }
    }
    if (documento_ && c.nombre == "SUCURSAL_ID") {
        p.setInt(m_.iSucursalMsp);
        return Valor::Listo;
    }
    if (p_.tabla == "DOCTOS_TR" && c.nombre == "DOCTO_ORIGEN_ID") return valorOrigenTraslado(c, p);
    if (!m_.consultaLlave(R)) {
        m_.Log("No hay rutina interna para: [" + R + "]");
        return Valor::FallaFila;
    }
    int id = m_.buscaReferencia(R, DD, static_cast<std::size_t>(c.posicion));
    // The row referred to may be waiting in the batch.
    if (id == -1 && !filasLote_.empty()) {
        if (!vaciaLote()) return Valor::Fatal;
        id = m_.buscaReferencia(R, DD, static_cast<std::size_t>(c.posicion));
    }
    if (id > 0) {
        p.setInt(id);
        // The serial unit's local id is what the rows applied later need.
        if (p_.iTabla == 10123 && c.nombre == "ART_DISCRETO_ID") anotaIdLocal(id);
        return Valor::Listo;
    }
    if (id == -2) {
        p.clear();
        return datosAdicionales_ ? Valor::OmiteFila : Valor::Listo;
    }
    if (id != -1) {
        m_.Log("Se terminará la sesión de replicación: " + std::to_string(id) + " - " + std::to_string(c.posicion) +
               " - [" + R + "]");
        return Valor::Fatal;
    }
    p.clear();
    if (p_.tabla == "FORMAS_COBRO" && c.nombre == "NUM_CTA_REFER_ID") return Valor::Listo;
    if (p_.iTabla == 1004 || p_.iTabla == 63) return Valor::OmiteFila;
    // What this apply wrote so far is committed first: the request applies in
    // a transaction of its own and must see it.
    if (poseeTransaccion()) confirmaLote();
    int pkID = 0;
    m_.SolicitaDatos(pkID, 0, p_.iSucursal, R, p_.Indent, nullptr);
    if (!m_.fConectado) return Valor::Fatal;
    if (pkID > 0) p.setInt(pkID);
    return Valor::Listo;
}

// A transfer document's source: the document of the module CLAVE_SIS names
// ("IN" by concept and folio, "PV" and "VE" by kind and folio). One missing
// here refuses the row: it is not a row to ask for, and the transfer
// document comes again once its source has arrived.
AplicaTabla::Valor AplicaTabla::valorOrigenTraslado(const Columna& c, fb::Parametro& p) {
    static const std::map<std::string, std::string> kTablaPorModulo{
        {"IN", "DOCTOS_IN"}, {"PV", "DOCTOS_PV"}, {"VE", "DOCTOS_VE"}};
    const int columnaModulo = DD.indiceCampo("CLAVE_SIS");
    const std::string modulo =
        columnaModulo < 0 ? std::string() : mayusculas(recortado(DD.campo(static_cast<std::size_t>(columnaModulo))));
    const auto tabla = kTablaPorModulo.find(modulo);
    const int id = tabla == kTablaPorModulo.end() ? -1
                                                  : m_.buscaReferencia(tabla->second, DD, static_cast<std::size_t>(c.posicion));
    if (id > 0) {
        p.setInt(id);
        return Valor::Listo;
    }
    if (id < -2) return Valor::Fatal;
    std::string origen = modulo;
    for (const char* parte : {"DOCTO_ORIGEN_ID_1", "DOCTO_ORIGEN_ID_2"})
        if (const int i = DD.indiceCampo(parte); i >= 0) origen += " " + recortado(DD.campo(static_cast<std::size_t>(i)));
    m_.Log("  <> No se encontró el documento de origen [" + origen + "] del traslado, se rechaza.");
    ++m_.filasRechazadas;
    return Valor::FallaFila;
}

AplicaTabla::Valor AplicaTabla::valoresLlavePrimaria(std::vector<fb::Parametro>& valores) {
    idPropio_ = -1;
    if (pk_.empty()) return Valor::Listo;
    if (pk_.size() == 1) {
        int id = -1;
        if (entre(p_.iTabla, kMaestrosDocumento)) id = p_.docID;
        else if (p_.docID < 1) id = buscaPropia();
        if (id < -2) return Valor::Fatal;
        idPropio_ = id;
        valores.emplace_back(escritura_->param(valores.size()).nombre());
        valores.back().setInt(id);
        return Valor::Listo;
    }
    for (std::size_t i = 0; i < pk_.size(); ++i) {
        valores.emplace_back(escritura_->param(valores.size()).nombre());
        const Columna c = columna(pk_[i]);
        if (c.posicion < 0) continue;
        if (!c.ref) {
            if (pk_[i] == p_.fMaster) valores.back().setInt(p_.docID);
            else asignaCelda(valores.back(), DD.campo(static_cast<std::size_t>(c.posicion)));
        } else if (pk_[i] == m_.fLocalMasterFF) {
            valores.back().setInt(p_.docID);
        } else if (const Valor v = valorColumna(c, valores.back()); v != Valor::Listo) {
            return v;
        }
        if (p_.iTabla == 1004 && valores.back().isNull()) return Valor::OmiteFila;
    }
    return Valor::Listo;
}

// ---- the row's own key ---------------------------------------------------------------------

// The local id written into the row's ID column, where detail tables
// applied later look for their master's.
void AplicaTabla::anotaIdLocal(int id) {
    const int columna = DD.indiceCampo("ID");
    if (columna < 0) return;
    DD.edita();
    DD.campo(static_cast<std::size_t>(columna)).setInt64(id);
    DD.graba();
}

int AplicaTabla::buscaPropia() {
    fb::Statement* q = m_.consultaLlave(p_.tabla);
    if (!q) return -1;
    try {
        if (etiquetador()) return clasificadorEtiquetador();
        int id = -1;
        std::vector<std::string> capturada;
        if (llenaLlaveCapturada(*q)) {
            id = m_.ejecutaConsultaLlave(*q, p_.tabla);
            capturada = m_.dato;
        }
        // dato ends with the current key values: those the row is known by.
        // When they are the captured ones, the answer is already known.
        llenaLlaveActual(*q);
        if (id <= 0 && capturada != m_.dato) id = m_.ejecutaConsultaLlave(*q, p_.tabla);
        if (id > 0) m_.mFKdato.agrega(p_.tabla, textoDato(m_.dato), id);
        return id;
    } catch (const fb::Error& e) {
        m_.Log("No fue posible obtener un valor de los datos (" + std::to_string(paso_) + ")");
        m_.Log(TraduceError(e.what()));
        m_.fConectado = false;
        return -paso_ * 100;
    }
}

// A labelling classifier is one per object kind, whatever its name: the
// row is the local labelling classifier of its kind.
bool AplicaTabla::etiquetador() {
    const int pos = DD.indiceCampo("ES_ETIQUETADOR");
    if (p_.iTabla != 335 || pos < 0 || !conEtiquetador_) return false;
    const CampoMemoria c = DD.campo(static_cast<std::size_t>(pos));
    if (c.isNull()) return false;
    if (c.tipo() == tipo::kBooleano) return c.asBool();
    const std::string v = mayusculas(recorta(c.asString()));
    return v == "S" || v == "1" || v == "T" || v == "TRUE";
}

int AplicaTabla::clasificadorEtiquetador() {
    fb::Statement& q = m_.sentenciaAplicacion(
        uneLineas({"select first 1 clasificador_id", "from clasificadores_cat", "where es_etiquetador",
                   "  and tipo_objeto=:to"}));
    const int pos = DD.indiceCampo("TIPO_OBJETO");
    if (pos < 0) q.param("to").clear();
    else asignaCelda(q.param("to"), DD.campo(static_cast<std::size_t>(pos)));
    return m_.ejecutaConsultaLlave(q, p_.tabla);
}

// The key as the change was captured (the old values of a renamed row):
// D_NOMBRE1, D_NOMBRE2 ... for plain columns, D_IDm_1 ... for the m-th id.
bool AplicaTabla::llenaLlaveCapturada(fb::Statement& q) {
    const auto& porColumna = m_.valoresPorColumnaLlave(p_.tabla);
    m_.dato.clear();
    std::size_t parametro = 0;
    int nombre = 0, id = 0;
    for (std::size_t k = 0; k < uq_.size() && k < porColumna.size(); ++k) {
        const bool esId = esColumnaId(uq_[k]);
        if (esId) ++id;
        if (llenaAlmacenPropio(k, porColumna[k], q, parametro)) continue;
        for (int v = 0; v < porColumna[k]; ++v) {
            const std::string col = esId ? "D_ID" + std::to_string(id) + "_" + std::to_string(v + 1)
                                          : "D_NOMBRE" + std::to_string(++nombre);
            const int pos = DD.indiceCampo(col);
            if (pos < 0 || parametro >= q.paramCount()) return false;
            CampoMemoria c = DD.campo(static_cast<std::size_t>(pos));
            if (c.isNull() && p_.iTabla != 339) return false;
            asignaCelda(q.param(parametro++), c);
            m_.dato.push_back(lineaDato(c));
        }
    }
    return parametro == q.paramCount() && parametro > 0;
}

// The key as the row carries it now: plain columns by name, references by
// the names C_1, C_2 ... of the referenced row.
void AplicaTabla::llenaLlaveActual(fb::Statement& q) {
    const auto& porColumna = m_.valoresPorColumnaLlave(p_.tabla);
    m_.dato.clear();
    std::size_t parametro = 0;
    for (std::size_t k = 0; k < uq_.size() && k < porColumna.size(); ++k) {
        if (llenaAlmacenPropio(k, porColumna[k], q, parametro)) continue;
        int pos = DD.indiceCampo(uq_[k]);
        if (porColumna[k] > 1 || pos < 0) pos = DD.indiceCampo(uq_[k] + "_1");
        for (int v = 0; v < porColumna[k] && parametro < q.paramCount(); ++v, ++parametro) {
            const int c = pos < 0 ? -1 : pos + v;
            if (c < 0 || c >= static_cast<int>(DD.numCampos())) {
                q.param(parametro).clear();
                m_.dato.push_back(lineaDato(DD.campo(0u)));
                continue;
            }
            asignaCelda(q.param(parametro), DD.campo(static_cast<std::size_t>(c)));
            m_.dato.push_back(lineaDato(DD.campo(static_cast<std::size_t>(c))));
        }
    }
    for (; parametro < q.paramCount(); ++parametro) q.param(parametro).clear();
}

// ---- deleting a row -------------------------------------------------------------------------

// The delete's parameters from the captured key; false when a value is
// missing or a referenced row is not found locally (nothing is deleted).
bool AplicaTabla::llenaBorrado(fb::Statement& q) {
    int nombre = 0, id = 0;
    std::vector<std::string> valores;
    for (std::size_t k = 0; k < uq_.size(); ++k) {
        if (!esColumnaId(uq_[k])) {
            const int pos = DD.indiceCampo("D_NOMBRE" + std::to_string(++nombre));
            if (pos < 0 || DD.campo(static_cast<std::size_t>(pos)).isNull()) return false;
            asignaCelda(q.param(k), DD.campo(static_cast<std::size_t>(pos)));
            valores.push_back(lineaDato(DD.campo(static_cast<std::size_t>(pos))));
            continue;
        }
        const std::string prefijo = "D_ID" + std::to_string(++id) + "_1";
        const Columna c = columna(uq_[k]);
        const int pos = DD.indiceCampo(prefijo);
        if (!c.ref || pos < 0) return false;
        const int local = m_.buscaReferencia(c.ref->tabla, DD, static_cast<std::size_t>(pos));
        if (local <= 0) return false;
        q.param(k).setInt(local);
        valores.insert(valores.end(), m_.dato.begin(), m_.dato.end());
    }
    m_.dato = valores;
    return true;
}

AplicaTabla::Desenlace AplicaTabla::borraFila() {
    paso_ = 20;
    const int resultado = p_.docID > 0 ? p_.docID : -1;
    if (datosAdicionales_) return borraDatosAdicionales(resultado);
    if (!conBorrado_) return {resultado, true, false};
    fb::Statement& q = m_.sentenciaAplicacion(sqlBorrado_);
    if (!llenaBorrado(q)) return {resultado, true, false};
    const bool conUsos = p_.iTabla == 341;
    if (conUsos) marcaPunto("SAVEPOINT VX_FILA");
    try {
        if (conUsos) {
            fb::Statement& u = m_.sentenciaAplicacion(
                uneLineas({"delete from usos_anticipos_cc", "where anticipo_cc_id=", " (select first 1 anticipo_cc_id",
                           "  from anticipos_cc", "  where cliente_id=:pk0", "    and fecha=:pk1",
                           "    and folio=:pk2)"}));
            for (std::size_t i = 0; i < 3; ++i) u.param(i) = q.param(i);
            u.exec();
        }
        q.exec();
        if (conUsos) marcaPunto("RELEASE SAVEPOINT VX_FILA ONLY");
        return {1, true, false};
    } catch (const fb::Error& e) {
        if (conUsos) marcaPunto("ROLLBACK TO SAVEPOINT VX_FILA");
        return falloBorrado(e, resultado);
    }
}

// A deleted DATOS_ADICIONALES row is known by what its queue row captured:
// the owner table, the owner row's name and the record kind. Without any of
// them, or without the owner row here, there is nothing to delete.
AplicaTabla::Desenlace AplicaTabla::borraDatosAdicionales(int resultado) {
    const int posTabla = DD.indiceCampo("D_NOMBRE1"), posElemento = DD.indiceCampo("D_NOMBRE2"),
              posTipo = DD.indiceCampo("D_ID1");
    const std::string propietaria =
        posTabla < 0 ? std::string() : mayusculas(recortado(DD.campo(static_cast<std::size_t>(posTabla))));
    if (!contiene(kPropietarios, propietaria) || posElemento < 0 || posTipo < 0 ||
        DD.campo(static_cast<std::size_t>(posTipo)).isNull())
        return {resultado, true, false};
    const int elemento = m_.buscaReferencia(propietaria, DD, static_cast<std::size_t>(posElemento));
    if (elemento < -2) return {-2, false, false};
    if (elemento <= 0) return {resultado, true, false};
    fb::Statement& q = m_.sentenciaAplicacion(uneLineas(kBorraDatosAdicionales));
    q.param("nom").setString(propietaria);
    q.param("eid").setInt(elemento);
    q.param("id").setString(DD.campo(static_cast<std::size_t>(posTipo)).asString());
    try {
        q.exec();
        return {1, true, false};
    } catch (const fb::Error& e) {
        return falloBorrado(e, resultado);
    }
}

AplicaTabla::Desenlace AplicaTabla::falloBorrado(const fb::Error& e, int resultado) {
    ++m_.filasRechazadas;
    if (e.tiene(fb::codigo::kLlaveForanea)) {
        // A row others still refer to stays; the refusal is final, so the
        // change counts as handled.
        m_.Log("  <> No se elimina porque tiene referencias a otros datos");
        for (const auto& v : legibles(m_.dato)) m_.Log("  [" + v + "]");
        m_.Log("");
        return {resultado, true, false};
    }
    m_.Log("Error al eliminar el registro: (" + std::to_string(e.codigo()) + ")");
    m_.Log(TraduceError(e.what()));
    // Only a refusal that may pass on a later try holds the mark.
    return {resultado, !esTransitorio(e), false};
}

// ---- errors of the write ------------------------------------------------------------------------

AplicaTabla::Desenlace AplicaTabla::fallaEscritura(const fb::Error& e, fb::Statement& q, int previo) {
    ++m_.filasRechazadas;
    ContextoError c;
    c.id = p_.iTabla;
    c.tabla = p_.tabla;
    c.valoresLlave = legibles(m_.dato);
    c.resultadoPrevio = previo;
    c.omitirSaldosCxC = m_.fOmitir_saldos_excedidos_CxC;
    c.omitirSaldosCxP = m_.fOmitir_saldos_excedidos_CxP;
    const DecisionError d = decideErrorEscritura(e, c);
    if (d.reportaAvance && usaMarcas()) {
        confirmaLote();
        if (marcas_.confirmada() > 0) reportaMarca(0);
    }
    if (!d.texto.empty()) {
        if (d.reportaServidor) m_.ErrorLog(d.texto);
        else m_.Log(d.texto);
    }
    if (d.conSentencia) m_.Log(reporteSentencia(q, TraduceError(e.what())));
    if (d.reportaServidor) m_.Log("");
    return {d.resultado, d.ignorada, d.detiene};
}

// ---- transactions, marks and progress -----------------------------------------------------------

void AplicaTabla::marcaPunto(const char* orden) { m_.sentenciaAplicacion(orden).exec(); }

void AplicaTabla::confirmaLote() {
    vaciaLote();
    fb::Transaction& t = m_.transaccionAplicacion();
    if (t.active()) t.commit();
    marcas_.confirma();
}

void AplicaTabla::revierteLote() {
    pendientes_.clear();
    filasLote_.clear();
    marcas_.revierte();
    if (!poseeTransaccion()) return;
    // Ids found or written since the last commit may be gone.
    m_.mFKdato.vacia();
    try {
        fb::Transaction& t = m_.transaccionAplicacion();
        if (t.active()) t.rollback();
    } catch (const fb::Error&) {
    }
}

std::string AplicaTabla::transcurrido() const {
    return textoTranscurrido(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio_));
}

void AplicaTabla::avance() {
    const auto ahora = std::chrono::steady_clock::now();
    if (ahora - ultimoAvance_ < m_.intervaloAvance) return;
    ultimoAvance_ = ahora;
    m_.Log("  " + p_.Indent + p_.tabla + " - registros: " + std::to_string(contador_) + " - " + transcurrido());
    if (poseeTransaccion()) confirmaLote();
    if (p_.iTabla > 0 && usaMarcas() && marcas_.confirmada() > 0) reportaMarca(marcas_.tomaFilasReportadas());
    else m_.Ping();
}

void AplicaTabla::reportaMarca(std::int64_t filas) {
    if (m_.eTsp && m_.fConectado) m_.eTsp->enviaMax(p_.iSucursal, p_.iTabla, marcas_.confirmada(), filas);
}

// The connection is recycled only between rows of an apply that owns its
// transactions, never inside a request or a caller's transaction.
void AplicaTabla::reciclaConexion() {
    if (m_.totalIns <= m_.filasPorConexion || !poseeTransaccion() || &m_.transaccionAplicacion() != &m_.tranUpd())
        return;
    m_.totalIns = 0;
    confirmaLote();
    if (m_.tranView().active()) m_.tranView().commit();
    m_.fbDB.disconnect();
    m_.fbDB.connect();
    m_.setOrigen(p_.iSucursal);
    m_.TStart();
}

// The highest committed mark goes to the server even when the last rows
// were skipped, so a small table is not sent again and again.
void AplicaTabla::reporteFinal(int resultado) {
    if (usaMarcas() && m_.fConectado && p_.iTabla >= 1 && p_.iTabla <= 1004) {
        if (marcas_.confirmada() > 0) reportaMarca(marcas_.tomaFilasReportadas());
        else if (resultado >= 0 && m_.eTsp) m_.eTsp->enviaMax(p_.iSucursal, p_.iTabla, -1, 0);
    }
    if (p_.enviarMax) {
        m_.Log("  " + p_.Indent + p_.tabla + ": Total registros: " + std::to_string(contador_) + " - " + transcurrido());
        m_.Log("");
    }
}

}  // namespace vx
