// What the engine learns about tables from the system tables, with the fixed
// corrections for what the ERP does not declare.
#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/metadatos/ReglasFijas.h"

namespace vx {
namespace {

// Process-wide lock for gTablasExistentes, which every TorbSQL instance shares, so concurrent
// ExisteTabla calls can read and insert safely.
std::mutex gCandadoTablas;
// Keyed by database file name and upper-cased table name, so two databases never share answers.
// Only tables found to exist are added, and nothing is ever removed.
std::set<std::pair<std::string, std::string>> gTablasExistentes;  // (database, table)

// Letters, digits, '_' and '$', starting with a letter: a name that can be
// written without quotes.
bool esIdentificadorSimple(std::string_view nombre) {
    // Only ASCII letters count, so accented or other non-ASCII names are rejected.
    auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // Rejects an empty name, one longer than kLargoMaximoNombre, or one whose first character is
    // not a letter. For example, "_X" and "1X" both fail here.
    if (nombre.empty() || nombre.size() > kLargoMaximoNombre || !letra(nombre.front())) return false;
    return std::all_of(nombre.begin(), nombre.end(),
                       [&](char c) { return letra(c) || (c >= '0' && c <= '9') || c == '_' || c == '$'; });
}

// Turns the string_view lists held by the fixed rules into owned strings, so callers get the same
// vector<string> type as from the catalogue queries.
std::vector<std::string> aTextos(const std::vector<std::string_view>& columnas) {
    return {columnas.begin(), columnas.end()};
}

// The cached answer of a table, when there is one.
template <typename T>
const T* enCache(const std::map<std::string, T>& cache, const std::string& tabla) {
    // The pointer points into the map itself and stays valid only until that table's entry is
    // replaced.
    const auto it = cache.find(tabla);
    return it == cache.end() ? nullptr : &it->second;
}

// Empty answers are not remembered: the table is asked about again.
template <typename T>
const T& recuerda(std::map<std::string, T>& cache, const std::string& tabla, T valor) {
    // One shared empty value is returned for empty answers, so nothing is stored and the next call
    // for the table queries the catalogue again.
    static const T kVacio{};
    if (valor.empty()) return kVacio;
    // Returns a reference to the stored copy; the callers copy it into their return value.
    return cache.insert_or_assign(tabla, std::move(valor)).first->second;
}

}  // namespace

// Matching is case-insensitive: "cliente_id" and "CLIENTE_ID" both count as id columns.
bool esColumnaId(std::string_view columna) { return terminaCon(mayusculas(columna), "_ID"); }

// True for any table name that does not begin with "ORB" in any letter case.
bool sucursalPorNombre(std::string_view tabla) { return !empiezaCon(mayusculas(tabla), "ORB"); }

const Referencia& referenciaSucursal() {
    static const Referencia kSucursal{"SUCURSAL_ID", "SUCURSALES", "SUCURSAL_ID"};
    return kSucursal;
}

// Columns of one table in declared order. :t is compared exactly, so callers must pass the stored
// (upper-case) name.
const std::string TorbSQL::sql_FL = uneLineas({
    "select rdb$field_name,rdb$field_position ",
    "from rdb$relation_fields f ",
    "where f.rdb$relation_name=:t",
    "order by 2",
});

// Composite keys pair their columns by position.
const std::string TorbSQL::sql_FK = uneLineas({
    "select d.rdb$field_name as onfield, c.rdb$relation_name as fk_table, e.rdb$field_name field",
    "from rdb$ref_constraints b ",
    "  join rdb$relation_constraints a on a.rdb$constraint_name = b.rdb$constraint_name ",
    "  join rdb$relation_constraints c on b.rdb$const_name_uq=c.rdb$constraint_name ",
    "  join rdb$index_segments       d on a.rdb$index_name=d.rdb$index_name ",
    "  join rdb$index_segments       e on e.rdb$index_name=c.rdb$index_name ",
    "                                 and e.rdb$field_position=d.rdb$field_position ",
    "  join rdb$relation_fields      f on f.rdb$field_name=d.rdb$field_name and f.rdb$relation_name=:t",
    "where a.rdb$constraint_type = 'FOREIGN KEY' ",
    "  and a.rdb$relation_name = :t",
    "order by f.rdb$field_position",
});

// Active unique indexes that back no constraint, index by index.
const std::string TorbSQL::sql_UQ = uneLineas({
    "select s.rdb$field_name,s.rdb$index_name ",
    "from rdb$indices i ",
    "  join RDB$INDEX_SEGMENTS  s on s.rdb$index_name=i.rdb$index_name ",
    "  join rdb$relation_fields f on f.rdb$field_name=s.rdb$field_name and f.rdb$relation_name=i.rdb$relation_name ",
    "where i.rdb$relation_name=:t",
    "  and i.rdb$unique_flag=1 ",
    "  and coalesce(i.rdb$index_inactive,0)=0 ",
    "  and 0=(select count(*) ",
    "         from rdb$relation_constraints rc ",
    "         where s.rdb$index_name = rc.rdb$index_name) ",
    "order by s.rdb$index_name,s.rdb$field_position",
});

// Primary key columns in key order; empty when the table has no primary key constraint.
const std::string TorbSQL::sql_PK = uneLineas({
    "select i.rdb$field_name ",
    "from rdb$relation_constraints rc ",
    "  join rdb$index_segments i on i.rdb$index_name = rc.rdb$index_name ",
    "  join rdb$indices idx on idx.rdb$index_name = rc.rdb$index_name ",
    "where rc.rdb$constraint_type = 'PRIMARY KEY'",
    "  and rc.rdb$relation_name = :t ",
    "order by i.rdb$field_position",
});

// Fixed rules take priority over both the cache and the catalogue, and their results are never
// cached. An empty catalogue answer is not cached either.
std::vector<std::string> TorbSQL::get_PK(const std::string& tabla) {
    if (const auto* fija = reglas::llavePrimariaFija(tabla)) return aTextos(*fija);
    if (const auto* c = enCache(mPK, tabla)) return *c;
    auto q = creaQueryTemporal(true, "qPK");
    q->setSQL(sql_PK);
    q->param("t").setString(tabla);
    std::vector<std::string> pk;
    for (q->exec(); !q->eof(); q->next()) pk.push_back(q->field(0u).asString());
    return recuerda(mPK, tabla, std::move(pk));
}

std::vector<std::string> TorbSQL::get_UQ(const std::string& tabla) {
    if (const auto* fija = reglas::llaveUnicaFija(tabla)) return aTextos(*fija);
    if (const auto* c = enCache(mUQ, tabla)) return *c;
    auto q = creaQueryTemporal(true, "qUQ");
    q->setSQL(sql_UQ);
    q->param("t").setString(tabla);
    // The columns of the first index only; in documents the applied flag is
    // not part of the business key.
    const bool documento = empiezaCon(tabla, "DOCTOS_");
    std::vector<std::string> uq;
    std::string indice;
    // The query returns rows ordered by index name and then by position, so the first index's
    // columns arrive together. The loop stops at the first row of a different index.
    for (q->exec(); !q->eof(); q->next()) {
        const std::string nombreIndice = q->field(1u).asString();
        if (indice.empty()) indice = nombreIndice;
        else if (nombreIndice != indice) break;
        std::string campo = q->field(0u).asString();
        // APLICADO is dropped only when it is not the first column. For example, an index (FOLIO,
        // APLICADO) gives [FOLIO], while (APLICADO) alone is kept.
        if (documento && !uq.empty() && campo == "APLICADO") continue;
        uq.push_back(std::move(campo));
    }
    return recuerda(mUQ, tabla, std::move(uq));
}

std::vector<std::string> TorbSQL::get_FF(const std::string& tabla, bool noIDs) {
    // This fixed list skips the cache and the column exclusions, and noIDs does not apply, so
    // SUCURSAL_ID is returned even when noIDs is true.
    if (tabla == "ORB_SYNC_SUCURSALES") return {"SUCURSAL_ID", "NOMBRE", "ESTATUS", "FECHA_ALTA"};
    std::vector<std::string> campos;
    // Copied so that the noIDs filter below never shrinks the cached list.
    if (const auto* c = enCache(mFF, tabla)) {
        campos = *c;
    } else {
        auto q = creaQueryTemporal(true, "qFF");
        q->setSQL(sql_FL);
        q->param("t").setString(tabla);
        for (q->exec(); !q->eof(); q->next()) {
            std::string campo = q->field(0u).asString();
            // The cache stores the list after exclusion under the current
            // fnoReplicarCamposContables. Changing that flag later does not alter lists already
            // cached.
            if (!reglas::columnaExcluida(tabla, campo, fnoReplicarCamposContables)) campos.push_back(std::move(campo));
        }
        recuerda(mFF, tabla, campos);
    }
    if (noIDs) std::erase_if(campos, [](const std::string& c) { return esColumnaId(c); });
    return campos;
}

std::vector<Referencia> TorbSQL::get_FK(const std::string& tabla) {
    if (const auto* c = enCache(mFK, tabla)) return *c;
    std::vector<Referencia> refs;
    // The target column defaults to the source column. For each (table, column) pair only the
    // first reference is kept, so catalogue keys win over added fixed ones.
    auto agrega = [&](Referencia r) {
        if (r.destino.empty()) r.destino = r.campo;
        const bool repetida = std::any_of(refs.begin(), refs.end(), [&](const Referencia& x) {
            return x.tabla == r.tabla && x.campo == r.campo;
        });
        if (!repetida) refs.push_back(std::move(r));
    };
    // A fixed reference that names a required table is added only when ExisteTabla finds that
    // table.
    auto agregaFijas = [&](const std::vector<reglas::ReferenciaFija>& fijas) {
        for (const auto& f : fijas)
            if (f.requiere.empty() || ExisteTabla(std::string(f.requiere)))
                agrega({std::string(f.campo), std::string(f.tabla), std::string(f.destino)});
    };
    // A fixed reference list replaces the catalogue query completely; otherwise the catalogue's
    // keys come first and the added fixed references follow.
    if (const auto* fijas = reglas::referenciasFijas(tabla)) {
        agregaFijas(*fijas);
    } else {
        auto q = creaQueryTemporal(true, "qFK");
        q->setSQL(sql_FK);
        q->param("t").setString(tabla);
        for (q->exec(); !q->eof(); q->next())
            agrega({q->field(0u).asString(), q->field(1u).asString(), q->field(2u).asString()});
        agregaFijas(reglas::referenciasAgregadas(tabla));
    }
    // A stable sort by source column, so references sharing a column keep the order in which they
    // were added.
    std::stable_sort(refs.begin(), refs.end(),
                     [](const Referencia& a, const Referencia& b) { return a.campo < b.campo; });
    return recuerda(mFK, tabla, std::move(refs));
}

std::vector<TipoCampo> TorbSQL::tiposCampos(const std::string& tabla) {
    if (const auto* c = enCache(mTipos, tabla)) return *c;
    auto q = creaQueryTemporal(true, "qTipos");
    // Field type codes 8 and 16 with a non-zero scale are reported as 10; all other types pass
    // through unchanged.
    q->setSQL({"select f.rdb$field_name, case when fs.rdb$field_type in (8,16) and fs.rdb$field_scale<>0 then 10 "
               "else fs.rdb$field_type end tipo",
               "from rdb$relation_fields f", "  join rdb$fields fs on fs.rdb$field_name = f.rdb$field_source",
               "where f.rdb$relation_name = :tabla", "order by f.rdb$field_position"});
    q->param("tabla").setString(tabla);
    std::vector<TipoCampo> tipos;
    for (q->exec(); !q->eof(); q->next())
        tipos.push_back({static_cast<int>(tipos.size()) + 1, q->field(0u).asString(), q->field(1u).asInt()});
    return recuerda(mTipos, tabla, std::move(tipos));
}

std::string TorbSQL::ListaCampos(const std::string& tabla, const std::string& prefijo, bool noIDs) {
    std::string texto;
    for (const auto& c : get_FF(tabla, noIDs)) {
        // The separator is "," without a prefix and ", " with one. For example, prefix "a." gives
        // a."X", a."Y", depending on how citaIdentificador quotes names.
        if (!texto.empty()) texto += prefijo.empty() ? "," : ", ";
        texto += prefijo + citaIdentificador(c);
    }
    return texto;
}

std::string TorbSQL::getAlias(const std::string& tabla, bool reusar) { return mAlias.obten(tabla, reusar); }

// Looks up by ID when it is positive, otherwise by name. With no matching row both flags are false
// and 0 is returned.
int TorbSQL::get_es_tabla_parcial(int ID, bool& es_parcial, bool& nuevos_auto, const std::string& tabla) {
    auto q = creaQueryTemporal(true, "qParcial");
    if (ID > 0) {
        q->setSQL({"select tipo_sync_suc, tipo_sync_nuevos, id", "from orb_sync_tablas", "where id=:id"});
        q->param("id").setInt(ID);
    } else {
        q->setSQL({"select tipo_sync_suc, tipo_sync_nuevos, id", "from orb_sync_tablas", "where nombre=:n"});
        q->param("n").setString(tabla);
    }
    q->exec();
    es_parcial = !q->eof() && q->field(0u).asString() == "P";
    nuevos_auto = !q->eof() && q->field(1u).asString() == "S";
    return q->eof() ? 0 : q->field(2u).asInt();
}

bool TorbSQL::ExisteTabla(const std::string& nombre) {
    const std::string n = mayusculas(recorta(nombre));
    // Names longer than the limit are answered false without running a query.
    if (n.size() > kLargoMaximoNombre) return false;
    {
        std::lock_guard l(gCandadoTablas);
        // Only positive answers are cached. A table created later is found by the next query, but
        // one dropped later keeps being reported as existing.
        if (gTablasExistentes.count({fbDB.fileName, n})) return true;
    }
    auto q = creaQueryTemporal(true, "qExisteTabla");
    // Views count: optional tables such as ORB_PRECIOS_SUC may be views.
    q->setSQL({"select count(*)", "from rdb$relations", "where rdb$relation_name=cast(:n as varchar(63))"});
    q->param("n").setString(n);
    q->exec();
    const bool existe = q->field(0u).asInt() > 0;
    if (existe) {
        std::lock_guard l(gCandadoTablas);
        gTablasExistentes.insert({fbDB.fileName, n});
    }
    return existe;
}

bool TorbSQL::ExisteCampo(const std::string& tabla, const std::string& campo) {
    // Uncached, so it queries the catalogue on every call. Both names are trimmed and upper-cased
    // before comparing.
    if (tabla.size() > kLargoMaximoNombre || campo.size() > kLargoMaximoNombre) return false;
    auto q = creaQueryTemporal(true, "qExisteCampo");
    q->setSQL({"select count(*)", "from rdb$relation_fields", "where rdb$relation_name = cast(:t as varchar(63))",
               "  and rdb$field_name = cast(:f as varchar(63))"});
    q->param("t").setString(mayusculas(recorta(tabla)));
    q->param("f").setString(mayusculas(recorta(campo)));
    q->exec();
    return q->field(0u).asInt() > 0;
}

std::int64_t TorbSQL::GetNextID(const std::string& tabla, int Suma) {
    // The check covers the whole sequence name, so tabla may hold only letters, digits, '_' and
    // '$', and the prefix counts toward the length limit.
    if (!esIdentificadorSimple("GEN_ORB_" + tabla))
        throw std::invalid_argument("nombre de tabla inválido para una secuencia: " + tabla);
    const std::string secuencia = citaIdentificador(mayusculas("GEN_ORB_" + tabla));
    auto siguiente = [&] {
        auto q = creaQueryTemporal(false, "qNextID");
        q->setSQL("select gen_id(" + secuencia + ", " + std::to_string(Suma) + ") from rdb$database");
        q->exec();
        // With Suma 0 the generator is read without advancing and 1 is added: a current value of
        // 41 returns 42 but reserves nothing. Otherwise the value after the increment is returned.
        return q->field(0u).asInt64() + (Suma == 0 ? 1 : 0);
    };
    try {
        return siguiente();
    } catch (const fb::Error& e) {
        // Only a missing sequence leads on to creating it; any other error propagates.
        if (!e.tiene(fb::codigo::kSecuenciaNoEncontrada)) throw;
    }
    // Created and committed in a transaction of its own; another engine may
    // have created it meanwhile. Taking the value from the new sequence
    // (rather than setting it) keeps two such engines from both answering 1.
    try {
        fbDB.ejecutaDirecto("CREATE SEQUENCE " + secuencia);
    } catch (const fb::Error& e) {
        // These two errors are tolerated, for example when another engine created the sequence
        // first. If the retry below still fails, its error propagates.
        if (!e.tiene(fb::codigo::kSinActualizarMeta) && !e.tiene(fb::codigo::kDsqlError)) throw;
    }
    return siguiente();
}

std::optional<TablaCatalogo> TorbSQL::TablaReplicada(const std::string& nombre, int id) {
    if (recorta(nombre).size() > kLargoMaximoNombre) return std::nullopt;
    auto q = creaQueryTemporal(true, "qTablaReplicada");
    // Views and system relations are excluded. The catalogue name is compared upper-cased against
    // the trimmed, upper-cased input.
    std::vector<std::string> sql = {"select t.id, r.rdb$relation_name", "from orb_sync_tablas t",
                                    "  join rdb$relations r on r.rdb$relation_name = t.nombre",
                                    "where upper(t.nombre) = cast(:n as varchar(63))", "  and r.rdb$view_blr is null",
                                    "  and coalesce(r.rdb$system_flag, 0) = 0"};
    if (id > 0) sql.push_back("  and t.id = :id");
    // When several catalogue rows match, the lowest id is taken.
    sql.push_back("order by t.id");
    q->setSQL(sql);
    q->param("n").setString(mayusculas(recorta(nombre)));
    if (id > 0) q->param("id").setInt(id);
    q->exec();
    if (q->eof()) return std::nullopt;
    // Returns the relation name exactly as rdb$relations stores it, not the caller's spelling.
    return TablaCatalogo{q->field(0u).asInt(), q->field(1u).asString()};
}

}  // namespace vx
