// Card benefits (1025): the articles a card article gives, with units. The
// benefits of a card are replaced once per batch, at its first row.
#include "core/Texto.h"
#include "engine/FamiliasServidas.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/lealtad/EnvioLealtad.h"
#include "engine/lealtad/Lealtad.h"
#include "link/TablaMemoria.h"
#include "link/Transport.h"

namespace vx::lealtad {
namespace {

// An exact-name look-up; it gives 0 when the name is missing.
int articulo(TorbSQL& m, const std::string& nombre) {
    return idPor(m, {"select articulo_id", "from articulos", "where nombre=:n"}, nombre);
}

}  // namespace

// Card and benefit travel by article name rather than id, since ids are local to each database.
void enviaBeneficios(TorbSQL& m, int iSucursal) {
    enviaCambios(m, iSucursal, kIdBeneficios, "ORB_TARJETAS_BEN", "Enviando: Beneficios",
                 {"select vexlor_orden,a.nombre,aa.nombre,t.unidades", "from orb_tarjetas_ben t",
                  "  join orb_sync_id xx on xx.id=t.orb_tar_ben_id and xx.tabla_id = 1025",
                  "  join articulos a on a.articulo_id = t.tarjeta_id",
                  "  join articulos aa on aa.articulo_id = t.articulo_id", "order by 1"});
}

// The previous card and the first-row flag are shared by every row of the batch through the
// lambda's captures.
void recibeBeneficios(TorbSQL& m, int iSucursal, TablaMemoria& filas, bool registraMax) {
    std::string tarjetaAnterior;
    bool primera = true;
    recibeFilas(
        m, "ORB_TARJETAS_BEN", "Recibiendo Tarjetas", filas,
        [&](TablaMemoria& f) {
            const std::string nombreTarjeta = recorta(f.campo(1u).asString()), nombre = recorta(f.campo(2u).asString());
            m.Log("  " + nombreTarjeta + ": " + nombre);
            const int tarjeta = articulo(m, nombreTarjeta), beneficio = articulo(m, nombre);
            // A skipped row is still committed and reported by recibeFilas, so it is not offered
            // again.
            if (tarjeta <= 0 || beneficio <= 0) {
                m.Log("  <> No se encontró el artículo, se ignora.");
                return false;
            }
            // The delete runs once per run of the same card: rows for cards A, A, B delete A's
            // benefits, insert two, then delete B's and insert one.
            if (primera || nombreTarjeta != tarjetaAnterior) {
                fb::Statement& del = sentencia(m, {"DELETE FROM orb_tarjetas_ben", "WHERE tarjeta_id = :n"});
                del.param("n").setInt(tarjeta);
                del.exec();
            }
            // Set after the delete so the next rows of the same card are added to it.
            primera = false;
            tarjetaAnterior = nombreTarjeta;
            fb::Statement& ins = sentencia(m, {"INSERT INTO ORB_TARJETAS_BEN", "(tarjeta_id, articulo_id, unidades)",
                                               "VALUES (:tarjeta_id, :articulo_id, :unidades)"});
            ins.param("tarjeta_id").setInt(tarjeta);
            ins.param("articulo_id").setInt(beneficio);
            // Null units are stored as 0.
            ins.param("unidades").setDouble(f.campo(3u).isNull() ? 0 : f.campo(3u).asDouble());
            ins.exec();
            return true;
        },
        [&](TablaMemoria& f) {
            // The mark is reported only after the row's commit, and only when marks are reported
            // and a transport exists.
            if (registraMax && m.eTsp) m.eTsp->enviaMax(iSucursal, kIdBeneficios, f.campo(0u).asInt64(), 1);
        });
}

}  // namespace vx::lealtad
