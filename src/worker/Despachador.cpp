// The server's commands and the phases they start.
#include <mutex>

#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"
#include "db/ConfigCliente.h"
#include "db/Trdata.h"
#include "db/Util.h"
#include "engine/FamiliasServidas.h"
#include "engine/TorbSQL.h"
#include "engine/lealtad/Lealtad.h"
#include "link/Protocolo.h"
#include "link/Transport.h"
#include "worker/ClienteWorker.h"

namespace vx {
namespace {

// Document families, each document committed on its own with its mark reported.
int aplicaDocumentos(TorbSQL& sql, int sucursal, int id, const std::string&, TablaMemoria& datos) {
    sql.RecibeDocumentos(id, sucursal, datos, true);
    return sql.fConectado ? 0 : -2;
}

struct Aplicadores {
    std::mutex candado;
    std::map<int, Aplicador> porId;
    Aplicador catalogo;
};

Aplicadores& aplicadores() {
    static Aplicadores a;
    return a;
}

// The default for catalogue tables: the engine's generic apply.
int aplicaCatalogo(TorbSQL& sql, int sucursal, int id, const std::string& nombre, TablaMemoria& datos) {
    return sql.aplicaCatalogo(sucursal, id, nombre, datos);
}

// The configuration head office sends: settings (to the branch id negated),
// document series, the replication tree and article consolidation requests.
Aplicador aplicadorConfiguracion(int id) {
    switch (id) {
        case 2000:
            return [](TorbSQL& sql, int sucursal, int, const std::string&, TablaMemoria& datos) {
                return sql.recibeConfig(-sucursal, datos);
            };
        case 2001:
            return [](TorbSQL& sql, int sucursal, int, const std::string&, TablaMemoria& datos) {
                return sql.recibeSeries(sucursal, datos);
            };
        case 2002:
            return [](TorbSQL& sql, int sucursal, int, const std::string&, TablaMemoria& datos) {
                return sql.recibeReplicacion(sucursal, datos);
            };
        case 2003:
            return [](TorbSQL& sql, int sucursal, int, const std::string&, TablaMemoria& datos) {
                return sql.RecibeConsolida(sucursal, datos);
            };
        default:
            return {};
    }
}

// None for a family this client does not apply yet.
Aplicador aplicadorDe(int id) {
    Aplicadores& a = aplicadores();
    std::lock_guard l(a.candado);
    if (id < 1000 || id == 1004) return a.catalogo ? a.catalogo : Aplicador(aplicaCatalogo);
    const auto it = a.porId.find(id);
    if (it != a.porId.end()) return it->second;
    return esFamiliaDocumentos(id) ? Aplicador(aplicaDocumentos) : aplicadorConfiguracion(id);
}

// Display names of the special tables of the server's list.
std::string nombreVisible(int id, const std::string& nombre) {
    static const std::map<int, const char*> kNombres = {
        {1001, "Traspasos"}, {1004, "Existencias"}, {1005, "Punto de Venta"}, {1007, "Aclaraciones de traspasos"},
        {1009, "Compras"}, {1011, "CxP"}, {1012, "Inventarios"}, {1013, "Tomas de inventario"}, {1014, "Ventas"},
        {1015, "CxC"}, {1017, "Requerimientos"}, {1018, "Depositos de CxC"},
        {1019, "Aclaraciones de requerimientos"}, {1020, "Aperturas y cierres de caja"},
        {1023, "Puntos electrónicos"}, {1024, "Documentos Orbana"}, {1025, "Beneficios tarjetas"},
        {1026, "Ofertas Mix & Match"}, {2000, "Configuración de Vexlor"}, {2001, "Series para los documentos"},
        {2002, "Configuración de la replicación"}, {2003, "Consolidación"}};
    const auto it = kNombres.find(id);
    return it == kNombres.end() ? nombre : it->second;
}

// Server status options: the link's confirmation, and the engine's flags
// when there is an engine ("S" means true).
void aplicaOpcion(TorbSQL* sql, TTransport& t, const std::string& nombre, bool si) {
    if (nombre == "ConfirmarTCP") t.setConfirmarTCP(si);
    else if (!sql) return;
    else if (nombre == "UsarAlm") sql->fUsarAlmacenes = si;
    else if (nombre == "OmiteSaldoEx_CxC") sql->fOmitir_saldos_excedidos_CxC = si;
    else if (nombre == "OmiteSaldoEx_CxP") sql->fOmitir_saldos_excedidos_CxP = si;
    else if (nombre == "RecalcSalidasIN") sql->fRecalculaSalidasIn = si;
    else if (nombre == "CobrosSinDepositar") sql->fReplicarCobrosSinDepositar = si;
    else if (nombre == "ReemplazaFolios") sql->fNoReemplazarDoctos = !si;
    else if (nombre == "NoCamposContables") sql->fnoReplicarCamposContables = si;
    else if (nombre == "OmitirCC_CO") sql->fOmitirCC_CO = si;
}

}  // namespace

void TClienteWorker::registraAplicador(int id, Aplicador a) {
    Aplicadores& r = aplicadores();
    std::lock_guard l(r.candado);
    r.porId[id] = std::move(a);
}

void TClienteWorker::registraAplicadorCatalogo(Aplicador a) {
    Aplicadores& r = aplicadores();
    std::lock_guard l(r.candado);
    r.catalogo = std::move(a);
}

// Reads a parameter block; false (and the connection ends) when the socket
// reports an error meanwhile.
bool TClienteWorker::leeParametrosRevisados() {
    Prm = eTsp->leeListaParams();
    const int codigo = fSocket->ultimoError();
    if (codigo != 0 && codigo != -1) {
        Log("  [" + std::to_string(codigo) + "]: " + fSocket->descripcionError());
        FConectado = false;
        return false;
    }
    return true;
}

void TClienteWorker::despacha(const std::string& palabra) {
    if (palabra == "MAX") {
        if (leeParametrosRevisados() && baseUsable()) eSQL->MarcaMax(Prm);
    } else if (palabra == "PUNMAX" || palabra == "TARMAX") {
        // Loyalty marks repeat the mark: once dropped they are a "MAX".
        if (leeParametrosRevisados() && baseUsable()) eSQL->MarcaMax(lealtad::marcaDePalabra(Prm));
    } else if (palabra == "PING") {
        // Only resets the idle count of the connection loop.
    } else if (palabra == "MSG") {
        const auto lineas = eTsp->leeListaParams();
        std::string texto;
        for (std::size_t i = 0; i < lineas.size(); ++i) texto += (i ? "\r\n" : "") + eTsp->textoPar(lineas[i]);
        Log(texto);
    } else if (palabra == "ESTATUS") {
        Prm = eTsp->leeListaParams();
        estatusServidor();
    } else if (palabra == "ERROR") {
        Prm = eTsp->leeListaParams();
        Log("<> Ocurrió un error en el servidor:");
        try {
            Log(Prm.empty() ? std::string() : eTsp->textoPar(decodificaTexto(Prm.front())));
        } catch (const ErrorCodificacion&) {
            Log(eTsp->textoPar(Prm.front()));
        }
        Log("");
    } else if (palabra == "LISTATB") {
        faseRecibe();
    } else if (palabra == "LISTATBCTE") {
        listaEnvio();
    } else if (palabra == "ENVIA") {
        if (leeParametrosRevisados()) envia();
    } else if (palabra == "ARTICULO" || palabra == "CLIENTE") {
        // The server misses an article or a client: the encoded name.
        if (!leeParametrosRevisados() || !baseUsable()) return;
        const std::string nombre = Prm.empty() ? std::string() : Prm.front();
        if (palabra == "ARTICULO") eSQL->enviaArticulo(iSucursal, nombre);
        else eSQL->enviaCliente(iSucursal, nombre);
    } else if (palabra == "DOCDET2") {
        // The server asks a document's detail tables: "<fin>" alone when
        // there is nothing to answer with.
        if (!leeParametrosRevisados()) return;
        if (baseUsable()) eSQL->EnviaRDetalle(Prm);
        else eTsp->enviaStr("<fin>");
    } else if (palabra == "TRSP") {
        if (leeParametrosRevisados()) detalleTraspaso();
    } else if (palabra == "TRMAX" || palabra == "REQMAX") {
        if (leeParametrosRevisados()) marcaEnviado(palabra);
    } else if (palabra == "TINV_CTO") {
        // The costs of a physical count's adjustments: two datasets, empty
        // when there is nothing to answer with.
        if (!leeParametrosRevisados()) return;
        if (baseUsable()) eSQL->EnviaCostosTomaInv(Prm);
        else for (int i = 0; i < 2; ++i) eTsp->enviaQuery(nullptr, 0, 0, false);
    } else if (palabra == "CUADRA_CxC") {
        // The charges whose credits head office wants again.
        if (leeParametrosRevisados() && !Prm.empty() && baseUsable()) eSQL->CuadrarCxC(Prm);
    } else if (palabra == "FIN") {
        fin();
    } else if (palabra == "lee-config") {
        enviaConfiguracion();
    } else if (palabra == "updsis") {
        actualizaPrograma();
    } else if (palabra == "upddb") {
        Log("Se solicitó la actualización de la base de datos.");
        actualizaBase();
    } else if (palabra == "syncIN" || palabra == "syncCC" || palabra == "syncPV") {
        concilia(palabra);
    } else if (palabra == "repINSuc") {
        reencola(1012);
    } else if (palabra == "repCCSuc") {
        reencola(1015);
    } else if (palabra == "repPVSuc") {
        reencola(1005);
    } else {
        // A word this client does not serve ends the connection.
        FConectado = false;
    }
}

void TClienteWorker::estatusServidor() {
    if (Prm.size() >= 2 && ComparaVersion(Prm[1], protocolo::kVersionMinimaServidor) < 0) {
        Log(std::string("  La versión del Servidor Vexlor debe ser al menos ") + protocolo::kVersionMinimaServidor);
        Log("  Actualice el servidor.");
        FConectado = false;
        return;
    }
    // The flags live in the engine; without a database only the link's are set.
    TorbSQL* sql = baseUsable() ? eSQL.get() : nullptr;
    if (sql && !Prm.empty()) {
        sql->fServerConcentra = Prm[0] == "C";
        sql->doReqv2 = sql->doTraspv2 = true;
        if (sql->fServerConcentra) sql->fUsarAlmacenes = true;
    }
    for (std::size_t i = 2; i < Prm.size(); ++i) {
        const auto dos = Prm[i].find(':');
        if (dos == std::string::npos) continue;
        aplicaOpcion(sql, *eTsp, Prm[i].substr(0, dos), Prm[i].substr(dos + 1) == "S");
    }
    if (Prm.size() >= 2) {
        // The server confirms blocks only when this side does too.
        std::vector<std::string> respuesta{std::string("ConfirmarTCP:") + (eTsp->ConfirmarTCP() ? "S" : "N")};
        eTsp->enviaStr("ESTATUS", respuesta);
    }
}

void TClienteWorker::fin() {
    replicando = false;
    const bool alcanza = lotesAvanzaron();
    if (masPendiente_ || alcanza) {
        // The server still has rows for this branch, or this branch has more
        // than one batch for the server and the last one was taken: the next
        // round of the connection loop starts the next pass at once, so a
        // backlog drains without waiting for the interval.
        masPendiente_ = false;
        primeraRep = true;
    }
    CteMsg("Listo", kColorNormal);
    Log("Listo.");
}

// ---- receive phase ("LISTATB") --------------------------------------------------------

void TClienteWorker::faseRecibe() {
    replicando = true;
    eTsp->recibeDataSet(*mTablas, true, false);
    if (mTablas->activa() && mTablas->numFilas() > 0 && FConectado) FConectado = cicloRecibe();
    masPendiente_ = eTsp->pendiente();
    eTsp->enviaStr("LISTOENV");
}

bool TClienteWorker::cicloRecibe() {
    std::string omitidas;
    try {
        for (mTablas->primero(); !mTablas->eof(); mTablas->siguiente()) {
            if (terminar_ || eTsp->pendiente() || !FConectado) break;
            const int id = mTablas->campo(0u).asInt();
            const std::string nombre = recorta(mTablas->campo(1u).asString());
            if (!baseUsable()) return false;
            if (id <= 1000 && !eSQL->ExisteTabla(nombre)) continue;
            const std::string visible = nombreVisible(id, nombre);
            const Aplicador aplica = aplicadorDe(id);
            if (!aplica) {
                // Asked for, it would come every pass and never be acknowledged.
                omitidas += (omitidas.empty() ? "" : ", ") + visible;
                continue;
            }
            if (id != 1001 && id != 1004 && id != 1007 && id != 1017 && id != 1019) {
                auto q = eSQL->creaQueryTemporal(true, "qRecibe");
                // The suffix is "" or "_s", chosen by the program, never received.
                q->setSQL({"select recibe" + ConfigCliente().sufijoReplica, "from orb_sync_tablas", "where id=:id"});
                q->param("id").setInt(id);
                q->exec();
                const std::string local = q->eof() ? std::string() : recorta(q->field(0u).asString());
                const std::string servidor = mTablas->numCampos() > 4 ? recorta(mTablas->campo(4u).asString()) : "";
                if (local == "N" || servidor == "N") {
                    Log("  Se ignora " + visible + " (Srv:" + (servidor == "N" ? "No" : "Si") +
                        " - Suc:" + (local == "N" ? "No" : "Si") + ")");
                    continue;
                }
            }
            const bool completa = mTablas->numCampos() > 2 && !mTablas->campo(2u).isNull() &&
                                  mTablas->campo(2u).asDouble() != 0;
            std::vector<std::string> pide{std::to_string(id), nombre, completa ? "1" : "0"};
            eTsp->enviaStr("ENVIA", pide);
            Log("Recibiendo: " + visible);
            CteMsg("Recibiendo: " + visible, kColorNormal);
            eTsp->Tabla = visible;
            TablaMemoria datos(nombre);
            if (!recibeTabla(datos)) continue;
            const std::string marcaVacia = mTablas->numCampos() > 3 ? mTablas->campo(3u).asString() : "0";
            if (empiezaCon(mayusculas(nombre), "LIBRES_") && datos.numCampos() <= 10) {
                Prm = {std::to_string(iSucursal), std::to_string(id), marcaVacia};
                eTsp->enviaStr("MAX", Prm);
                continue;
            }
            if (!datos.activa() || datos.numFilas() == 0) {
                Log(id < 1001 ? std::string("  No hay datos") : " " + nombre + ":  No hay datos");
                Prm = {std::to_string(iSucursal), std::to_string(id), marcaVacia};
                eTsp->enviaStr("MAX", Prm);
                continue;
            }
            const int resultado = aplica(*eSQL, iSucursal, id, id == 1004 ? "ORB_EXISTENCIAS" : nombre, datos);
            if (resultado == -2) return false;
            // New settings apply between connections (see Execute).
            if (id == 2000 && resultado == 1) configuracionRecibida_ = true;
        }
        if (!omitidas.empty()) Log("  Se omiten (este cliente aún no las recibe): " + omitidas);
        return true;
    } catch (const std::exception& e) {
        if (eSQL) eSQL->TRollback();
        if (FConectado && eSQL) eSQL->ErrorLog(std::string("Error al guardar: ") + e.what());
        else Log(std::string("Error MG: ") + e.what());
        Log("");
        return FConectado;
    }
}

// One table's rows. A value that does not read fails only that table: the
// server is told, nothing of it is applied, and the loop goes on with the
// next table (the stream is still in step).
bool TClienteWorker::recibeTabla(TablaMemoria& datos) {
    try {
        eTsp->recibeDataSet(datos, true, false);
        return true;
    } catch (const ErrorValorDatos& e) {
        eSQL->ErrorLog(std::string("Error al guardar: ") + e.what());
        Log("");
        return false;
    }
}

// ---- send list ("LISTATBCTE") -----------------------------------------------------------

void TClienteWorker::listaEnvio() {
    if (!baseUsable()) {
        fin();
        eTsp->enviaStr("FIN");
        return;
    }
    fb::Statement& lista = eSQL->ListaTablasReplica(iSucursal);
    if (lista.eof()) {
        eTsp->enviaStr("FIN");
        fin();
        return;
    }
    if (FConectado && !terminar_) {
        eTsp->enviaStr("RECIBE_DATOS");
        eTsp->enviaQuery(&lista, 0, 0, false, eSQL->anotaLista());
    }
}

// ---- one table the server asks for ("ENVIA") ------------------------------------------------

// Every request is answered: what cannot be sent gets an empty dataset, so
// the server never waits for it.
void TClienteWorker::envia() {
    if (!enviaServida()) eTsp->enviaStr("<FF>");
}

bool TClienteWorker::enviaServida() {
    long long id = -1;
    const bool legible = !Prm.empty() && esEntero(recorta(Prm.front()), id);
    if (legible && !familiaServida(id)) {
        Log("<> El servidor pidió la tabla " + std::to_string(id) + ", que este cliente aún no envía.");
        return false;
    }
    if (!baseUsable()) {
        Log("<> No hay base de datos para contestar al servidor.");
        return false;
    }
    if (legible && id == 1004) {
        eSQL->EnviaExistencias(iSucursal);
        return true;
    }
    if (legible && id == 2000) {
        enviaConfiguracion();
        return true;
    }
    if (legible && esFamiliaDocumentos(id)) return enviaDocumentos(id);
    // Catalogue tables; the engine also refuses what is not a valid request.
    const bool enviada = eSQL->EnviaCatalogo(iSucursal, Prm);
    // The server acknowledges a batch only after this send: its mark now is
    // the one before the batch.
    if (enviada && eTsp->envioIncompleto())
        lotesIncompletos_[static_cast<int>(id)] = eSQL->getMaxTabla(iSucursal, static_cast<int>(id));
    return enviada;
}

// A batch that the server did not acknowledge (it failed to apply it) is not
// sent again at once: that would repeat the failure back to back.
bool TClienteWorker::lotesAvanzaron() {
    bool avanzaron = false;
    for (const auto& [id, marca] : lotesIncompletos_)
        avanzaron = avanzaron || (baseUsable() && eSQL->getMaxTabla(iSucursal, id) > marca);
    lotesIncompletos_.clear();
    return avanzaron;
}

// A document family: its pending changes, or the one document whose id the
// third parameter gives (a receiver missing a linked document asks so).
bool TClienteWorker::enviaDocumentos(long long familia) {
    const auto documento = documentoPedido(Prm);
    if (!documento) {
        Log("<> El servidor pidió un documento inválido: " + textoImprimible(Prm[2], 40));
        return false;
    }
    return eSQL->EnviaDocumentos(static_cast<int>(familia), iSucursal, *documento, &Prm);
}

// ---- transfers and requisitions ("TRSP", "TRMAX", "REQMAX") ------------------------------------

// The older request of one transfer's detail: its id, then its folio.
void TClienteWorker::detalleTraspaso() {
    long long id = 0;
    if (Prm.empty() || !esEntero(recorta(Prm[0]), id) || id < 1 || id > 0x7fffffff) {
        Log("<> El servidor pidió el detalle de un traspaso inválido: " + textoImprimible(Prm.empty() ? "" : Prm[0], 40));
        for (int i = 0; i < 3; ++i) eTsp->enviaStr("<FF>");
        return;
    }
    if (Prm.size() > 1) {
        Log("");
        Log("  Folio: " + Prm[1]);
    }
    if (baseUsable()) eSQL->EnviaDetTraspaso(static_cast<int>(id));
    else for (int i = 0; i < 3; ++i) eTsp->enviaStr("<FF>");
}

// Head office took a transfer ("TRMAX") or a requisition ("REQMAX"): it is
// sent, and its mark is recorded (branch, table, mark, line count; the
// fourth parameter is the transfer or requisition).
void TClienteWorker::marcaEnviado(const std::string& palabra) {
    long long id = 0;
    if (Prm.size() < 5 || !esEntero(recorta(Prm[3]), id) || id < 1 || id > 0x7fffffff) {
        Log("MX: marca inválida del servidor: " + textoImprimible(textoComas(Prm), 80));
        return;
    }
    if (!baseUsable()) return;
    if (palabra == "TRMAX") eSQL->MarcaTraspaso(static_cast<int>(id));
    else eSQL->MarcaReq(static_cast<int>(id));
    Prm.erase(Prm.begin() + 3);
    eSQL->MarcaMax(Prm);
}

}  // namespace vx
