/*
 * Creates or upgrades the replication structure as one ordered run. actualizaDB checks the
 * target's stamps and then runs each step in turn: tables, branches, indexes, procedures, the CxC
 * procedure, guards, grants, capture triggers, queue numbering, duplicate cleanup, seed data and
 * optionally the replication user. The structure version is stamped last. Each step reports
 * through rLog. A step that must stop logs why, clears Continua and throws Detenido, which
 * actualizaDB turns into false. Scripts and guards run on ConexionPropia attachments of their own;
 * the data steps run on db_.
 */
#include "schema/Instalador.h"

#include <stdexcept>

#include "core/Avisos.h"
#include "core/Texto.h"
#include "db/ArchivoAjustes.h"
#include "db/Guion.h"
#include "db/Proceso.h"
#include "db/Util.h"
#include "db/fb/Sentencia.h"
#include "schema/AltaUsuarioReplica.h"
#include "schema/ConexionPropia.h"
#include "schema/Estructura.h"
#include "schema/Guardas.h"
#include "schema/ObjetosFaltantes.h"
#include "schema/ObjetosEnUso.h"
#include "schema/Sucursales.h"
#include "schema/UsuarioReplica.h"
#include "schema/VerificaBase.h"
#include "schema/captura/DisparadoresCaptura.h"
#include "schema/datos/DatosReplicacion.h"

