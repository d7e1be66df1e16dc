/*
 * Builds the query that sends a table's attachments, and replaces a document's stored attachments
 * with received rows. The old rows are always deleted first, then each received row is inserted.
 * Errors come back as a return code, never as an exception.
 */
#include "engine/documentos/ArchivosAdjuntos.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "engine/documentos/Consultas.h"
#include "link/TablaMemoria.h"

namespace vx {

// The table name is spliced into the SQL text; only the element id is a bound parameter.
std::string consultaAdjuntos(const std::string& tabla) {
    return uneLineas({"select file_name, file_size, file_date, file_stream", "from archivos_adjuntos a",
                      "where nom_tabla='" + tabla + "'", "  and elem_id = :id"});
}

int ArchivosAdjuntos::guardaArchAdjuntos(TablaMemoria& adjuntos, const std::string& tabla, int id) {
    try {
        fb::Statement& borra = sentencia(m_, {"delete from archivos_adjuntos", "where nom_tabla = :t", "  and elem_id = :id"});
        borra.param("t").setString(tabla);
        borra.param("id").setInt(id);
        borra.exec();
        // With fewer than four columns the old attachments are still removed, nothing is inserted,
        // and the result is still 0.
        if (adjuntos.numCampos() < 4) return 0;
        fb::Statement& q = sentencia(
            m_, {"INSERT INTO archivos_adjuntos",
                 "(archivo_adjunto_id, nom_tabla, elem_id, file_name, file_size, file_date, file_stream)",
                 "VALUES (-1, :nom_tb, :ele_id, :fil_nam, :fil_siz, :fil_dat, :fil_str)"});
        // One prepared insert is rebound for each row, and columns 0-3 are read by position.
        for (adjuntos.primero(); !adjuntos.eof(); adjuntos.siguiente()) {
            q.param("nom_tb").setString(tabla);
            q.param("ele_id").setInt(id);
            asignaCelda(q.param("fil_nam"), adjuntos.campo(0u));
            asignaCelda(q.param("fil_siz"), adjuntos.campo(1u));
            asignaCelda(q.param("fil_dat"), adjuntos.campo(2u));
            asignaCelda(q.param("fil_str"), adjuntos.campo(3u));
            q.exec();
        }
        return 0;
    } catch (const std::exception& e) {
        m_.Log("  <> Error al guardar el archivo adjunto: " + TraduceError(e.what()));
        return -2;
    }
}

}  // namespace vx
