/*
 * Sets up a branch on a fresh test company. The company database gets registry rows, the branch
 * row and settings. An ERP configuration database goes in a System folder beside it, and a data
 * folder gets the settings file and connection list. The constructor switches the process-wide
 * data folder. The destructor clears the replication user and company path and restores whatever
 * folder was set before.
 */
#include "support/SucursalPrueba.h"

#include <fstream>

#include "core/Carpeta.h"
#include "db/ArchivoAjustes.h"
#include "db/Proceso.h"
#include "erp/Esquema.h"
#include "schema/VerificaBase.h"
#include "support/Consultas.h"

namespace vx::pruebas {
namespace {

namespace fs = std::filesystem;

// The folder of the company file on the test server's disk.
fs::path carpetaEmpresa(const std::string& ruta) { return fs::path(ruta.substr(ruta.find(':') + 1)).parent_path(); }

void creaConfiguracionErp(const fs::path& carpetaEmpresa) {
    const fs::path sistema = carpetaEmpresa / "System";
    fs::create_directories(sistema);
    // The database server creates Config.fdb here as its own user, which is why the folder gets
    // open permissions.
    fs::permissions(sistema, fs::perms::all);
    const auto& s = ServidorPruebas::actual();
    fb::Database config;
    config.fileName = s.ruta(sistema / "Config.fdb");
    auto parametros = s.parametrosAdministrador();
    // force_write=0 is used here as in BaseTemporal, only to speed up creation.
    parametros.push_back("force_write=0");
    config.fijaParametros(parametros);
    config.crea();
    erp::creaConfiguracion(config, {SucursalPrueba::kEmpresa});
}

// The value's parent: the root or the folder "Vexlor"/"Config_Cliente".
std::string padre(bool raiz) {
    // The subquery finds the Config_Cliente folder whose parent is the root-level folder the
    // constructor inserts. Both must therefore exist before the first ajuste that is not at the
    // root.
    return raiz ? "0"
                : "(select c.registro_id from orb_registro c join orb_registro v on v.registro_id = c.padre_id"
                  " where c.nombre = 'Config_Cliente' and v.nombre = 'Vexlor' and v.padre_id = 0)";
}

}  // namespace

SucursalPrueba::SucursalPrueba(int sucursal, const std::string& nombre, std::uint32_t semilla)
    : empresa_(NivelEmpresa::Captura, semilla), carpetaAnterior_(carpetaDatosFijada().value_or(std::filesystem::path())) {
    // The default warehouse key is kept as text and spliced into the branch insert below.
    almacen_ = filas(db(), "select almacen_id from almacenes where es_predet = 'S'");
    ejecuta(db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo, almacen_id) values (" +
                      std::to_string(sucursal) + ", '" + nombre + "', 'A', 'P', " + almacen_ + ")");
    // The settings folders are created before any ajuste, because its parent subquery needs them.
    ejecuta(db(), "insert into orb_registro (nombre, tipo, padre_id) values ('Vexlor', 'F', 0)");
    ejecuta(db(), "insert into orb_registro (nombre, tipo, padre_id) select 'Config_Cliente', 'F', registro_id"
                  " from orb_registro where nombre = 'Vexlor' and padre_id = 0");
    // The structure version and the branch number go at the registry root, not under the settings
    // folder.
    ajuste("Cliente_DB", esquema::kVersionEstructura, true);
    ajuste("Sucursal", std::to_string(sucursal), true);
    creaConfiguracionErp(carpetaEmpresa(ruta()));

    // The data folder is switched before ArchivoAjustes is created and written, and before the
    // connection list is written under datos().
    fijaCarpetaDatos(datos());
    const auto& s = ServidorPruebas::actual();
    ArchivoAjustes ini;
    ini.fija("vexlor_cliente", "conexion", kConexion);
    ini.fija("vexlor_cliente", "empresa", kEmpresa);
    ini.fijaReplica(s.usuario, Secreto(s.password));
    ini.escribe();
    // The ERP connection points at the test server by default; a test can rewrite it by calling
    // servidorConexion again.
    servidorConexion(s.host + "/" + std::to_string(s.puerto));
}

SucursalPrueba::~SucursalPrueba() {
    // Clears process-wide state that the code under test may have set, then restores the earlier
    // data folder.
    fijaUsuarioReplica({});
    fijaRutaEmpresa({});
    fijaCarpetaDatos(carpetaAnterior_);
}

void SucursalPrueba::ajuste(const std::string& nombre, const std::string& valor, bool raiz) {
    // The delete and the insert commit in separate transactions, so repeating a name still leaves
    // a single row.
    quitaAjuste(nombre, raiz);
    fb::Transaction t(db(), kEscritura);
    fb::Statement q(t);
    q.setSQL("insert into orb_registro (nombre, tipo, padre_id, valor) values (:n, 'V', " + padre(raiz) + ", :v)");
    q.param("n").setString(nombre);
    q.param("v").setString(valor);
    q.exec();
    t.commit();
}

void SucursalPrueba::quitaAjuste(const std::string& nombre, bool raiz) {
    fb::Transaction t(db(), kEscritura);
    fb::Statement q(t);
    q.setSQL("delete from orb_registro where nombre = :n and padre_id = " + padre(raiz));
    q.param("n").setString(nombre);
    q.exec();
    t.commit();
}

void SucursalPrueba::servidorConexion(const std::string& servidor) {
    std::ofstream f(datos() / "conexiones.ini");
    // ofstream truncates, so each call replaces the whole file. directorio is the company folder
    // with a trailing slash, such as /tmp/x/.
    f << "[" << kConexion << "]\nservidor=" << servidor << "\ndirectorio=" << carpetaEmpresa(ruta()).string() << "/\n";
}

}  // namespace vx::pruebas
