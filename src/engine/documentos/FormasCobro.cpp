/*
 * Builds the detail query that sends a document's payment forms, and stores the forms received.
 * The document's previous rows are deleted first. Each received row's form name is then resolved
 * to a local id, and the sender is asked for a form missing here before the row is inserted. The
 * REFERENCIA column is read or written only where the local table has it.
 */
#include "engine/documentos/FormasCobro.h"

#include "core/Texto.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "link/TablaMemoria.h"

namespace vx {

std::string consultaFormasCobro(TorbSQL& m, const std::string& tabla) {
    // REFERENCIA is selected only when the local table has that column.
    const bool conReferencia = m.ExisteCampo("FORMAS_COBRO_DOCTOS", "REFERENCIA");
    return uneLineas({std::string("select f.docto_id, c.nombre forma_cobro_id_1, f.num_cta_pago, f.clave_sis_forma_cob") +
                          (conReferencia ? ", f.referencia" : ""),
                      "from formas_cobro_doctos f", "  join formas_cobro c on c.forma_cobro_id=f.forma_cobro_id",
                      "where f.nom_tabla_doctos='" + tabla + "'", "  and f.docto_id=:id"});
}
namespace {

void asignaColumna(fb::Parametro& p, TablaMemoria& M, const std::string& campo) {
    const int i = M.indiceCampo(campo);
    // A column the received table lacks binds as null.
    if (i < 0) p.clear();
    else asignaCelda(p, M.campo(static_cast<std::size_t>(i)));
}

}  // namespace

bool GuardaFormasCobroDoctos(TorbSQL& m, int iSucursal, TablaMemoria& M, const std::string& tabla, int ID) {
    const int colForma = M.indiceCampo("FORMA_COBRO_ID_1");
    // With nothing to store (inactive table, no rows or no form name column), the previous forms
    // are kept and the result is true.
    if (!M.activa() || M.numFilas() == 0 || colForma < 0) return true;
    // The reference is written only when both the received table and the local table carry it.
    const bool conReferencia = M.indiceCampo("REFERENCIA") >= 0 && m.ExisteCampo("FORMAS_COBRO_DOCTOS", "REFERENCIA");
    fb::Statement& borra = m.sentenciaAplicacion(
        uneLineas({"DELETE FROM formas_cobro_doctos", "WHERE nom_tabla_doctos = :tabla and docto_id = :id"}));
    borra.param("tabla").setString(tabla);
    borra.param("id").setInt(ID);
    // The previous forms are deleted before any row is resolved, so they are gone even when a
    // later row fails.
    borra.exec();
    // DOCTOS_PV resolves names in FORMAS_COBRO; every other table uses FORMAS_COBRO_CC, whose
    // second column is a concept id.
    const std::string catalogo = tabla == "DOCTOS_PV" ? "FORMAS_COBRO" : "FORMAS_COBRO_CC";
    fb::Statement& busca = m.sentenciaAplicacion(
        tabla == "DOCTOS_PV" ? uneLineas({"SELECT forma_cobro_id, 0", "FROM formas_cobro", "WHERE nombre = :nom"})
                             : uneLineas({"SELECT forma_cobro_cc_id, concepto_ba_id", "FROM formas_cobro_cc",
                                          "WHERE nombre = :nom"}));
    fb::Statement& inserta = m.sentenciaAplicacion(uneLineas(
        {"INSERT INTO formas_cobro_doctos",
         std::string("(forma_cobro_doc_id, nom_tabla_doctos, docto_id, forma_cobro_id, num_cta_pago, clave_sis_forma_cob") +
             (conReferencia ? ", referencia)" : ")"),
         std::string("VALUES (-1, :nom_tabla_doctos, :docto_id, :forma_cobro_id, :num_cta_pago, :clave_sis_forma_cob") +
             (conReferencia ? ", :referencia)" : ")")}));
    for (M.primero(); !M.eof() && m.fConectado; M.siguiente()) {
        const CampoMemoria nombre = M.campo(static_cast<std::size_t>(colForma));
        asignaCelda(busca.param("nom"), nombre);
        int forma = m.ejecutaConsultaLlave(busca);
        // A form not found here is requested from the sender with its name in m.dato.
        // SolicitaDatos may set forma itself; when it does not, the lookup is repeated.
        if (forma <= 0) {
            m.dato = {lineaDato(nombre)};
            m.SolicitaDatos(forma, 3, iSucursal, catalogo, "  ", nullptr);
            if (forma <= 0) forma = m.ejecutaConsultaLlave(busca);
        }
        if (forma <= 0) {
            m.Log("  <> No existe la forma de cobro [" + recorta(nombre.asString()) + "]");
            // A single unresolved form fails the whole save.
            return false;
        }
        inserta.param("nom_tabla_doctos").setString(tabla);
        inserta.param("docto_id").setInt(ID);
        inserta.param("forma_cobro_id").setInt(forma);
        asignaColumna(inserta.param("num_cta_pago"), M, "NUM_CTA_PAGO");
        asignaColumna(inserta.param("clave_sis_forma_cob"), M, "CLAVE_SIS_FORMA_COB");
        if (conReferencia) asignaColumna(inserta.param("referencia"), M, "REFERENCIA");
        inserta.exec();
    }
    return true;
}

}  // namespace vx
