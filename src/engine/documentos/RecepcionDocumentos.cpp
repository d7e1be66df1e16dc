/*
 * Receives one batch of master rows for a document family. Rows that a later row repeats are
 * dropped first. Each remaining row is then handled as one document on the application
 * transaction, calling the family's hooks in a fixed order: identify, delete or apply the master,
 * extra status, detail request, replace, detail save. Each document ends committed or rolled back.
 * A missing document is requested and received by a nested RecepcionDocumentos, and guard objects
 * restore the interrupted document's fields and receive tables and track which remote ids are in
 * flight. A failure clears sinError and stops the walk, while a deliberate skip rolls back but
 * still reports the row's mark.
 */
#include "engine/documentos/RecepcionDocumentos.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <typeinfo>

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/aplicacion/AmbitoSolicitud.h"
#include "link/RComps.h"
#include "link/Transport.h"

namespace vx {
namespace {

// The creation times of two copies are the same when they agree to the second.
bool mismoSegundo(double a, double b) { return std::floor(a * 86400.0 + 1e-6) == std::floor(b * 86400.0 + 1e-6); }

// Names the exception's kind for the error log, testing the specific kinds first; anything else is
// reported as std::exception.
std::string claseError(const std::exception& e) {
    if (dynamic_cast<const fb::Error*>(&e)) return "fb::Error";
    if (dynamic_cast<const OrbTransportException*>(&e)) return "OrbTransportException";
    if (dynamic_cast<const ErrorValorDatos*>(&e)) return "ErrorValorDatos";
    return "std::exception";
}

// The state of the document a nested receive interrupts: its fields and
// its receive tables come back on every path.
class DocumentoEnEspera {
public:
    // Captures the document id, the master key field, the error flag and a saved receive-table
    // session. The destructor puts them all back, also while unwinding from an exception.
    explicit DocumentoEnEspera(TorbSQL& m)
        : m_(m), id_(m.fLocalDocID), campo_(m.fLocalMasterFF), sinError_(m.sinError),
          sesion_(m.eTsp->RTablasGuardaSesion()) {}
    ~DocumentoEnEspera() {
        m_.eTsp->RTablasRestaura(sesion_);
        m_.fLocalDocID = id_;
        m_.fLocalMasterFF = campo_;
        m_.sinError = sinError_;
    }
    DocumentoEnEspera(const DocumentoEnEspera&) = delete;
    DocumentoEnEspera& operator=(const DocumentoEnEspera&) = delete;

private:
    TorbSQL& m_;
    int id_;
    std::string campo_;
    bool sinError_;
    std::int32_t sesion_;
};

// Marks a document as being requested while its request runs.
class DocumentoSolicitado {
public:
    DocumentoSolicitado(std::set<std::string>& activos, std::string clave) : activos_(activos), clave_(std::move(clave)) {
        // Only the guard that actually inserted the key removes it, so a guard for a key already
        // present leaves the outer mark in place.
        propia_ = activos_.insert(clave_).second;
    }
    ~DocumentoSolicitado() {
        if (propia_) activos_.erase(clave_);
    }
    DocumentoSolicitado(const DocumentoSolicitado&) = delete;
    DocumentoSolicitado& operator=(const DocumentoSolicitado&) = delete;

private:
    std::set<std::string>& activos_;
    std::string clave_;
    bool propia_ = false;
};

}  // namespace

// Formats the absolute value with two decimals and groups thousands with commas. The sign is added
// back only below -0.005, so a value that rounds to zero never shows as -0.00. Example:
// -1234567.891 becomes 1234567.89, then 1,234,567.89, then -1,234,567.89.
std::string importeTexto(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", std::fabs(v));
    std::string entero(b), decimales;
    const auto punto = entero.find('.');
    decimales = entero.substr(punto);
    entero.resize(punto);
    // Inserts from the right every three digits: for "1234567" (size 7) it inserts at 4, then at
    // 1, giving "1,234,567".
    for (auto i = entero.size(); i > 3; i -= 3) entero.insert(i - 3, ",");
    return (v < -0.005 ? "-" : "") + entero + decimales;
}

// Reads from the current row; gives empty when the column is missing, the cursor is past the end
// or the value is null.
std::string textoCampo(TablaMemoria& t, const std::string& campo) {
    const int i = t.indiceCampo(campo);
    if (i < 0 || t.eof()) return {};
    const CampoMemoria c = t.campo(static_cast<std::size_t>(i));
    return c.isNull() ? std::string() : recorta(c.asString());
}

// Line count taken from the DET receive table; zero when the family has no such table or it is
// inactive.
std::size_t FamiliaDocumentos::partidas(RecepcionDocumentos& r) {
    const TRTabla* det = r.tabla("DET");
    return det && det->activa() ? det->numFilas() : 0;
}

// Reads IMPORTE_NETO from the master's current row; a missing column or a null counts as zero.
double FamiliaDocumentos::importe(const DocumentoRecibido& d) {
    const int i = d.maestro->indiceCampo("IMPORTE_NETO");
    return i < 0 || d.maestro->campo(static_cast<std::size_t>(i)).isNull() ? 0 : d.maestro->campo(static_cast<std::size_t>(i)).asDouble();
}

RecepcionDocumentos::RecepcionDocumentos(TorbSQL& motor, FamiliaDocumentos& familia, int iSucursal,
                                         TablaMemoria& maestro, bool registraMax)
    : m_(motor), f_(familia), iSucursal_(iSucursal), maestro_(maestro), registraMax_(registraMax) {}

// In a nested receive these resets are later overwritten by DocumentoEnEspera, which is destroyed
// after the nested object and restores the outer document.
RecepcionDocumentos::~RecepcionDocumentos() {
    if (m_.eTsp) m_.eTsp->RTablasClear(false);
    m_.fLocalDocID = -2;
    m_.fLocalMasterFF = "-";
}

void RecepcionDocumentos::ejecuta() {
    estatus(m_, f_.textos().estatusRecepcion);
    m_.sinError = true;
    // Without a transport nothing is received, and sinError stays true.
    if (!m_.eTsp) return;
    // One receive table per subtable the family declares, tagged and kept for lookups by name.
    for (const auto& s : f_.subtablas()) {
        TRTabla& t = m_.eTsp->RCreaTabla(s.nombre);
        t.tag = s.tag;
        tablas_.push_back(&t);
    }
    try {
        // paso_ is the stage shown in the error log: 10 preparing, 20 finding repeats, 30 inside a
        // document, 40 committing or finished.
        paso_ = 10;
        m_.transaccionAplicacion().asegura();
        f_.prepara(*this);
        paso_ = 20;
        // Computed before the walk, since it moves the master cursor through every row.
        const std::vector<bool> repetidas = repetidasDespues();
        // The walk stops when a document returns false, when sinError is cleared or when the
        // connection drops.
        for (std::size_t fila = 0; fila < maestro_.numFilas() && m_.sinError && m_.fConectado; ++fila) {
            if (repetidas[fila]) continue;
            paso_ = 30;
            // A nested receive may have moved the cursor.
            maestro_.irA(fila);
            if (!documento()) break;
        }
        paso_ = 40;
    } catch (const std::exception& e) {
        falloGeneral(e, paso_);
    }
}

// Column 0 is the mark, columns 1 up to D_TIPO the queue names, and D_TIPO onward the document.
// Rows are walked backward, so the map holds the nearest later row of each document. Example: row
// 0 with names {A, null} and row 2 of the same document with {A, B} marks row 0 repeated; with {C}
// against {A} it does not.
std::vector<bool> RecepcionDocumentos::repetidasDespues() {
    const std::size_t filas = maestro_.numFilas();
    std::vector<bool> repetidas(filas, false);
    const int tipo = maestro_.indiceCampo("D_TIPO");
    // With D_TIPO missing, or at column 0 where no names fit, no row is marked.
    if (tipo < 1) return repetidas;
    const auto texto = [this](std::size_t c) -> std::optional<std::string> {
        const CampoMemoria campo = maestro_.campo(c);
        if (campo.isNull()) return std::nullopt;
        return campo.asString();
    };
    // By change and document (every column from D_TIPO on): the queue
    // names (between the mark and D_TIPO) of the nearest later row.
    std::map<std::string, std::vector<std::optional<std::string>>> posteriores;
    for (std::size_t fila = filas; fila-- > 0;) {
        maestro_.irA(fila);
        // A removal is never folded into another row.
        if (recorta(maestro_.campo(static_cast<std::size_t>(tipo)).asString()) == "D") continue;
        std::string documento;
        for (std::size_t c = static_cast<std::size_t>(tipo); c < maestro_.numCampos(); ++c) {
            // A null is written as a marker and every value is followed by a NUL separator, so a
            // null and an empty string give different keys.
            documento += texto(c).value_or("\x01");
            documento += '\0';
        }
        std::vector<std::optional<std::string>> nombres;
        for (std::size_t c = 1; c < static_cast<std::size_t>(tipo); ++c) nombres.push_back(texto(c));
        // Folded only when the later row carries every name this one has.
        const auto posterior = posteriores.find(documento);
        if (posterior != posteriores.end()) {
            bool cubierta = true;
            for (std::size_t i = 0; i < nombres.size() && cubierta; ++i)
                cubierta = !nombres[i] || nombres[i] == posterior->second[i];
            repetidas[fila] = cubierta;
        }
        // Always overwritten, so each row is compared only with the nearest later row, not with
        // every later one.
        posteriores[documento] = std::move(nombres);
    }
    return repetidas;
}

// Linear search among the tables this receive created; nullptr for a name the family did not
// declare.
TRTabla* RecepcionDocumentos::tabla(const std::string& nombre) {
    for (TRTabla* t : tablas_)
        if (t->Nombre() == nombre) return t;
    return nullptr;
}

bool RecepcionDocumentos::conFilas(const std::string& nombre) {
    const TRTabla* t = tabla(nombre);
    return t && t->activa() && t->numFilas() > 0;
}

// Zero when the table is missing, inactive or empty.
std::size_t RecepcionDocumentos::filas(const std::string& nombre) {
    return conFilas(nombre) ? tabla(nombre)->numFilas() : 0;
}

fb::Statement& RecepcionDocumentos::sentencia(const std::vector<std::string>& lineas) {
    return vx::sentencia(m_, lineas);
}

// Closes every active receive table so a document never sees the previous document's detail.
void RecepcionDocumentos::vaciaTablas() {
    for (TRTabla* t : tablas_)
        if (t->activa()) t->cierra();
}

// ---- one document -------------------------------------------------------------------------

bool RecepcionDocumentos::documento() {
    vaciaTablas();
    DocumentoRecibido d;
    d.maestro = &maestro_;
    d.cambio = textoCampo(maestro_, "D_TIPO");
    // A row without D_TIPO is handled as an update.
    if (d.cambio.empty()) d.cambio = "U";
    // Column 0 carries the queue mark later passed to enviaMax.
    d.marca = maestro_.campo(0u).asInt64();
    long long id = 0;
    // Only a positive integer key becomes the remote id.
    if (esEntero(textoCampo(maestro_, f_.llaveMaestra()), id) && id > 0) d.idRemoto = id;
    f_.identifica(*this, d);
    // Kept apart because applying the master can change idLocal; removals are queued with this id.
    d.idIdentificado = d.idLocal;
    m_.Log("  " + d.nombre);
    estatus(m_, f_.textos().lineaRecepcion + "\r" + d.nombre);
    m_.fLocalDocID = d.idLocal;
    m_.fLocalMasterFF = f_.llaveMaestra();
    m_.transaccionAplicacion().asegura();
    try {
        bool sigue = false;
        {
            // A document this one asks for never asks for this one in turn.
            DocumentoSolicitado enCurso(m_.documentosSolicitados, claveSolicitud(d.idRemoto));
            sigue = procesa(d);
        }
        // Runs only after the commit, with the request mark already removed, in the transaction
        // that confirma opened.
        if (sigue && d.confirmado) f_.trasConfirmar(*this, d);
        return sigue;
    } catch (const std::exception& e) {
        falloGeneral(e, paso_);
        return false;
    }
}

bool RecepcionDocumentos::procesa(DocumentoRecibido& d) {
    // Rows refused while this document runs are detected by comparing this counter when the
    // document closes.
    const int rechazadas = m_.filasRechazadas;
    if (d.resuelto) return cierraDocumento(d, rechazadas);
    if (d.canceladoLocal && !d.canceladoEntrante) {
        m_.Log("  <> El documento [" + d.nombre + "] está cancelado, se ignoran los cambios.");
        return omite(d);
    }
    if (f_.conservaCopia(*this, d)) return omite(d);
    // A removal either closes the document or, when the family declines it, is skipped with its
    // mark reported.
    if (d.cambio == "D") {
        const bool eliminado = f_.elimina(*this, d);
        // A refusal is logged; the local copy stays as it is.
        if (m_.sinError && (!eliminado || d.omitido)) return omite(d);
        if (m_.sinError) m_.Log("  - Eliminado.");
        return cierraDocumento(d, rechazadas);
    }
    // Creation times are day fractions compared to the whole second. A local folio created in
    // another second is taken as a different document and skipped.
    if (m_.fNoReemplazarDoctos && d.idLocal > 0) {
        const int col = maestro_.indiceCampo("FECHA_HORA_CREACION");
        // Column 0 is read only to avoid a negative index; the col >= 0 test below discards it.
        const CampoMemoria c = maestro_.campo(static_cast<std::size_t>(col < 0 ? 0 : col));
        if (col >= 0 && !c.isNull() && !mismoSegundo(c.asDouble(), d.creacionLocal)) {
            m_.Log("  <> [" + d.nombre + "] Ya existe otro documento con el mismo folio creado en otra sucursal.");
            return omite(d);
        }
    }
    f_.antesDelMaestro(*this, d);
    if (d.resuelto) return cierraDocumento(d, rechazadas);
    if (m_.sinError && d.omitido) return omite(d);
    if (m_.sinError) {
        // On success fLocalDocID follows the id the master was saved as, for the detail steps that
        // use it.
        d.idLocal = aplicaMaestro(d, d.idLocal);
        m_.fLocalDocID = d.idLocal;
    }
    if (m_.sinError && (d.cambio == "E" || d.cambio == "X")) f_.extrasEstatus(*this, d);
    if (m_.sinError && d.cambio == "U") {
        // Detail is requested and saved only for updates; reemplaza decides whether guardaDetalle
        // runs.
        pideDetalle(d, f_.tablasDetalle(d));
        if (m_.sinError && f_.reemplaza(*this, d) && m_.sinError && !d.omitido) f_.guardaDetalle(*this, d);
    }
    if (m_.sinError && d.omitido) return omite(d);
    return cierraDocumento(d, rechazadas);
}

// Returns true so the walk goes on. The mark is reported with a count of 1, and only when marks
// are registered and both links are up.
bool RecepcionDocumentos::omite(const DocumentoRecibido& d) {
    revierte();
    if (registraMax_ && m_.fConectado && m_.eTsp->fConectado) m_.eTsp->enviaMax(iSucursal_, f_.idTabla(), d.marca, 1);
    return true;
}

bool RecepcionDocumentos::cierraDocumento(DocumentoRecibido& d, int rechazadas) {
    const bool enlace = m_.fConectado && m_.eTsp->fConectado;
    // A step that skipped the document after a failure still skips it.
    if (d.omitido && enlace) {
        m_.sinError = true;
        m_.Log("");
        return omite(d);
    }
    // A refused row, or a link cut before the end, leaves nothing of the document.
    if (!m_.sinError || !enlace || m_.filasRechazadas != rechazadas) {
        m_.sinError = false;
        revierte();
        return false;
    }
    paso_ = 40;
    // A document the family resolved itself is not queued for the other branches.
    if (!d.resuelto) encolaParaSucursales(d);
    const std::size_t partidas = f_.partidas(*this);
    const double importe = f_.importe(d);
    confirma();
    d.confirmado = true;
    if (partidas > 0) m_.Log("    Partidas: " + std::to_string(partidas) + " Importe: " + importeTexto(importe));
    else m_.Log("    Importe: " + importeTexto(importe));
    m_.Log("");
    // The mark is reported with the line count, or 1 when there are no lines.
    if (registraMax_)
        m_.eTsp->enviaMax(iSucursal_, f_.idTabla(), d.marca, static_cast<std::int64_t>(partidas > 0 ? partidas : 1));
    // Back to the per-document stage for the next row.
    paso_ = 30;
    return true;
}

// Where this connection's changes are captured (head office), the document
// goes on to the other branches in the same transaction.
void RecepcionDocumentos::encolaParaSucursales(const DocumentoRecibido& d) {
    // A removal is queued with the id found before the change, since the local row no longer
    // exists.
    const int id = d.cambio == "D" ? d.idIdentificado : d.idLocal;
    if (id <= 0) return;
    fb::Statement& q = sentencia({"execute procedure vx_encola_recibido :familia, :tabla, :id, :tipo, :nombre1, :nombre2"});
    q.param("familia").setInt(f_.idTabla());
    q.param("tabla").setString(f_.tablaMaestra());
    q.param("id").setInt(id);
    q.param("tipo").setString(d.cambio);
    q.param("nombre1").setString(textoCampo(*d.maestro, "D_NOMBRE1"));
    q.param("nombre2").setString(textoCampo(*d.maestro, "D_NOMBRE2"));
    q.exec();
}

void RecepcionDocumentos::confirma() {
    fb::Transaction& t = m_.transaccionAplicacion();
    // Commits only an active transaction and then opens the next one, so later steps always find
    // one open.
    if (t.active()) t.commit();
    t.asegura();
}

void RecepcionDocumentos::revierte() {
    // Ids found or written by the document may be gone with it.
    m_.mFKdato.vacia();
    // A rollback error is only logged, so the caller's own failure handling still runs.
    try {
        fb::Transaction& t = m_.transaccionAplicacion();
        if (t.active()) t.rollback();
        t.asegura();
    } catch (const fb::Error& e) {
        m_.Log(TraduceError(e.what()));
    }
}

void RecepcionDocumentos::falloGeneral(const std::exception& e, int paso) {
    revierte();
    const std::string texto = e.what();
    const int col = maestro_.indiceCampo("CLIENTE_ID_1");
    // The client id is read only when the column exists and the cursor is on a row.
    const std::string cliente = col < 0 || maestro_.eof() ? std::string() : textoCampo(maestro_, "CLIENTE_ID_1");
    // A balance lock gets a message naming the client; any other error is logged with its stage
    // and exception kind.
    if (esBloqueoDeSaldo(e))
        m_.Log("  <> No fue posible actualizar el saldo del cliente [" + cliente +
               "] porque otro usuario tiene bloqueado el registro.");
    else
        m_.Log(f_.textos().prefijoError + std::to_string(paso) + " (" + claseError(e) + "): " + TraduceError(texto));
    m_.Log("");
    m_.sinError = false;
}

// Both tests must pass: the upper-cased text mentions SALDO, and the error is a lock by code or by
// text.
bool esBloqueoDeSaldo(const std::exception& e) {
    const std::string texto = mayusculas(e.what());
    if (texto.find("SALDO") == std::string::npos) return false;
    const auto* error = dynamic_cast<const fb::Error*>(&e);
    return (error && fb::esBloqueo(*error)) || texto.find("LOCK CONFLICT") != std::string::npos ||
           texto.find("DEADLOCK") != std::string::npos;
}

// ---- helpers of the family's steps -----------------------------------------------------------

std::string RecepcionDocumentos::claveSolicitud(std::int64_t idRemoto) const {
    // Family 1005 and remote id 42 give "1005:42"; solicitaDocumento appends ":tipo" for a kinded
    // request.
    return std::to_string(f_.idTabla()) + ":" + std::to_string(idRemoto);
}

int RecepcionDocumentos::aplicaMaestro(const DocumentoRecibido& d, int idLocal) {
    maestro_.irA(maestro_.posicion());
    const int rechazadas = m_.filasRechazadas;
    // A result above 0 is the new local id; -1 or 0 keep the caller's id; below -1 counts as a
    // failure.
    const int r = m_.guardaDatos(f_.idTabla(), f_.tablaMaestra(), *d.maestro, "", iSucursal_, false, idLocal, nullptr,
                                 "-", 1);
    // A refused master row stops the document here, before its detail is asked for.
    m_.sinError = m_.sinError && r >= -1 && m_.filasRechazadas == rechazadas && m_.fConectado;
    return r > 0 ? r : idLocal;
}

void RecepcionDocumentos::pideDetalle(const DocumentoRecibido& d, const std::string& tablas) {
    // Without the sender's id the detail cannot be asked for, so the document fails here.
    if (d.idRemoto <= 0) {
        m_.Log("  <> El documento [" + d.nombre + "] llegó sin su id, no se puede pedir su detalle.");
        m_.sinError = false;
        return;
    }
    std::vector<std::string> prm{std::to_string(d.idRemoto), d.nombre, tablas};
    m_.eTsp->enviaStr("DOCDET2", prm);
    // The reply fills the receive tables created in ejecuta.
    m_.eTsp->RTablasRecibe();
    m_.sinError = m_.sinError && m_.fConectado && m_.eTsp->fConectado;
}

void RecepcionDocumentos::aplicaDetalle(const std::string& nombre, int idTabla, const std::string& tablaErp,
                                        const std::string& campoMaestro, const std::string& maestro) {
    // t is looked up before the guard but dereferenced only after conFilas confirms it exists with
    // rows.
    TRTabla* t = tabla(nombre);
    if (!m_.sinError || !conFilas(nombre)) return;
    TablaMemoria* padre = maestro.empty() ? nullptr : tabla(maestro);
    const int rechazadas = m_.filasRechazadas;
    const int r = m_.guardaDatos(idTabla, tablaErp, *t, "  ", iSucursal_, false, m_.fLocalDocID, padre, campoMaestro, 0);
    m_.sinError = m_.sinError && r >= -1 && m_.filasRechazadas == rechazadas && m_.fConectado;
}

// Checks the plain key only, so a request made with a kind is not seen here.
bool RecepcionDocumentos::enCurso(std::int64_t idRemoto) const {
    return m_.documentosSolicitados.count(claveSolicitud(idRemoto)) > 0;
}

bool RecepcionDocumentos::solicitaDocumento(std::int64_t idRemoto, const std::string& descripcion,
                                             const std::string& tipo) {
    const std::string clave = claveSolicitud(idRemoto) + (tipo.empty() ? "" : ":" + tipo);
    // Refused for a non-positive id, a request already in flight with the same key, or a link that
    // is down.
    if (idRemoto <= 0 || m_.documentosSolicitados.count(clave) || !m_.fConectado || !m_.eTsp->fConectado)
        return false;
    // Declared before espera, so the outer document's state is restored before the mark is
    // removed.
    DocumentoSolicitado marca(m_.documentosSolicitados, clave);
    DocumentoEnEspera espera(m_);
    m_.Log(descripcion.empty() ? "   Solicitando los documentos relacionados." : "   Solicitando " + descripcion);
    m_.eTsp->enviaSolicitud(std::to_string(f_.idTabla()), f_.tablaMaestra(), std::to_string(idRemoto), tipo);
    TablaMemoria recibidos(f_.tablaMaestra());
    m_.eTsp->recibeDataSet(recibidos, true, false);
    const std::size_t n = recibidos.activa() ? recibidos.numFilas() : 0;
    // Nothing arrived, so no nested receive runs.
    if (n == 0) {
        m_.Log("  <> No se encontró el documento [" + descripcion + "]");
        return false;
    }
    m_.Log(n == 1 ? "   1 documento" : "   " + std::to_string(n) + " documentos");
    AmbitoSolicitud ambito(m_);
    {
        // Marks are not registered by the nested receive, so the requested documents' marks are
        // not reported back.
        RecepcionDocumentos anidada(m_, f_, iSucursal_, recibidos, false);
        anidada.ejecuta();
    }
    ambito.confirma();
    return true;
}

bool RecepcionDocumentos::aplicaEnHilo(const std::string& textoAvance, const EsperaAplicacion& espera,
                                       const std::function<void()>& aplica,
                                       const std::function<void(const std::exception&)>& alFallar) {
    try {
        // Only a Terminada end returns the step's own outcome. A time out, a fallen link or an
        // exception all clear sinError and return false, and an exception is first handed to
        // alFallar.
        switch (AplicacionEnHilo(m_, textoAvance, espera).ejecuta(aplica)) {
            case AplicacionEnHilo::Fin::Terminada: return m_.sinError;
            case AplicacionEnHilo::Fin::TiempoAgotado:
                m_.Log("");
                m_.Log("  <> No fue posible aplicar el documento (time out)");
                break;
            case AplicacionEnHilo::Fin::EnlaceCaido: break;
        }
    } catch (const std::exception& e) {
        alFallar(e);
        m_.Log("");
    }
    m_.sinError = false;
    return false;
}

}  // namespace vx
