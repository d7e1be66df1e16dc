/*
 * Keeps the branch kind column in step with the settings tree. A migration adds the column and
 * sets 'N' or 'L' from the older settings layout, and a second pass makes the branch named by the
 * root setting "Sucursal" the only 'P'.
 */
#include "schema/Sucursales.h"

#include "core/Texto.h"
#include "db/fb/Sentencia.h"

namespace vx::esquema {
namespace {

// nowait makes a lock conflict fail at once instead of waiting for the other transaction.
const std::vector<std::string> kEscritura = {"write", "nowait", "read_committed", "rec_version"};

// A root value of the settings tree (empty when missing).
std::string valorRaiz(fb::Transaction& t, const std::string& nombre) {
    fb::Statement q(t, "qValorRaiz");
    q.setSQL("select valor from orb_registro where nombre = :n and padre_id = 0 and tipo = 'V'");
    q.param("n").setString(nombre);
    q.exec();
    return q.eof() ? std::string() : recorta(q.field(0u).asString());
}

}  // namespace

bool faltaTipoSucursal(fb::Database& db) {
    fb::Transaction t(db, {"read", "read_committed", "rec_version"});
    fb::Statement q(t, "qTipoSucursal");
    q.setSQL({"select count(*)", "from rdb$relation_fields", "where rdb$relation_name='ORB_SYNC_SUCURSALES'",
              "  and rdb$field_name='TIPO'"});
    q.exec();
    return q.field(0u).asInt() == 0;
}

void migraSucursales(fb::Database& db) {
    // These statements run outside the transaction, before the update that fills TIPO. The first
    // one fails when TIPO already exists, so this runs only when faltaTipoSucursal is true.
    db.ejecutaDirecto("alter table orb_sync_sucursales add tipo char(1)");
    db.ejecutaDirecto("alter table orb_sync_sucursales add msp_version varchar(20)");
    db.ejecutaDirecto("alter table orb_sync_sucursales add autorizacion varchar(100)");
    fb::Transaction t(db, kEscritura);
    fb::Statement q(t, "qMigra");
    q.setSQL("update orb_sync_sucursales set tipo='N'");
    q.exec();
    // The older settings layout: Inventarios/Traspasos/_Sucursal_<id>/"Sucursal local" = S.
    q.setSQL({"update orb_sync_sucursales s set tipo = 'L'", "where exists (select 1",
              "  from orb_registro inv", "  join orb_registro tr on tr.padre_id = inv.registro_id and tr.nombre = 'Traspasos'",
              "  join orb_registro suc on suc.padre_id = tr.registro_id",
              "   and suc.nombre = '_Sucursal_' || s.sucursal_id",
              "  join orb_registro v on v.padre_id = suc.registro_id and v.nombre = 'Sucursal local' and v.valor = 'S'",
              "  where inv.nombre = 'Inventarios' and inv.padre_id = 0)"});
    q.exec();
    t.commit();
}

void fijaSucursalPrincipal(fb::Database& db) {
    fb::Transaction t(db, kEscritura);
    long long sucursal = 0;
    if (!esEntero(valorRaiz(t, "Sucursal"), sucursal) || sucursal <= 0) {
        t.commit();
        return;  // no branch named: the principal stays as it is
    }
    fb::Statement q(t, "qPrincipal");
    q.setSQL("select count(*), min(sucursal_id) from orb_sync_sucursales where tipo = 'P'");
    q.exec();
    const int principales = q.field(0u).asInt();
    const long long primera = q.field(1u).asInt64();
    q.close();
    // When there is already exactly one principal and it is the named branch, nothing is written.
    // With setting 3 and principals {3}, it returns here. With {3, 5} or {5}, every 'P' becomes
    // 'N' and branch 3 becomes 'P'. A number that is not in the table leaves no principal.
    if (principales == 1 && primera == sucursal) {
        t.commit();
        return;
    }
    if (principales > 0) {
        q.setSQL("update orb_sync_sucursales set tipo = 'N' where tipo = 'P'");
        q.exec();
    }
    q.setSQL("update orb_sync_sucursales set tipo = 'P' where sucursal_id = :s");
    q.param("s").setInt64(sucursal);
    q.exec();
    t.commit();
}

}  // namespace vx::esquema
