#include "schema/Estructura.h"

#include <algorithm>
#include <stdexcept>

#include "db/fb/Sentencia.h"
#include "schema/ConexionPropia.h"
#include "schema/UsuarioReplica.h"
#include "vx_schema_textos.h"

namespace vx::esquema {
namespace {

// Second codes that, after "unsuccessful metadata update" (335544351), say
// that the object exists or that a dropped object is not there.
constexpr long kExisteOFalta[] = {
    336068740,  // table exists
    335544665,  // column or trigger exists (duplicate in the system tables)
    336068859,  // index or constraint name exists
    336068862,  // sequence exists
    336068861,  // exception exists
    336068743,  // procedure exists
    335544548,  // the table already has a primary key
    336068656,  // dropped index not found
    336068738,  // dropped constraint not found
};

}  // namespace

std::string_view textoGuion(std::string_view nombre) {
    const std::string_view t = textos_esquema::texto(nombre);
    if (t.empty()) throw std::out_of_range("guion desconocido: " + std::string(nombre));
    return t;
}

bool esObjetoExistente(const fb::Error& e) {
    if (!e.tiene(fb::codigo::kSinActualizarMeta)) return false;
    return std::any_of(std::begin(kExisteOFalta), std::end(kExisteOFalta), [&](long c) { return e.tiene(c); });
}

bool esConflictoBloqueo(const fb::Error& e) {
    return e.tiene(fb::codigo::kConflictoBloqueo) || e.tiene(fb::codigo::kDeadlock) ||
           e.tiene(fb::codigo::kConflictoActualizacion);
}

void ejecutaGuion(fb::Database& db, std::string_view nombre,
                  const std::function<void(std::size_t, std::size_t)>& avance) {
    ejecutaTextoGuion(db, textoGuion(nombre), avance);
}

void ejecutaTextoGuion(fb::Database& db, std::string_view guion,
                       const std::function<void(std::size_t, std::size_t)>& avance) {
    EjecutorGuion ejecutor(db);
    ejecutor.ignora = [](const fb::Error& e, const SentenciaGuion&) { return esObjetoExistente(e); };
    if (avance) ejecutor.progreso = avance;
    ejecutor.ejecuta(guion);
}

void creaTablas(fb::Database& db) {
    for (const auto nombre : {kTablas, kIndices, kDisparadoresTablas, kPermisos}) ejecutaGuion(db, nombre);
}

void creaProcedimientos(fb::Database& db, std::string_view usuarioReplica) {
    const std::string guion = conUsuarioReplica(textoGuion(kProcedimientos), usuarioReplica);
    ConexionPropia propia(db);
    ejecutaTextoGuion(propia.db(), guion);
}

bool creaImptoPagoCargo(fb::Database& db) {
    ConexionPropia propia(db);
    bool reemplaza = false;
    {
        fb::Transaction t(propia.db(), {"read", "read_committed", "rec_version"});
        fb::Statement q(t);
        q.setSQL(
            "SELECT COALESCE(F.RDB$FIELD_SUB_TYPE, 0) FROM RDB$PROCEDURE_PARAMETERS P"
            " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE"
            " WHERE P.RDB$PROCEDURE_NAME = 'IMPTOCC_IMPTO_PAGO_CARGO' AND P.RDB$PARAMETER_NAME = 'PCTJE_IMPTO'");
        q.exec();
        reemplaza = !q.eof() && q.field(0u).asInt() == 0;
        t.commit();
    }
    if (reemplaza) ejecutaGuion(propia.db(), kImptoPagoCargo);
    return reemplaza;
}

}  // namespace vx::esquema
