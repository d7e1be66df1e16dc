/*
 * Carries out the command-line actions on head office's database: installing the structure and the
 * server's own user, connecting and checking the structure, registering a branch and issuing its
 * key, and resetting marks. Entry points return a process code. altaSucursal and reiniciaMarcas
 * return 2 for bad arguments and 1 when the database or key store fails. instalaServidor passes a
 * nonzero installer result through, else the certificate step's result.
 */
#include "servidor/InstalaServidor.h"

#include <ostream>
#include <stdexcept>

#include "core/Texto.h"
#include "db/Proceso.h"
#include "db/Trdata.h"
#include "db/fb/Sentencia.h"
#include "engine/TorbSQL.h"
#include "schema/AltaUsuarioReplica.h"
#include "schema/InstalacionConsola.h"
#include "servidor/CertificadoServidor.h"
#include "schema/VerificaBase.h"
#include "servidor/ClavesSucursales.h"

namespace vx::servidor {

namespace {

// The server's own user: created when missing (its password saved to the
// settings file when generated here), never changed when it exists.
void preparaUsuarioServidor(fb::Database& db, const AjustesServidor& ajustes, const std::filesystem::path& archivo,
                            const std::string& administrador, const Secreto& passwordAdministrador, Bitacora& log) {
    // The name is trimmed and uppercased, so " erp" and "ERP" name the same user.
    const std::string usuario = mayusculas(recorta(ajustes.usuarioBase));
    // As SYSDBA no user is created and no role is granted; only a warning is logged.
    if (usuario == "SYSDBA") {
        log.Log("<> El servidor trabaja como SYSDBA; se recomienda un usuario propio (--usuario-base).");
        return;
    }
    if (esquema::existeUsuario(db, usuario)) {
        // An existing user's password cannot be recovered here, so without a configured one the
        // install stops with instructions.
        if (ajustes.passwordBase.vacio())
            throw std::runtime_error("El usuario " + usuario + " ya existe en el servidor de Firebird y su contraseña"
                                     " no está en " + archivo.string() + ": guárdela con --guarda-config"
                                     " (VEXLOR_PASSWORD_BASE) o elija otro usuario con --usuario-base.");
        log.Log(" - El usuario del servidor " + usuario + " ya existe; se conserva su contraseña.");
    } else {
        // A fresh password is generated only when none is configured.
        const Secreto password = ajustes.passwordBase.vacio() ? esquema::nuevaContrasenaReplica() : ajustes.passwordBase;
        // The user is created on the server named in the database path, as the administrator, with
        // the password captured in the installer's first callback.
        esquema::creaUsuarioReplica(esquema::servidorDeRuta(ajustes.baseDatos), administrador, passwordAdministrador,
                                    usuario, password);
        // Only a generated password is written back. The file is read again first so its other
        // settings are kept.
        if (ajustes.passwordBase.vacio()) {
            AjustesServidor guardados = AjustesServidor::lee(archivo);
            guardados.usuarioBase = usuario;
            guardados.passwordBase = password;
            guardados.escribe(archivo);
        }
        log.Log(" - Se creó el usuario del servidor " + usuario);
    }
    // Reached both for an existing user and a newly created one, so either gets the role.
    esquema::otorgaRolErp(db, usuario);
}

}  // namespace

int instalaServidor(const AjustesServidor& ajustes, const std::filesystem::path& archivo,
                    const std::string& administrador, Bitacora& log) {
    Secreto passwordAdministrador;
    // The first callback adjusts the installer's structure settings. The second runs against the
    // opened database to prepare the server's user.
    const int r = esquema::instalaDesdeConsola(
        ajustes.baseDatos, administrador, log,
        [&](esquema::InstaladorEstructura& i) {
            i.creaUsuarioDeReplica = false;
            i.sello = "Server_DB";
            i.capturaCompleta = true;
            // preparaUsuarioServidor reads this captured password, so this callback must have run
            // before the second.
            passwordAdministrador = i.CPass;
        },
        [&](fb::Database& db) {
            preparaUsuarioServidor(db, ajustes, archivo, administrador, passwordAdministrador, log);
        });
    // The certificate is prepared only when the install returned 0.
    return r != 0 ? r : preparaCertificado(ajustes, log);
}

// Parameters are set before connect so the connection uses the server's user.
void conectaBaseServidor(const AjustesServidor& ajustes, fb::Database& db) {
    db.fileName = ajustes.baseDatos;
    db.fijaParametros(ajustes.parametrosBase());
    db.connect();
}

bool baseServidorLista(const AjustesServidor& ajustes, std::string& mensaje) {
    try {
        fb::Database db;
        conectaBaseServidor(ajustes, db);
        // The verifier returns 0 when the structure is ready. Its message is left in `mensaje`
        // otherwise.
        return esquema::VerificaBaseServidor(db, mensaje) == 0;
    } catch (const fb::Error& e) {
        mensaje = "No fue posible abrir la base de datos de la oficina central " + ajustes.baseDatos + ": " + e.what();
        return false;
    }
}

int altaSucursal(const AjustesServidor& ajustes, int id, const std::string& nombre, Bitacora& log,
                 std::ostream& salida) {
    // Example: id 0, or a name of only spaces, returns 2. The 50-character limit is checked on the
    // untrimmed name.
    if (id <= 0 || recorta(nombre).empty() || nombre.size() > 50) {
        log.Log("<> La sucursal necesita un id mayor que cero y un nombre de hasta 50 caracteres.");
        return 2;
    }
    // The structure is verified on its own connection before the write connection is opened.
    if (std::string mensaje; !baseServidorLista(ajustes, mensaje)) {
        log.Log("<> " + mensaje);
        return 1;
    }
    Trdata dm;
    try {
        conectaBaseServidor(ajustes, dm.fbDB);
        dm.TranUPD.start();
        fb::Statement q(dm.TranUPD, "qAlta");
        // An existing id is renamed and set back to 'A'; a new id is inserted.
        q.setSQL({"update or insert into orb_sync_sucursales (sucursal_id, nombre, estatus)",
                  "values (:id, :nombre, 'A')", "matching (sucursal_id)"});
        q.param("id").setInt(id);
        q.param("nombre").setString(recorta(nombre));
        q.exec();
        q.close();
        // The row is committed before the key is issued. If issuing fails, the branch stays
        // registered and 1 is returned.
        dm.TranUPD.commit();
    } catch (const std::exception& e) {
        log.Log("<> No fue posible registrar la sucursal: " + std::string(e.what()));
        return 1;
    }
    log.Log("Sucursal " + std::to_string(id) + " " + recorta(nombre) + " registrada en el servidor.");
    try {
        // The key value goes only to `salida`; the log records just that a key was issued.
        const Secreto clave = ClavesSucursales(ajustes.archivoClaves).emite(id);
        log.Log("Se emitió una clave de acceso nueva para la sucursal " + std::to_string(id) + ".");
        salida << "Clave de acceso de la sucursal " << id << " (se muestra una sola vez; configúrela en la sucursal"
               << " con VEXLOR_PASSWORD_ACCESO y --configurar):\n"
               << clave.valor() << "\n";
    } catch (const std::exception& e) {
        log.Log("<> No fue posible emitir la clave de acceso de la sucursal: " + std::string(e.what()));
        return 1;
    }
    return 0;
}

int reiniciaMarcas(const AjustesServidor& ajustes, int sucursal, const std::string& tabla, Bitacora& log) {
    if (sucursal <= 0) {
        log.Log("<> Indique el id de la sucursal (mayor que cero).");
        return 2;
    }
    Trdata dm;
    try {
        conectaBaseServidor(ajustes, dm.fbDB);
        TorbSQL sql(dm.fbDB, nullptr, nullptr, nullptr);
        sql.fThisLog = &log;
        // A negative result from the reset, such as an unknown table, returns 2.
        return sql.reiniciaMarcas(sucursal, tabla) < 0 ? 2 : 0;
    } catch (const std::exception& e) {
        log.Log("<> No fue posible reiniciar las marcas: " + std::string(e.what()));
        return 1;
    }
}

}  // namespace vx::servidor
