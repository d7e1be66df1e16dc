/*
 * Test fixture that builds a head office plus two branch databases, Norte and Sur, for replication
 * tests, and can start an in-process server against the office. The constructor registers both
 * branches in the office, writes each branch's registry (its id and the encrypted access
 * password), and grants the ERP role in Sur to the replication user. replicaHasta runs one client
 * worker until a predicate holds, the worker ends or a deadline passes; replica, pasada and
 * sincroniza build on it. SesionCruda speaks the handshake directly over TLS, without a worker.
 * The company path and replica user are set before each run and reset to empty in the destructor.
 */
#include "servidor/Hub.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "core/EncdDecd_Vexlor.h"
#include "db/ContrasenaServidor.h"
#include "db/Proceso.h"
#include "servidor/ClavesSucursales.h"
#include "link/tls/ContextoTls.h"
#include "support/AjustesServidorPrueba.h"
#include "support/Consultas.h"
#include "worker/ClienteWorker.h"

namespace vx::pruebas {
namespace {

using namespace std::chrono_literals;

// The same text configures the server's access and is encrypted into each branch's
// Vexlor_password, so the two sides match.
constexpr const char* kAcceso = "acceso del hub";

// padre is pasted into the SQL as text, so it may be a literal id such as "0" or a parenthesised
// subquery. Each call commits its own transaction.
void valor(fb::Database& db, const std::string& nombre, const std::string& valor, const std::string& padre) {
    fb::Transaction t(db, kEscritura);
    fb::Statement q(t);
    q.setSQL("insert into orb_registro (nombre, tipo, padre_id, valor) values (:n, 'V', " + padre + ", :v)");
    q.param("n").setString(nombre);
    q.param("v").setString(valor);
    q.exec();
    t.commit();
}

}  // namespace

std::string en(EmpresaPrueba& e, const std::string& sql) { return filas(e.db(), sql); }

// Succeeds only when the reply to the greeting is the challenge keyword and its parameters parse
// into s, and the server's final message equals the expected server proof. s keeps the greeting so
// callers can derive further proofs from it.
bool saludaComo(TTransport& t, int sucursal, const Secreto& clave, protocolo::Saludo& s) {
    s = protocolo::nuevoSaludo(sucursal, std::chrono::system_clock::now());
    auto prm = protocolo::parametros(s);
    t.enviaStr(protocolo::kPalabraSaludo, prm);
    if (t.leeString() != protocolo::kPalabraReto || !protocolo::leeReto(t.leeListaParams(), s)) return false;
    std::vector<std::string> prueba{protocolo::pruebaCliente(clave, s)};
    t.enviaStr(protocolo::kPalabraPrueba, prueba);
    return t.leeMsg() == protocolo::pruebaServidor(clave, s);
}

// TLS is pinned to the test certificate's fingerprint.
SesionCruda::SesionCruda(const std::string& puerto) {
    socket_.usaTls(ContextoTls::cliente(), certificadoPrueba().huella);
    socket_.lanzaErrores(false);
    socket_.conecta("127.0.0.1", puerto);
    transporte_ = std::make_unique<TTransport>(socket_);
}

// Returns an empty string if the handshake fails, otherwise the server's reply to HELLO. The last
// field proves the branch name under clave and this session's greeting.
std::string SesionCruda::anuncia(int sucursal, const std::string& nombre, const Secreto& clave) {
    protocolo::Saludo saludo;
    if (!saludaComo(*transporte_, sucursal, clave, saludo)) return {};
    std::vector<std::string> hola{std::to_string(sucursal), codificaTexto(""), "4.12.1.3", "0",
                                  protocolo::kIdentificacionCliente, "", "",
                                  protocolo::pruebaNombreSucursal(clave, saludo, nombre)};
    transporte_->enviaStr("HELLO", hola);
    return transporte_->leeString();
}

// With servidorPropio false, servidor_ stays null, so callers must pass a port and puertoServidor
// must not be called.
Hub::Hub(bool servidorPropio) {
    for (auto [id, nombre] : {std::pair{kNorte, "Norte"}, std::pair{kSur, "Sur"}})
        ejecuta(oficina.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus) values (" +
                                  std::to_string(id) + ", '" + nombre + "', 'A')");
    configuraSucursal(norte, kNorte, "Norte");
    configuraSucursal(sur, kSur, "Sur");
    // The worker writes as the replication user: what it applies is not captured.
    replica_.emplace(norte.db());
    ejecuta(sur.db(), std::string("grant ") + kRolErp + " to " + replica_->nombre());

    if (!servidorPropio) return;
    servidor_ = std::make_unique<servidor::ServidorVexlor>(ajustesServidor(), logServidor);
    servidor_->inicia();
}

servidor::AjustesServidor Hub::ajustesServidor() const {
    auto a = ajustesServidorPrueba(oficina.ruta(), kAcceso);
    a.opciones = {"ConfirmarTCP:S", "UsarAlm:N"};
    a.archivoClaves = datos.ruta() / servidor::ClavesSucursales::kNombreArchivo;
    return a;
}

Hub::~Hub() {
    if (servidor_) servidor_->detiene();
    fijaUsuarioReplica({});
    fijaRutaEmpresa({});
}

std::string Hub::puertoServidor() const { return std::to_string(servidor_->puerto()); }

// The 'Vexlor' folder is inserted only if absent, so configuring a second branch does not
// duplicate it. The branch's warehouse is the default one (es_predet = 'S').
void Hub::configuraSucursal(EmpresaPrueba& e, int id, const std::string& nombre) {
    ejecuta(e.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo, almacen_id) values (" +
                        std::to_string(id) + ", '" + nombre +
                        "', 'A', 'P', (select first 1 almacen_id from almacenes where es_predet = 'S'))");
    valor(e.db(), "Sucursal", std::to_string(id), "0");
    ejecuta(e.db(), "insert into orb_registro (nombre, tipo, padre_id) select 'Vexlor', 'F', 0 from rdb$database"
                    " where not exists (select 1 from orb_registro where nombre = 'Vexlor' and padre_id = 0)");
    ejecuta(e.db(), "insert into orb_registro (nombre, tipo, padre_id) select 'Config_Cliente', 'F', registro_id"
                    " from orb_registro where nombre = 'Vexlor' and padre_id = 0");
    valor(e.db(), "Vexlor_password", CifraContrasena(Secreto(kAcceso)),
          "(select registro_id from orb_registro where nombre = 'Config_Cliente')");
}

// An interval of 0 chains passes back to back, and the large pass limit leaves ending to the
// caller's predicate or deadline.
TiemposWorker tiemposHub() {
    TiemposWorker t;
    t.sondeo = 50ms;
    t.rondasPing = 5;
    t.recepcion = 30s;
    t.conexion = 10s;
    t.intervalo = [] { return 0; };  // the next pass as soon as one ends
    t.pasesMaximos = 100000;
    t.marcaSegura = 0ms;
    return t;
}

// An empty puerto means this fixture's own server. final receives only the first end-of-connection
// message, because later ones find it non-empty.
bool Hub::replicaHasta(EmpresaPrueba& sucursal, const std::function<bool()>& listo, const std::string& puerto,
                       std::chrono::seconds limite, BitacoraMemoria& bitacora, std::string* final) {
    fijaRutaEmpresa(sucursal.ruta());
    fijaUsuarioReplica(replica_->usuario());
    bool hecho = false;
    {
        TClienteWorker w("", "127.0.0.1", puerto.empty() ? puertoServidor() : puerto, 'N',
                         [final](TablaMemoria*, const FinConexion& f) {
                             if (final && final->empty()) *final = f.MsgFin;
                         },
                         alConfigurar, &bitacora, tiemposWorker.value_or(tiemposHub()));
        w.inicia();
        // listo() is evaluated first, so hecho records the last check even when the loop stops for
        // the worker or the deadline.
        for (auto fin = std::chrono::steady_clock::now() + limite;
             !(hecho = listo()) && !w.terminado() && std::chrono::steady_clock::now() < fin;)
            std::this_thread::sleep_for(10ms);
        w.Termina();
    }  // the worker's thread has ended
    return hecho;
}

bool Hub::replica(EmpresaPrueba& sucursal, const std::function<bool()>& listo, const std::string& puerto,
                  BitacoraMemoria* log) {
    BitacoraMemoria propio;
    BitacoraMemoria& usado = log ? *log : propio;
    // On failure, the branch's log and the office log are dumped to stderr.
    if (replicaHasta(sucursal, listo, puerto, std::chrono::seconds(90), usado, nullptr)) return true;
    for (const auto& l : usado.lineas()) std::cerr << "sucursal| " << l << "\n";
    vuelcaOficina();
    return false;
}

void Hub::vuelcaOficina() const {
    for (const auto& l : logServidor.lineas())
        if (l.find("PING") == std::string::npos) std::cerr << "oficina| " << l << "\n";
}

bool Hub::replicaHasta(EmpresaPrueba& sucursal, const std::function<bool()>& listo, const std::string& puerto,
                       std::chrono::seconds limite) {
    BitacoraMemoria bitacora;
    return replicaHasta(sucursal, listo, puerto, limite, bitacora, nullptr);
}

// Counts every "Listo." line in the log, including lines from earlier runs if the caller reuses
// one. For example, pasadas = 3 stops at the third. Returns the first end message, or an empty
// string.
std::string Hub::pasada(EmpresaPrueba& sucursal, int pasadas, const std::string& puerto, BitacoraMemoria* log) {
    BitacoraMemoria propio;
    BitacoraMemoria& bitacora = log ? *log : propio;
    auto terminadas = [&bitacora, pasadas] {
        int n = 0;
        for (const auto& l : bitacora.lineas()) n += l == "Listo.";
        return n >= pasadas;
    };
    std::string final;
    replicaHasta(sucursal, terminadas, puerto, 120s, bitacora, &final);
    return final;
}

void Hub::sincroniza() {
    // Two rounds, each alternating three passes of Norte and then three of Sur.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        pasada(norte, 3);
        pasada(sur, 3);
    }
}

}  // namespace vx::pruebas
