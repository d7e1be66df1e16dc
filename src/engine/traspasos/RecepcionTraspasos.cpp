/*
 * Receives queued transfers one by one, each in its own transaction. For a row, the local copies
 * with the same origin and folio are read, then the copy is deleted ("D") or the detail is asked
 * with "DOCDET2" and written through EscrituraTraspaso. Each transfer is committed, then
 * acknowledged with its mark and line count. A failure or lost connection reverts the current
 * transfer and stops the pass. paso_ records the step reached for the error log.
 */
#include "engine/traspasos/RecepcionTraspasos.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/traspasos/CambiosSinEnviar.h"
#include "engine/traspasos/CamposRecibidos.h"
#include "engine/traspasos/EnvioTraspasos.h"
#include "engine/traspasos/EscrituraTraspaso.h"
#include "engine/traspasos/EstadosTraspaso.h"
#include "engine/traspasos/TransaccionRecepcion.h"
#include "link/RComps.h"
#include "link/Transport.h"

namespace vx::traspasos {
namespace {

// The names of the datasets expected in the "DOCDET2" reply, created on the transport once per
// pass in ejecuta.
const char* const kSubtablas[] = {"DIS", "DET", "REQ", "JGO", "CER"};

// Pieces that are not integers are skipped, e.g. "3, x,7" gives {3, 7}.
std::vector<int> enteros(const std::string& comas) {
    std::vector<int> r;
    for (const auto& s : divideComas(comas))
        if (long long v = 0; esEntero(recorta(s), v)) r.push_back(static_cast<int>(v));
    return r;
}

// A dataset counts only when it exists, is active and has rows.
bool conFilas(TRTabla* t) { return t && t->activa() && t->numFilas() > 0; }

}  // namespace

RecepcionTraspasos::RecepcionTraspasos(TorbSQL& m, int iSucursal, TablaMemoria& traspasos)
    : m_(m), iSucursal_(iSucursal), traspasos_(traspasos) {}

// Clears the datasets the transport received, so they do not remain after the pass.
RecepcionTraspasos::~RecepcionTraspasos() {
    if (m_.eTsp) m_.eTsp->RTablasClear(false);
}

// Must run before traspaso, which relies on locales_ and tablas_ being filled here.
void RecepcionTraspasos::ejecuta() {
    estatus(m_, "Recibiendo Traspasos.");
    if (!m_.eTsp) return;
    // The branches this database serves, used by tipoLocal to decide which side it is.
    locales_ = enteros(m_.SucursalesLocales(false));
    for (const char* n : kSubtablas) tablas_[n] = &m_.eTsp->RCreaTabla(n);
    const std::size_t n = traspasos_.numFilas();
    m_.Log("Guardando: (" + (n == 1 ? std::string("1 traspaso") : std::to_string(n) + " traspasos") + ")");
    // The loop stops at the first transfer that fails, is deferred, or loses the connection.
    for (std::size_t fila = 0; fila < n && m_.fConectado && m_.eTsp->fConectado; ++fila) {
        traspasos_.irA(fila);
        if (!traspaso()) break;
    }
}

// Reads the current row of the received table; column 0 is the queue mark.
TraspasoRecibido RecepcionTraspasos::lee() {
    TablaMemoria& M = traspasos_;
    TraspasoRecibido t;
    // Column 0 is read by position; the others are read by name.
    t.marca = M.campo(0u).asInt64();
    t.cambio = campo(M, "D_TIPO");
    t.idRemoto = entero(M, "ORB_TRASP_ID");
    t.origen = entero(M, "ORIGEN");
    t.destino = entero(M, "DESTINO");
    t.folio = campo(M, "FOLIO");
    t.folioRecepcion = campo(M, "FOLIO_RECEPCION");
    t.tipo = campo(M, "TIPO");
    t.estatus = campo(M, "ESTATUS");
    t.folioAnterior = campo(M, "D_NOMBRE1");
    t.tipoDocto = campo(M, "TIPO_DOCTO");
    t.centroCosto = campo(M, "NOMBRE");
    t.visible = FolioVisible(t.folio);
    // The previous folio is shown in parentheses only when set, not "000000000" and different from
    // the folio.
    if (!t.folioAnterior.empty() && t.folioAnterior != "000000000" && t.folioAnterior != t.folio)
        t.visible += "(" + FolioVisible(t.folioAnterior) + ")";
    return t;
}

// Every local row with the same origin and folio, lowest id first. The seventh column is the
// warehouse of the copy's destination branch.
std::vector<CopiaTraspaso> RecepcionTraspasos::copias(const TraspasoRecibido& t) {
    fb::Statement& q = sentencia(
        m_, {"SELECT orb_trasp_id, estatus, docto_in_id, folio_recepcion, folio, centro_costo_id,",
             "  (select almacen_id from orb_sync_sucursales where sucursal_id = destino), folio_cm, tipo_docto, tipo",
             "FROM orb_traspasos", "WHERE origen = :origen", "  and folio = :folio", "ORDER BY orb_trasp_id"});
    q.param("origen").setInt(t.origen);
    q.param("folio").setString(t.folio);
    std::vector<CopiaTraspaso> r;
    auto texto = [&](unsigned i) { return q.field(i).isNull() ? std::string() : recorta(q.field(i).asString()); };
    auto id = [&](unsigned i) { return q.field(i).isNull() ? 0 : q.field(i).asInt(); };
    for (q.exec(); !q.eof(); q.next())
        r.push_back({id(0), texto(1), texto(3), texto(4), texto(8), texto(9), texto(7), id(2), id(5), id(6)});
    q.close();
    return r;
}

// Returns false to stop the pass: on an error, on a deferred transfer, or when the transport is
// disconnected after acknowledging.
bool RecepcionTraspasos::traspaso() {
    // paso_ marks each step so the error log says how far the transfer got.
    paso_ = 2;
    // A deletion is acknowledged with 1 line.
    std::size_t partidas = 1;
    TraspasoRecibido t;
    try {
        m_.transaccionAplicacion().asegura();
        t = lee();
        const std::string tipo = tipoLocal(t.tipo, t.origen, t.destino, locales_);
        m_.Log(" Folio: " + t.visible + " - " + textoEstatus(t.estatus));
        estatus(m_, "Recibiendo: Traspasos\r" + t.visible);
        paso_ = 3;
        const auto locales = copias(t);
        // A deletion removes only the first copy, the lowest id.
        if (t.cambio == "D") {
            if (locales.empty()) m_.Log("   Eliminado");
            else elimina(locales.front());
        } else {
            paso_ = 5;
            const auto escritas = aplica(t, tipo, locales);
            // No value means the transfer is deferred or the connection dropped. It is reverted
            // and not acknowledged, so it comes again.
            if (!escritas || !m_.fConectado || !m_.eTsp->fConectado) {
                revierteRecepcion(m_);
                return false;
            }
            partidas = *escritas;
        }
        // The commit happens before the acknowledgement below.
        paso_ = 15;
        confirmaRecepcion(m_);
    } catch (const std::exception& e) {
        falla(e);
        return false;
    }
    // Acknowledged once committed: a cut before this line brings it again.
    m_.eTsp->enviaMaxTrasp(iSucursal_, kIdTraspasos, std::to_string(t.marca), t.idRemoto,
                           static_cast<std::int64_t>(partidas));
    return m_.eTsp->fConectado;
}

// Child rows go before the master row.
void RecepcionTraspasos::elimina(const CopiaTraspaso& c) {
    for (const auto& lineas : std::vector<std::vector<std::string>>{
             {"DELETE FROM orb_traspasos_det", "WHERE orb_trasp_id=:id"},
             {"DELETE FROM orb_trasp_discretos", "WHERE orb_trasp_id=:id"},
             {"DELETE FROM vx_trasp_juegos", "WHERE orb_trasp_id=:id"},
             {"DELETE FROM vx_certificados", "WHERE orb_trasp_id=:id"}}) {
        fb::Statement& q = sentencia(m_, lineas);
        q.param("id").setInt(c.id);
        q.exec();
    }
    fb::Statement& q = sentencia(m_, {"DELETE FROM orb_traspasos", "WHERE orb_trasp_id=:id"});
    q.param("id").setInt(c.id);
    q.exec();
    // Logged only when the master row was actually there to delete.
    if (q.rowsAffected() > 0) m_.Log("  Eliminado");
}

// Returns the number of lines to acknowledge, at least 1, or no value to defer the transfer.
std::optional<std::size_t> RecepcionTraspasos::aplica(const TraspasoRecibido& t, const std::string& tipo,
                                                      const std::vector<CopiaTraspaso>& locales) {
    // The copy of this side of the transfer, or head office's only copy.
    const CopiaTraspaso* propia = nullptr;
    // When several copies have this side's type, the last one, with the highest id, is kept.
    for (const auto& c : locales)
        if (c.tipo == tipo) propia = &c;
    // At head office neither end is local, so the type stays as received and a single copy is the
    // one kept.
    if (!propia && locales.size() == 1 && tipo == t.tipo) propia = &locales.front();
    // A copy cancelled here with no document type is left as is, and the transfer is acknowledged.
    if (propia && propia->estatus == "C" && propia->tipoDocto.empty()) {
        m_.Log("  <> El traspaso está cancelado, se ignoran los cambios");
        m_.Log("");
        return 1;
    }
    // The origin's own edit still to be sent is not overwritten by the other end's copy.
    if (propia && tipo == "S" && tieneCambioSinEnviar(m_, iSucursal_, kIdTraspasos, propia->id)) {
        m_.Log("  <> El traspaso tiene cambios de esta sucursal sin enviar: se recibirá después de enviarlos.");
        m_.Log("");
        return std::nullopt;
    }
    paso_ = 607;
    // The parameters are the remote id, the visible folio and an empty third value; the reply
    // fills the kSubtablas datasets.
    std::vector<std::string> prm{std::to_string(t.idRemoto), t.visible, ""};
    m_.eTsp->enviaStr("DOCDET2", prm);
    m_.eTsp->RTablasRecibe();
    if (!m_.fConectado || !m_.eTsp->fConectado) return std::nullopt;
    TRTabla* det = tabla("DET");
    // Without lines nothing is written, and the transfer is still acknowledged.
    if (!conFilas(det)) {
        m_.Log("  <> El documento no tiene partidas [" + t.visible + "].");
        m_.Log("");
        return 1;
    }
    EscrituraTraspaso escribe(m_, iSucursal_);
    paso_ = 610;
    MaestroLocal l;
    // The cost centre already set locally is kept; otherwise it is looked up by the received name.
    l.centroCosto = propia && propia->centroCosto > 0 ? propia->centroCosto : escribe.centroCosto(traspasos_, t.centroCosto);
    paso_ = 615;
    // A new copy gets its id from GetNextID.
    l.id = propia ? propia->id : static_cast<int>(m_.GetNextID("TRASPASOS", 1));
    l.tipo = tipo;
    // The receiving side's update carries this branch's folio and its own reception folio.
    const bool desdeDestino = t.tipo == "E";
    // E.g. an update with received type "E" on a copy folioed "A123" keeps "A123".
    l.folio = propia && desdeDestino && !propia->folio.empty() ? propia->folio : t.folio;
    // An update from the origin side keeps this side's reception folio.
    l.folioRecepcion = propia && !desdeDestino ? propia->folioRecepcion : t.folioRecepcion;
    if (l.folioRecepcion.empty() || l.folioRecepcion == "000000000") l.folioRecepcion = t.folioRecepcion;
    // "-" and an empty folio are stored as "000000000".
    if (l.folioRecepcion == "-" || l.folioRecepcion.empty()) l.folioRecepcion = "000000000";
    l.estatus = estatusAGuardar(t.estatus, tipo, propia ? propia->estatus : std::string());
    l.tipoDocto = tipoDocumento(t.tipoDocto, tipo);
    l.doctoIn = propia ? propia->doctoIn : 0;
    // Runs before the lines are rewritten, since lineas deletes the stored quantities it reads.
    if (propia) escribe.conservaRecibidos(propia->id, *det);
    paso_ = 620;
    // Other copies of the same transfer on this side go; the kept one is
    // rewritten in place, so its clarifications and links stay.
    for (const auto& c : locales)
        if (&c != propia && c.tipo == tipo) elimina(c);
    // Written after the extra copies are deleted and before any child rows, which refer to l.id.
    escribe.maestro(traspasos_, l);
    paso_ = 650;
    // The cancellation of the local inventory document happens only for a stored status "C" with a
    // kept document.
    if (l.estatus == "C" && l.doctoIn > 0) escribe.cancelaInventario(l.id, l.doctoIn, propia ? propia->almacenDestino : 0);
    paso_ = 690;
    // A missing article here raises, which reverts the whole transfer.
    const std::size_t partidas = escribe.lineas(l.id, *det);
    paso_ = 720;
    if (conFilas(tabla("CER"))) escribe.certificado(l.id, *tabla("CER"));
    if (conFilas(tabla("DIS"))) escribe.discretos(l.id, *tabla("DIS"));
    if (conFilas(tabla("JGO"))) escribe.juegos(kJuegosTraspaso, l.id, *tabla("JGO"));
    m_.Log(" Partidas: " + std::to_string(partidas));
    m_.Log("");
    if (conFilas(tabla("REQ"))) escribe.ligasRequerimientos(l.id, *tabla("REQ"));
    // 0 or 1 lines are acknowledged as 1.
    return partidas > 1 ? partidas : 1;
}

// Reverts before logging. A lock conflict gets its own message; any other error gets the step
// number.
void RecepcionTraspasos::falla(const std::exception& e) {
    revierteRecepcion(m_);
    const auto* fbe = dynamic_cast<const fb::Error*>(&e);
    if (fbe && fb::esBloqueo(*fbe))
        m_.Log("  <> No es posible guardar el traspaso porque otro usuario lo está modificando.");
    else
        m_.Log("Error " + std::to_string(paso_) + ": " + TraduceError(e.what()));
    m_.Log("");
}

}  // namespace vx::traspasos
