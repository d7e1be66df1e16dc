/*
 * Keeps each branch's pending consolidation requests as rows of ORB_SYNC_CONFIG, keyed by branch,
 * direction 'E', table 2003 and a zero-padded request number. `registra` numbers a request and
 * fans it out to the branches inside the caller's transaction. `pendientes` reads one branch's
 * rows back into a three-column dataset, splitting the stored text into name and members again.
 * `aplicada` deletes one row once the branch reports the request, so what `pendientes` returns
 * shrinks as requests are done.
 */
#include "servidor/SolicitudesConsolidacion.h"

#include <cstdio>

#include "core/Texto.h"
#include "db/fb/Sentencia.h"

namespace vx::servidor {
namespace {

// Numbers as zero-padded parts, so that their text order is their order.
std::string parte(std::int64_t numero) {
    // Ten digits plus the terminator fit in 24 chars; 42 becomes "0000000042", so "0000000042" <
    // "0000000100" as text, matching 42 < 100.
    char texto[24];
    std::snprintf(texto, sizeof texto, "%010lld", static_cast<long long>(numero));
    return texto;
}

// The request as stored: the name, then the members, one a line.
std::string texto(const std::string& nombre, const std::vector<std::string>& miembros) {
    // Name "X" with members {"A","B"} is stored as "X\r\nA\r\nB"; `pendientes` takes it apart
    // again.
    std::string r = nombre;
    for (const auto& m : miembros) r += "\r\n" + m;
    return r;
}

}  // namespace

std::int64_t SolicitudesConsolidacion::registra(fb::Transaction& t, const std::string& nombre,
                                                const std::vector<std::string>& miembros) {
    // The next number is one past the highest part across all branches, not per branch, so a
    // request has the same number everywhere. The padding makes the text maximum the numeric
    // maximum.
    fb::Statement q(t, "qNumeroConsolida");
    q.setSQL("select max(parte) from orb_sync_config where tabla_id = :tabla and sentido = 'E'");
    q.param("tabla").setInt(kTabla);
    q.exec();
    long long ultimo = 0;
    // No rows gives NULL and the first request gets 1; a part that is not an integer also restarts
    // the count at 1.
    if (!q.field(0u).isNull() && !esEntero(q.field(0u).asString(), ultimo)) ultimo = 0;
    const std::int64_t numero = ultimo + 1;
    fb::Statement ins(t, "qRegistraConsolida");
    // Every branch: the rows of this database itself (TIPO P or L) are not branches.
    ins.setSQL("insert into orb_sync_config (sucursal_id, sentido, tabla_id, parte, datos)"
               " select s.sucursal_id, 'E', :tabla, :parte, :datos from orb_sync_sucursales s"
               " where coalesce(s.tipo, 'N') not in ('P', 'L')");
    // The same number and text go into one row per branch, all in the caller's transaction, so
    // they commit or roll back together with the merge.
    ins.param("tabla").setInt(kTabla);
    ins.param("parte").setString(parte(numero));
    ins.param("datos").setBytes(texto(nombre, miembros));
    ins.exec();
    return numero;
}

bool SolicitudesConsolidacion::pendientes(int sucursal, TablaMemoria& datos) {
    // A read-only transaction is enough because rows are only listed here and removed later by
    // `aplicada`.
    fb::Transaction t(db_, {"read", "read_committed", "rec_version"});
    fb::Statement q(t, "qPendientesConsolida");
    q.setSQL("select parte, datos from orb_sync_config"
             " where sucursal_id = :suc and tabla_id = :tabla and sentido = 'E' order by parte");
    q.param("suc").setInt(sucursal);
    q.param("tabla").setInt(kTabla);
    // The dataset is closed and its fields redefined on every call, so it holds only this branch's
    // rows in this layout whatever it held before.
    datos.cierra();
    datos.borraDefiniciones();
    datos.agregaCampo("VEXLOR_ORDEN", tipo::kEntero, 0);
    datos.agregaCampo("NOMBRE", tipo::kTexto, 200);
    datos.agregaCampo("ARTICULOS", tipo::kMemo, 0);
    datos.abre();
    for (q.exec(); !q.eof(); q.next()) {
        // The first piece of the stored text is the surviving article's name; the rest are
        // re-joined with CRLF, so "X\r\nA\r\nB" gives NOMBRE "X" and ARTICULOS "A\r\nB".
        const auto lineas = divideLineas(q.field(1u).asBytes());
        std::string miembros;
        for (std::size_t i = 1; i < lineas.size(); ++i) miembros += (i > 1 ? "\r\n" : "") + lineas[i];
        datos.agrega();
        // The padded part goes back to a plain number: "0000000042" becomes "42".
        datos.campo(0u).setTexto(std::to_string(std::stoll(q.field(0u).asString())));
        datos.campo(1u).setTexto(lineas.empty() ? std::string() : lineas.front());
        datos.campo(2u).setTexto(miembros);
        datos.graba();
    }
    t.commit();
    return datos.numFilas() > 0;
}

void SolicitudesConsolidacion::aplicada(int sucursal, std::int64_t numero) {
    // Deletes only this branch's row for this number; other branches keep theirs. A number already
    // removed deletes nothing and does not fail.
    fb::Transaction t(db_, {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement q(t, "qAplicadaConsolida");
    q.setSQL("delete from orb_sync_config where sucursal_id = :suc and tabla_id = :tabla and sentido = 'E'"
             " and parte = :parte");
    q.param("suc").setInt(sucursal);
    q.param("tabla").setInt(kTabla);
    q.param("parte").setString(parte(numero));
    q.exec();
    t.commit();
}

}  // namespace vx::servidor
