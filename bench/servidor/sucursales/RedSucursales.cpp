/*
 * Builds the benchmark's branch network on disk and supplies connections to it. The constructor
 * only works out names and paths. construye copies the head office template, fills it with demo
 * data and registers each branch, then calls construyeSucursal. That copies a per-seed model,
 * which modelo makes once, and registers the branch in its own database. abreComoAdministrador and
 * fijaAjuste are shared helpers for connecting and for writing client settings into orb_registro.
 * lista and marcaLista use a marker file so a built network can be reused, and copia clones the
 * whole folder for a run.
 */
#include "servidor/sucursales/RedSucursales.h"

#include <fstream>

#include "db/ContrasenaServidor.h"
#include "db/Proceso.h"
#include "erp/Demo.h"
#include "erp/Esquema.h"
#include "schema/VerificaBase.h"
#include "schema/captura/DisparadoresCaptura.h"
#include "schema/datos/DatosReplicacion.h"
#include "schema/Estructura.h"
#include "support/AjustesServidorPrueba.h"
#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"

namespace vx::bench {
namespace {

namespace fs = std::filesystem;
using pruebas::ejecuta;
using pruebas::ServidorPruebas;

// Read and write for owner, group and others, no execute, so the test server's own user can write
// the database files.
constexpr auto kLecturaEscritura = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;

// A copy of the template that the test server (its own user) may write.
void copiaPlantilla(const fs::path& origen, const fs::path& destino) {
    fs::create_directories(destino.parent_path());
    // The parent folder gets full permissions so the server's user can enter and create files in
    // it.
    fs::permissions(destino.parent_path(), fs::perms::all);
    fs::copy_file(origen, destino, fs::copy_options::overwrite_existing);
    fs::permissions(destino, kLecturaEscritura);
}

// A copy of a folder of databases that the test server (its own user) may write.
void copiaCarpeta(const fs::path& origen, const fs::path& destino) {
    // overwrite_existing lets a copy land on an earlier one. Permissions are then reset on every
    // entry, because copied files keep the source's mode.
    fs::copy(origen, destino, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const auto& e : fs::recursive_directory_iterator(destino))
        fs::permissions(e.path(), e.is_directory() ? fs::perms::all : kLecturaEscritura);
    fs::permissions(destino, fs::perms::all);
}

// The replication structure with the capture triggers of the bench's replication user.
void creaEstructura(fb::Database& db) {
    // The bench's replication user is passed to the procedures and capture triggers, and at the
    // end it is granted the ERP role.
    esquema::creaProcedimientos(db, RedSucursales::kUsuarioReplica);
    esquema::creaImptoPagoCargo(db);
    esquema::creaDisparadoresCaptura(db, {.usuarioReplica = RedSucursales::kUsuarioReplica, .todasActivas = true, .aviso = {}});
    esquema::insertaDatos(db);
    ejecuta(db, std::string("grant ") + kRolErp + " to " + RedSucursales::kUsuarioReplica);
}

}  // namespace

void abreComoAdministrador(fb::Database& db, const std::string& ruta) {
    db.fileName = ruta;
    db.fijaParametros(ServidorPruebas::actual().parametrosAdministrador());
    db.connect();
}

void fijaAjuste(fb::Database& db, const std::string& nombre, const std::string& valor, bool raiz) {
    // Without raiz the parent is the Config_Cliente folder under the root-level Vexlor folder,
    // found by subquery, so those folders must exist first (modelo makes them).
    const std::string padre = raiz ? "0"
                                   : "(select c.registro_id from orb_registro c join orb_registro v on v.registro_id ="
                                     " c.padre_id where c.nombre = 'Config_Cliente' and v.nombre = 'Vexlor' and"
                                     " v.padre_id = 0)";
    fb::Transaction t(db, pruebas::kEscritura);
    fb::Statement q(t);
    // matching (nombre, padre_id) makes a repeated call replace the value instead of adding a row.
    q.setSQL("update or insert into orb_registro (nombre, tipo, padre_id, valor) values (:n, 'V', " + padre +
             ", :v) matching (nombre, padre_id)");
    q.param("n").setString(nombre);
    q.param("v").setString(valor);
    q.exec();
    t.commit();
}

RedSucursales::RedSucursales(fs::path carpeta, int n) : carpeta_(std::move(carpeta)) {
    const auto& s = ServidorPruebas::actual();
    oficina_ = s.ruta(carpeta_ / "oficina" / "oficina.fdb");
    // Ids start at 2: with n = 3 the branches are 2, 3 and 4, in folders s2 to s4, named "Sucursal
    // 2" to "Sucursal 4".
    for (int i = 0; i < n; ++i) {
        SucursalRed r;
        r.id = i + 2;  // 1 is head office's own
        r.nombre = "Sucursal " + std::to_string(r.id);
        r.carpeta = carpeta_ / ("s" + std::to_string(r.id));
        r.ruta = s.ruta(r.carpeta / "empresa.fdb");
        r.datos = r.carpeta / "datos";
        sucursales_.push_back(std::move(r));
    }
}

// The lista marker, written by marcaLista, tells a later run that the cached network is built and
// in step; copia drops it from the copy.
bool RedSucursales::lista() const { return fs::exists(carpeta_ / "lista"); }

void RedSucursales::marcaLista() const { std::ofstream(carpeta_ / "lista") << "en sincronía\n"; }

void RedSucursales::construye(int articulosDemo) const {
    // Head office starts from the Captura-level template with seed 0, while branches come from
    // modelo with seeds 1 and 2.
    copiaPlantilla(pruebas::plantillaEmpresa(pruebas::NivelEmpresa::Captura, 0), carpeta_ / "oficina" / "oficina.fdb");
    fb::Database oficina;
    abreComoAdministrador(oficina, oficina_);
    erp::OpcionesDemo demo;
    demo.articulos = static_cast<std::size_t>(articulosDemo);
    erp::generaDemo(oficina, demo);
    pruebas::estampaOficina(oficina);
    for (const auto& s : sucursales_) {
        // Each branch is registered at head office with the same id and name that
        // construyeSucursal writes into the branch's own database.
        ejecuta(oficina, "insert into orb_sync_sucursales (sucursal_id, nombre, estatus) values (" +
                             std::to_string(s.id) + ", '" + s.nombre + "', 'A')");
        construyeSucursal(s);
    }
}

// What every branch of a seed starts from: the company with the replication
// structure of the bench's replication user, and the ERP's configuration
// database beside it. Made once per seed; each branch copies it.
fs::path RedSucursales::modelo(std::uint32_t semilla) const {
    const fs::path carpeta = carpeta_ / ("modelo-" + std::to_string(semilla));
    // The listo marker lets every later branch with this seed copy the finished folder instead of
    // building it again.
    if (fs::exists(carpeta / "listo")) return carpeta;
    copiaPlantilla(pruebas::plantillaEmpresa(pruebas::NivelEmpresa::Estructura, semilla), carpeta / "empresa.fdb");
    fb::Database db;
    abreComoAdministrador(db, ServidorPruebas::actual().ruta(carpeta / "empresa.fdb"));
    creaEstructura(db);
    // Creates the Vexlor root folder and its Config_Cliente child before the fijaAjuste calls
    // below that default to that parent.
    ejecuta(db, "insert into orb_registro (nombre, tipo, padre_id) values ('Vexlor', 'F', 0)");
    ejecuta(db, "insert into orb_registro (nombre, tipo, padre_id) select 'Config_Cliente', 'F', registro_id"
                " from orb_registro where nombre = 'Vexlor' and padre_id = 0");
    // Cliente_DB goes at the root, with raiz.
    fijaAjuste(db, "Cliente_DB", esquema::kVersionEstructura, true);
    fijaAjuste(db, "servidor", "127.0.0.1");
    fijaAjuste(db, "segundos", "10");
    fijaAjuste(db, "Vexlor_password", CifraContrasena(Secreto(kAcceso)));
    db.disconnect();

    const fs::path sistema = carpeta / "System";
    fs::create_directories(sistema);
    fs::permissions(sistema, fs::perms::all);
    fb::Database config;
    auto parametros = ServidorPruebas::actual().parametrosAdministrador();
    // Config.fdb is created with forced writes off.
    parametros.push_back("force_write=0");
    config.fileName = ServidorPruebas::actual().ruta(sistema / "Config.fdb");
    config.fijaParametros(parametros);
    config.crea();
    erp::creaConfiguracion(config, {"empresa"});
    config.disconnect();
    // Written last, so the marker exists only after every step above has finished.
    std::ofstream(carpeta / "listo") << "modelo\n";
    return carpeta;
}

// A branch as the client program finds it: neighbouring branches have
// different seeds, so their ids differ.
void RedSucursales::construyeSucursal(const SucursalRed& s) const {
    // Seeds alternate by id: id 2 gives 1 + 0 = model 1 and id 3 gives 1 + 1 = model 2, so
    // neighbouring branches have different ids.
    copiaCarpeta(modelo(1 + static_cast<std::uint32_t>(s.id % 2)), s.carpeta);
    // The model's listo marker does not belong in a branch.
    fs::remove(s.carpeta / "listo");
    fb::Database db;
    abreComoAdministrador(db, s.ruta);
    // The branch's own register row has tipo 'P' and its default warehouse; first 1 keeps the
    // subquery to one row.
    ejecuta(db, "insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo, almacen_id) values (" +
                    std::to_string(s.id) + ", '" + s.nombre +
                    "', 'A', 'P', (select first 1 almacen_id from almacenes where es_predet = 'S'))");
    // Sucursal is written at the root level as the branch id.
    fijaAjuste(db, "Sucursal", std::to_string(s.id), true);
}

RedSucursales RedSucursales::copia(const fs::path& destino) const {
    copiaCarpeta(carpeta_, destino);
    fs::remove(destino / "lista");
    // Built on the copied folder, so the returned network's paths point at the copied files, with
    // the same branch count.
    return RedSucursales(destino, static_cast<int>(sucursales_.size()));
}

}  // namespace vx::bench
