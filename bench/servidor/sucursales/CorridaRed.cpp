/*
 * Starts one run of the branch network and observes it. The constructor opens head office as
 * administrator and creates the replication user. It then starts the server process with limits
 * sized to the branch count and, only if the server is listening, prepares each branch: settings
 * in its database, the client's ini files and a headless client process. desiguales compares each
 * branch's catalogue with head office's. muestra, memoriaPicoServidorMiB, pasadas and errores read
 * the server's /proc status and the programs' output. termina, which the destructor also calls,
 * stops the clients before the server.
 */
#include "servidor/sucursales/CorridaRed.h"

#include <signal.h>

#include <fstream>
#include <sstream>

#include "db/ArchivoAjustes.h"
#include "support/AjustesServidorPrueba.h"
#include "support/CertificadoPrueba.h"
#include "support/Consultas.h"
#include "support/ServidorPruebas.h"

namespace vx::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A field of /proc/<pid>/status ("VmRSS:", "Threads:" ...), as a number.
double estado(int pid, const std::string& campo) {
    // Lines look like "VmRSS:   1234 kB"; stod skips the leading spaces and stops at the unit. A
    // missing file or field gives 0.
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(f, l);)
        if (l.rfind(campo, 0) == 0) return std::stod(l.substr(campo.size()));
    return 0;
}

bool esError(const std::string& linea) {
    // Either spelling anywhere in the line counts.
    return linea.find("Error") != std::string::npos || linea.find("error") != std::string::npos;
}

}  // namespace

CorridaRed::CorridaRed(RedSucursales& red) : red_(red) {
    abreComoAdministrador(oficina_, red.oficina());
    replica_ = std::make_unique<pruebas::UsuarioPrueba>(oficina_, RedSucursales::kUsuarioReplica, true);
    auto ajustes = pruebas::ajustesServidorPrueba(red.oficina(), RedSucursales::kAcceso);
    const int n = static_cast<int>(red.sucursales().size());
    // Every branch comes from loopback, all of them at once.
    ajustes.maxSesiones = n + 8;
    ajustes.maxPrevias = n + 8;
    ajustes.maxPorDireccion = n + 8;
    ajustes.opciones = {"ConfirmarTCP:S", "UsarAlm:N"};
    // Fifty client programs starting at once on a small machine may take
    // longer than the product's 10 s to greet.
    ajustes.plazoSaludo = std::chrono::seconds(60);
    servidor_ = std::make_unique<pruebas::ServidorProceso>(ajustes);
    // No branch is prepared when the server did not come up; inicio reports this.
    if (!servidor_->escuchando()) return;
    for (const auto& s : red.sucursales()) preparaSucursal(s);
}

CorridaRed::~CorridaRed() { termina(); }

bool CorridaRed::inicio() const { return servidor_->escuchando(); }

void CorridaRed::preparaSucursal(const SucursalRed& s) {
    sucursales_.push_back(std::make_unique<fb::Database>());
    fb::Database& db = *sucursales_.back();
    abreComoAdministrador(db, s.ruta);
    // This run's server: its port, and the test certificate of this process.
    fijaAjuste(db, "puerto", servidor_->puerto());
    fijaAjuste(db, "huella_servidor", pruebas::certificadoPrueba().huella);
    fs::create_directories(s.datos);
    // The ini is read before it is changed, so values already in it survive the rewrite.
    ArchivoAjustes ini(s.datos / "VexlorCliente.ini");
    ini.lee();  // keeps the access key the client moved here from the database
    ini.fija("vexlor_cliente", "conexion", "Bench");
    ini.fija("vexlor_cliente", "empresa", "empresa");
    ini.fijaReplica(replica_->nombre(), Secreto(replica_->password()));
    ini.escribe();
    const auto& servidor = pruebas::ServidorPruebas::actual();
    // Points the "Bench" connection named in VexlorCliente.ini at the test database server and at
    // the branch folder.
    std::ofstream(s.datos / "conexiones.ini") << "[Bench]\nservidor=" << servidor.host << "/" << servidor.puerto
                                              << "\ndirectorio=" << s.carpeta.string() << "/\n";
    // The client runs headless on the branch's data folder and writes its output to salida.txt,
    // which errores reads later.
    clientes_.push_back(std::make_unique<pruebas::ProgramaPrueba>(
        std::vector<std::string>{VEXLOR_CLIENTE_EXE, "--headless", "--dir", s.datos.string()}, s.datos / "salida.txt"));
}

