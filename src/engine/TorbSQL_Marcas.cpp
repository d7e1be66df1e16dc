// The watermark of the change queue, the list of tables with changes to
// send, and the marks the server acknowledges.
#include <algorithm>

#include "core/Texto.h"
#include "db/ConfigCliente.h"
#include "db/Util.h"
#include "engine/FamiliasServidas.h"
#include "engine/TorbSQL.h"
#include "engine/extraccion/MarcaCompromisos.h"
#include "schema/CatalogoTablas.h"

namespace vx {
namespace {

// Head office's catalogue tables for a branch: ids up to the last catalogue
// id, leaving out the tables whose rows travel with their documents (fixed
// numbers, never outside input).
std::string tablasCatalogoOficina() {
    std::string ids;
    for (int id : esquema::tablasDeDocumentos()) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    return "t.id between 1 and " + std::to_string(esquema::kUltimoIdCatalogo) + " and t.id not in (" + ids + ")";
}

}  // namespace

std::int64_t TorbSQL::MarcaSegura() {
    fMarcaSegura = MarcaCompromisos::lee(fbDB);
    if (!fMarcaSegura) fMarcaSegura = marcaPorIntervalo();
    return *fMarcaSegura;
}

std::int64_t TorbSQL::marcaPorIntervalo() {
    auto q = creaQueryTemporal(true, "qMarcaSegura");
    q->setSQL("select gen_id(gen_vx_sync_orden, 0) from rdb$database");
    return vigiaMarcas.marca(
        [&q] {
            q->exec();
            const std::int64_t valor = q->field(0u).asInt64();
            q->close();
            return valor;
        },
        [this] { Ping(); });
}

std::int64_t TorbSQL::marcaDeLaPasada() { return fMarcaSegura ? *fMarcaSegura : MarcaSegura(); }

fb::Statement& TorbSQL::ListaTablasReplica(int iSuc) { return listaTablas(iSuc, false); }

fb::Statement& TorbSQL::ListaTablasSucursal(int iSuc) { return listaTablas(iSuc, true); }

fb::Statement& TorbSQL::listaTablas(int iSuc, bool oficina) {
    if (!qListaTablas_) qListaTablas_ = &creaQuery(true, "qListaTablas");
    fb::Statement& q = *qListaTablas_;
    const std::string sufijo = ConfigCliente().sufijoReplica;  // "" or "_s", never outside input
    std::vector<std::string> sql{"select t.id, t.nombre, completa, rr, t.envia" + sufijo, "from",
                                 "    (select ss.tabla_id, m.completa, rr", "    from",
                                 // One index probe per catalogued table, not a scan of the queue.
                                 "      (select c.id tabla_id,",
                                 "         (select max(x.vexlor_orden) from orb_sync_id x",
                                 "          where x.tabla_id = c.id and x.vexlor_orden <= :w) rr",
                                 "       from orb_sync_tablas c) ss",
                                 "      left join orb_sync_tmax m on m.tabla_id=ss.tabla_id and m.sucursal_id=:suc",
                                 "    where rr is not null and (rr>m.max_vexlor or m.max_vexlor is null)", "    union",
                                 "    select tabla_id, completa, -1", "    from orb_sync_tmax", "    where sucursal_id=:suc",
                                 "      and completa=1"};
    // Head office also lists the configuration it queued for the branch
    // (settings, series, replication tree, consolidation requests), mark 0.
    if (oficina)
        sql.insert(sql.end(), {"    union", "    select tabla_id, cast(null as smallint), 0", "    from orb_sync_config",
                               "    where sucursal_id=:suc and sentido='E'"});
    sql.back() += ")";
    sql.insert(sql.end(), {"    join orb_sync_tablas t on t.id=tabla_id", "    join orb_sync_grupos g on g.nombre=t.grupo"});
    // Head office serves the catalogue tables (without those of the
    // documents' details), the document families and the configuration it
    // queued; the other families have their own exchanges. A branch offers
    // only what it can send.
    const std::string catalogo = "where t.id between 1 and " + std::to_string(esquema::kUltimoIdCatalogo);
    sql.push_back(oficina ? "where " + tablasCatalogoOficina() + " or t.id in (" + textoIds(kFamiliasDocumentos) +
                                ") or (t.id between 2000 and 2003 and rr = 0)"
                          : catalogo + " or t.id in (" + textoFamiliasServidas() + ")");
    sql.push_back("order by g.orden, t.orden, 1");
    q.setSQL(sql);
    // Every change up to the watermark has been committed: a read transaction
    // started now sees them all.
    const std::int64_t segura = MarcaSegura();
    if (oficina) marcaCargaInicial(iSuc, segura);
    if (tranView().active()) tranView().commit();
    TStart();
    q.param("suc").setInt(iSuc);
    q.param("w").setInt64(segura);
    q.exec();
    return q;
}

void TorbSQL::marcaCargaInicial(int iSuc, std::int64_t segura) {
    // A catalogue table the branch never received goes whole once; its
    // changes count from the watermark the copy is read after. Rows of the
    // documents' tables only make sense with their documents: they are not
    // copied on their own.
    auto q = creaQueryTemporal(false, "qCargaInicial");
    q->setSQL({"insert into orb_sync_tmax (sucursal_id, tabla_id, max_vexlor, completa)",
               "select :suc, t.id, :w, 1", "from orb_sync_tablas t",
               "  join rdb$relations r on r.rdb$relation_name = t.nombre and r.rdb$view_blr is null",
               "where " + tablasCatalogoOficina(),
               "  and coalesce(t.envia" + ConfigCliente().sufijoReplica + ", 'S') <> 'N'",
               "  and not exists (select 1 from orb_sync_tmax m where m.sucursal_id=:suc and m.tabla_id=t.id)"});
    TStart();
    q->param("suc").setInt(iSuc);
    q->param("w").setInt64(segura);
    q->exec();
    const auto nuevas = q->rowsAffected();
    TCommit();
    if (nuevas > 0) Log("Carga inicial de " + std::to_string(nuevas) + " tablas para la sucursal " + std::to_string(iSuc));
}

int TorbSQL::getMaxTabla(int iSuc, int iTabla) {
    // Read committed: the mark stored by the last acknowledgement.
    auto q = creaQueryTemporal(false, "qMaxTabla");
    q->setSQL({"SELECT max_vexlor", "FROM orb_sync_tmax", "WHERE sucursal_id = :s and tabla_id = :t"});
    q->param("s").setInt(iSuc);
    q->param("t").setInt(iTabla);
    q->exec();
    return q->eof() ? 0 : q->field(0u).asInt();
}

// A stored mark must not pass what was sent: "-1" and the configuration
// exchanges (whose mark is read here, bounded by the list, not taken from the
// peer) carry none.
bool TorbSQL::marcaAdmitida(std::int64_t tabla, std::int64_t marca) {
    if (marca == -1 || tabla >= 1100 || (tabla >= 2000 && tabla <= 2003) || cotaMarcas.admite(tabla, marca)) return true;
    const auto cota = cotaMarcas.cota(tabla);
    Log("<> Se ignora la marca " + std::to_string(marca) + " de la tabla " + std::to_string(tabla) + ": " +
        (cota ? "la más alta enviada es " + std::to_string(*cota) : std::string("no se enviaron datos de ella")));
    return false;
}

std::function<void(fb::Statement&)> TorbSQL::anotaLista() {
    return [this](fb::Statement& q) {
        if (!q.field(0u).isNull() && !q.field(3u).isNull()) cotaMarcas.anota(q.field(0u).asInt64(), q.field(3u).asInt64());
    };
}

std::function<void(fb::Statement&)> TorbSQL::anotaFilas(std::int64_t tabla) {
    return [this, tabla](fb::Statement& q) {
        if (!q.field(0u).isNull()) cotaMarcas.anota(tabla, q.field(0u).asInt64());
    };
}

// A table of the replication catalogue by id or by name.
std::optional<int> TorbSQL::idTablaReplica(const std::string& tabla) {
    long long id = 0;
    auto q = creaQueryTemporal(false, "qIdTablaReplica");
    const bool porId = esEntero(recorta(tabla), id);
    q->setSQL(porId ? "select id from orb_sync_tablas where id = :v" : "select id from orb_sync_tablas where nombre = :v");
    if (porId) q->param("v").setInt64(id);
    else q->param("v").setString(mayusculas(recorta(tabla)));
    q->exec();
    return q->eof() ? std::nullopt : std::optional(q->field(0u).asInt());
}

int TorbSQL::reiniciaMarcas(int iSuc, const std::string& tabla) {
    TStart();
    std::optional<int> id;
    if (!recorta(tabla).empty() && !(id = idTablaReplica(tabla))) {
        TRollback();
        Log("<> La tabla " + textoImprimible(tabla, 63) + " no está en el catálogo de replicación.");
        return -1;
    }
    const std::string filtro = id ? " and m.tabla_id = :t" : "";
    auto lee = creaQueryTemporal(false, "qMarcasReinicio");
    auto borra = creaQueryTemporal(false, "qReiniciaMarcas");
    lee->setSQL({"select m.tabla_id, t.nombre, m.max_vexlor from orb_sync_tmax m",
                 "  left join orb_sync_tablas t on t.id = m.tabla_id", "where m.sucursal_id = :s" + filtro, "order by 1"});
    borra->setSQL("delete from orb_sync_tmax m where m.sucursal_id = :s" + filtro);
    int reiniciadas = 0;
    try {
        for (auto* q : {lee.get(), borra.get()}) {
            q->param("s").setInt(iSuc);
            if (id) q->param("t").setInt(*id);
        }
        for (lee->exec(); !lee->eof(); lee->next(), ++reiniciadas)
            Log("Marca reiniciada: sucursal " + std::to_string(iSuc) + ", tabla " + lee->field(0u).asString() + " " +
                lee->field(1u).asString() + " (marca " + (lee->field(2u).isNull() ? "-" : lee->field(2u).asString()) + ")");
        lee->close();
        borra->exec();
        TCommit();
    } catch (...) {
        TRollback();
        throw;
    }
    if (reiniciadas == 0) Log("No había marcas que reiniciar para la sucursal " + std::to_string(iSuc) + ".");
    return reiniciadas;
}

void TorbSQL::MarcaMax(const std::vector<std::string>& Prm) {
    long long sucursal = 0, tabla = 0, marca = 0, filas = -1;
    if (Prm.size() < 3 || !esEntero(recorta(Prm[0]), sucursal) || !esEntero(recorta(Prm[1]), tabla) ||
        !esEntero(recorta(Prm[2]), marca) || (Prm.size() > 3 && !esEntero(recorta(Prm[3]), filas))) {
        Log("MX: marca inválida del servidor: " + textoComas(Prm));
        return;
    }
    if (!marcaAdmitida(tabla, marca)) return;
    // A configuration exchange this connection did not list has nothing to acknowledge.
    if (tabla >= 2000 && tabla <= 2003 && !cotaMarcas.cota(tabla)) return;
    auto q = creaQueryTemporal(false, "qMarcaMax");
    try {
        TStart();
        if (tabla >= 2000 && tabla <= 2003) {
            // The highest queued mark up to what this connection listed for
            // the table: a configuration received before the branch's own
            // queued changes were sent acknowledges nothing of them, and a
            // change committed after the list stays for the next pass.
            const std::int64_t segura = std::min(marcaDeLaPasada(), *cotaMarcas.cota(tabla));
            q->setSQL({"UPDATE or INSERT INTO orb_sync_tmax", "(sucursal_id, tabla_id, max_vexlor, completa)",
                       "values(:suc, :tabla,",
                       "(select max(vexlor_orden) from orb_sync_id where tabla_id=:tabla and vexlor_orden<=:w), null)"});
            q->param("suc").setInt64(sucursal);
            q->param("tabla").setInt64(tabla);
            q->param("w").setInt64(segura);
        } else if (tabla < 1100 && marca != -1) {
            q->setSQL({"UPDATE or INSERT INTO orb_sync_tmax", "(sucursal_id, tabla_id, max_vexlor, completa)",
                       "VALUES (:sucursal_id, :tabla_id, :max_rpl, null)"});
            q->param("sucursal_id").setInt64(sucursal);
            q->param("tabla_id").setInt64(tabla);
            q->param("max_rpl").setInt64(marca);
        } else if (tabla < 1100) {
            q->setSQL({"UPDATE orb_sync_tmax", "SET error = null, completa = null",
                       "WHERE sucursal_id = :suc_id and tabla_id = :tabla_id"});
            q->param("suc_id").setInt64(sucursal);
            q->param("tabla_id").setInt64(tabla);
        } else {
            return;
        }
        q->exec();
        TCommit();
        if (tabla < 1100 && marca != -1 && filas >= 0) {
            Log(filas == 1 ? "  1 registro" : "  " + std::to_string(filas) + " registros");
            Log("");
        }
    } catch (const std::exception& e) {
        TRollback();
        Log(std::string("MX: ") + e.what());
    }
}

}  // namespace vx
