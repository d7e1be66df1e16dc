/*
 * Seeds replication's groups and its ORB_SYNC_TABLAS rows in one write transaction on an
 * attachment of its own, then runs the repair script. The seed transaction is committed before the
 * repairs start, so the repairs see the seeded rows. Groups are inserted only when their name is
 * missing. Table rows go through UPDATE OR INSERT, which in Firebird matches on the primary key
 * when no MATCHING clause is given.
 */
#include "schema/datos/DatosReplicacion.h"

#include "db/Guion.h"
#include "db/fb/Sentencia.h"
#include "schema/CatalogoTablas.h"
#include "schema/ConexionPropia.h"
#include "schema/Estructura.h"

namespace vx::esquema {
namespace {

// Empty text becomes NULL, not an empty string.
void fijaTexto(fb::Parametro& p, std::string_view texto) {
    if (texto.empty())
        p.clear();
    else
        p.setString(texto);
}

// Letter 0 stands for no value and becomes NULL; any other letter becomes a one-character string.
void fijaLetra(fb::Parametro& p, char letra) { fijaTexto(p, letra ? std::string_view(&letra, 1) : std::string_view()); }

void insertaGrupos(fb::Transaction& t) {
    fb::Statement alta(t);
    // The casts give the parameters types, and NOT EXISTS keeps an existing group with its ORDEN
    // untouched.
    alta.setSQL(
        "INSERT INTO ORB_SYNC_GRUPOS (NOMBRE, TIPO, ORDEN)"
        " SELECT CAST(:NOMBRE AS VARCHAR(50)), 'C', CAST(:ORDEN AS SMALLINT) FROM RDB$DATABASE"
        " WHERE NOT EXISTS (SELECT 1 FROM ORB_SYNC_GRUPOS WHERE NOMBRE = :NOMBRE)");
    for (const auto& g : gruposReplicacion()) {
        alta.param("NOMBRE").setString(g.nombre);
        alta.param("ORDEN").setInt(g.orden);
        alta.exec();
    }
}

void escribeTablas(fb::Transaction& t) {
    fb::Statement fila(t);
    fila.setSQL(
        "UPDATE OR INSERT INTO ORB_SYNC_TABLAS (ID, NOMBRE, GRUPO, GRUPO2, ORDEN, DESCRIPCION, MOSTRAR, TIPO)"
        " VALUES (:ID, :NOMBRE, :GRUPO, :GRUPO2, :ORDEN, :DESCRIPCION, :MOSTRAR, :TIPO)");
    for (const auto& tabla : tablasReplicadas()) {
        // Only catalogue rows marked `sembrada` are written; the others are left as the site has
        // them.
        if (!tabla.sembrada) continue;
        fila.param("ID").setInt(tabla.id);
        fila.param("NOMBRE").setString(tabla.nombre);
        fijaTexto(fila.param("GRUPO"), tabla.grupo);
        fijaTexto(fila.param("GRUPO2"), tabla.grupo2);
        if (tabla.orden)
            fila.param("ORDEN").setInt(*tabla.orden);
        else
            fila.param("ORDEN").clear();
        fijaTexto(fila.param("DESCRIPCION"), tabla.descripcion);
        fijaLetra(fila.param("MOSTRAR"), tabla.mostrar);
        fijaLetra(fila.param("TIPO"), tabla.tipo);
        fila.exec();
    }
}

}  // namespace

void insertaDatos(fb::Database& db, const std::function<void(const std::string&)>& aviso) {
    ConexionPropia propia(db);
    {
        // With nowait, a row held by another user fails at once instead of waiting.
        fb::Transaction t(propia.db(), {"write", "nowait", "read_committed", "rec_version"});
        insertaGrupos(t);
        escribeTablas(t);
        t.commit();
    }
    EjecutorGuion reparaciones(propia.db());
    // A lock conflict returns false so the executor does not skip it; any other failure is
    // reported with its line and skipped.
    reparaciones.ignora = [&](const fb::Error& e, const SentenciaGuion& s) {
        if (esConflictoBloqueo(e)) return false;
        if (aviso) aviso("Línea " + std::to_string(s.linea) + " de " + std::string(kReparaciones) + ": " + e.what());
        return true;
    };
    reparaciones.ejecuta(textoGuion(kReparaciones));
}

}  // namespace vx::esquema
