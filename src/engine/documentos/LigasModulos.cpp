/*
 * Writes rows of doctos_entre_sis, each linking a document of a destination module to its source
 * document in another module with a link kind. Guarda_DOCTOS_ENTRE_SIS replaces earlier links
 * before writing one. Procesa_LIGAS_ENTRE_SIS resolves received links by module, kind and folio to
 * local ids. LigaPVVE_CC and LigaCC_PVVE look up the matching document by folio.
 */
#include "engine/documentos/LigasModulos.h"

#include "core/Texto.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "link/TablaMemoria.h"

namespace vx {
void LigasModulos::Guarda_DOCTOS_ENTRE_SIS(int idDest, int idFuente, const std::string& cveDest,
                                            const std::string& cveFte, const std::string& Tipo) {
    // Drops any link from this source into the destination module and any link into this
    // destination from the source module, so each pair has one row.
    fb::Statement& a = sentencia(m_, {"DELETE fROM doctos_entre_sis", "WHERE docto_fte_id=:id", "  and clave_sis_dest=:cve"});
    a.param("id").setInt(idFuente);
    a.param("cve").setString(cveDest);
    a.exec();
    fb::Statement& b = sentencia(m_, {"DELETE fROM doctos_entre_sis", "WHERE docto_dest_id=:id", "  and clave_sis_fte=:cve"});
    b.param("id").setInt(idDest);
    b.param("cve").setString(cveFte);
    b.exec();
    guardaLiga(idDest, cveDest, cveFte, idFuente, Tipo);
}

void LigasModulos::guardaLiga(int idDest, const std::string& cveDest, const std::string& cveFte, int idFuente,
                              const std::string& tipo) {
    // Firebird's UPDATE OR INSERT updates a row that has the same primary key instead of adding a
    // second one.
    fb::Statement& q = sentencia(
        m_, {"UPDATE or INSERT INTO doctos_entre_sis",
             "(docto_dest_id, clave_sis_dest, clave_sis_fte, docto_fte_id, tipo_docto)",
             "VALUES (:docto_dest_id, :clave_sis_dest, :clave_sis_fte, :docto_fte_id, :tipo_docto)"});
    q.param("docto_dest_id").setInt(idDest);
    q.param("clave_sis_dest").setString(cveDest);
    q.param("clave_sis_fte").setString(cveFte);
    q.param("docto_fte_id").setInt(idFuente);
    q.param("tipo_docto").setString(tipo);
    q.exec();
}

void LigasModulos::LigaPVVE_CC(int ID, const std::string& folio, const std::string& sistema) {
    // Finds receivables documents with this folio, internal code 'D' or 'p', and this origin
    // system. The first becomes the destination, with the given document as its source, kind "R".
    fb::Statement& q = sentencia(m_, {"select docto_cc_id", "from doctos_cc d",
                                      "  join conceptos_cc c on c.concepto_cc_id=d.concepto_cc_id",
                                      "where d.folio=:folio", "  and c.id_interno in ('D','p')",
                                      "  and d.sistema_origen = :sis"});
    q.param("folio").setString(folio);
    q.param("sis").setString(sistema);
    if (const int cc = primerId(q); cc > 0) guardaLiga(cc, "CC", sistema, ID, "R");
}

void LigasModulos::LigaCC_PVVE(int ID, const std::string& folio, const std::string& sistema) {
    // Only PV is handled. The receivables document is the destination of a PV document of kind 'P'
    // with the same folio.
    if (sistema != "PV") return;
    fb::Statement& q = sentencia(m_, {"select docto_pv_id", "from doctos_pv", "where tipo_docto='P'", "  and folio=:folio"});
    q.param("folio").setString(folio);
    if (const int pv = primerId(q); pv > 0) guardaLiga(ID, "CC", "PV", pv, "R");
}

void LigasModulos::Procesa_LIGAS_ENTRE_SIS(int ID, const std::string& folio, TablaMemoria* mLigas,
                                           const std::string& sistema) {
    // The method does nothing without a table, with an inactive one, or with fewer than the four
    // columns read below.
    if (!mLigas || !mLigas->activa() || mLigas->numCampos() < 4) return;
    IdentidadDocumentos identidad(m_);
    for (mLigas->primero(); !mLigas->eof(); mLigas->siguiente()) {
        const std::string modulo = recorta(mLigas->campo(0u).asString()), tipo = recorta(mLigas->campo(1u).asString());
        std::string suFolio = recorta(mLigas->campo(2u).asString());
        // An empty folio falls back to the destination's own folio.
        if (suFolio.empty()) suFolio = folio;
        CopiaLocal fuente;
        if (modulo == "PV") fuente = identidad.pv(tipo, suFolio);
        else if (modulo == "VE") fuente = identidad.ve(tipo, suFolio);
        else if (modulo == "CM") fuente = identidad.cm(tipo, suFolio);
        // A module other than PV, VE or CM leaves the source empty, so its row is skipped.
        if (fuente.existe()) Guarda_DOCTOS_ENTRE_SIS(ID, fuente.id, sistema, modulo, recorta(mLigas->campo(3u).asString()));
    }
}

}  // namespace vx
