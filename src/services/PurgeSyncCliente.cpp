/*
 * Runs one purge of the replication change queue and of old log files over a database connection
 * of its own. inicia hands Execute to the HiloServicio thread; Execute connects, finds the
 * settings folder, purges the queue, then purges the log folder, and disconnects at the end. Every
 * statement goes through the one QueryU on the one transaction fb, so each step sets its SQL, runs
 * it and closes it before the next step reuses it. carpetaAjustes must fill idF before leeDias
 * reads any setting. Errors inside the steps are logged by Execute and do not leave it.
 */
#include "services/PurgeSyncCliente.h"

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "core/Carpeta.h"
#include "core/FechaHora.h"
#include "core/Texto.h"
#include "db/Trdata.h"
#include "db/fb/Error.h"

namespace vx {
namespace {

// A read-committed write transaction with nowait: when another user holds a row, a delete fails at
// once with a lock error instead of waiting, and Execute reports that case apart.
const std::vector<std::string> kParametrosTransaccion = {"write", "nowait", "rec_version", "read_committed"};

// With iniciaTransaccion an exec may open fb by itself, which is why depuraCola and depuraLogs
// commit only when fb.active().
fb::OpcionesSentencia opcionesQueryU() {
    fb::OpcionesSentencia o;
    o.iniciaTransaccion = true;
    o.recortaTexto = true;
    return o;
}

// Names the statement "qEx1" to "qEx10" from a freshly seeded generator; two objects may draw the
// same name.
std::string nombreQueryU() {
    std::mt19937 azar{std::random_device{}()};
    return "qEx" + std::to_string(std::uniform_int_distribution<int>(1, 10)(azar));
}

// What the run logs when it cannot connect, by the Firebird error code.
std::string textoErrorConexion(const fb::Error& e, const std::string& base) {
    // Known connection codes get a short hint; any other code logs its number, the driver's
    // message and the file, e.g. "Error 123\r...\r\nC:\\datos\\empresa.fdb".
    switch (e.codigo()) {
    case fb::codigo::kErrorIO:
        return "No fue posible encontrar la base de datos en el disco: \r\n" + base;
    case fb::codigo::kNoDisponible:
        return "Verifique que el servidor de Firebird esté activo.";
    case fb::codigo::kLogin:
        return "El nombre de usuario o la contraseña no son válidos";
    case fb::codigo::kHostDesconocido:
    case fb::codigo::kErrorRed:
        return "Verifique que el servidor de Firebird esté disponible en la red.";
    default:
        return "Error " + std::to_string(e.codigo()) + "\r" + e.what() + "\r\n" + base;
    }
}

// Whole local days since 30 December 1899.
long long diaLocal(Instante t) { return static_cast<long long>(std::floor(diaNumero(aCivil(t)))); }

// Converts the file clock to the system clock and then to Reloj's resolution, so that diaLocal can
// turn it into a local day number.
Instante instanteDeArchivo(std::filesystem::file_time_type t) {
    return std::chrono::time_point_cast<Reloj::duration>(std::chrono::file_clock::to_sys(t));
}

}  // namespace

// fb is built on db and QueryU on fb, so these members must stay declared in the order db, fb,
// QueryU; an empty carpetaLogs becomes "logs" under the data folder.
TPurgeSync::TPurgeSync(std::string baseDatos, Bitacora* log, std::filesystem::path carpetaLogs)
    : fLocalLog(log),
      carpetaLogs_(carpetaLogs.empty() ? carpetaDatos() / "logs" : std::move(carpetaLogs)),
      fb(db, kParametrosTransaccion),
      QueryU(fb, nombreQueryU(), opcionesQueryU()) {
    // Nothing connects here; conecta does, on the run's thread.
    db.fileName = std::move(baseDatos);
    db.dialect = 3;
    db.transaccionLectura = &fb;
    db.transaccionActualizacion = &fb;
}

// Starts at most once: a second call makes HiloServicio throw std::logic_error.
void TPurgeSync::inicia(std::function<void()> alTerminar) {
    hilo_.inicia([this] { Execute(); }, std::move(alTerminar));
}

void TPurgeSync::Execute() {
    Log("Inicia la depuración de la cola de replicación");
    // A failed connection returns before the try: conecta has already logged and disconnected, and
    // there is nothing to roll back.
    if (!conecta()) return;
    try {
        idF = carpetaAjustes();
        depuraCola();
        depuraLogs();
    } catch (const std::exception& e) {
        // A rollback error is swallowed so that the error that stopped the run is the one logged.
        try {
            if (fb.active()) fb.rollback();
        } catch (const fb::Error&) {
        }
        // Lock conflicts and deadlocks mean other users hold the rows (nowait makes them fail at
        // once); they get a plain message instead of the driver text.
        const auto* error = dynamic_cast<const fb::Error*>(&e);
        if (error && (error->tiene(fb::codigo::kConflictoBloqueo) || error->tiene(fb::codigo::kDeadlock)))
            Log("No fue posible depurar la cola de replicación porque otros usuarios la están usando");
        else
            Log(std::string("Error en la depuración de la cola de replicación: ") + e.what());
    }
    // Reached after success and after any caught error, so the connection never outlives the run.
    db.disconnect();
}

bool TPurgeSync::conecta() {
    db.fijaParametros(parametrosUsuarioReplica());
    try {
        db.connect();
        return true;
    } catch (const fb::Error& e) {
        Log(textoErrorConexion(e, db.fileName));
    } catch (const std::exception& e) {
        Log(std::string("Existencias: Ocurrió un error al conectar a la base de datos:\r") + e.what());
    }
    db.disconnect();  // rolls back whatever was started
    return false;
}

// The id of the settings folder "Vexlor"/"Config_Cliente"; -1 when there is none.
int TPurgeSync::carpetaAjustes() {
    QueryU.setSQL({"select registro_id", "from orb_registro", "where nombre='Config_Cliente'", "  and padre_id=",
                   "    (select registro_id", "     from orb_registro", "     where nombre='Vexlor'",
                   "       and padre_id=0)"});
    QueryU.exec();
    // With no folder idF becomes -1; leeDias then finds no row with padre_id -1 and returns each
    // default.
    const int id = QueryU.eof() ? -1 : QueryU.field(0u).asInt();
    QueryU.close();
    return id;
}

// A days setting: the default when it is missing or empty, a whole number
// bounded to [kDiasMinimos, kDiasMaximos] otherwise. A value that is not a
// whole number is reported and the default is used.
int TPurgeSync::leeDias(const std::string& nombre, int defecto) {
    QueryU.setSQL({"select valor", "from orb_registro", "where nombre=:nombre", "  and padre_id=:id"});
    QueryU.param("nombre").setString(nombre);
    QueryU.param("id").setInt(idF);
    QueryU.exec();
    // A missing row, a null value and text that trims to nothing all count as empty and give the
    // default.
    const std::string valor = QueryU.eof() || QueryU.field(0u).isNull() ? std::string() : recorta(QueryU.field(0u).asString());
    QueryU.close();
    if (valor.empty()) return defecto;
    long long dias = 0;
    if (!esEntero(valor, dias)) {
        Log("<> El ajuste " + nombre + " no es un número entero (\"" + valor + "\"); se usan " +
            std::to_string(defecto) + " días.");
        return defecto;
    }
    // Bounds the days, e.g. "5" gives 10, "120" gives 90 and "30" stays 30.
    return static_cast<int>(std::clamp<long long>(dias, kDiasMinimos, kDiasMaximos));
}

// Marks are 32-bit (ORB_SYNC_ID.VEXLOR_ORDEN).
constexpr std::int64_t kMarcaMaxima = std::numeric_limits<std::int32_t>::max();

// Per table with rows older than `dias`: its name (or id) and the highest
// mark that may go. Only an active branch (or this database's own) holds the
// purge, at the lowest mark it acknowledged; a table no such branch
// acknowledges goes whole unless this database sends it, so that a table
// still waiting for its first acknowledgement keeps its changes.
std::vector<TPurgeSync::Limite> TPurgeSync::limitesDePurga(int dias) {
    // One row per table that has queue rows older than dias: column 2 is the lowest acknowledged
    // mark among branches not marked 'I' (types P and L always count), a branch with no mark
    // counting as 0, and null when no such branch exists; column 3 is 1 when the table is known
    // and sends.
    QueryU.setSQL({"select o.tabla_id, coalesce(t.nombre, cast(o.tabla_id as varchar(11))),",
                   "  (select min(coalesce(m.max_vexlor, 0)) from orb_sync_tmax m",
                   "     join orb_sync_sucursales s on s.sucursal_id = m.sucursal_id",
                   "   where m.tabla_id = o.tabla_id",
                   "     and (coalesce(s.estatus, 'A') <> 'I' or s.tipo in ('P', 'L'))),",
                   "  iif(t.id is not null and (coalesce(t.envia, 'S') <> 'N' or t.envia_s = 'S'), 1, 0)",
                   "from (select distinct tabla_id from orb_sync_id",
                   "      where f_sync < current_date - CAST(:dias AS INTEGER)) o",
                   "  left join orb_sync_tablas t on t.id = o.tabla_id"});
    QueryU.param("dias").setInt(dias);
    std::vector<Limite> limites;
    for (QueryU.exec(); !QueryU.eof(); QueryU.next()) {
        const bool acusada = !QueryU.field(2u).isNull();
        // Unacknowledged tables that this database sends are skipped so their rows stay;
        // unacknowledged ones it does not send get kMarcaMaxima, and all their old rows go.
        if (!acusada && QueryU.field(3u).asInt() == 1) continue;
        // Example: branches acknowledged table 5 at 1200 and 900, so the limit is 900 and only its
        // old rows with vexlor_orden up to 900 go.
        limites.push_back({QueryU.field(0u).asInt(), QueryU.field(1u).asString(),
                           acusada ? QueryU.field(2u).asInt64() : kMarcaMaxima});
    }
    QueryU.close();
    return limites;
}

void TPurgeSync::depuraCola() {
    const int dias = leeDias("dias_cola_replicación", kDiasColaPorOmision);
    const std::vector<Limite> limites = limitesDePurga(dias);
    // Repeats the age test of limitesDePurga, so rows newer than dias stay even when their mark is
    // under the limit.
    QueryU.setSQL({"DELETE FROM orb_sync_id", "WHERE f_sync < current_date - CAST(:dias AS INTEGER)",
                   "  AND tabla_id = :tabla", "  AND vexlor_orden <= :marca"});
    std::uint64_t borradas = 0;
    std::vector<std::string> detalle;
    for (const Limite& l : limites) {
        QueryU.param("dias").setInt(dias);
        QueryU.param("tabla").setInt(l.tabla);
        QueryU.param("marca").setInt64(l.marca);
        QueryU.exec();
        const auto n = QueryU.rowsAffected();
        // Only tables that lost rows are listed, with the count in thousands form.
        if (n > 0) detalle.push_back("  " + l.nombre + ": " + textoMiles(static_cast<long long>(n)));
        borradas += n;
    }
    // One commit covers every table's deletes; a failure midway makes Execute roll them all back.
    if (fb.active()) fb.commit();
    // A purge that removed nothing logs nothing.
    if (borradas == 0) return;
    Log("");
    Log(borradas == 1 ? "Se depuró un registro de la cola de replicación"
                      : "Se depuraron " + textoMiles(static_cast<long long>(borradas)) +
                            " registros de la cola de replicación");
    for (const std::string& linea : detalle) Log(linea);
    Log("");
}

void TPurgeSync::depuraLogs() {
    const int dias = leeDias("dias_logs", kDiasLogsPorOmision);
    // Ends the transaction the settings read may have opened; the files need no database.
    if (fb.active()) fb.commit();
    // A file modified on local day D goes only when today minus D exceeds dias: with 25 days, one
    // modified 26 days ago goes and one 25 days ago stays.
    const long long hoy = diaLocal(Reloj::now());
    int borrados = 0;
    std::error_code ec;
    // If the folder cannot be opened, ec is set and the loop sees no entries.
    for (const auto& entrada : std::filesystem::directory_iterator(carpetaLogs_, ec)) {
        std::error_code e;
        if (!entrada.is_regular_file(e) || entrada.path().extension() != ".log") continue;
        const auto modificado = entrada.last_write_time(e);
        if (e || hoy - diaLocal(instanteDeArchivo(modificado)) <= dias) continue;
        // A file that cannot be removed is logged and left out of the count.
        if (std::filesystem::remove(entrada.path(), e)) ++borrados;
        else Log("<> No fue posible eliminar " + entrada.path().string() + ": " + e.message());
    }
    if (borrados == 0) return;
    Log("");
    Log(borrados == 1 ? "Se eliminó un archivo log." : "Se eliminaron " + std::to_string(borrados) + " archivos log.");
    Log("");
}

}  // namespace vx
