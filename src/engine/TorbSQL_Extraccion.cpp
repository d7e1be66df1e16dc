// The statements that send a table's rows to the server: queued changes,
// all rows, rows by key or by id, detail rows and document masters, each
// with its references replaced by the referenced rows' names.
#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/extraccion/SelectNombres.h"
#include "engine/extraccion/SelectsFijos.h"
#include "engine/extraccion/TablasParciales.h"

namespace vx {
namespace {

const std::string kCrLf = "\r\n";

std::string unidas(const std::vector<std::string>& partes, const std::string& separador) {
    std::string r;
    for (const auto& p : partes) r += (r.empty() ? "" : separador) + p;
    return r;
}

std::string lineas(const std::vector<std::string>& partes) {
    std::string r;
    for (const auto& p : partes) r += p + kCrLf;
    return r;
}

bool contiene(const std::vector<std::string>& lista, const std::string& v) {
    return std::find(lista.begin(), lista.end(), v) != lista.end();
}

// What a builder needs to know about a table.
struct Estructura {
    std::string tabla;
    std::vector<Referencia> refs;
    std::vector<std::string> uq, pk, campos;
    bool sucursalEsReferencia = false;

    // The translatable reference of a column, or none.
    const Referencia* referencia(const std::string& campo) const {
        if (sucursalEsReferencia && campo == "SUCURSAL_ID") return &referenciaSucursal();
        const auto it = std::find_if(refs.begin(), refs.end(),
                                     [&](const Referencia& r) { return r.campo == campo && r.traducible(); });
        return it == refs.end() ? nullptr : &*it;
    }
    // The first primary-key column: a statement cannot find a row without it.
    const std::string& llave() const {
        if (pk.empty()) throw std::runtime_error("La tabla " + tabla + " no tiene llave primaria");
        return pk.front();
    }
};

// `sucursalNombrada`: the rows of this statement carry SUCURSAL_ID by name
// (catalogue rows; documents keep their own branch column).
Estructura estructura(TorbSQL& m, const std::string& tabla, bool sucursalNombrada = false) {
    Estructura e{tabla, m.get_FK(tabla), m.get_UQ(tabla), m.get_PK(tabla), m.get_FF(tabla)};
    e.sucursalEsReferencia = sucursalNombrada && sucursalPorNombre(tabla) && contiene(e.campos, "SUCURSAL_ID");
    return e;
}

std::string columnaDe(const std::string& alias, const std::string& campo) {
    return alias + "." + citaIdentificador(campo);
}

// The per-branch column of a partial table, when it applies: the catalogue
// marks the table partial, the id has such a column, the table has it and
// the branches' values exist.
std::optional<ColumnaParcial> parcialDe(TorbSQL& m, int id, const std::string& tabla, const std::string& alias,
                                        const Estructura& e, int sucursal) {
    bool parcial = false, nuevosAuto = false;
    const int idCatalogo = m.get_es_tabla_parcial(id, parcial, nuevosAuto, tabla);
    if (!parcial || e.pk.empty()) return std::nullopt;
    auto c = columnaParcial(idCatalogo, nuevosAuto, alias, citaIdentificador(e.pk.front()), sucursal);
    if (!c || !contiene(e.campos, c->columna) || !m.ExisteTabla("VX_TABLAS_SUCURSAL")) return std::nullopt;
    return c;
}

// The column list of a table's rows in the order given: the partial column
// replaced, references by name (each join beginning with what `union_` says
// for its column). Keeps the name expressions of every translated column.
struct ColumnasConNombres {
    std::vector<std::string> columnas;
    std::map<std::string, std::vector<std::string>> nombres;
};

template <typename Union>
ColumnasConNombres traduceColumnas(SelectNombres& sel, const Estructura& e, const std::vector<std::string>& orden,
                                   const std::string& alias, const std::optional<ColumnaParcial>& parcial,
                                   Union&& union_) {
    ColumnasConNombres r;
    for (const auto& c : orden) {
        if (parcial && c == parcial->columna) {
            r.columnas.push_back(parcial->expresion);
        } else if (const Referencia* ref = e.referencia(c)) {
            auto n = sel.traduce(*ref, columnaDe(alias, c), c, union_(c));
            r.columnas.insert(r.columnas.end(), n.columnas.begin(), n.columnas.end());
            r.nombres[c] = std::move(n.valores);
        } else {
            r.columnas.push_back(columnaDe(alias, c));
        }
    }
    return r;
}

std::string izquierda(const std::string&) { return "  left join "; }

// A text kept under `clave` for the same variant (`firma`), or none.
const SqlGuardado* guardado(const std::map<std::string, SqlGuardado>& cache, const std::string& clave,
                            const std::string& firma) {
    const auto it = cache.find(clave);
    return it != cache.end() && it->second.firma == firma ? &it->second : nullptr;
}

// One condition per unique-key column, with positional parameters in the
// order of the values a row carries for its key: a plain column (an id that
// refers to nothing included) its value, a reference the names of the
// referenced row.
std::string condicionesPorLlave(const Estructura& e, const std::string& alias,
                                const std::map<std::string, std::vector<std::string>>& nombres) {
    std::vector<std::string> c;
    auto parametro = [&] { return "=:K" + std::to_string(c.size()); };
    for (const auto& k : e.uq) {
        if (const auto it = nombres.find(k); it != nombres.end()) {
            for (const auto& v : it->second) c.push_back(v + parametro());
        } else {
            c.push_back(columnaDe(alias, k) + parametro());
        }
    }
    // Without any key value nothing can be found.
    return "WHERE " + (c.empty() ? std::string("1=0") : unidas(c, kCrLf + "  and "));
}

}  // namespace

// ---- queued changes ---------------------------------------------------------------

namespace {

// The queue row's own columns; its captured key ids go out by name too
// (D_ID1_1 ...) when the key column they belong to is a reference.
std::vector<std::string> columnasDeCola(SelectNombres& sel, const Estructura& e) {
    std::vector<std::string> cola = {"xx.vexlor_orden", "xx.id", "xx.id2", "xx.d_nombre1", "xx.d_nombre2"};
    int capturadas = 0;
    for (const auto& k : e.uq) {
        if (!esColumnaId(k) || capturadas == 4) continue;
        const std::string dId = "D_ID" + std::to_string(++capturadas);
        if (const Referencia* ref = e.referencia(k)) {
            const auto n = sel.traduce(*ref, "xx." + dId, dId, "  left join ");
            cola.insert(cola.end(), n.columnas.begin(), n.columnas.end());
        }
    }
    for (int m = capturadas + 1; m <= 4; ++m) cola.push_back("xx.d_id" + std::to_string(m));
    cola.insert(cola.end(), {"xx.d_tipo", "xx.orb_origen"});
    return cola;
}

std::string uneFilaDeCola(const Estructura& e, const std::string& alias) {
    std::string u = "  left join " + citaIdentificador(e.tabla) + " " + alias + " on " + columnaDe(alias, e.llave()) +
                    "=xx.id";
    if (e.pk.size() == 2) u += " and " + columnaDe(alias, e.pk[1]) + "=xx.id2";
    return u;
}

// A change whose row is gone goes only as a deletion; collections not yet
// deposited stay at the branch unless configured otherwise.
std::string filaVigente(const Estructura& e, const std::string& alias, bool sinCobrosPendientes) {
    const std::string pk1 = columnaDe(alias, e.llave());
    if (sinCobrosPendientes) return "  and ((" + pk1 + " is not null and " + alias + ".estatus<>'P') or xx.d_tipo='D')";
    return "  and (" + pk1 + " is not null or xx.d_tipo='D')";
}

}  // namespace

std::string TorbSQL::condicionesCola(int iSucursal, int iTabla) {
    return RangoMarcas{getMaxTabla(iSucursal, iTabla), marcaDeLaPasada(), fOrigenExcluido}.condiciones(false);
}

std::string TorbSQL::getSQL(int iSucursal, int iTabla, const std::string& tabla, int Limite) {
    const RangoMarcas marcas{getMaxTabla(iSucursal, iTabla), marcaDeLaPasada(), fOrigenExcluido};
    if (iTabla == 63) return selectCambiosDatosAdicionales(marcas);
    if (iTabla == 263 && ExisteTabla("ORB_PRECIOS_SUC")) {
        auto q = creaQueryTemporal(true, "qPreciosSuc");
        q->setSQL({"select first 1 sucursal_id", "from orb_precios_suc", "where sucursal_id=:suc"});
        q->param("suc").setInt(iSucursal);
        q->exec();
        if (!q->eof()) {
            mAlias.vacia();
            return selectCambiosPreciosSucursal(iSucursal, marcas, ExisteCampo("PRECIOS_ARTICULOS", "MARKUP"));
        }
    }

    Estructura e = estructura(*this, tabla, true);
    if (e.uq.empty() && e.pk.size() > 1) e.uq = e.pk;
    if (iTabla == 900) e.campos = {"SUCURSAL_ID", "NOMBRE", "ESTATUS", "FECHA_ALTA"};
    const std::string a = getAlias(tabla, true);
    const std::string filaDeCola = uneFilaDeCola(e, a);
    const auto parcial = iTabla == 900 ? std::nullopt : parcialDe(*this, iTabla, tabla, a, e, iSucursal);
    SelectNombres sel(*this, tabla, a);
    const auto cola = columnasDeCola(sel, e);
    const auto columnas = traduceColumnas(sel, e, e.campos, a, parcial, izquierda).columnas;
    return (Limite > 0 ? "select first " + std::to_string(Limite) + " " : std::string("select ")) +
           unidas(cola, ", ") + "," + kCrLf + "  " + unidas(columnas, ", ") + kCrLf + "from orb_sync_id xx" + kCrLf +
           filaDeCola + kCrLf + lineas(sel.uniones()) + (parcial ? parcial->union_ + kCrLf : "") +
           "where xx.tabla_id=" + std::to_string(iTabla) + kCrLf +
           filaVigente(e, a, iTabla == 1015 && !fReplicarCobrosSinDepositar) + kCrLf + marcas.condiciones(false) +
           "order by 1";
}

// ---- all rows, rows by key, row by id ------------------------------------------------

std::string TorbSQL::getSQL(const std::string& tabla, const std::string& valor, int ID, int iSucursal) {
    if (tabla == "DATOS_ADICIONALES") return selectTodosDatosAdicionales();
    const bool porId = ID > 0, porLlave = !porId && valor != "@@";
    const std::string clave = "SID-" + tabla + (porId ? "00" : "");
    const std::string firma = std::string(porId ? "id" : porLlave ? "llave" : "todo") + "#" + std::to_string(iSucursal);
    if (const auto* g = guardado(mUQ_sql, clave, firma)) return g->sql;

    Estructura e = estructura(*this, tabla, true);
    if (e.uq.empty()) e.uq = e.pk;
    // The unique-key columns first, in key order.
    std::vector<std::string> orden;
    for (const auto& k : e.uq)
        if (contiene(e.campos, k)) orden.push_back(k);
    for (const auto& c : e.campos)
        if (!contiene(orden, c)) orden.push_back(c);

    const std::string a = getAlias(tabla, true);
    const auto parcial = parcialDe(*this, 0, tabla, a, e, iSucursal);
    SelectNombres sel(*this, tabla, a);
    // A key reference must find its row: its joins are inner joins.
    const auto traducidas = traduceColumnas(sel, e, orden, a, parcial, [&](const std::string& c) {
        return contiene(e.uq, c) ? "  join " : "  left join ";
    });
    std::string sql = "SELECT null vexlor_orden, null D_NOMBRE1, null D_NOMBRE2, null D_ID1, null D_ID2, null D_ID3, "
                      "null D_ID4, 'U' D_TIPO, null ORB_ORIGEN, " +
                      kCrLf + "  " + unidas(traducidas.columnas, ", ") + kCrLf + "FROM " + citaIdentificador(tabla) +
                      " " + a + kCrLf + lineas(sel.uniones()) + (parcial ? parcial->union_ + kCrLf : "");
    if (porId) sql += "WHERE " + columnaDe(a, e.llave()) + "=:id";
    if (porLlave) sql += condicionesPorLlave(e, a, traducidas.nombres);
    mUQ_sql.insert_or_assign(clave, SqlGuardado{sql, a, firma});
    return sql;
}

std::string TorbSQL::getSQLLlave(const std::string& tabla, std::vector<int>& valoresPorColumna) {
    Estructura e = estructura(*this, tabla, true);
    if (e.pk.empty()) return {};
    if (e.uq.empty()) e.uq = e.pk;
    const std::string a = getAlias(tabla, true);
    SelectNombres sel(*this, tabla, a);
    const auto traducidas = traduceColumnas(sel, e, e.uq, a, std::nullopt, [](const std::string&) { return "  join "; });
    valoresPorColumna.clear();
    for (const auto& k : e.uq) {
        const auto it = traducidas.nombres.find(k);
        valoresPorColumna.push_back(it != traducidas.nombres.end() ? static_cast<int>(it->second.size()) : 1);
    }
    std::vector<std::string> llave;
    for (const auto& k : e.pk) llave.push_back(columnaDe(a, k));
    // Where the key is not unique in the database, the first row in key order.
    return "select " + unidas(llave, ", ") + kCrLf + "from " + citaIdentificador(tabla) + " " + a + kCrLf +
           lineas(sel.uniones()) + condicionesPorLlave(e, a, traducidas.nombres) + kCrLf + "order by " +
           unidas(llave, ", ");
}

// ---- detail rows and document masters ----------------------------------------------

std::string TorbSQL::getSQLdirecto(const std::string& tabla, const std::string& where, const std::string& omitirTabla,
                                   const std::string& OmitirCampo) {
    const std::string clave = "DS-" + tabla + where;
    const std::string firma = omitirTabla + "|" + OmitirCampo;
    if (const auto* g = guardado(mUQ_sql, clave, firma)) return g->sql;

    Estructura e = estructura(*this, tabla);
    // References to the omitted table travel as ids (the caller knows them).
    for (auto& r : e.refs)
        if (r.tabla == omitirTabla && (OmitirCampo.empty() || OmitirCampo == r.campo)) r.tabla.clear();
    const std::string a = getAlias(tabla, true);
    SelectNombres sel(*this, tabla, a);
    const auto columnas = traduceColumnas(sel, e, e.campos, a, std::nullopt, izquierda).columnas;
    std::string sql = "SELECT " + unidas(columnas, ", ") + kCrLf + "FROM " + citaIdentificador(tabla) + " " + a +
                      kCrLf + lineas(sel.uniones());
    if (!where.empty()) {
        std::string w = where;
        for (auto p = w.find("%%"); p != std::string::npos; p = w.find("%%", p + a.size())) w.replace(p, 2, a);
        sql += w;
    } else {
        // The master's id: every reference that is part of the unique key.
        std::vector<std::string> vistas;
        for (const auto& r : e.refs) {
            if (!contiene(e.uq, r.campo) || contiene(vistas, r.campo)) continue;
            sql += (vistas.empty() ? "WHERE " : "  AND ") + columnaDe(a, r.campo) + "=:ID" +
                   std::to_string(vistas.size()) + kCrLf;
            vistas.push_back(r.campo);
        }
    }
    mUQ_sql.insert_or_assign(clave, SqlGuardado{sql, a, firma});
    return sql;
}

std::string TorbSQL::getSQLdoc(const std::string& tabla, const std::string& join, const std::string& where,
                               std::string& alias) {
    const std::string clave = "DOC-" + tabla + join + where;
    const std::string firma = fReplicarCobrosSinDepositar ? "con-pendientes" : "sin-pendientes";
    if (const auto* g = guardado(mUQ_sql, clave, firma)) {
        alias = g->alias;
        return g->sql;
    }
    const Estructura e = estructura(*this, tabla);
    alias = getAlias(tabla, true);
    SelectNombres sel(*this, tabla, alias);
    const auto columnas = traduceColumnas(sel, e, e.campos, alias, std::nullopt, izquierda).columnas;
    std::string sql = "SELECT 0 vexlor_orden, null D_NOMBRE1, null D_NOMBRE2, null D_ID1_1, null D_ID2_1, null D_ID3, "
                      "null D_ID4, 'U' D_TIPO,null ORB_ORIGEN," +
                      unidas(columnas, ", ") + kCrLf + join + " " + alias + kCrLf + lineas(sel.uniones()) + where;
    // Collections not yet deposited stay at the branch unless configured otherwise.
    if (tabla == "DOCTOS_CC" && !fReplicarCobrosSinDepositar)
        sql += (where.empty() ? "WHERE " : kCrLf + "  AND ") + alias + ".estatus<>'P'";
    mUQ_sql.insert_or_assign(clave, SqlGuardado{sql, alias, firma});
    return sql;
}

}  // namespace vx
