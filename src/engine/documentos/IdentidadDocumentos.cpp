/*
 * Finds a document's local copy by its business identity. Each lookup hands its statement and
 * values to busca or buscaPorCreacion, which read id, cancellation and creation time into a
 * CopiaLocal whose id stays -1 when nothing matches. The cancellation column is compared with a
 * mark that depends on the table: "C" for status columns and "S" for cancelled flags. Some lookups
 * add fields: ve derives a status letter, cc also stores the concept id in the engine's iConcepto,
 * and in reports the concept's internal code.
 */
#include "engine/documentos/IdentidadDocumentos.h"

#include <stdexcept>

#include "core/Texto.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"

namespace vx {

CopiaLocal IdentidadDocumentos::busca(const std::vector<std::string>& sql, const std::vector<std::string>& valores,
                                      const std::string& marcaCancelado, bool conExtras) {
    fb::Statement& q = sentencia(m_, sql);
    // Values bind by position, in the order of the statement's ? placeholders.
    for (std::size_t i = 0; i < valores.size(); ++i) q.param(i).setString(valores[i]);
    q.exec();
    CopiaLocal c;
    // A row without an id counts as no document.
    if (!q.eof() && !q.field(0u).isNull() && q.field(0u).asInt() != 0) {
        c.id = q.field(0u).asInt();
        // The flag is trimmed before comparison, so a padded value still matches its mark.
        c.cancelado = recorta(q.field(1u).asString()) == marcaCancelado;
        // A null creation time reads as 0.
        c.creacion = q.field(2u).isNull() ? 0 : q.field(2u).asDiaNumero();
        // conExtras is only for statements that have columns 3 (certified flag) and 4 (concept
        // id).
        if (conExtras) {
            c.timbrado = recorta(q.field(3u).asString()) == "S";
            c.concepto = q.field(4u).isNull() ? 0 : q.field(4u).asInt();
        }
    }
    // The shared statement is closed before returning, so the next lookup can reuse it.
    q.close();
    return c;
}

CopiaLocal IdentidadDocumentos::pv(const std::string& tipo, const std::string& folio) {
    return busca({"select docto_pv_id, estatus, fecha_hora_creacion", "from doctos_pv", "where tipo_docto=?",
                  "  and folio=?"},
                 {tipo, folio}, "C");
}

CopiaLocal IdentidadDocumentos::ve(const std::string& tipo, const std::string& folio) {
    // The constant 0 fills column 4, so busca's extra read works and the concept stays 0.
    CopiaLocal c = busca({"select docto_ve_id, estatus, fecha_hora_creacion, cfdi_certificado, 0", "from doctos_ve",
                          "where tipo_docto=?", "  and folio=?"},
                         {tipo, folio}, "C", true);
    // Cancellation takes precedence: a cancelled, certified document gets "C".
    c.estatus = c.cancelado ? "C" : c.timbrado ? "T" : "N";
    return c;
}

CopiaLocal IdentidadDocumentos::cc(const std::string& concepto, const std::string& folio) {
    CopiaLocal c = busca({"select d.docto_cc_id, d.cancelado, d.fecha_hora_creacion, d.cfdi_certificado, d.concepto_cc_id",
                          "from doctos_cc d", "  join conceptos_cc c on c.concepto_cc_id=d.concepto_cc_id",
                          "where c.nombre=?", "  and d.folio=?"},
                         {concepto, folio}, "S", true);
    // Side effect on the engine: iConcepto becomes this concept's id, or 0 when there is no copy.
    m_.iConcepto = c.concepto;
    return c;
}

CopiaLocal IdentidadDocumentos::cm(const std::string& tipo, const std::string& folio) {
    return busca({"select docto_cm_id, estatus, fecha_hora_creacion", "from doctos_cm", "where tipo_docto=?",
                  "  and folio=?"},
                 {tipo, folio}, "C");
}

CopiaLocal IdentidadDocumentos::cp(const std::string& proveedor, const std::string& concepto, const std::string& folio) {
    return busca({"select d.docto_cp_id, d.cancelado, d.fecha_hora_creacion", "from doctos_cp d",
                  "  join proveedores p on p.proveedor_id=d.proveedor_id",
                  "  join conceptos_cp c on c.concepto_cp_id=d.concepto_cp_id", "where p.nombre=?", "  and c.nombre=?",
                  "  and d.folio=?"},
                 {proveedor, concepto, folio}, "S");
}

CopiaLocal IdentidadDocumentos::in(const std::string& concepto, const std::string& folio) {
    fb::Statement& q = sentencia(m_, {"select concepto_in_id, id_interno", "from conceptos_in", "where nombre=?"});
    q.param(0u).setString(concepto);
    q.exec();
    if (q.eof()) {
        q.close();
        // An unknown concept throws before any document is looked up; the statement is closed
        // first.
        throw std::runtime_error("  <> No existe el concepto de inventarios: [" + concepto + "]");
    }
    const std::string idInterno = recorta(q.field(1u).asString());
    q.close();
    CopiaLocal c = busca({"select d.docto_in_id, d.cancelado, d.fecha_hora_creacion", "from doctos_in d",
                          "  join conceptos_in c on c.concepto_in_id=d.concepto_in_id", "where c.nombre=?",
                          "  and d.folio=?"},
                         {concepto, folio}, "S");
    // An empty internal code becomes "*".
    c.tipo = idInterno.empty() ? "*" : idInterno;
    return c;
}

CopiaLocal IdentidadDocumentos::buscaPorCreacion(const std::vector<std::string>& sql, const std::string& nombre,
                                                 double creacion, const std::string& marcaCancelado) {
    fb::Statement& q = sentencia(m_, sql);
    q.param(0u).setString(nombre);
    // The creation time must match the stored value exactly.
    q.param(1u).setDiaNumero(creacion);
    q.exec();
    CopiaLocal c;
    // Here only a null id means no document.
    if (!q.eof() && !q.field(0u).isNull()) {
        c.id = q.field(0u).asInt();
        c.cancelado = recorta(q.field(1u).asString()) == marcaCancelado;
        // The creation time is copied from the argument, not read from the row.
        c.creacion = creacion;
    }
    q.close();
    return c;
}

CopiaLocal IdentidadDocumentos::deposito(const std::string& cuenta, double creacion) {
    return buscaPorCreacion({"select m.deposito_cc_id, m.estatus", "from depositos_cc m",
                             "  join cuentas_bancarias c on c.cuenta_ban_id=m.cuenta_ban_id", "where c.nombre=?",
                             "  and m.fecha_hora_creacion=?"},
                            cuenta, creacion, "C");
}

CopiaLocal IdentidadDocumentos::movtoCaja(const std::string& caja, double creacion) {
    // The '' status never equals "C", so a cash-register movement is never reported as cancelled.
    return buscaPorCreacion({"select m.movto_caja_id, ''", "from movtos_cajas m", "  join cajas c on c.caja_id=m.caja_id",
                             "where c.nombre=?", "  and m.fecha_hora_creacion=?"},
                            caja, creacion, "C");
}

CopiaLocal IdentidadDocumentos::traslado(const std::string& folio) {
    // A transfer is identified by its folio alone.
    return busca({"select docto_tr_id, cancelado, fecha_hora_creacion", "from doctos_tr", "where folio=?"}, {folio},
                 "S");
}

}  // namespace vx
