/*
 * Shared plumbing for the loyalty tables. enviaCambios sends a queue selection bounded by marks,
 * idPor runs a look-up with one parameter, reportaPalabra builds the acknowledgment for each row,
 * and recibeFilas drives the write, commit and report loop for the lambdas each receiver passes
 * in.
 */
#include "engine/lealtad/EnvioLealtad.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/extraccion/SelectsFijos.h"
#include "link/TablaMemoria.h"
#include "link/Transport.h"

namespace vx::lealtad {

void enviaCambios(TorbSQL& m, int iSucursal, int idTabla, const std::string& tabla, const std::string& titulo,
                  std::vector<std::string> sql) {
    m.Log(titulo);
    estatus(m, titulo);
    m.TStart();
    if (!m.eTsp) return;
    if (!m.ExisteTabla(tabla)) {
        // A missing table still sends an empty dataset, so the receiver gets an answer.
        m.eTsp->enviaQuery(nullptr, 0, 0, false);
        return;
    }
    // Above the branch's mark, up to the pass's watermark, none of its own.
    const RangoMarcas marcas{m.getMaxTabla(iSucursal, idTabla), m.MarcaSegura(), m.fOrigenExcluido};
    // The conditions go in before the last line, which must be the ORDER BY; "where 1=1" gives the
    // added conditions a clause to follow.
    sql.insert(sql.end() - 1, "where 1=1\r\n" + marcas.condiciones(true));
    auto q = m.creaQueryTemporal(false, "qLealtad");
    q->setSQL(sql);
    m.eTsp->OpenQuery(*q, true);
    m.eTsp->enviaQuery(q.get(), 0, 0, false, m.anotaFilas(idTabla));
}

std::function<void(TablaMemoria&)> reportaPalabra(TorbSQL& m, int iSucursal, bool registraMax, const std::string& palabra,
                                                   int idTabla, std::size_t recibidas) {
    // m is captured by reference and must outlive the function; `recibidas` is fixed when the
    // function is built, not when it runs.
    return [&m, iSucursal, registraMax, palabra, idTabla, recibidas](TablaMemoria& f) {
        if (!registraMax || !m.eTsp) return;
        const std::string marca = recorta(f.campo(0u).asString());
        std::vector<std::string> prm{std::to_string(iSucursal), std::to_string(idTabla), marca, marca,
                                     std::to_string(recibidas)};
        m.eTsp->enviaStr(palabra, prm);
    };
}

int idPor(TorbSQL& m, const std::vector<std::string>& sql, const std::string& valor) {
    fb::Statement& q = sentencia(m, sql);
    // The value is bound to the first parameter by position, so `sql` must have exactly one.
    q.param(0u).setString(valor);
    return primerId(q);
}

void recibeFilas(TorbSQL& m, const std::string& tabla, const std::string& estatusTexto, TablaMemoria& filas,
                 const std::function<bool(TablaMemoria&)>& escribe, const std::function<void(TablaMemoria&)>& reporta) {
    estatus(m, estatusTexto);
    const bool existe = m.ExisteTabla(tabla);
    if (!existe) m.Log("  <> No existe la tabla " + tabla + " en esta base de datos, se ignoran los cambios.");
    fb::Transaction& t = m.transaccionAplicacion();
    int escritas = 0;
    try {
        // Each row gets its own transaction: if a later row fails, only that row is undone.
        for (filas.primero(); !filas.eof() && m.fConectado; filas.siguiente()) {
            t.asegura();
            // A missing table skips the write, but the row is still committed and reported.
            if (existe && escribe(filas)) ++escritas;
            t.commit();
            reporta(filas);
        }
    } catch (const std::exception& e) {
        // The failing row's work is undone and the walk stops. That row and every one after it go
        // unreported, so they come again.
        if (t.active()) t.rollback();
        m.Log("  <> " + TraduceError(e.what()));
    }
    t.asegura();
    // The count includes only rows that `escribe` actually wrote.
    m.Log(" Registros: " + std::to_string(escritas));
    m.Log("");
}

}  // namespace vx::lealtad