namespace vx::esquema {
namespace {

// Write transactions that read committed data and fail at once on a lock (nowait) instead of
// waiting.
const std::vector<std::string> kEscritura = {"write", "nowait", "read_committed", "rec_version"};

// An error that stopped a step and has been reported.
struct Detenido {};

}  // namespace

InstaladorEstructura::InstaladorEstructura(fb::Database& db) : db_(db) {}

// Every message goes through rLog; when none is set, messages are dropped.
void InstaladorEstructura::log(const std::string& texto) {
    if (rLog) rLog(texto);
}

// Logs who holds the object the statement touches and clears Continua; each caller still throws
// Detenido itself to leave its step.
void InstaladorEstructura::bloqueado(const std::string& sentencia, const fb::Error& e) {
    log(reporteObjetosEnUso(db_, sentencia, e));
    Continua = false;
}

// A statement that fails is skipped (an existing object silently, anything
// else with its line in the log); a lock stops the upgrade with the report.
void InstaladorEstructura::guion(std::string_view nombre) { guion(nombre, textoGuion(nombre)); }

void InstaladorEstructura::guion(std::string_view nombre, std::string_view texto) {
    // The script runs on an attachment opened here and closed on return, so db_ itself never runs
    // the DDL.
    ConexionPropia propia(db_);
    EjecutorGuion ejecutor(propia.db());
    std::string bloqueo;
    // Returning true skips the failed statement. Returning false lets the failure end ejecuta and
    // reach the catch below, with the locked statement's text kept in bloqueo.
    ejecutor.ignora = [&](const fb::Error& e, const SentenciaGuion& s) {
        if (esObjetoExistente(e)) return true;
        if (esConflictoBloqueo(e)) {
            bloqueo = s.texto;
            return false;
        }
        log("<> " + std::string(nombre) + ", línea " + std::to_string(s.linea) + ": " + e.what());
        return true;
    };
    try {
        ejecutor.ejecuta(texto);
    } catch (const fb::Error& e) {
        // The report names the locked statement by its first line in capitals, so "alter table x"
        // on its own line is reported as "ALTER TABLE X". Any other failure that escapes is only
        // logged.
        if (!bloqueo.empty()) bloqueado(mayusculas(divideLineas(bloqueo).front()), e);
        else log(e.what());
        Continua = false;
        throw Detenido{};
    }
}

void InstaladorEstructura::creaTablas() {
    log(" -> Creando las tablas...");
    guion(kTablas);
    log("    Tablas listas.");
}

void InstaladorEstructura::actualizaSucursales() {
    // The branch migration runs only when faltaTipoSucursal reports it, while the main branch is
    // set on every run.
    if (faltaTipoSucursal(db_)) {
        log(" -> Actualizando las sucursales.");
        migraSucursales(db_);
        log("   Listo");
    }
    log(" -> Actualizando la sucursal principal.");
    fijaSucursalPrincipal(db_);
    log("    Sucursales listas.");
}

void InstaladorEstructura::creaIndices() {
    log(" -> Creando índices para las tablas.");
    guion(kIndices);
    log("    Indices listos.");
}

// Each procedure and trigger on its own: one that refers to an ERP object an
// older ERP version lacks is skipped and reported, and the rest install. Only
// the objects every capture needs stop the upgrade when missing.
void InstaladorEstructura::creaProcedimientos() {
    log(" -> Creando procedimientos almacenados.");
    // Table triggers go first. The procedures script follows, with the configured replication
    // user's name applied through conUsuarioReplica.
    guion(kDisparadoresTablas);
    guion(kProcedimientos, conUsuarioReplica(textoGuion(kProcedimientos), usuarioReplica().nombre));
    // Statements that failed were logged and skipped, so the essential objects are checked
    // afterwards. Only their absence stops the upgrade.
    const std::vector<std::string> faltan = objetosFaltantes(db_, objetosEsenciales());
    if (faltan.empty()) return;
    log("<> No se instalaron objetos que la replicación necesita: " + unidos(faltan));
    Continua = false;
    throw Detenido{};
}

void InstaladorEstructura::procedimientoCxC() {
    try {
        // The log line appears only when the procedure was replaced; a procedure left in place
        // gets its guards in insertaGuardas.
        if (creaImptoPagoCargo(db_)) log(" -> Procedimientos de CxC.");
    } catch (const fb::Error& e) {
        // A lock here gets a plain message asking to close the other programs, not the
        // objects-in-use report.
        if (esConflictoBloqueo(e)) {
            log("No fue posible actualizar la base de datos porque hay usuarios conectados");
            log("Cierre todos los sistemas e intente de nuevo");
        } else {
            log(e.what());
        }
        Continua = false;
        throw Detenido{};
    }
}

void InstaladorEstructura::insertaGuardas() {
    log(" - Actualizando los triggers de Microsip.");
    const std::string usuario = usuarioReplica().nombre;
    // One attachment serves every guard. The first failure stops both the loop and the upgrade,
    // and the guards already applied stay.
    ConexionPropia propia(db_);
    for (const Guarda& g : guardas()) {
        // linea must outlive the aplicaGuarda call, because the Guarda built below points into it.
        const std::string linea = conUsuarioReplica(g.linea, usuario);
        try {
            aplicaGuarda(propia.db(), {g.objeto, g.procedimiento, g.marca, linea.c_str()});
        } catch (const fb::Error& e) {
            // A failed metadata update is reported like a lock, with the objects-in-use report for
            // the procedure or trigger.
            if (esConflictoBloqueo(e) || e.tiene(fb::codigo::kSinActualizarMeta))
                bloqueado(std::string(g.procedimiento ? "PROCEDURE " : "TRIGGER ") + g.objeto, e);
            else
                log(std::string("[") + g.objeto + "]\r\n" + e.what());
            Continua = false;
            throw Detenido{};
        }
    }
}

void InstaladorEstructura::generaPermisos() {
    log("    Procedimientos listos.");
    log(" -> Generando permisos.");
    guion(kPermisos);
    // Every sequence of the ERP and of the structure, to the ERP's role.
    try {
        fb::Transaction t(db_, kEscritura);
        fb::Statement q(t, "qGeneradores");
        // Only non-system sequences whose names start with GEN. The names are read and their
        // transaction committed before any grant runs.
        q.setSQL({"select rdb$generator_name", "from rdb$generators", "where rdb$system_flag is distinct from 1",
                  "  and rdb$generator_name starting with 'GEN'"});
        std::vector<std::string> nombres;
        for (q.exec(); !q.eof(); q.next()) nombres.push_back(recorta(q.field(0u).asString()));
        t.commit();
        for (const auto& n : nombres) db_.ejecutaDirecto("grant usage on sequence " + citaIdentificador(n) + " to usuario_microsip");
    } catch (const fb::Error&) {
        // A sequence that cannot be granted is left as it is.
    }
    log(" - Permisos listos.");
}

void InstaladorEstructura::creaDisparadores() {
    log(" -> Creando triggers.");
    OpcionesCaptura opciones;
    opciones.usuarioReplica = usuarioReplica().nombre;
    opciones.aviso = [this](const std::string& texto) { log(texto); };
    // capturaCompleta decides whether every capture trigger is created active.
    opciones.todasActivas = capturaCompleta;
    try {
        creaDisparadoresCaptura(db_, opciones);
    } catch (const fb::Error& e) {
        // Any failure here is reported as objects in use and is also shown in an error dialog.
        const std::string reporte = reporteObjetosEnUso(db_, "TRIGGER", e);
        log(reporte);
        muestraAviso("Error de concurrencia", reporte, IconoAviso::Error);
        Continua = false;
        throw Detenido{};
    }
    log("    Triggers listos.");
}

// Gives each queued row without an order number one from gen_vx_sync_orden, in orb_sync_id order.
// It then fills each table's null max_vexlor with the highest order among its rows up to max_cons.
// Example: rows 99 and 100 of a table with max_cons 100, numbered 7 and 8, give 8; no rows give 0.
void InstaladorEstructura::numeraCola() {
    log(" -> Guardando datos.");
    // Both updates share one transaction. A failure rolls both back and is logged, and the upgrade
    // goes on.
    fb::Transaction t(db_, kEscritura);
    try {
        fb::Statement q(t, "qNumera");
        q.setSQL({"update orb_sync_id", "set vexlor_orden=gen_id(gen_vx_sync_orden,1)",
                  "where vexlor_orden is null or vexlor_orden=0", "order by orb_sync_id"});
        q.exec();
        q.setSQL({"update orb_sync_tmax m",
                  "set max_vexlor = coalesce((select max(x.vexlor_orden) from orb_sync_id x",
                  "  where x.tabla_id = m.tabla_id and x.orb_sync_id <= m.max_cons), 0)",
                  "where max_vexlor is null"});
        q.exec();
        t.commit();
    } catch (const fb::Error& e) {
        t.rollback();
        log(std::string("Fix 2:\r") + e.what());
    }
}

// Additional data kept twice for one owner: the oldest copy goes, and only
// its own queued changes with it.
void InstaladorEstructura::quitaDatosAdicionalesDuplicados() {
    fb::Transaction t(db_, kEscritura);
    try {
        fb::Statement q(t, "qDuplicados");
        // Takes the lowest id of each owner (nom_tabla, elem_id, tipo_reg) that has more than one
        // row: ids 10 and 14 for one owner delete 10.
        q.setSQL({"select min(datos_adicionales_id)", "from datos_adicionales", "group by nom_tabla, elem_id, tipo_reg",
                  "having count(*) > 1"});
        std::vector<std::int64_t> ids;
        for (q.exec(); !q.eof(); q.next()) ids.push_back(q.field(0u).asInt64());
        // The cursor is closed before the deletes run in the same transaction.
        q.close();
        fb::Statement borra(t, "qBorraDuplicado");
        borra.setSQL("delete from datos_adicionales where datos_adicionales_id = :id");
        fb::Statement cola(t, "qBorraCola");
        // Only queued rows of table 63 that carry the deleted id are removed.
        cola.setSQL("delete from orb_sync_id where tabla_id = 63 and id = :id");
        for (const auto id : ids) {
            borra.param("id").setInt64(id);
            borra.exec();
            cola.param("id").setInt64(id);
            cola.exec();
        }
        log("   Datos listos.");
        t.commit();
    } catch (const fb::Error& e) {
        // Nothing is deleted when any statement fails; the failure is logged and the upgrade goes
        // on.
        t.rollback();
        log(std::string("Fix 2:\r") + e.what());
    }
}

void InstaladorEstructura::insertaDatos() {
    try {
        esquema::insertaDatos(db_, [this](const std::string& texto) { log(texto); });
    } catch (const fb::Error& e) {
        // A lock while seeding is reported against ORB_SYNC_TABLAS.
        if (esConflictoBloqueo(e)) bloqueado("TABLE ORB_SYNC_TABLAS", e);
        else log(e.what());
        Continua = false;
        throw Detenido{};
    }
    log(" - Se insertaron los datos.");
}

// The replication user exists once per database server, shared by every
// company there: created when missing, with the configured password or a new
// strong one kept in the settings file (mode 0600); when it exists, its
// password is kept unless a new one is asked for, and the configured one must
// open the database. Not knowing it stops the upgrade with what to do.
void InstaladorEstructura::creaUsuario() {
    try {
        // Only UsuarioSinContrasena stops the upgrade. Any other failure is logged and sets
        // faltaUsuario, and the version is still stamped.
        const ResultadoUsuario r = preparaUsuarioReplica(db_, CPass, nuevaContrasenaReplica);
        log(r == ResultadoUsuario::Creado       ? " - Se creó el usuario de Vexlor"
            : r == ResultadoUsuario::Actualizado ? " - Se cambió la contraseña del usuario de Vexlor"
                                                 : " - El usuario de Vexlor ya existe; conserva su contraseña");
    } catch (const UsuarioSinContrasena& e) {
        log(std::string("<> ") + e.what());
        Continua = false;
        throw Detenido{};
    } catch (const std::exception& e) {
        log(std::string("Error al crear el usuario de Vexlor:\r") + e.what());
        faltaUsuario = true;
    }
}

void InstaladorEstructura::estampaVersion() {
    // Updates the root record (padre_id 0) named by sello, or inserts one of type V. Both
    // statements bind val, so it is set after either branch.
    fb::Transaction t(db_, kEscritura);
    fb::Statement q(t, "qEstampa");
    q.setSQL("select registro_id from orb_registro where nombre = :nom and padre_id = 0");
    q.param("nom").setString(sello);
    q.exec();
    if (q.eof()) {
        q.setSQL({"INSERT INTO orb_registro", "(registro_id, nombre, tipo, padre_id, valor)",
                  "VALUES (-1, :nom, :tp, :pad_id, :val)"});
        q.param("nom").setString(sello);
        q.param("tp").setString("V");
        q.param("pad_id").setInt(0);
    } else {
        const int id = q.field(0u).asInt();
        q.setSQL({"UPDATE orb_registro", "SET valor = :val", "WHERE registro_id = :reg_id"});
        q.param("reg_id").setInt(id);
    }
    q.param("val").setString(kVersionEstructura);
    q.exec();
    t.commit();
}

// A branch's structure never goes into head office's database, and no
// structure is taken back to an older version than the one it has. A stamp
// that cannot be read does not hold the upgrade back.
InstaladorEstructura::Rechazo InstaladorEstructura::revisaDestino() {
    try {
        // A failed read of the stamps lets the upgrade go ahead.
        return revisaSellos();
    } catch (const fb::Error&) {
        return Rechazo::Ninguno;
    }
}

InstaladorEstructura::Rechazo InstaladorEstructura::revisaSellos() {
    // Without ORB_REGISTRO there is no stamp to check, so a database without the structure passes.
    if (!TablaExiste(db_, "ORB_REGISTRO")) return Rechazo::Ninguno;
    // The client structure is refused wherever a Server_DB stamp is present.
    if (sello == "Cliente_DB" && !selloEstructura(db_, "Server_DB").empty()) {
        log("<> La empresa está configurada como Servidor Vexlor (oficina central); no se instala en ella la "
            "estructura de Vexlor Cliente.");
        return Rechazo::BaseDeServidor;
    }
    const std::string actual = selloEstructura(db_, sello);
    // An equal or older stamp passes, as does a missing one, so running the same program again is
    // allowed.
    if (!actual.empty() && ComparaVersion(actual, kVersionEstructura) > 0) {
        log("<> La estructura de la base de datos es la versión " + actual + ", más nueva que la " +
            kVersionEstructura + " de este programa; es necesario actualizar la versión de Vexlor.");
        return Rechazo::EstructuraMasNueva;
    }
    return Rechazo::Ninguno;
}

// Returns true only when every step ran and Continua stayed true. The version is stamped last, so
// a stopped upgrade keeps the old stamp and the next run repeats every step; the scripts skip
// objects that already exist, which allows this.
bool InstaladorEstructura::actualizaDB() {
    log("Inicia");
    rechazo = revisaDestino();
    // A refused target changes nothing; rechazo tells the caller why.
    if (rechazo != Rechazo::Ninguno) return Continua = false;
    // The caller's active update transaction on db_ is rolled back before any step runs.
    if (db_.transaccionActualizacion && db_.transaccionActualizacion->active()) db_.transaccionActualizacion->rollback();
    Continua = true;
    try {
        creaTablas();
        actualizaSucursales();
        creaIndices();
        creaProcedimientos();
        procedimientoCxC();
        insertaGuardas();
        generaPermisos();
        creaDisparadores();
        numeraCola();
        quitaDatosAdicionalesDuplicados();
        insertaDatos();
        if (creaUsuarioDeReplica) creaUsuario();
        log("");
        log("* Terminado *");
    } catch (const Detenido&) {
        // The step that stopped has already logged why.
        return false;
    } catch (const std::exception& e) {
        // Any other exception from a step is logged and ends the run with false.
        log(e.what());
        Continua = false;
        return false;
    }
    if (Continua) estampaVersion();
    return Continua;
}

}  // namespace vx::esquema
