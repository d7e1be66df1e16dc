/*
 * Decides whether a database can be used for replication and returns a code with a Spanish
 * message. The codes are: 0 usable, 1 no branches, 2 structure missing or older, 3 no active
 * principal branch, 4 structure newer than the program, 5 Firebird server older than 3.0, 6
 * bundled client library differing from the server. The checks run in the order below and the
 * first failure is returned. The branch query runs only after the structure stamp matches, since
 * it reads TIPO, which the upgrade adds.
 */
#include "schema/VerificaBase.h"

#include <filesystem>
#include <mutex>
#include <set>

#include "core/Carpeta.h"
#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Sentencia.h"
#include "schema/ObjetosFaltantes.h"

namespace vx::esquema {
namespace {

// Guards gExistentes, which every caller of TablaExiste shares.
std::mutex gCandado;
// Holds tables known to exist, keyed by database file name and upper-case table name. Only tables
// that were found are stored, so a table created later is still found by a fresh query. A stored
// table is never checked again for the life of the process.
std::set<std::pair<std::string, std::string>> gExistentes;

const std::vector<std::string> kLectura = {"read", "read_committed", "rec_version"};

std::string versionServidor(fb::Database& db) {
    fb::Transaction t(db, kLectura);
    fb::Statement q(t, "qVersionFb");
    q.setSQL(std::vector<std::string>{"select rdb$get_context('SYSTEM', 'ENGINE_VERSION')", "from rdb$database"});
    q.exec();
    return recorta(q.field(0u).asString());
}

}  // namespace

bool TablaExiste(fb::Database& db, const std::string& tabla) {
    const std::string n = mayusculas(recorta(tabla));
    {
        std::lock_guard l(gCandado);
        // The catalog query runs outside the lock, so two callers may both query and insert; the
        // set absorbs the duplicate.
        if (gExistentes.count({db.fileName, n})) return true;
    }
    fb::Transaction t(db, kLectura);
    fb::Statement q(t, "qTablaExiste");
    q.setSQL({"select count(*)", "from rdb$relations", "where rdb$relation_name=:n"});
    q.param("n").setString(n);
    q.exec();
    const bool existe = q.field(0u).asInt() > 0;
    if (existe) {
        std::lock_guard l(gCandado);
        gExistentes.insert({db.fileName, n});
    }
    return existe;
}

std::string versionClienteEmpaquetado(const std::string& carpeta) {
    std::error_code ec;
    for (const auto& entrada : std::filesystem::directory_iterator(carpeta, ec)) {
        const std::string nombre = entrada.path().filename().string();
        constexpr std::string_view kPrefijo = "libfbclient.so.";
        // "libfbclient.so.3.0.11" gives "3.0.11", while "libfbclient.so.3" has too few dots and is
        // skipped. If the folder cannot be read, `ec` is set and the loop does nothing, so the
        // result is empty and VerificaBase skips the client check.
        if (nombre.rfind(kPrefijo, 0) != 0) continue;
        const std::string version = nombre.substr(kPrefijo.size());
        if (std::count(version.begin(), version.end(), '.') >= 2) return version;
    }
    return {};
}

std::string selloEstructura(fb::Database& db, const std::string& nombre) {
    fb::Transaction t(db, kLectura);
    fb::Statement q(t, "qSello");
    q.setSQL("select valor from orb_registro where nombre = :nom and padre_id = 0");
    q.param("nom").setString(nombre);
    q.exec();
    std::string valor = q.eof() ? std::string() : recorta(q.field(0u).asString());
    t.commit();
    return valor;
}

int VerificaBaseServidor(fb::Database& db, std::string& mensaje) {
    mensaje.clear();
    const std::string sello = TablaExiste(db, "ORB_REGISTRO") ? selloEstructura(db, "Server_DB") : std::string();
    if (sello.empty() || ComparaVersion(sello, kVersionEstructura) < 0) {
        mensaje = "La base de datos de la oficina central no tiene la estructura de replicación de esta versión; "
                  "ejecute VexlorServidor --instalar.";
        return 2;
    }
    if (ComparaVersion(sello, kVersionEstructura) > 0) {
        mensaje = "La estructura de replicación de la base de datos de la oficina central es más nueva que este "
                  "programa; actualice Vexlor Servidor.";
        return 4;
    }
    return 0;
}

int VerificaBase(fb::Database& db, std::string& mensaje) {
    mensaje.clear();
    if (!TablaExiste(db, "ORB_REGISTRO")) {
        mensaje = "Es necesario actualizar la base de datos.";
        return 2;
    }
    std::string estampa = "0";
    try {
        estampa = selloEstructura(db, "Cliente_DB");
    } catch (const fb::Error&) {
        // A stamp that cannot be read counts as version "0". A missing row instead gives an empty
        // string.
        estampa = "0";
    }
    const int c = ComparaVersion(estampa, kVersionEstructura);
    if (c > 0) {
        mensaje = "La base de datos no es compatible, es necesario actualizar el sistema.";
        return 4;
    }
    if (c < 0) {
        mensaje = "Es necesario actualizar la base de datos.";
        return 2;
    }
    {
        fb::Transaction t(db, kLectura);
        fb::Statement q(t, "qPrincipales");
        q.setSQL({"select sum(case when tipo='P' and estatus = 'A' then 1 else 0 end), count(*)",
                  "from orb_sync_sucursales"});
        q.exec();
        // The count is checked before the sum, because the sum over an empty table is NULL. Only a
        // branch with tipo 'P' and estatus 'A' counts as principal.
        if (q.field(1u).asInt() == 0) {
            mensaje = "No hay sucursales, ejecute el asistente de configuración.";
            return 1;
        }
        if (q.field(0u).asInt() == 0) {
            mensaje = "Falta asignar una sucursal principal.";
            return 3;
        }
    }
    const std::string servidor = versionServidor(db);
    if (ComparaVersion(servidor, "3.0", 2) < 0) {
        mensaje = "El servidor de Firebird es la versión " + servidor +
                  "; Vexlor necesita Firebird 3.0 o posterior. Actualice el servidor de Firebird.";
        return 5;
    }
    const std::string cliente = versionClienteEmpaquetado(rutaEjecutable().parent_path().string());
    if (!cliente.empty() && ComparaVersion(cliente, servidor, 3) != 0) {
        mensaje = "La biblioteca cliente de Firebird incluida con Vexlor es la versión " + cliente +
                  " y el servidor es la versión " + servidor + "; deben coincidir.";
        return 6;
    }
    // Usable, but tell what an older ERP version kept from being installed.
    if (const auto faltan = objetosFaltantes(db, objetosDeProcedimientos()); !faltan.empty())
        mensaje = "Faltan en la base de datos objetos de Vexlor que no se pudieron instalar (la versión del sistema "
                  "administrativo no tiene las tablas que usan); lo que dependa de ellos no se replicará: " +
                  unidos(faltan) + ".";
    return 0;
}

}  // namespace vx::esquema
