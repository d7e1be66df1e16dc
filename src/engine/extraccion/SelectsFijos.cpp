/*
 * Builds the SQL text of the fixed-shape tables' extraction statements. RangoMarcas::condiciones
 * gives the mark-range and origin lines that each select appends after its own WHERE conditions,
 * each line ending in "\r\n". The additional-data statements join one select per owner table in
 * kDuenos with "union all". The price statement joins two branches, one for rows that still exist
 * and one for deletions, and keeps their column lists the same length.
 */
#include "engine/extraccion/SelectsFijos.h"

#include "core/Texto.h"

namespace vx {
namespace {

struct Dueno {
    const char* tabla;
    const char* alias;
    const char* llave;
};
constexpr Dueno kDuenos[] = {{"ARTICULOS", "a", "a.articulo_id"},
                             {"CLIENTES", "c", "c.cliente_id"},
                             {"PROVEEDORES", "p", "p.proveedor_id"}};

}  // namespace

std::string RangoMarcas::condiciones(bool siempreMinima) const {
    std::string c;
    // The lower bound is left out when `minima` is 0 unless `siempreMinima` asks for it. With
    // minima 120 and segura 180 the lines read "and xx.vexlor_orden>120" and "and
    // xx.vexlor_orden<=180".
    if (siempreMinima || minima > 0) c += "  and xx.vexlor_orden>" + std::to_string(minima) + "\r\n";
    c += "  and xx.vexlor_orden<=" + std::to_string(segura) + "\r\n";
    // A branch's own changes come back neither as they came (its id) nor as
    // head office's changes made on its behalf (its id negated).
    if (origenExcluido) {
        const std::string id = std::to_string(*origenExcluido);
        // With `origenExcluido` 7 this gives "not in (7, -7)". The "is null" branch keeps rows
        // with no origin, which "not in" alone would drop because a comparison with null is
        // unknown.
        c += "  and (xx.orb_origen is null or xx.orb_origen not in (" + id + ", -" + id + "))\r\n";
    }
    return c;
}

// Rows of queue table 63 are kept when their DATOS_ADICIONALES row still exists or when the queue
// row is a deletion ('D'). For a deletion d is null, so coalesce falls back to d_nombre1 and the
// row goes to the branch of the owner that name gives. The owner join is a left join, so elem_id_1
// is null when the owner row is missing.
std::string selectCambiosDatosAdicionales(const RangoMarcas& marcas) {
    std::string sql;
    // "union all" goes only between branches, never before the first one.
    for (const Dueno& d : kDuenos) {
        if (!sql.empty()) sql += "union all\r\n";
        sql += uneLineas({
            "select xx.vexlor_orden, xx.d_nombre1, xx.d_nombre2, xx.d_id1, xx.d_id2, xx.d_id3, xx.d_id4, "
            "xx.d_tipo,xx.orb_origen,",
            std::string("  d.datos_adicionales_id, d.nom_tabla, ") + d.alias +
                ".nombre elem_id_1, d.tipo_reg, d.clave, d.datos",
            "from orb_sync_id xx",
            "  left join datos_adicionales d on d.datos_adicionales_id=xx.id",
            std::string("  left join ") + d.tabla + " " + d.alias + " on " + d.llave + "=d.elem_id",
            "where xx.tabla_id=63",
            "  and (d.datos_adicionales_id is not null or xx.d_tipo='D')",
            std::string("  and coalesce(d.nom_tabla, xx.d_nombre1)='") + d.tabla + "'",
        });
        // Each branch gets the lower bound even when `minima` is 0.
        sql += marcas.condiciones(true);
    }
    return sql + "order by 1";
}

// Each row is shaped like a queued update: the queue columns are null and the type is 'U'. The
// owner join is an inner join, so rows whose owner is gone are left out. There are no mark
// conditions and no order.
std::string selectTodosDatosAdicionales() {
    std::string sql;
    for (const Dueno& d : kDuenos) {
        if (!sql.empty()) sql += "union all\r\n";
        sql += uneLineas({
            "SELECT null vexlor_orden, null D_NOMBRE1, null D_NOMBRE2, null D_ID1, null D_ID2, null D_ID3, null D_ID4, "
            "'U' D_TIPO, null ORB_ORIGEN,",
            std::string("  D.DATOS_ADICIONALES_ID, D.NOM_TABLA, ") + d.alias +
                ".NOMBRE ELEM_ID_1, D.TIPO_REG, D.CLAVE, D.DATOS",
            "FROM DATOS_ADICIONALES D",
            std::string("  join ") + d.tabla + " " + d.alias + " on " + d.llave + "=d.elem_id",
            std::string("WHERE D.nom_tabla = '") + d.tabla + "'",
        });
    }
    return sql;
}

// The first branch sends prices that still exist. Its inner join on ORB_PRECIOS_SUC keeps only
// price lists mapped for `sucursal`, named as the mapped origin list. The second branch sends
// deletions and turns the queued ids (D_ID1 article, D_ID2 price list) into names through left
// joins, so a deletion with no mapping still comes, with null names. With `markup`, both branches
// add that column, 0 in deletions, so the union's column counts stay equal.
std::string selectCambiosPreciosSucursal(int sucursal, const RangoMarcas& marcas, bool markup) {
    const std::string suc = std::to_string(sucursal);
    return uneLineas({
               "SELECT XX.vexlor_orden, XX.D_NOMBRE1, XX.D_NOMBRE2, null D_ID1_1, null D_ID2_1, XX.D_ID3, XX.D_ID4, "
               "XX.D_TIPO,XX.ORB_ORIGEN,",
               "  P.PRECIO_ARTICULO_ID, A.NOMBRE ARTICULO_ID_1, P1.NOMBRE PRECIO_EMPRESA_ID_1, P.PRECIO, ",
               std::string("  M.NOMBRE MONEDA_ID_1, P.MARGEN, P.FECHA_HORA_ULT_MODIF") + (markup ? ", p.markup " : ""),
               "FROM ORB_SYNC_ID XX",
               "  JOIN PRECIOS_ARTICULOS P ON P.PRECIO_ARTICULO_ID=XX.ID",
               "  JOIN ORB_PRECIOS_SUC S ON S.PRECIO_EMPRESA_DST_ID=P.PRECIO_EMPRESA_ID AND S.SUCURSAL_ID=" + suc,
               "  LEFT JOIN ARTICULOS A ON A.ARTICULO_ID=P.ARTICULO_ID",
               "  LEFT JOIN PRECIOS_EMPRESA P1 ON P1.PRECIO_EMPRESA_ID=S.precio_empresa_org_id",
               "  LEFT JOIN MONEDAS M ON M.MONEDA_ID=P.MONEDA_ID",
               "WHERE XX.TABLA_ID=263",
               "  AND P.PRECIO_ARTICULO_ID IS NOT NULL",
           }) +
           marcas.condiciones(false) + "union all\r\n" +
           uneLineas({
               "SELECT XX.vexlor_orden, XX.D_NOMBRE1, XX.D_NOMBRE2, A1.NOMBRE D_ID1_1, P2.NOMBRE D_ID2_1, XX.D_ID3, "
               "XX.D_ID4, XX.D_TIPO,XX.ORB_ORIGEN,",
               "  NULL PRECIO_ARTICULO_ID, NULL ARTICULO_ID_1, NULL PRECIO_EMPRESA_ID_1, NULL PRECIO, NULL MONEDA_ID_1, ",
               std::string("  NULL MARGEN, NULL FECHA_HORA_ULT_MODIF") + (markup ? ", 0 markup" : ""),
               "FROM ORB_SYNC_ID XX",
               "  LEFT JOIN ARTICULOS A1 ON A1.ARTICULO_ID=XX.D_ID1",
               "  LEFT JOIN ORB_PRECIOS_SUC S ON S.PRECIO_EMPRESA_DST_ID=XX.D_ID2 AND S.SUCURSAL_ID=" + suc,
               "  LEFT JOIN PRECIOS_EMPRESA P2 ON P2.PRECIO_EMPRESA_ID=S.precio_empresa_org_id",
               "WHERE XX.TABLA_ID=263",
               "  AND (XX.D_TIPO='D')",
           }) +
           marcas.condiciones(false) + "ORDER BY 1";
}

}  // namespace vx
