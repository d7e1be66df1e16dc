#include "engine/extraccion/MarcaCompromisos.h"

#include <functional>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"
#include "db/fb/Error.h"
#include "db/fb/Sentencia.h"

namespace vx {

namespace {

const std::vector<std::string> kLectura = {"read", "read_committed", "rec_version"};
// Meets the uncommitted version of a commit in progress as a conflict
// instead of reading past it.
const std::vector<std::string> kSonda = {"read", "read_committed", "no_rec_version", "nowait"};
const std::vector<std::string> kLimpieza = {"write", "read_committed", "rec_version", "nowait"};

struct Compromiso {
    std::int64_t transaccion = 0;
    std::int64_t desde = 0;
};

bool hayRegistro(fb::Transaction& t) {
    fb::Statement q(t);
    q.setSQL("select count(*) from rdb$relations where rdb$relation_name in ('VX_COMMITS_EN_CURSO', 'VX_COMMITS_HECHOS')");
    q.exec();
    return q.field(0u).asInt() == 2;
}

std::int64_t leeGenerador(fb::Transaction& t) {
    fb::Statement q(t);
    q.setSQL("select gen_id(gen_vx_sync_orden, 0) from rdb$database");
    q.exec();
    return q.field(0u).asInt64();
}

// The registered commits that may hold marks up to `generador`, lowest first.
std::vector<Compromiso> registrados(fb::Transaction& t, std::int64_t generador) {
    fb::Statement q(t);
    q.setSQL("select trans_id, marca_desde from vx_commits_en_curso where marca_desde < :g order by marca_desde");
    q.param("g").setInt64(generador);
    std::vector<Compromiso> r;
    for (q.exec(); !q.eof(); q.next()) r.push_back({q.field(0u).asInt64(), q.field(1u).asInt64()});
    return r;
}

bool enCurso(fb::Database& db, const Compromiso& c) {
    fb::Transaction t(db, kSonda);
    fb::Statement q(t);
    q.setSQL("select 1 from vx_commits_hechos where trans_id = :t and marca_desde = :d");
    q.param("t").setInt64(c.transaccion);
    q.param("d").setInt64(c.desde);
    try {
        q.exec();
    } catch (const fb::Error& e) {
        if (fb::esBloqueo(e)) return true;
        throw;
    }
    return false;
}

// Runs a cleaning step in a transaction of its own. Another reader may be
// doing the same: a conflict leaves the rows for a later read.
void limpia(fb::Database& db, const std::function<void(fb::Transaction&)>& paso) {
    try {
        fb::Transaction t(db, kLimpieza);
        paso(t);
        t.commit();
    } catch (const fb::Error& e) {
        if (!fb::esBloqueo(e)) throw;
    }
}

// Forgets every commit that has succeeded (its row in VX_COMMITS_HECHOS is
// visible) in two statements, however many piled up while nobody read.
void olvidaConfirmados(fb::Database& db) {
    limpia(db, [](fb::Transaction& t) {
        for (const char* sql :
             {"delete from vx_commits_en_curso c where exists (select 1 from vx_commits_hechos h"
              " where h.trans_id = c.trans_id and h.marca_desde = c.marca_desde)",
              "delete from vx_commits_hechos h where not exists (select 1 from vx_commits_en_curso c"
              " where c.trans_id = h.trans_id and c.marca_desde = h.marca_desde)"}) {
            fb::Statement q(t);
            q.setSQL(sql);
            q.exec();
        }
    });
}

void olvida(fb::Database& db, const std::vector<Compromiso>& terminados) {
    if (terminados.empty()) return;
    limpia(db, [&](fb::Transaction& t) {
        for (const char* tabla : {"vx_commits_en_curso", "vx_commits_hechos"}) {
            fb::Statement q(t);
            q.setSQL(std::string("delete from ") + tabla + " where trans_id = :t and marca_desde = :d");
            for (const Compromiso& c : terminados) {
                q.param("t").setInt64(c.transaccion);
                q.param("d").setInt64(c.desde);
                q.exec();
            }
        }
    });
}

}  // namespace

std::optional<std::int64_t> MarcaCompromisos::lee(fb::Database& db) {
    std::int64_t generador = 0;
    {
        fb::Transaction lectura(db, kLectura);
        if (!hayRegistro(lectura)) return std::nullopt;
        generador = leeGenerador(lectura);
    }
    // The generator first: every commit that drew a mark up to it had
    // registered itself before, so the registry read next shows it unless it
    // has ended.
    olvidaConfirmados(db);
    std::int64_t marca = generador;
    std::vector<Compromiso> terminados;
    {
        fb::Transaction lectura(db, kLectura);
        for (const Compromiso& c : registrados(lectura, generador)) {
            if (enCurso(db, c)) {
                marca = c.desde;
                break;
            }
            terminados.push_back(c);
        }
    }
    olvida(db, terminados);
    return marca;
}

}  // namespace vx
