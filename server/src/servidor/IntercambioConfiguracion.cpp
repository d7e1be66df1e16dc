/*
 * Serves head office's side of the settings exchange with one branch. It sends the queued
 * settings, the replication tree followed by the branch administrator's encrypted password, or
 * pending consolidation requests, and remembers what it sent. When the branch's confirmation
 * arrives, it marks exactly that as delivered in the store. It also requests the branch's own
 * settings report and saves the parsed parts in the store. What was sent lives only in this
 * object, so confirmations for anything not sent in this session are ignored.
 */
#include "servidor/IntercambioConfiguracion.h"

#include "core/Texto.h"
#include "db/CifraPrograma.h"
#include "engine/configuracion/SeriesDocumentos.h"
#include "servidor/ClavesSucursales.h"

namespace vx::servidor {
namespace {

using Partes = std::vector<std::pair<std::string, std::unique_ptr<TablaMemoria>>>;

// A table of one text column with these lines.
std::unique_ptr<TablaMemoria> tablaDeLineas(const std::string& nombre, const std::vector<std::string>& lineas) {
    auto t = std::make_unique<TablaMemoria>(nombre);
    t->agregaCampo("texto", tipo::kTexto, 250);
    t->abre();
    for (const auto& l : lineas) {
        t->agrega();
        t->campo(0u).setTexto(l);
        t->graba();
    }
    return t;
}

}  // namespace

// After "no" comes a list of reason lines. After "si" come the Ajustes and Arbol datasets, the
// word "folios" with its lines, and one dataset per series list. An empty result means the answer
// was unusable and the link was dropped.
Partes leeRespuestaConfiguracion(TTransport& t, const std::string& palabra) {
    Partes r;
    if (palabra == "no") {
        r.emplace_back("No", tablaDeLineas("No", t.leeListaParams()));
        return r;
    }
    auto recibe = [&](const std::string& nombre) {
        auto tabla = std::make_unique<TablaMemoria>(nombre);
        t.recibeDataSet(*tabla, true, false);
        r.emplace_back(nombre, std::move(tabla));
    };
    recibe("Ajustes");
    recibe("Arbol");
    // Without "folios" the rest of the stream cannot be read in order, so the link is dropped.
    if (t.leeString() != "folios") {
        t.Log("<> La respuesta de configuración de la sucursal no trae sus folios.");
        t.cae();
        return {};
    }
    r.emplace_back("Folios", tablaDeLineas("Folios", t.leeListaParams()));
    for (const char* lista : configuracion::kListasSeries) recibe(lista);
    // A failed dataset receive leaves the link down, and the partial parts are discarded.
    if (!t.fConectado) return {};
    return r;
}

IntercambioConfiguracion::IntercambioConfiguracion(fb::Database& db, TTransport& transporte, int sucursal,
                                                   std::filesystem::path claves, Bitacora& bitacora)
    : almacen_(db), consolidacion_(db), tsp_(transporte), sucursal_(sucursal), claves_(std::move(claves)), bitacora_(bitacora) {}

void IntercambioConfiguracion::envia(int tabla) {
    // Consolidation requests are sent without the queued-settings check.
    if (tabla == SolicitudesConsolidacion::kTabla) return enviaConsolidacion();
    TablaMemoria datos("CONFIG");
    std::string version;
    // Even a refusal answers with an empty dataset so the branch is not left waiting.
    if (!almacen_.encolada(sucursal_, tabla, datos, version)) {
        Log("<> La sucursal pidió la configuración " + std::to_string(tabla) + ", que no está pendiente.");
        tsp_.enviaQuery(nullptr, 0, 0, false);
        return;
    }
    Log("Enviando a la sucursal: " + std::string(tabla == ConfiguracionSucursales::kAjustes ? "la configuración"
                                                 : tabla == ConfiguracionSucursales::kSeries ? "las series"
                                                                                             : "la replicación"));
    // The tree is sent only together with the branch administrator's password. Without it nothing
    // is recorded as sent and the tree stays queued.
    if (tabla == ConfiguracionSucursales::kArbol) {
        const Secreto password = ClavesSucursales(claves_).administrador(sucursal_);
        if (password.vacio()) {
            // Without it the branch cannot switch its triggers: the tree waits.
            Log("<> No hay contraseña del administrador de la base de datos de la sucursal; la replicación sigue "
                "pendiente (--envia-replicacion con VEXLOR_PASSWORD_ADMINISTRADOR).");
            tsp_.enviaQuery(nullptr, 0, 0, false);
            return;
        }
        tsp_.enviaDataSet(datos, 0, 0);
        std::vector<std::string> prm{CifraPrograma(password)};
        tsp_.enviaStr("rpl", prm);
    } else {
        tsp_.enviaDataSet(datos, 0, 0);
    }
    // The version sent is remembered per table; sending the same table again overwrites it.
    enviadas_[tabla] = version;
}

void IntercambioConfiguracion::enviaConsolidacion() {
    TablaMemoria datos("CONSOLIDA");
    consolidacion_.pendientes(sucursal_, datos);
    Log("Enviando a la sucursal: " + std::to_string(datos.numFilas()) + " solicitudes de consolidación");
    tsp_.enviaDataSet(datos, 0, 0);
    // Each sent request id is remembered so that confirma accepts only those.
    for (datos.primero(); !datos.eof(); datos.siguiente()) consolidacionesEnviadas_.insert(datos.campo(0u).asInt64());
}

void IntercambioConfiguracion::confirma(int tabla, long long marca) {
    if (tabla == SolicitudesConsolidacion::kTabla) {
        // Here the mark is a consolidation request id; ids not sent in this session are ignored.
        if (consolidacionesEnviadas_.erase(marca) == 0) return;
        consolidacion_.aplicada(sucursal_, marca);
        Log("La sucursal aplicó la consolidación " + std::to_string(marca) + ".");
        return;
    }
    const auto it = enviadas_.find(tabla);
    if (it == enviadas_.end()) return;
    // The store receives the version recorded at send time, not whatever is queued now.
    almacen_.entregada(sucursal_, tabla, it->second);
    enviadas_.erase(it);
    Log("La sucursal aplicó la configuración " + std::to_string(tabla) + ".");
}

void IntercambioConfiguracion::recibeInforme(const std::string& marca) {
    // Asks the branch for its settings table under the name CONFIG with mark 0.
    std::vector<std::string> pide{std::to_string(ConfiguracionSucursales::kAjustes), "CONFIG", "0"};
    tsp_.enviaStr("ENVIA", pide);
    const std::string palabra = tsp_.leeString();
    if (palabra != "si" && palabra != "no") {
        Log("<> La sucursal no contestó con su configuración: " + textoImprimible(palabra, 40));
        tsp_.cae();
        return;
    }
    respuesta(palabra);
    long long m = 0;
    // MAX is sent only if the link survived the answer and the trimmed mark is an integer.
    if (!tsp_.fConectado || !esEntero(recorta(marca), m)) return;
    // No row count: the branch's settings are not rows it sent.
    std::vector<std::string> max{std::to_string(sucursal_), std::to_string(ConfiguracionSucursales::kAjustes),
                                 std::to_string(m)};
    tsp_.enviaStr("MAX", max);
}

void IntercambioConfiguracion::finDePasada() {
    // The report is requested at most once until an answer is saved; respuesta clears the flag.
    if (informeSolicitado_ || !tsp_.fConectado || !almacen_.informePedido(sucursal_)) return;
    informeSolicitado_ = true;
    tsp_.enviaStr("lee-config");
}

void IntercambioConfiguracion::respuesta(const std::string& palabra) {
    auto partes = leeRespuestaConfiguracion(tsp_, palabra);
    if (partes.empty()) return;
    std::vector<std::pair<std::string, TablaMemoria*>> guardar;
    for (auto& [nombre, tabla] : partes) guardar.emplace_back(nombre, tabla.get());
    almacen_.guardaInforme(sucursal_, guardar);
    informeSolicitado_ = false;
    // After "no", the first part is the table of the branch's reasons, logged one line each.
    if (palabra == "si") return Log("Se guardó la configuración de la sucursal.");
    TablaMemoria& motivo = *partes.front().second;
    Log("<> La sucursal no pudo enviar su configuración:");
    for (motivo.primero(); !motivo.eof(); motivo.siguiente()) Log("  " + tsp_.textoPar(motivo.campo(0u).asString()));
}

}  // namespace vx::servidor
