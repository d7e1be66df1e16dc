/*
 * Sets a branch up from the command line: it checks the given data, the access password from the
 * environment and the TLS fingerprint, then connects to the company database as its administrator.
 * In one transaction it registers the branch as principal and writes the server settings. Only
 * after that commit succeeds are the connection and branch files written, so a database failure
 * leaves the files as they were. It returns 2 for missing or invalid data, 1 when the database
 * step fails and 0 when done.
 */
#include "app/Configurar.h"

#include <cstdlib>

#include "app/configuracion/GuardaSucursal.h"
#include "core/Carpeta.h"
#include "db/ArchivoAjustes.h"
#include "db/Conexiones.h"
#include "db/Registro.h"
#include "db/Trdata.h"
#include "db/fb/Error.h"
#include "db/fb/Sentencia.h"
#include "engine/configuracion/PlanSucursales.h"
#include "link/tls/CertificadoTls.h"
#include "schema/InstalacionConsola.h"

namespace vx {
namespace {

// The same section name is used in conexiones.ini and in the branch file, so both name one
// connection.
constexpr const char* kConexion = "Vexlor";

void escribeArchivos(const ConfiguracionSucursal& c, const Secreto& acceso) {
    // The existing file is read before the two keys are set and it is written back.
    ArchivoAjustes conexiones(carpetaDatos() / "conexiones.ini");
    conexiones.lee();
    conexiones.fija(kConexion, "servidor", c.servidorFirebird);
    conexiones.fija(kConexion, "directorio", c.directorio);
    conexiones.escribe();
    escribeArchivoSucursal(kConexion, c.empresa, acceso);
}

// The branch is this database's only principal one, active, on its default
// warehouse (one it already has is kept).
void registraSucursal(fb::Transaction& t, const ConfiguracionSucursal& c) {
    // The "matching" clause makes a second run update the name and set the status back to 'A'
    // rather than add a row.
    fb::Statement q(t, "qSucursal");
    q.setSQL({"update or insert into orb_sync_sucursales (sucursal_id, nombre, estatus)",
              "values (:id, :nombre, 'A')", "matching (sucursal_id)"});
    q.param("id").setInt(c.sucursal);
    q.param("nombre").setString(c.nombreSucursal);
    q.exec();
    fb::Statement almacen(t, "qAlmacenPredeterminado");
    // The coalesce picks the warehouse the branch row already has, otherwise the first warehouse
    // marked as default, otherwise -1; a branch already on warehouse 4 stays on 4 even if another
    // is the default.
    almacen.setSQL({"select coalesce((select almacen_id from orb_sync_sucursales where sucursal_id = :id),",
                    "  (select first 1 almacen_id from almacenes where es_predet = 'S'), -1)", "from rdb$database"});
    almacen.param("id").setInt(c.sucursal);
    almacen.exec();
    configuracion::fijaPrincipal(t, c.sucursal, almacen.field(0u).asInt());
}

void escribeAjustes(fb::Transaction& t, const ConfiguracionSucursal& c) {
    RegistroEn registro(t);
    escribeDatosServidor(registro, {c.servidor, c.puerto, c.huellaServidor, c.sinTls}, c.sucursal);
    // An empty value skips the write, so the stored interval is left as it was.
    if (!c.segundos.empty()) registro.escribe(ajusteCliente("segundos"), c.segundos);
}

// TLS needs the server's fingerprint; without TLS there is nothing to pin.
bool enlaceValido(const ConfiguracionSucursal& c, Bitacora& log) {
    if (c.sinTls) {
        log.Log("<> TLS queda apagado: la conexión con el servidor no se cifra ni se autentica.");
        return true;
    }
    // A malformed fingerprint normalizes to an empty string, so only a usable one passes.
    if (!normalizaHuella(c.huellaServidor).empty()) return true;
    // An absent fingerprint and a malformed one get different messages.
    log.Log(c.huellaServidor.empty()
                ? "<> Falta la huella del certificado del servidor (--huella-servidor; la muestra VexlorServidor --huella)."
                : "<> La huella del servidor no es válida: se esperan 32 bytes en hexadecimal (AB:CD:...).");
    return false;
}

}  // namespace

int configuraSucursal(const ConfiguracionSucursal& c, Bitacora& log) {
    // A null result means the variable is not set; it is checked with the other required fields.
    const char* acceso = std::getenv("VEXLOR_PASSWORD_ACCESO");
    if (c.servidorFirebird.empty() || c.directorio.empty() || c.empresa.empty() || c.sucursal <= 0 ||
        c.nombreSucursal.empty() || c.servidor.empty() || !acceso) {
        log.Log("<> Faltan datos: servidor de Firebird, directorio, empresa, sucursal, su nombre, servidor de Vexlor"
                " y la clave de acceso (VEXLOR_PASSWORD_ACCESO).");
        return 2;
    }
    if (!enlaceValido(c, log)) return 2;
    TConn conexion;
    // The folder is non-empty here, so back() is valid; for "srv/3050" and "/datos" the result is
    // "srv/3050:/datos/", and a folder already ending in '/' gets no second one.
    conexion.DB = c.servidorFirebird + ":" + c.directorio + (c.directorio.back() == '/' ? "" : "/");
    // The password is asked only after the arguments passed their checks, so bad arguments never
    // prompt for it.
    const Secreto password = esquema::pideContrasenaAdministrador();
    Trdata dm;
    dm.fbDB.fileName = rutasEmpresa(conexion, c.empresa).empresa;
    dm.fbDB.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + c.usuario, "password=" + password.valor()});
    // Both writes share one transaction; an exception before commit reaches the catch, the branch
    // files are not written, and 1 is returned.
    try {
        dm.fbDB.connect();
        dm.TranUPD.start();
        registraSucursal(dm.TranUPD, c);
        escribeAjustes(dm.TranUPD, c);
        dm.TranUPD.commit();
    } catch (const std::exception& e) {
        log.Log("<> No fue posible configurar la sucursal en " + dm.fbDB.fileName + ": " + e.what());
        return 1;
    }
    // Reached only after the commit, which is why the files never point at a database that was not
    // set up.
    escribeArchivos(c, Secreto(acceso));
    log.Log("Sucursal " + std::to_string(c.sucursal) + " " + c.nombreSucursal + " configurada; servidor " +
            c.servidor + ":" + c.puerto);
    return 0;
}

}  // namespace vx
