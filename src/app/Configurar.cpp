#include "app/Configurar.h"

#include <cstdlib>

#include "core/Carpeta.h"
#include "db/ArchivoAjustes.h"
#include "db/Conexiones.h"
#include "db/Registro.h"
#include "db/Trdata.h"
#include "db/fb/Error.h"
#include "db/fb/Sentencia.h"
#include "link/tls/CertificadoTls.h"
#include "schema/InstalacionConsola.h"

namespace vx {
namespace {

constexpr const char* kConexion = "Vexlor";

void escribeArchivos(const ConfiguracionSucursal& c, const Secreto& acceso) {
    ArchivoAjustes conexiones(carpetaDatos() / "conexiones.ini");
    conexiones.lee();
    conexiones.fija(kConexion, "servidor", c.servidorFirebird);
    conexiones.fija(kConexion, "directorio", c.directorio);
    conexiones.escribe();
    ArchivoAjustes ini;
    ini.lee();
    ini.fija("vexlor_cliente", "conexion", kConexion);
    ini.fija("vexlor_cliente", "empresa", c.empresa);
    ini.fijaClaveAcceso(acceso);
    ini.escribe();
}

// The branch is this database's principal one, active, on its default warehouse.
void registraSucursal(fb::Transaction& t, const ConfiguracionSucursal& c) {
    fb::Statement q(t, "qSucursal");
    q.setSQL({"update or insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo, almacen_id)",
              "values (:id, :nombre, 'A', 'P', (select first 1 almacen_id from almacenes where es_predet = 'S'))",
              "matching (sucursal_id)"});
    q.param("id").setInt(c.sucursal);
    q.param("nombre").setString(c.nombreSucursal);
    q.exec();
}

void escribeAjustes(const ConfiguracionSucursal& c) {
    std::string valor = std::to_string(c.sucursal);
    RegistroGlobal("", "", "", "Sucursal", valor, false);
    valor = c.servidor;
    RegistroGlobal("", "Vexlor", "Config_Cliente", "servidor", valor, false);
    valor = c.puerto;
    RegistroGlobal("", "Vexlor", "Config_Cliente", "puerto", valor, false);
    if (!c.segundos.empty()) {
        valor = c.segundos;
        RegistroGlobal("", "Vexlor", "Config_Cliente", "segundos", valor, false);
    }
    // The access key lives in the settings file; no copy stays in the database.
    valor.clear();
    RegistroGlobal("", "Vexlor", "Config_Cliente", "Vexlor_password", valor, false);
    valor = c.sinTls ? "N" : "S";
    RegistroGlobal("", "Vexlor", "Config_Cliente", "tls", valor, false);
    valor = normalizaHuella(c.huellaServidor);
    RegistroGlobal("", "Vexlor", "Config_Cliente", "huella_servidor", valor, false);
}

// TLS needs the server's fingerprint; without TLS there is nothing to pin.
bool enlaceValido(const ConfiguracionSucursal& c, Bitacora& log) {
    if (c.sinTls) {
        log.Log("<> TLS queda apagado: la conexión con el servidor no se cifra ni se autentica.");
        return true;
    }
    if (!normalizaHuella(c.huellaServidor).empty()) return true;
    log.Log(c.huellaServidor.empty()
                ? "<> Falta la huella del certificado del servidor (--huella-servidor; la muestra VexlorServidor --huella)."
                : "<> La huella del servidor no es válida: se esperan 32 bytes en hexadecimal (AB:CD:...).");
    return false;
}

}  // namespace

int configuraSucursal(const ConfiguracionSucursal& c, Bitacora& log) {
    const char* acceso = std::getenv("VEXLOR_PASSWORD_ACCESO");
    if (c.servidorFirebird.empty() || c.directorio.empty() || c.empresa.empty() || c.sucursal <= 0 ||
        c.nombreSucursal.empty() || c.servidor.empty() || !acceso) {
        log.Log("<> Faltan datos: servidor de Firebird, directorio, empresa, sucursal, su nombre, servidor de Vexlor"
                " y la clave de acceso (VEXLOR_PASSWORD_ACCESO).");
        return 2;
    }
    if (!enlaceValido(c, log)) return 2;
    TConn conexion;
    conexion.DB = c.servidorFirebird + ":" + c.directorio + (c.directorio.back() == '/' ? "" : "/");
    const Secreto password = esquema::pideContrasenaAdministrador();
    Trdata dm;
    dm.fbDB.fileName = rutasEmpresa(conexion, c.empresa).empresa;
    dm.fbDB.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + c.usuario, "password=" + password.valor()});
    try {
        dm.fbDB.connect();
        instalaRegistroGlobal(&dm.fbDB);
        dm.TranUPD.start();
        registraSucursal(dm.TranUPD, c);
        escribeAjustes(c);
        dm.TranUPD.commit();
        instalaRegistroGlobal(nullptr);
    } catch (const std::exception& e) {
        instalaRegistroGlobal(nullptr);
        log.Log("<> No fue posible configurar la sucursal en " + dm.fbDB.fileName + ": " + e.what());
        return 1;
    }
    escribeArchivos(c, Secreto(acceso));
    log.Log("Sucursal " + std::to_string(c.sucursal) + " " + c.nombreSucursal + " configurada; servidor " +
            c.servidor + ":" + c.puerto);
    return 0;
}

}  // namespace vx
