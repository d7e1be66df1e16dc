/*
 * Builds company template databases once, shares them across test processes and gives each test a
 * private copy. huella names a template by level, seed and a hash of every script and generated
 * text that goes into it. plantillaEmpresa builds a missing one under a cross-process lock.
 * EmpresaPrueba copies the result into its own temporary folder and connects as administrator.
 */
#include "support/EmpresaPrueba.h"

#include <unistd.h>

#include "erp/Esquema.h"
#include "schema/CatalogoTablas.h"
#include "schema/Estructura.h"
#include "schema/Sucursales.h"
#include "schema/captura/DisparadoresCaptura.h"
#include "schema/datos/DatosReplicacion.h"
#include "support/Candado.h"
#include "support/UsuarioPrueba.h"
#include "vx_erp_textos.h"
#include "vx_schema_textos.h"

namespace vx::pruebas {
namespace {

namespace fs = std::filesystem;

// What the templates are made of besides the scripts; change it whenever the
// preparation below changes.
constexpr std::string_view kReceta = "empresa+estructura+migracion-sucursales/2";

// Templates are shared by every test process (each test runs in a process of
// its own) and named by what makes them, so a changed script makes a new one.
std::string huella(NivelEmpresa nivel, std::uint32_t semilla) {
    // A 64-bit xor-then-multiply hash over each byte of every text mixed in, in order; mixing the
    // same texts in another order gives another name and so another template.
    std::uint64_t h = 1469598103934665603ULL;
    auto mezcla = [&](std::string_view s) {
        for (const unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    };
    mezcla(kReceta);
    for (const auto n : vx::erp::textos::nombres()) mezcla(vx::erp::textos::texto(n));
    // Relies on NivelEmpresa's order: each level hashes everything the levels below it hash, plus
    // its own texts.
    if (nivel >= NivelEmpresa::Estructura)
        for (const auto n : textos_esquema::nombres()) mezcla(textos_esquema::texto(n));
    if (nivel >= NivelEmpresa::Captura) {
        // What the installer generates rather than reads.
        mezcla(esquema::guionCaptura(kUsuarioReplicaPruebas));
        for (const auto& t : esquema::tablasReplicadas()) {
            // A missing orden is hashed as -1.
            mezcla(std::to_string(t.id) + "|" + std::to_string(t.orden.value_or(-1)) + "|" + t.mostrar + t.tipo);
            for (const auto campo : {t.nombre, t.grupo, t.grupo2, t.descripcion}) mezcla(campo);
        }
    }
    // Example: level Captura (2) with seed 0 gives "2-0-" followed by the hash in decimal.
    return std::to_string(static_cast<int>(nivel)) + "-" + std::to_string(semilla) + "-" + std::to_string(h);
}

void creaCaptura(fb::Database& db) {
    esquema::creaProcedimientos(db, kUsuarioReplicaPruebas);
    esquema::creaImptoPagoCargo(db);
    esquema::creaDisparadoresCaptura(db, {.usuarioReplica = kUsuarioReplicaPruebas, .todasActivas = true, .aviso = {}});
    esquema::insertaDatos(db);
}

}  // namespace

fs::path plantillaEmpresa(NivelEmpresa nivel, std::uint32_t semilla) {
    const fs::path carpeta = carpetaCompartida();
    const fs::path archivo = carpeta / ("empresa-" + huella(nivel, semilla) + ".fdb");
    // The lock is held across the existence check and the whole build, so processes asking for the
    // same template at the same time build it only once.
    Candado candado(carpeta / "candado");
    if (fs::exists(archivo)) return archivo;
    // Built under a per-process name and renamed only when finished, so the final name never
    // points at a half-built file.
    const fs::path nuevo = carpeta / ("nueva-" + std::to_string(::getpid()) + ".fdb");
    const auto& s = ServidorPruebas::actual();
    fb::Database db;
    db.fileName = s.ruta(nuevo);
    db.fijaParametros(s.parametrosAdministrador());
    db.crea("ISO8859_1");
    erp::OpcionesEmpresa opciones;
    opciones.semilla = semilla;
    erp::creaEmpresa(db, opciones);
    if (nivel >= NivelEmpresa::Estructura) {
        esquema::creaTablas(db);
        // The branch migration runs only when the new tables lack the branch type.
        if (esquema::faltaTipoSucursal(db)) esquema::migraSucursales(db);
    }
    if (nivel >= NivelEmpresa::Captura) creaCaptura(db);
    db.disconnect();
    fs::rename(nuevo, archivo);
    return archivo;
}

fs::path carpetaCompartida() {
    const fs::path carpeta = fs::temp_directory_path() / ("vexlor-plantillas-" + std::to_string(::getuid()));
    fs::create_directories(carpeta);
    fs::permissions(carpeta, fs::perms::all);  // the server writes here as its own user
    return carpeta;
}

EmpresaPrueba::EmpresaPrueba(NivelEmpresa nivel, std::uint32_t semilla) : db_(std::make_unique<fb::Database>()) {
    const auto origen = plantillaEmpresa(nivel, semilla);
    const auto destino = carpeta_.ruta() / "empresa.fdb";
    fs::copy_file(origen, destino);
    // Read and write for every class of user, so the server process can open the copy as well as
    // this user.
    fs::permissions(destino, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    const auto& s = ServidorPruebas::actual();
    ruta_ = s.ruta(destino);
    db_->fileName = ruta_;
    db_->fijaParametros(s.parametrosAdministrador());
    db_->connect();
}

EmpresaPrueba::~EmpresaPrueba() { db_->disconnect(); }

}  // namespace vx::pruebas
