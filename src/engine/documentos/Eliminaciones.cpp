/*
 * Deletes inventory and receivables documents inside the running transaction, each operation under
 * a PuntoGuardado savepoint that is released on success and undone on refusal or database error.
 * Receivables deletion can first copy the credits that pay a document into m_.mImpCC, so that
 * ReInsertaImpDocCC later writes them again against the rebuilt document, with m_.listaCCIds
 * preventing duplicates. EliminaDocsLigasVentas follows doctos_entre_sis links from a sales or
 * point-of-sale document to what it produced and deletes it, falling back to lookups by internal
 * concept code and folio. Doctos_cc_exceptions asks a stored procedure why a receivables document
 * may not go.
 */
#include "engine/documentos/Eliminaciones.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/CreditosCC.h"
#include "engine/documentos/PuntoGuardado.h"

namespace vx {
namespace {

// The comparison is case-sensitive: "cv12" and "XC7" match, "CV12" does not.
bool folioCv(const std::string& folio) { return empiezaCon(folio, "cv") || empiezaCon(folio, "XC"); }

// True when the text has no ASCII lowercase letter; digits, symbols and an empty string all pass,
// so "A-12" is true and "Ab12" false.
bool soloMayusculas(const std::string& s) {
    for (const char c : s)
        if (c >= 'a' && c <= 'z') return false;
    return true;
}

}  // namespace

// ---- inventory ------------------------------------------------------------------------------

bool Eliminaciones::EliminaIN(int ID, std::string naturaleza, int& nDel) {
    nDel = 0;
    // The transfer check runs only where DOCTOS_TR exists, and it refuses before anything is
    // written, which is why it sits outside the savepoint.
    if (m_.ExisteTabla("DOCTOS_TR")) {
        fb::Statement& tr = sentencia(m_, {"select first 1 docto_tr_id", "from doctos_tr", "where clave_sis = 'IN'",
                                           "  and docto_origen_id = :id"});
        tr.param("id").setInt(ID);
        if (primerId(tr) > 0) {
            m_.Log(" <> No se reemplaza porque está ligado a un traslado.");
            m_.Log(" <> Se ignoran los cambios.");
            return false;
        }
    }
    PuntoGuardado punto(m_);
    try {
        fb::Statement& origen = sentencia(m_, {"UPDATE doctos_in", "SET sistema_origen='IN'", "WHERE docto_in_id = :id"});
        origen.param("id").setInt(ID);
        origen.exec();
        // Without a given nature it is read from the document; a missing row leaves it empty and
        // skips the discrete-article step.
        if (naturaleza.empty()) {
            fb::Statement& n = sentencia(m_, {"select naturaleza_concepto", "from doctos_in", "where docto_in_id = :id"});
            n.param("id").setInt(ID);
            n.exec();
            if (!n.eof()) naturaleza = recorta(n.field(0u).asString());
            n.close();
        }
        // For an exit ("S"), the existences of its kind-'S' discrete articles are deleted before
        // the document, while its lines can still be joined to find them.
        if (naturaleza == "S" && m_.ExisteTabla("DESGLOSE_EN_DISCRETOS")) {
            fb::Statement& s = sentencia(
                m_, {"delete from exis_discretos e", "where e.art_discreto_id in (select d.art_discreto_id",
                     "  from desglose_en_discretos d", "    join doctos_in_det l on l.docto_in_det_id=d.docto_in_det_id",
                     "    join articulos_discretos a on a.art_discreto_id=d.art_discreto_id and a.tipo='S'",
                     "  where l.docto_in_id = :id)"});
            s.param("id").setInt(ID);
            s.exec();
        }
        fb::Statement& del = sentencia(m_, {"DELETE FROM doctos_in", "WHERE docto_in_id = :id"});
        del.param("id").setInt(ID);
        del.exec();
        // Zero when the document was already gone; the call still succeeds.
        nDel = static_cast<int>(del.rowsAffected());
        // Its links as the document another module produced go with it.
        fb::Statement& ligas = sentencia(m_, {"DELETE FROM doctos_entre_sis", "WHERE clave_sis_dest = 'IN'",
                                              "  and docto_dest_id = :id"});
        ligas.param("id").setInt(ID);
        ligas.exec();
        punto.libera();
        return true;
    } catch (const fb::Error& e) {
        punto.deshaz();
        // Only a foreign-key violation becomes a logged refusal; any other error is undone and
        // rethrown to the caller.
        if (!e.tiene(fb::codigo::kLlaveForanea)) throw;
        m_.Log(" <> No se reemplaza porque tiene referencias a otros datos en Inventarios.");
        m_.Log(" <> Se ignoran los cambios.");
        return false;
    }
}

bool Eliminaciones::elimina_docto_in_interno(const std::string& idInterno, const std::string& folio) {
    fb::Statement& q = sentencia(m_, {"select first 1 d.docto_in_id", "from doctos_in d",
                                      "  join conceptos_in c on c.concepto_in_id=d.concepto_in_id",
                                      "where c.id_interno = :idi", "  and d.folio = :folio"});
    q.param("idi").setString(idInterno);
    q.param("folio").setString(FolioRelleno(folio));
    const int id = primerId(q);
    int borrados = 0;
    // No matching document counts as success, and the deleted-row count is discarded.
    return id <= 0 || EliminaIN(id, "", borrados);
}

// ---- receivables ------------------------------------------------------------------------------

int Eliminaciones::creditosVivos(int ID, bool ignorarCv) {
    // Counts the non-cancelled 'R' import rows of other documents that pay ID; with ignorarCv,
    // credits of cv/XC folios are left out.
    fb::Statement& q = sentencia(m_, {"select c.folio", "from importes_doctos_cc i",
                                      "  join doctos_cc c on c.docto_cc_id=i.docto_cc_id",
                                      "where i.docto_cc_acr_id=:id", "  and i.docto_cc_id<>i.docto_cc_acr_id",
                                      "  and i.tipo_impte='R'", "  and i.cancelado<>'S'"});
    q.param("id").setInt(ID);
    int n = 0;
    for (q.exec(); !q.eof(); q.next())
        if (!ignorarCv || !folioCv(recorta(q.field(0u).asString()))) ++n;
    q.close();
    return n;
}

void Eliminaciones::guardaCreditos(int ID, bool ignorarCv) {
    // Unlike creditosVivos, cancelled credits are copied too, each keeping its own cancelled,
    // applied and status flags.
    fb::Statement& q = sentencia(
        m_, {"select i.docto_cc_id, c.folio, i.fecha, i.cancelado, i.aplicado, i.estatus, i.tipo_impte, i.importe,",
             "  i.impuesto, i.iva_retenido, i.isr_retenido, i.dscto_ppag, i.pctje_comis_cob, i.impte_docto_cc_id",
             "from importes_doctos_cc i", "  join doctos_cc c on c.docto_cc_id=i.docto_cc_id",
             "where i.docto_cc_acr_id=:id and i.tipo_impte='R'", "  and i.docto_cc_id<>:id"});
    q.param("id").setInt(ID);
    // Marks where this call's credits start, so tax lines are loaded only for them and earlier
    // kept credits are not read twice.
    const std::size_t primero = m_.mImpCC.size();
    for (q.exec(); !q.eof(); q.next()) {
        CreditoCC c;
        c.doctoCC = q.field(0u).asInt();
        c.folio = recorta(q.field(1u).asString());
        if (ignorarCv && folioCv(c.folio)) continue;
        // A null date is kept as 0, which reinserta writes back as null.
        c.fecha = q.field(2u).isNull() ? 0 : q.field(2u).asDiaNumero();
        c.cancelado = q.field(3u).asString();
        c.aplicado = q.field(4u).asString();
        c.estatus = q.field(5u).asString();
        c.tipoImpte = q.field(6u).asString();
        c.importe = q.field(7u).asDouble();
        c.impuesto = q.field(8u).asDouble();
        c.ivaRetenido = q.field(9u).asDouble();
        c.isrRetenido = q.field(10u).asDouble();
        c.dsctoPpag = q.field(11u).asDouble();
        c.pctjeComisCob = q.field(12u).asDouble();
        c.importeId = q.field(13u).asInt();
        // Remembers the charge it paid, used when ReInsertaImpDocCC is given an acrID below 0.
        c.acreditado = ID;
        m_.mImpCC.push_back(std::move(c));
    }
    q.close();
    for (std::size_t i = primero; i < m_.mImpCC.size(); ++i) guardaImpuestos(m_.mImpCC[i]);
}

// The tax lines of a kept credit's own import row.
void Eliminaciones::guardaImpuestos(CreditoCC& c) {
    fb::Statement& q = sentencia(m_, {"select n.impuesto_id, n.importe, n.pctje_impuesto, n.impuesto",
                                      "from importes_doctos_cc_imptos n", "where n.impte_docto_cc_id=:id"});
    q.param("id").setInt(c.importeId);
    for (q.exec(); !q.eof(); q.next())
        c.impuestos.push_back({q.field(0u).asInt(), q.field(1u).asDouble(), q.field(2u).asDouble(), q.field(3u).asDouble()});
    q.close();
}

bool Eliminaciones::EliminaCC(int ID, bool Completo, bool copiarCreditos, bool ignorarCv, const std::string& texto) {
    // Reset so that afterwards idDepositoCC holds only the deposit of this document, set by
    // quitaCC when Completo.
    m_.idDepositoCC = 0;
    PuntoGuardado punto(m_);
    // On any failure mImpCC is trimmed back to this size, so credits copied by a failed attempt
    // are never reinserted.
    const std::size_t guardados = m_.mImpCC.size();
    try {
        if (!quitaCC(ID, Completo, copiarCreditos, ignorarCv, texto)) {
            punto.deshaz();
            m_.mImpCC.resize(guardados);
            return false;
        }
        punto.libera();
        return true;
    } catch (const fb::Error& e) {
        punto.deshaz();
        m_.mImpCC.resize(guardados);
        if (e.tiene(fb::codigo::kLlaveForanea)) {
            m_.Log(" <> No se " + texto + " porque tiene referencias a otros datos en CxC.");
            m_.Log(" <> Se ignoran los cambios.");
            return false;
        }
        // A user-defined database exception is logged (also to the error log when m_.eTsp), its
        // work is undone, and it is reported as success, so the caller goes on with the document
        // left in place.
        if (e.tiene(fb::codigo::kExcepcion)) {
            m_.Log("  " + TraduceError(e.what()));
            m_.Log("  Se ignora.");
            if (m_.eTsp) m_.ErrorLog(TraduceError(e.what()));
            return true;
        }
        throw;
    }
}

bool Eliminaciones::quitaCC(int ID, bool Completo, bool copiarCreditos, bool ignorarCv, const std::string& texto) {
    // With copiarCreditos, live credits do not refuse the deletion; they are saved for reinsertion
    // instead.
    if (copiarCreditos) {
        guardaCreditos(ID, ignorarCv);
    } else if (creditosVivos(ID, ignorarCv) > 0) {
        m_.Log("  <> No se " + texto + " porque tiene créditos aplicados en CxC.");
        m_.Log("  <> Se ignoran los cambios.");
        return false;
    }
    // Without Completo only the credit check or copy happens; nothing is deleted.
    if (!Completo) return true;
    fb::Statement& dep = sentencia(m_, {"select deposito_cc_id", "from depositos_cc_det", "where docto_cc_id = :idcc"});
    dep.param("idcc").setInt(ID);
    // The deposit holding the document is read into idDepositoCC before the deletions run.
    m_.idDepositoCC = primerId(dep);
    // Payments applied to it, the rows where it is the paid document, go first, then the stored
    // procedure with the accounting-omission flag.
    fb::Statement& pagos = sentencia(m_, {"DELETE FROM importes_doctos_cc", "WHERE docto_cc_acr_id = :id"});
    pagos.param("id").setInt(ID);
    pagos.exec();
    fb::Statement& vx = sentencia(m_, {"select eliminados from vx_elimina_cc(:id, :co)"});
    vx.param("id").setInt(ID);
    vx.param("co").setString(m_.fOmitirCC_CO ? "S" : "N");
    // A result of -1 refuses only when fOmitirCC_CO is set; the caller's savepoint undoes the
    // payments already deleted.
    if (primerId(vx) == -1 && m_.fOmitirCC_CO) {
        m_.Log(" <> No se " + texto + " porque ya está contabilizado.");
        m_.Log(" <> Se ignoran los cambios.");
        return false;
    }
    fb::Statement& propios = sentencia(m_, {"DELETE FROM importes_doctos_cc", "WHERE docto_cc_id = :id"});
    propios.param("id").setInt(ID);
    propios.exec();
    fb::Statement& docto = sentencia(m_, {"delete from doctos_cc where docto_cc_id=:id"});
    docto.param("id").setInt(ID);
    docto.exec();
    return true;
}

bool Eliminaciones::elimina_docto_cc_interno(const std::string& idInterno, const std::string& folio) {
    fb::Statement& q = sentencia(m_, {"SELECT d.docto_cc_id, d.fecha_hora_creacion, d.naturaleza_concepto",
                                      "FROM doctos_cc d", "  join conceptos_cc c on c.concepto_cc_id=d.concepto_cc_id",
                                      "WHERE c.id_interno = :id_interno and d.folio = :folio"});
    q.param("id_interno").setString(idInterno);
    q.param("folio").setString(FolioRelleno(folio));
    q.exec();
    if (q.eof()) {
        q.close();
        return true;
    }
    const int id = q.field(0u).asInt();
    // Creation time as a day number, whose fraction is the time of day.
    const double creado = q.field(1u).isNull() ? 0 : q.field(1u).asDiaNumero();
    // For a charge ("C") the credits that pay it are copied for reinsertion rather than refusing
    // the deletion.
    const bool cargo = recorta(q.field(2u).asString()) == "C";
    q.close();
    // The internal payments made with it (about 9 seconds apart), then itself.
    fb::Statement& p = sentencia(
        m_, {"select distinct d.docto_cc_id, d.fecha_hora_creacion", "from importes_doctos_cc i",
             "  join doctos_cc d on d.docto_cc_id=i.docto_cc_id",
             "  join conceptos_cc c on c.concepto_cc_id=d.concepto_cc_id",
             "where i.docto_cc_acr_id = :id and i.docto_cc_id<>:id", "  and c.id_interno='P'", "  and i.tipo_impte<>'C'",
             "  and d.sistema_origen<>'CC'"});
    p.param("id").setInt(id);
    std::vector<int> quitar;
    for (p.exec(); !p.eof(); p.next()) {
        const double f = p.field(1u).isNull() ? 0 : p.field(1u).asDiaNumero();
        // 0.000104 of a day is about 9 seconds: a payment created 5 seconds after the document
        // differs by 0.000058 and is removed, one 12 seconds after differs by 0.000139 and stays.
        if (f - creado < 0.000104 && creado - f < 0.000104) quitar.push_back(p.field(0u).asInt());
    }
    p.close();
    // The matched payments are deleted before the document itself; a refusal stops the loop, and
    // payments already deleted stay deleted.
    quitar.push_back(id);
    for (const int q2 : quitar)
        if (!EliminaCC(q2, true, cargo, true, "reemplaza")) return false;
    return true;
}

bool Eliminaciones::EliminaDocsLigasVentas(int ID, const std::string& sistema, const std::string& folio,
                                           const std::string& idIN, const std::string& idCC) {
    // Point of sale only uses the internal-code lookup; other modules check the first
    // non-cancelled credit that pays a receivables document produced by this one.
    if (sistema == "PV") {
        if (!idCC.empty() && !elimina_docto_cc_interno(idCC, folio)) return false;
    } else {
        fb::Statement& pago = sentencia(
            m_, {"SELECT c.docto_cc_id, c.folio", "FROM doctos_entre_sis d",
                 "  join importes_doctos_cc i on i.docto_cc_acr_id=d.docto_dest_id and i.tipo_impte='R'",
                 "  join doctos_cc c on c.docto_cc_id=i.docto_cc_id and c.cancelado<>'S'",
                 "WHERE clave_sis_fte = :sis and docto_fte_id = :id"});
        pago.param("sis").setString(sistema);
        pago.param("id").setInt(ID);
        pago.exec();
        if (!pago.eof()) {
            const int idPago = pago.field(0u).asInt();
            const std::string f = recorta(pago.field(1u).asString());
            pago.close();
            // A paying folio with no lowercase letters refuses the change; any other has its
            // import rows and then the document deleted directly.
            if (soloMayusculas(f)) {
                m_.Log(" <> Tiene créditos aplicados en CxC, no se modificará.");
                m_.Log("");
                return false;
            }
            for (const char* t : {"DELETE FROM importes_doctos_cc WHERE docto_cc_id = :id",
                                  "DELETE FROM doctos_cc WHERE docto_cc_id = :id"}) {
                fb::Statement& d = m_.sentenciaAplicacion(t);
                d.param("id").setInt(idPago);
                d.exec();
            }
        }
        pago.close();
    }
    fb::Statement& ligas = sentencia(m_, {"SELECT clave_sis_dest, docto_dest_id", "FROM doctos_entre_sis",
                                          "WHERE clave_sis_fte = :sis and docto_fte_id = :id"});
    ligas.param("sis").setString(sistema);
    ligas.param("id").setInt(ID);
    // Links are collected and the cursor closed before any deletion runs.
    std::vector<std::pair<std::string, int>> destinos;
    for (ligas.exec(); !ligas.eof(); ligas.next())
        destinos.emplace_back(recorta(ligas.field(0u).asString()), ligas.field(1u).asInt());
    ligas.close();
    for (const auto& [modulo, destino] : destinos) {
        if (modulo == "CC") {
            if (!EliminaCC(destino, true, false, true, "reemplaza")) return false;
            fb::Statement& d = sentencia(m_, {"DELETE FROM doctos_cc", "WHERE docto_cc_id = :id"});
            d.param("id").setInt(destino);
            d.exec();
            // When the linked document is already gone (no row deleted), the lookup by idCC and
            // folio is tried instead.
            if (d.rowsAffected() == 0 && !idCC.empty() && !elimina_docto_cc_interno(idCC, folio)) return false;
        } else {
            // Every destination other than CC is taken as an inventory document and deleted
            // directly, without EliminaIN's transfer and reference checks.
            fb::Statement& d = sentencia(m_, {"DELETE FROM doctos_in", "WHERE docto_in_id = :id"});
            d.param("id").setInt(destino);
            d.exec();
            if (d.rowsAffected() == 0 && !idIN.empty() && !elimina_docto_in_interno(idIN, folio)) return false;
        }
    }
    return true;
}

void Eliminaciones::ReInsertaImpDocCC(int acrID, bool descartaCv) {
    if (m_.mImpCC.empty()) return;
    std::vector<CreditoCC> creditos;
    // Swapping leaves mImpCC empty even on an early return, so credits not written are dropped.
    creditos.swap(m_.mImpCC);
    fb::Statement& ins = sentencia(
        m_, {"INSERT INTO importes_doctos_cc",
             "(impte_docto_cc_id, docto_cc_id, fecha, cancelado, aplicado, estatus, tipo_impte, docto_cc_acr_id,",
             "  importe, impuesto, iva_retenido, isr_retenido, dscto_ppag, pctje_comis_cob)",
             "VALUES (-1, :doc_cc_id, :fec, :can, :apl, :sta, :tp_imp, :doc_cc_acr_id,",
             "  :impte, :imp, :iva_ret, :isr_ret, :dsc_ppa, :pct_com_cob)", "RETURNING impte_docto_cc_id"});
    for (const auto& c : creditos) {
        if (descartaCv) {
            m_.Log(" * CxC " + FolioVisible(c.folio) + ": " + std::to_string(c.importe));
            // With descartaCv every credit is logged, and those with an empty or cv/XC folio are
            // skipped.
            if (c.folio.empty() || folioCv(c.folio)) continue;
        }
        const int acreditado = acrID < 0 ? c.acreditado : acrID;
        // The key joins credit and charge, e.g. "120+45"; a key already in listaCCIds means that
        // row was written, so it is skipped.
        if (!m_.listaCCIds.insert(std::to_string(c.doctoCC) + "+" + std::to_string(acreditado)).second) continue;
        try {
            // When reinserta gets no new id back, the remaining credits are not written.
            if (!reinserta(ins, c, acreditado)) return;
        } catch (const fb::Error& e) {
            // A user-defined exception (a balance exceeded) ends the re-insertion quietly.
            if (e.tiene(fb::codigo::kExcepcion)) return;
            // Any other database error is logged and the next credit is tried.
            m_.Log(TraduceError(e.what()));
        }
    }
}

bool Eliminaciones::reinserta(fb::Statement& ins, const CreditoCC& c, int acrID) {
    ins.param("doc_cc_id").setInt(c.doctoCC);
    if (c.fecha > 0) ins.param("fec").setDiaNumero(c.fecha);
    else ins.param("fec").clear();
    ins.param("can").setString(c.cancelado);
    ins.param("apl").setString(c.aplicado);
    ins.param("sta").setString(c.estatus);
    ins.param("tp_imp").setString(c.tipoImpte);
    ins.param("doc_cc_acr_id").setInt(acrID);
    ins.param("impte").setDouble(c.importe);
    ins.param("imp").setDouble(c.impuesto);
    ins.param("iva_ret").setDouble(c.ivaRetenido);
    ins.param("isr_ret").setDouble(c.isrRetenido);
    ins.param("dsc_ppa").setDouble(c.dsctoPpag);
    ins.param("pct_com_cob").setDouble(c.pctjeComisCob);
    const int nuevo = primerId(ins);
    // Without a returned id no tax lines are written and the caller stops.
    if (nuevo <= 0) return false;
    fb::Statement& imp = sentencia(
        m_, {"INSERT INTO importes_doctos_cc_imptos",
             "(impte_docto_cc_impto_id, impte_docto_cc_id, impuesto_id, importe, pctje_impuesto, impuesto)",
             "VALUES (-1, :impte_docto_cc_id, :impuesto_id, :importe, :pctje_impuesto, :impuesto)"});
    for (const auto& t : c.impuestos) {
        imp.param("impte_docto_cc_id").setInt(nuevo);
        imp.param("impuesto_id").setInt(t.impuesto);
        imp.param("importe").setDouble(t.importe);
        imp.param("pctje_impuesto").setDouble(t.pctjeImpuesto);
        imp.param("impuesto").setDouble(t.monto);
        imp.exec();
    }
    return true;
}

std::string Eliminaciones::Doctos_cc_exceptions(int idDocto, int idConcepto, const std::string& naturaleza) {
    fb::Statement& q = sentencia(m_, {"SELECT mensaje,result",
                                      "FROM orb_exception_cxc(:old_docto_cc_id,:old_concepto_cc_id,:old_naturaleza_concepto)"});
    q.param("old_docto_cc_id").setInt(idDocto);
    q.param("old_concepto_cc_id").setInt(idConcepto);
    q.param("old_naturaleza_concepto").setString(naturaleza);
    q.exec();
    // No row gives -1 and so an empty answer, meaning deletion is allowed.
    const int resultado = q.eof() ? -1 : q.field(1u).asInt();
    q.close();
    switch (resultado) {
        case 1: return "  <> No se permite eliminar un cobro incluido en un depósito.";
        case 2: return "  <> No se permite eliminar un anticipo que tenga aplicaciones o devolución.";
        case 3: return "  <> No se permite eliminar un cobro cuyo movimiento bancario ya está conciliado.";
        case 4: return movimientoConPoliza(idDocto);
        default: return {};
    }
}

// A bank movement with a voucher: an unreconciled one linked to the
// document goes with it; otherwise the document stays.
std::string Eliminaciones::movimientoConPoliza(int idDocto) {
    fb::Statement& q = sentencia(m_, {"SELECT docto_dest_id,conciliado", "FROM doctos_entre_sis s",
                                      "  JOIN doctos_ba b on s.docto_dest_id = b.docto_ba_id",
                                      "WHERE s.clave_sis_fte='CC'", "  AND s.clave_sis_dest='BA'",
                                      "  AND s.docto_fte_id=:docto_id"});
    q.param("docto_id").setInt(idDocto);
    q.exec();
    // Only the first linked bank movement is considered.
    const int movimiento = q.eof() ? 0 : q.field(0u).asInt();
    const bool conciliado = !q.eof() && recorta(q.field(1u).asString()) == "S";
    q.close();
    // With no linked movement, or a reconciled one, the document may not be deleted.
    if (movimiento <= 0 || conciliado) return "  <> No se permite eliminar un Cobro cuyo movimiento bancario tiene póliza.";
    fb::Statement& borra = sentencia(m_, {"DELETE FROM DOCTOS_BA", "WHERE docto_ba_id = :idBA"});
    borra.param("idBA").setInt(movimiento);
    borra.exec();
    return {};
}

}  // namespace vx
