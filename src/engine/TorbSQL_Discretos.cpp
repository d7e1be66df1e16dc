// The serial-unit breakdown of applied document lines.
#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "link/TablaMemoria.h"

namespace vx {
namespace {

// The local id of the serial unit (article name, serial key), through the
// id cache; -1 when the branch has none.
int buscaDiscreto(TorbSQL& m, CampoMemoria articulo, CampoMemoria clave) {
    // The article name and serial key become `m.dato`, whose text is the cache key.
    m.dato = {lineaDato(articulo), lineaDato(clave)};
    const std::string texto = textoDato(m.dato);
    // Only a positive cached id is taken; anything else falls through to the query.
    if (const auto id = m.mFKdato.busca("ARTICULOS_DISCRETOS", texto); id && *id > 0) return *id;
    fb::Statement& q = m.sentenciaAplicacion(uneLineas({"select art_discreto_id", "from articulos_discretos r",
                                                        "  join articulos a on a.articulo_id=r.articulo_id",
                                                        "where a.nombre=:a", "  and r.clave=:r"}));
    asignaCelda(q.param("a"), articulo);
    asignaCelda(q.param("r"), clave);
    const int id = m.ejecutaConsultaLlave(q);
    // Only ids that were found are cached, so a miss is queried again next time.
    if (id > 0) m.mFKdato.agrega("ARTICULOS_DISCRETOS", texto, id);
    return id;
}

}  // namespace

// Always returns true. Rows that cannot be placed are skipped rather than failing the document.
bool TorbSQL::GuardaDiscretos(TablaMemoria& mDis, TablaMemoria& mDet, const std::string& naturaleza,
                              const std::string& tabla, const std::string& campoid, const std::string& campodetid,
                              int iSucursal) {
    const int colTipo = mDis.indiceCampo("TIPO");
    const int colId = mDet.indiceCampo("ID");
    // Nothing is inserted when `mDis` has fewer than four columns or `mDet` lacks `ID` or the
    // detail column. `TIPO` is optional.
    if (mDis.numCampos() < 4 || colId < 0 || mDet.indiceCampo(campodetid) < 0) return true;
    fb::Statement& inserta = sentenciaAplicacion(
        "INSERT INTO " + citaIdentificador(tabla) + "\r\n(" + citaIdentificador(campoid) + ", " +
        citaIdentificador(campodetid) + ", art_discreto_id, unidades)\r\nVALUES (:des_dis_id, :doc_det_id, :art_dis_id, :und)");
    // The loop stops as soon as the connection is lost.
    for (mDis.primero(); !mDis.eof() && fConectado; mDis.siguiente()) {
        // Column 0 of the serial row is matched against the detail column. Rows whose document
        // line is not found are skipped.
        if (!mDet.localiza({campodetid}, {mDis.campo(0u).asString()})) continue;
        const std::int64_t linea = mDet.campo(static_cast<std::size_t>(colId)).asInt64();
        int discreto = buscaDiscreto(*this, mDis.campo(1u), mDis.campo(2u));
        // On a miss the unit is requested through SolicitaDatos. If `discreto` is still not
        // positive afterwards, the row is dropped.
        if (discreto <= 0) SolicitaDatos(discreto, 0, iSucursal, "ARTICULOS_DISCRETOS", "  ", nullptr);
        if (discreto <= 0) continue;
        const std::string tipo = colTipo < 0 ? std::string() : recorta(mDis.campo(static_cast<std::size_t>(colTipo)).asString());
        // An "S" row on an "E" document first deletes the unit's existing stock row for that
        // serial unit.
        if (tipo == "S" && naturaleza == "E") {
            fb::Statement& borra = sentenciaAplicacion(uneLineas({"DELETE FROM exis_discretos", "WHERE art_discreto_id = :art_dis_id"}));
            borra.param("art_dis_id").setInt(discreto);
            borra.exec();
        }
        inserta.param("des_dis_id").setInt(-1);
        inserta.param("doc_det_id").setInt64(linea);
        inserta.param("art_dis_id").setInt(discreto);
        // Units come from column 3 of the serial row.
        asignaCelda(inserta.param("und"), mDis.campo(3u));
        inserta.exec();
    }
    return true;
}

}  // namespace vx
