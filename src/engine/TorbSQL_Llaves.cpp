// Finding local rows by the key values received rows carry: the prepared
// lookup of every table and the lookup of a referenced row, with the cache
// of ids already found.
#include <map>
#include <numeric>

#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "link/TablaMemoria.h"

namespace vx {
namespace {

// Tables whose rows are found by a fixed statement rather than by their
// declared unique key.
const std::map<std::string, std::vector<std::string>>& consultasFijas() {
    static const std::map<std::string, std::vector<std::string>> kFijas = {
        {"ARTICULOS", {"SELECT ARTICULO_ID FROM ARTICULOS WHERE NOMBRE=:N"}},
        {"LIBRES_ARTICULOS", {"SELECT ARTICULO_ID FROM ARTICULOS WHERE NOMBRE=:N"}},
        {"PROVEEDORES", {"SELECT PROVEEDOR_ID FROM PROVEEDORES WHERE NOMBRE=:N"}},
        {"LIBRES_PROVEEDOR", {"SELECT PROVEEDOR_ID FROM PROVEEDORES WHERE NOMBRE=:N"}},
        {"CLIENTES", {"SELECT CLIENTE_ID FROM CLIENTES WHERE NOMBRE=:N"}},
        {"LIBRES_CLIENTES", {"SELECT CLIENTE_ID FROM CLIENTES WHERE NOMBRE=:N"}},
        {"MONEDAS", {"SELECT MONEDA_ID FROM MONEDAS WHERE NOMBRE=:N"}},
        {"CFD_RECIBIDOS", {"SELECT CFD_RECIBIDO_ID FROM CFD_RECIBIDOS WHERE CLAVE_SISTEMA=:SISTEMA and DOCTO_ID=:ID"}},
        {"USOS_FOLIOS_FISCALES",
         {"SELECT USO_FOLIO_ID", "FROM USOS_FOLIOS_FISCALES U", "WHERE SISTEMA=:S", "  and DOCTO_ID=:ID"}},
        {"USOS_FOLIOS_FISCALES_CANCELADOS", {"SELECT USO_FOLIO_ID FROM USOS_FOLIOS_FISCALES WHERE UUID=:u"}},
        // An inventory document by its concept's name and folio (the source
        // of a transfer document).
        {"DOCTOS_IN",
         {"select docto_in_id", "from doctos_in d", "  join conceptos_in n on n.concepto_in_id=d.concepto_in_id",
          "where n.nombre=:d1", "  and d.folio=:d2"}},
        // A line of an offer names an article, a classifier's value or a
        // whole classifier. The parameters take the names in the order a row
        // carries them: offer, article, requirement, discount kind, the
        // classifier (kind, name), the value's classifier (kind, name) and
        // the value.
        {"OFERTAS_MM_DET",
         {"select o.oferta_mm_det_id", "from ofertas_mm_det o", "  join ofertas_mm m on m.oferta_mm_id=o.oferta_mm_id",
          "  join articulos a on a.articulo_id=o.articulo_id",
          "where m.nombre=:OFR and a.nombre=:ART and o.es_requisito=:ESR and o.tipo_dscto=:TIP", "union all",
          "select o.oferta_mm_det_id", "from ofertas_mm_det o", "  join ofertas_mm m on m.oferta_mm_id=o.oferta_mm_id",
          "  join clasificadores_cat c on c.clasificador_id=o.clasificador_id",
          "  join clasificadores_cat_valores v on v.valor_clasif_id=o.valor_clasif_id",
          "  join clasificadores_cat cv on cv.clasificador_id=v.clasificador_id",
          "where m.nombre=:OFR and c.tipo_objeto=:CTO and c.nombre=:CLA and cv.tipo_objeto=:VCTO and cv.nombre=:VCLA",
          "  and v.valor=:VAL and o.es_requisito=:ESR and o.tipo_dscto=:TIP", "union all", "select o.oferta_mm_det_id",
          "from ofertas_mm_det o", "  join ofertas_mm m on m.oferta_mm_id=o.oferta_mm_id",
          "  join clasificadores_cat c on c.clasificador_id=o.clasificador_id",
          "where m.nombre=:OFR and c.tipo_objeto=:CTO and c.nombre=:CLA and o.articulo_id is null",
          "  and o.valor_clasif_id is null and o.es_requisito=:ESR and o.tipo_dscto=:TIP"}},
    };
    return kFijas;
}

}  // namespace

fb::Transaction& TorbSQL::transaccionAplicacion() { return fTranAplica_ ? *fTranAplica_ : tranUpd(); }

fb::Statement& TorbSQL::sentenciaAplicacion(const std::string& sql, bool soloSignos) {
    fb::Statement*& q = fSentenciasAplica_[sql];
    if (!q) {
        q = &creaQuery(false, "qAplica");
        q->opciones.soloSignos = soloSignos;
        q->setSQL(sql);
    }
    if (&q->transaction() != &transaccionAplicacion()) q->setTransaction(transaccionAplicacion());
    return *q;
}

void TorbSQL::reasignaTransaccion(fb::Transaction& de, fb::Transaction& a) {
    auto reasigna = [&](fb::Statement* q) {
        if (q && &q->transaction() == &de) q->setTransaction(a);
    };
    for (const auto& [sql, q] : fSentenciasAplica_) reasigna(q);
    for (const auto& [tabla, q] : listaUQ) reasigna(q);
}

const std::vector<int>& TorbSQL::valoresPorColumnaLlave(const std::string& tabla) {
    consultaLlave(tabla);
    return fValoresLlave_[tabla];
}

fb::Statement* TorbSQL::consultaLlave(const std::string& tabla) {
    fb::Statement* q = listaUQ.getUQ(tabla);
    if (!q) {
        std::string sql;
        std::vector<int> valores;
        if (const auto it = consultasFijas().find(tabla); it != consultasFijas().end()) {
            sql = uneLineas(it->second);
            auto llave = get_UQ(tabla);
            if (llave.empty()) llave = get_PK(tabla);
            valores.assign(llave.size(), 1);
        } else {
            sql = getSQLLlave(tabla, valores);
        }
        if (sql.empty()) return nullptr;
        mUQ_sql.insert_or_assign("UQ-" + tabla, SqlGuardado{sql, {}, {}});
        q = &creaQuery(false, "qUQ");
        // A lookup by a unique key finds at most one row: one round trip. The
        // fixed statements of documents may find several; they keep a cursor.
        q->opciones.unaFila = tabla.find("DOCTO") == std::string::npos && tabla.find("FOLIOS") == std::string::npos &&
                              tabla != "CFD_RECIBIDOS";
        q->setSQL(sql);
        q->prepare();
        // A fixed statement's values all come from the first key column on.
        int total = 0;
        for (const int v : valores) total += v;
        if (total != static_cast<int>(q->paramCount()) && !valores.empty()) {
            valores.assign(valores.size(), 0);
            valores.front() = static_cast<int>(q->paramCount());
        }
        listaUQ.addUQ(tabla, q);
        fValoresLlave_[tabla] = std::move(valores);
    }
    if (&q->transaction() != &transaccionAplicacion()) q->setTransaction(transaccionAplicacion());
    return q;
}

int TorbSQL::ejecutaConsultaLlave(fb::Statement& q, const std::string& tabla) {
    try {
        q.exec();
    } catch (const fb::Error& e) {
        if (!q.opciones.unaFila || !e.tiene(fb::codigo::kVariasFilas)) throw;
        // Read through a cursor: its first row is the one taken.
        q.opciones.unaFila = false;
        try {
            q.exec();
        } catch (...) {
            q.opciones.unaFila = true;
            throw;
        }
        q.opciones.unaFila = true;
        avisaLlaveAmbigua(tabla);
    }
    const int id = q.eof() || q.field(0u).isNull() ? -1 : q.field(0u).asInt();
    q.close();
    return id;
}

void TorbSQL::avisaLlaveAmbigua(const std::string& tabla) {
    if (!fLlavesAmbiguas_.insert(tabla).second) return;
    Log("<> Varios registros de [" + tabla + "] tienen la misma llave; se usa el primero:");
    for (const auto& l : dato) Log("  [" + lineaLegible(l) + "]");
}

int TorbSQL::buscaReferencia(const std::string& tabla, TablaMemoria& DD, std::size_t columna) {
    dato.clear();
    if (columna >= DD.numCampos() || DD.campo(columna).isNull()) return -2;
    if (!fUsarAlmacenes && tabla == "ALMACENES") return iAlm;
    int paso = 1;
    try {
        fb::Statement* q = consultaLlave(tabla);
        if (!q) return -1;
        paso = 2;
        for (std::size_t i = 0; i < q->paramCount(); ++i) {
            const std::size_t c = columna + i;
            if (c < DD.numCampos()) {
                asignaCelda(q->param(i), DD.campo(c));
                dato.push_back(lineaDato(DD.campo(c)));
            } else {
                q->param(i).clear();
                dato.push_back(lineaDato(DD.campo(columna)));
            }
        }
        const bool cacheable = mayusculas(tabla).find("DOCTO") == std::string::npos;
        const std::string clave = textoDato(dato);
        if (cacheable)
            if (const auto id = mFKdato.busca(tabla, clave); id && *id > 0) return *id;
        paso = 3;
        const int id = ejecutaConsultaLlave(*q, tabla);
        if (id > 0 && cacheable) mFKdato.agrega(tabla, clave, id);
        return id;
    } catch (const std::exception& e) {
        std::string valores;
        for (const auto& l : dato) valores += (valores.empty() ? "" : ", ") + lineaLegible(l);
        Log("No fue posible obtener un valor de los datos (" + std::to_string(paso) + ")");
        Log(e.what());
        Log("[" + valores + "]");
        fConectado = false;
        return -paso * 100;
    }
}

std::vector<std::string> TorbSQL::lineasLlaveDe(const std::string& tabla, int id) {
    const auto& porColumna = valoresPorColumnaLlave(tabla);
    const int valores = std::accumulate(porColumna.begin(), porColumna.end(), 0);
    // The row by id carries the queue's nine columns, then its key values.
    constexpr unsigned kColumnasDeCola = 9;
    auto q = creaQueryTemporal(false, "qLlaveDe");
    q->setSQL(getSQL(tabla, "", id, 0));
    q->param("id").setInt(id);
    q->exec();
    std::vector<std::string> lineas;
    if (q->eof()) return lineas;
    for (int i = 0; i < valores; ++i) {
        const auto c = q->field(kColumnasDeCola + static_cast<unsigned>(i));
        lineas.push_back(codificaTexto(c.isNull() ? std::string() : c.asString()));
    }
    q->close();
    return lineas;
}

}  // namespace vx
