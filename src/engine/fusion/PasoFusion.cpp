/*
 * Builds and runs the SQL that moves one (table, column) reference from a duplicate article to the
 * survivor. reglaPara joins a fixed list for tables with totals to the unique keys the catalogue
 * reports, and PasoFusion applies that rule: with no key it updates every row at once, otherwise
 * it lists the duplicate's rows by rdb$db_key and, for each one, either folds it into a colliding
 * survivor row or repoints it. The duplicate's values are never fetched into C++: each statement
 * reads them through a subquery on the row's db_key.
 */
#include "engine/fusion/PasoFusion.h"

#include <map>

#include "db/Util.h"
#include "db/fb/Sentencia.h"

namespace vx::fusion {
namespace {

// A row of the table by its own physical key, as the subquery of a statement.
std::string valorDeFila(const std::string& tabla, const std::string& columna, const std::string& parametro) {
    // The alias d keeps the subquery on the duplicate's row even inside an update of the same
    // table, where an unqualified column means the row being updated. `tabla` is passed already
    // quoted.
    return "(select d." + citaIdentificador(columna) + " from " + tabla + " d where d.rdb$db_key = :" + parametro + ")";
}

bool existeTabla(fb::Transaction& t, const std::string& tabla) {
    fb::Statement q(t, "qExisteTablaFusion");
    // A non-null rdb$view_blr marks a view, so only real tables count.
    q.setSQL("select 1 from rdb$relations where rdb$relation_name = :t and rdb$view_blr is null");
    q.param("t").setString(tabla);
    q.exec();
    return !q.eof();
}

}  // namespace

ReglaFusion reglaPara(fb::Transaction& t, const ReferenciaArticulo& ref) {
    // Each entry is {keys, sums, later values, row id, child tables}; for example SALDOS_IN folds
    // on (ALMACEN_ID, ANO, MES), adds its four totals and keeps the later ULTIMO_DIA.
    static const std::map<std::string, ReglaFusion> kPropias = {
        {"SALDOS_IN",
         {{{"ALMACEN_ID", "ANO", "MES"}},
          {"ENTRADAS_UNIDADES", "SALIDAS_UNIDADES", "ENTRADAS_COSTO", "SALIDAS_COSTO"},
          {"ULTIMO_DIA"},
          {},
          {}}},
        {"ORB_EXISTENCIAS", {{{"SUCURSAL_ID"}}, {"EXISTENCIA", "COSTO"}, {"F_ACTUALIZA"}, {}, {}}},
        {"DOCTOS_INVFIS_DET",
         {{{"DOCTO_INVFIS_ID"}},
          {"UNIDADES"},
          {},
          "DOCTO_INVFIS_DET_ID",
          {{"DESGLOSE_EN_DISCRETOS_INVFIS", "DOCTO_INVFIS_DET_ID"}}}},
        {"PRECIOS_COMPRA", {{{"PROVEEDOR_ID"}}, {}, {}, {}, {}}},
    };
    ReglaFusion regla;
    // The fixed extras apply only to the article column itself; the catalogue's keys are appended
    // after them, so the fixed key is tried first.
    if (const auto p = kPropias.find(ref.tabla); p != kPropias.end() && ref.columna == "ARTICULO_ID") regla = p->second;
    for (auto& llave : llavesConColumna(t, ref.tabla, ref.columna)) regla.llaves.push_back(std::move(llave));
    // An ERP version without a child table has nothing there to move.
    std::erase_if(regla.hijas, [&](const ReferenciaArticulo& h) { return !existeTabla(t, h.tabla); });
    return regla;
}

// The table and column are quoted once here for every statement; ref_ keeps the raw names.
PasoFusion::PasoFusion(fb::Transaction& t, ReferenciaArticulo ref, ReglaFusion regla)
    : t_(t), ref_(std::move(ref)), regla_(std::move(regla)), tabla_(citaIdentificador(ref_.tabla)),
      columna_(citaIdentificador(ref_.columna)) {}

void PasoFusion::mueve(int superviviente, int duplicado) {
    const std::string cambia = "update " + tabla_ + " set " + columna_ + " = :art";
    // Without a unique key that holds the column no moved row can collide, so one statement moves
    // them all.
    if (regla_.llaves.empty()) {
        fb::Statement q(t_, "qMueveTodas");
        q.setSQL(cambia + " where " + columna_ + " = :dup");
        q.param("art").setInt(superviviente);
        q.param("dup").setInt(duplicado);
        q.exec();
        return;
    }
    // The rows are listed before anything changes, and each is checked against the survivor's rows
    // as they stand after the earlier ones moved.
    for (const std::string& fila : filasDe(duplicado)) {
        if (const std::string destino = filaEnConflicto(fila, superviviente); !destino.empty()) funde(fila, destino);
        else ejecuta(cambia + " where rdb$db_key = :fila", {fila}, superviviente);
    }
}

std::vector<std::string> PasoFusion::filasDe(int duplicado) {
    fb::Statement q(t_, "qFilasDuplicado");
    // Ordering by db_key gives a fixed order in which the rows are handled.
    q.setSQL("select rdb$db_key from " + tabla_ + " where " + columna_ + " = :dup order by rdb$db_key");
    q.param("dup").setInt(duplicado);
    std::vector<std::string> filas;
    // The db_key is kept as raw bytes and bound back as bytes.
    for (q.exec(); !q.eof(); q.next()) filas.push_back(q.field(0u).asBytes());
    return filas;
}

// The survivor's row that has the same values as `fila` in one of the unique
// keys (empty when none): moving `fila` would collide with it.
std::string PasoFusion::filaEnConflicto(const std::string& fila, int superviviente) {
    // Keys are tried in order and the first one with a matching survivor row decides. For
    // SALDOS_IN, a duplicate row for warehouse 3 and month 5 collides with the survivor's row for
    // the same warehouse, year and month.
    for (const auto& llave : regla_.llaves) {
        // For an empty key (the article column alone is unique) only this condition remains, so
        // any survivor row collides.
        std::string sql = "select s.rdb$db_key from " + tabla_ + " s where s." + columna_ + " = :art";
        for (const std::string& c : llave)
            sql += " and s." + citaIdentificador(c) + " = " + valorDeFila(tabla_, c, "fila");
        fb::Statement q(t_, "qConflictoFusion");
        // When several survivor rows match, the lowest db_key is chosen.
        q.setSQL(sql + " order by s.rdb$db_key");
        q.param("art").setInt(superviviente);
        q.param("fila").setBytes(fila);
        q.exec();
        if (!q.eof()) return q.field(0u).asBytes();
    }
    return {};
}

// Folds the duplicate's `fila` into the survivor's `destino` and deletes it.
void PasoFusion::funde(const std::string& fila, const std::string& destino) {
    // Both sides are coalesced to 0 so a null on either side does not null the total: survivor 10
    // and duplicate null give 10.
    std::string asignaciones;
    for (const std::string& c : regla_.sumas) {
        const std::string col = citaIdentificador(c);
        asignaciones += (asignaciones.empty() ? "" : ", ") + col + " = coalesce(" + col + ", 0) + coalesce(" +
                        valorDeFila(tabla_, c, "fila") + ", 0)";
    }
    // Each side falls back to the other, so one null takes the other value: survivor null and
    // duplicate D give D, and two nulls stay null.
    for (const std::string& c : regla_.mayores) {
        const std::string col = citaIdentificador(c), otro = valorDeFila(tabla_, c, "fila");
        asignaciones += (asignaciones.empty() ? "" : ", ") + col + " = maxvalue(coalesce(" + col + ", " + otro +
                        "), coalesce(" + otro + ", " + col + "))";
    }
    // This runs before the delete, since its subqueries read the duplicate's row through :fila.
    if (!asignaciones.empty())
        ejecuta("update " + tabla_ + " set " + asignaciones + " where rdb$db_key = :destino", {fila, destino});
    // Child rows pointing at the duplicate row's id are repointed to the survivor row's id, which
    // is also read through its db_key before the delete.
    for (const ReferenciaArticulo& hija : regla_.hijas) {
        const std::string col = citaIdentificador(hija.columna);
        ejecuta("update " + citaIdentificador(hija.tabla) + " set " + col + " = " +
                    valorDeFila(tabla_, regla_.id, "destino") + " where " + col + " = " +
                    valorDeFila(tabla_, regla_.id, "fila"),
                {fila, destino});
    }
    // The delete comes last, after every statement that reads the row.
    ejecuta("delete from " + tabla_ + " where rdb$db_key = :fila", {fila});
}

// Runs `sql` with its row keys (":fila", then ":destino") and, when given,
// the article (":art").
void PasoFusion::ejecuta(const std::string& sql, const std::vector<std::string>& llaves, int articulo) {
    fb::Statement q(t_, "qPasoFusion");
    q.setSQL(sql);
    // Keys are bound by position: the first to :fila, the second to :destino, so at most two are
    // passed.
    static const char* const kNombres[] = {"fila", "destino"};
    for (std::size_t i = 0; i < llaves.size(); ++i) q.param(kNombres[i]).setBytes(llaves[i]);
    // An article of 0 binds nothing, so only the statement that repoints a row passes one.
    if (articulo) q.param("art").setInt(articulo);
    q.exec();
}

}  // namespace vx::fusion