std::vector<std::string> CorridaRed::desiguales(bool todas) {
    // The comparison is built on the first call, which reads head office's side; later calls only
    // refresh that side, because the load keeps changing it.
    if (!comparacion_) comparacion_ = std::make_unique<ComparacionCatalogo>(oficina_);
    else comparacion_->actualiza();
    std::vector<std::string> r;
    for (std::size_t i = 0; i < sucursales_.size(); ++i) {
        const auto d = comparacion_->diferencias(*sucursales_[i], todas);
        if (d.empty()) continue;
        // Index i matches red_.sucursales()[i] because preparaSucursal appended in that order; a
        // line reads like "Sucursal 3: articulos valores de precios".
        std::string texto = red_.sucursales()[i].nombre + ":";
        for (const auto& t : d) texto += " " + t;
        r.push_back(texto);
    }
    return r;
}

MuestraServidor CorridaRed::muestra() {
    const int pid = servidor_->programa().pid();
    MuestraServidor m;
    // /proc reports kB, so dividing by 1024 gives MiB.
    m.memoriaMiB = estado(pid, "VmRSS:") / 1024.0;
    m.hilos = static_cast<int>(estado(pid, "Threads:"));
    // Counts attachments that came through a network protocol, this connection excluded.
    m.conexionesBase = std::stoi(pruebas::filas(
        oficina_, "select count(*) from mon$attachments where mon$attachment_id <> current_connection"
                  " and mon$remote_protocol is not null"));
    return m;
}

// VmHWM is the process's peak resident size so far.
double CorridaRed::memoriaPicoServidorMiB() { return estado(servidor_->programa().pid(), "VmHWM:") / 1024.0; }

std::vector<double> CorridaRed::pasadas() const {
    std::vector<double> r;
    std::istringstream salida(servidor_->programa().salida());
    const std::string marca = "Fin de la pasada (";
    for (std::string l; std::getline(salida, l);)
        if (const auto p = l.find(marca); p != std::string::npos) r.push_back(std::stod(l.substr(p + marca.size())));
    return r;
}

std::vector<std::string> CorridaRed::errores() const {
    std::vector<std::string> r;
    // Each matching line gets its source as a prefix; clients are matched to branch names by
    // index.
    auto recoge = [&r](const std::string& quien, const std::string& salida) {
        std::istringstream s(salida);
        for (std::string l; std::getline(s, l);)
            if (esError(l)) r.push_back(quien + ": " + l);
    };
    recoge("servidor", servidor_->programa().salida());
    for (std::size_t i = 0; i < clientes_.size(); ++i) recoge(red_.sucursales()[i].nombre, clientes_[i]->salida());
    return r;
}

void CorridaRed::termina() {
    // All clients get SIGTERM first and are then waited for (up to 60 s each), so they shut down
    // in parallel.
    for (auto& c : clientes_) c->senal(SIGTERM);
    for (auto& c : clientes_) c->espera(60s);
    // Clearing clientes_ makes a second call, such as the destructor's, skip the clients.
    clientes_.clear();
    // The server is signalled after the clients, so it is still there while they shut down.
    if (servidor_ && servidor_->escuchando()) {
        servidor_->programa().senal(SIGTERM);
        servidor_->programa().espera(60s);
    }
}

}  // namespace vx::bench
