/*
 * Builds what payables documents send and receives them through the FamiliaCP hooks the receive
 * skeleton calls. identifica names the document, records its supplier in proveedor_ and finds the
 * local copy. elimina or reemplaza removes that copy, and guardaDetalle writes the master and then
 * each detail table in a fixed order. Import rows find their documents by this supplier's concept
 * and folio; a document that is missing is asked for from the sender, and each row is written one
 * at a time with a balance check. The import total ends in total_, which importe reports once
 * guardaDetalle has run.
 */
#include "engine/documentos/CuentasPorPagar.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/DatosFiscales.h"
#include "engine/documentos/EliminacionesCP.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "engine/documentos/LigasModulos.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "engine/documentos/SaldoImportes.h"
#include "link/RComps.h"

namespace vx {
namespace {

// Columns of a received import row.
enum ColumnaImporte : std::size_t {
    // Positions in the rows of both IMP queries: 0 and 1 hold the concept and folio of another
    // document whose row pays this one, and 2 and 3 those of the document the row is applied to. 5
    // to 12 hold the eight values intentaImporte writes, and 13 holds the sender's id of the other
    // document, which is used to ask for it.
    kDocto1 = 0, kDocto2 = 1, kAcr1 = 2, kAcr2 = 3, kUltima = 13
};

// Columns 0 and 1 stay null here, so each row is resolved only through its credited document in
// columns 2 and 3; "order by 8" sorts by tipo_impte.
std::string importesDeUno() {
    return uneLineas({"select null docto_cp_id_1, null docto_cp_id_2, na.nombre docto_cp_acr_id_1, ca.folio docto_cp_acr_id_2,",
                      "  i.impte_docto_cp_id, i.cancelado, i.aplicado, i.tipo_impte,",
                      "  i.importe, i.impuesto, i.iva_retenido, i.isr_retenido, i.dscto_ppag, i.docto_cp_acr_id",
                      "from importes_doctos_cp i", "  left join doctos_cp ca on ca.docto_cp_id=i.docto_cp_acr_id",
                      "  left join conceptos_cp na on na.concepto_cp_id=ca.concepto_cp_id", "where i.docto_cp_id=:id",
                      "order by 8"});
}

// Its own rows (pointing at itself, or elsewhere) and the rows of the
// documents that pay it.
std::string importesPendientes() {
    const std::string columnas = "  i.impte_docto_cp_id, i.cancelado, i.aplicado, i.tipo_impte,\r\n"
                                 "  i.importe, i.impuesto, i.iva_retenido, i.isr_retenido, i.dscto_ppag, ";
    // In the first branch, rows applied to the document itself leave all four name columns null,
    // so guardaImportes writes them with both ids set to the local document. The second branch
    // names the paying document in 0 and 1. The third names the credited document in 2 and 3; it
    // is left-joined, so a row with no credited document still comes, with null names.
    return uneLineas({"select null docto_cp_id_1, null docto_cp_id_2, null docto_cp_acr_id_1, null docto_cp_acr_id_2,",
                      columnas + "null", "from importes_doctos_cp i", "where i.docto_cp_id=:id",
                      "  and i.docto_cp_id=i.docto_cp_acr_id", "union all",
                      "select n.nombre, c.folio, null, null,", columnas + "i.docto_cp_id", "from importes_doctos_cp i",
                      "  join doctos_cp c on c.docto_cp_id=i.docto_cp_id",
                      "  join conceptos_cp n on n.concepto_cp_id=c.concepto_cp_id", "where i.docto_cp_acr_id=:id",
                      "  and i.docto_cp_id<>i.docto_cp_acr_id", "union all",
                      "select null, null, na.nombre, ca.folio,", columnas + "i.docto_cp_acr_id", "from importes_doctos_cp i",
                      "  left join doctos_cp ca on ca.docto_cp_id=i.docto_cp_acr_id",
                      "  left join conceptos_cp na on na.concepto_cp_id=ca.concepto_cp_id", "where i.docto_cp_id=:id",
                      "  and (i.docto_cp_id<>i.docto_cp_acr_id or i.docto_cp_acr_id is null)", "order by 8"});
}

// Trimmed text of column i in the current row; a null value or an index past the last column reads
// as empty, which means "no document named".
std::string texto(TablaMemoria& t, std::size_t i) {
    return i < t.numCampos() && !t.campo(i).isNull() ? recorta(t.campo(i).asString()) : std::string();
}

}  // namespace

EnvioFamilia envioCP(TorbSQL& m, bool unDocumento) {
    EnvioFamilia f;
    f.idTabla = 1011;
    f.tablaMaestra = "DOCTOS_CP";
    f.llaveMaestra = "DOCTO_CP_ID";
    f.tituloEnvio = "Enviando: CxP.";
    f.estatusEnvio = "Enviando CxP.";
    f.consultaIdentidad = {"select n.nombre, x.folio", "from doctos_cp x",
                           "  join conceptos_cp n on n.concepto_cp_id=x.concepto_cp_id", "where x.docto_cp_id=:id"};
    f.nombreTipo = [](const std::string& concepto) { return concepto + ":"; };
    const std::string delDocumento = "WHERE %%.DOCTO_CP_ID=:ID";
    // Each tag here matches the subtable that guardaDetalle applies on the receiving side.
    f.detalles = {
        {"VENC", m.getSQLdirecto("VENCIMIENTOS_CARGOS_CP", delDocumento, "DOCTOS_CP", "DOCTO_CP_ID")},
        {"SUB", m.getSQLdirecto("SUB_MOVTOS_CP", delDocumento, "DOCTOS_CP", "DOCTO_CP_ID")},
        {"IMP", unDocumento ? importesDeUno() : importesPendientes()},
        {"IMPTO", uneLineas({"SELECT I1.IMPTE_DOCTO_CP_IMPTO_ID, I1.IMPTE_DOCTO_CP_ID, I2.NOMBRE IMPUESTO_ID_1, I1.IMPORTE,"
                             " I1.PCTJE_IMPUESTO, I1.IMPUESTO",
                             "FROM IMPORTES_DOCTOS_CP_IMPTOS I1",
                             "  JOIN IMPORTES_DOCTOS_CP M ON M.IMPTE_DOCTO_CP_ID=I1.IMPTE_DOCTO_CP_ID",
                             "  LEFT JOIN IMPUESTOS I2 ON I2.IMPUESTO_ID=I1.IMPUESTO_ID", "WHERE DOCTO_CP_ID=:ID"})},
        {"XML", uneLineas({"select fecha, xml", "from cfd_recibidos", "where clave_sistema='CP' and docto_id=:id"})},
        {"LIGENTRE", uneLineas({"select 'CM',v.tipo_docto,v.folio,s.tipo_docto ligatipo", "from doctos_entre_sis s",
                                "  join doctos_cm v on v.docto_cm_id=s.docto_fte_id", "where s.clave_sis_fte='CM'",
                                "  and s.docto_dest_id=:id"})},
    };
    return f;
}

// ---- receiving ------------------------------------------------------------------------------

const TextosFamilia& FamiliaCP::textos() const {
    static const TextosFamilia t{"Recibiendo CxP", "Recibiendo: CxP", "cpE:"};
    return t;
}

std::vector<SubTablaRecibida> FamiliaCP::subtablas() const {
    return {{"VENC", 0}, {"SUB", 0}, {"IMP", 2}, {"IMPTO", 0}, {"XML", 0}, {"LIGENTRE", 0}};
}

// The bank movement is rebuilt only when INTEG_BA_CP is exactly "S"; a missing preference leaves
// it off.
void FamiliaCP::prepara(RecepcionDocumentos&) {
    const auto pref = preferenciasEmpresa(m_);
    const auto it = pref.find("INTEG_BA_CP");
    integBA_ = it != pref.end() && it->second == "S";
}

void FamiliaCP::identifica(RecepcionDocumentos&, DocumentoRecibido& d) {
    TablaMemoria& M = *d.maestro;
    d.folio = textoCampo(M, "FOLIO");
    // A deletion names the document by its queue columns.
    const bool porCola = d.folio.empty();
    proveedor_ = textoCampo(M, porCola ? "D_ID1_1" : "PROVEEDOR_ID_1");
    d.tipo = textoCampo(M, porCola ? "D_ID2_1" : "CONCEPTO_CP_ID_1");
    if (porCola) d.folio = textoCampo(M, "D_NOMBRE1");
    d.canceladoEntrante = textoCampo(M, "CANCELADO") == "S";
    // Reset so that importe does not report the previous document's total when this one writes no
    // import rows.
    total_ = 0;
    d.nombre = d.tipo + ": " + FolioVisible(d.folio);
    const CopiaLocal c = IdentidadDocumentos(m_).cp(proveedor_, d.tipo, d.folio);
    d.idLocal = c.id;
    // A cancelled payable is still deleted when its sender deletes it.
    d.canceladoLocal = c.cancelado && !porCola;
    d.creacionLocal = c.creacion;
}

// With no local copy there is nothing to remove, and that counts as success.
bool FamiliaCP::elimina(RecepcionDocumentos&, DocumentoRecibido& d) {
    return d.idLocal <= 0 || EliminacionesCP(m_).EliminaCP(d.idLocal, true);
}

// A status change of a document this database lacks brings it whole.
void FamiliaCP::antesDelMaestro(RecepcionDocumentos&, DocumentoRecibido& d) {
    if (d.cambio != "U" && d.idLocal <= 0) d.cambio = "U";
}

bool FamiliaCP::reemplaza(RecepcionDocumentos&, DocumentoRecibido& d) {
    return d.idLocal <= 0 || EliminacionesCP(m_).EliminaCP(d.idLocal, true);
}

void FamiliaCP::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (!m_.fConectado) return;
    // The master goes first: its local id replaces idLocal, and every detail table below is
    // attached to it.
    d.idLocal = r.aplicaMaestro(d, d.idLocal);
    m_.fLocalDocID = d.idLocal;
    r.aplicaDetalle("VENC", 10111, "VENCIMIENTOS_CARGOS_CP", "DOCTO_CP_ID");
    r.aplicaDetalle("SUB", 10112, "SUB_MOVTOS_CP", "DOCTO_CP_ID");
    if (m_.sinError) guardaImportes(r, d);
    // Must follow guardaImportes, which stores the local id of each written import row in the
    // row's ID column; these tax rows reference IMPTE_DOCTO_CP_ID and name IMP as their parent.
    r.aplicaDetalle("IMPTO", 10114, "IMPORTES_DOCTOS_CP_IMPTOS", "IMPTE_DOCTO_CP_ID", "IMP");
    guardaLigasCompras(r, d.idLocal);
    if (m_.sinError && integBA_) rehaceMovimientoBancario(r, d.idLocal);
    if (m_.sinError && r.conFilas("XML")) DatosFiscales(m_, r.sucursal()).Guarda_CFD_RECIBIDOS(d.idLocal, "CP", *r.tabla("XML"));
}

// pedido turns true as soon as the local lookup fails, even when the request then brings nothing.
int FamiliaCP::documentoDeFila(RecepcionDocumentos& r, std::size_t columna, bool& pedido) {
    TRTabla& imp = *r.tabla("IMP");
    const std::string concepto = texto(imp, columna), folio = texto(imp, columna + 1);
    pedido = false;
    if (const int id = IdentidadDocumentos(m_).cp(proveedor_, concepto, folio).id; id > 0) return id;
    pedido = true;
    if (const int id = pideDocumento(r, concepto, folio); id > 0) return id;
    m_.Log("  Falta el documento [" + concepto + ": " + FolioVisible(folio) + "] para aplicar importes.");
    return 0;
}

// The document the current import row names, asked for by the sender's id
// in its last column: its local id, 0 when it did not come.
int FamiliaCP::pideDocumento(RecepcionDocumentos& r, const std::string& concepto, const std::string& folio) {
    TRTabla& imp = *r.tabla("IMP");
    // The current row is saved and restored around the request, so the caller still reads the same
    // row afterwards.
    const std::size_t fila = imp.posicion();
    long long remoto = 0;
    // No request is made when column 13 is not an integer; the local lookup is repeated only after
    // the sender reports that the document came.
    const bool llego = esEntero(texto(imp, kUltima), remoto) && r.solicitaDocumento(remoto, concepto + ": " + FolioVisible(folio));
    imp.irA(fila);
    return llego ? IdentidadDocumentos(m_).cp(proveedor_, concepto, folio).id : 0;
}

// Each received import row, its documents found by concept and folio of
// this supplier; the local id of each written row goes to the row's ID.
void FamiliaCP::guardaImportes(RecepcionDocumentos& r, const DocumentoRecibido& d) {
    TRTabla* imp = r.tabla("IMP");
    if (!r.conFilas("IMP")) return SaldoImportes::sinDetalle(m_);
    // With 13 columns or fewer the rows are skipped, and total_ stays 0.
    if (imp->numCampos() <= kUltima) return;
    SaldoImportes saldo(r, kImportesCP, m_.fOmitir_saldos_excedidos_CxP);
    for (std::size_t fila = 0; fila < imp->numFilas() && m_.sinError && m_.fConectado; ++fila) {
        imp->irA(fila);
        // Both ids default to this document; a named document is looked for first in columns 0 and
        // 1, then in 2 and 3. A second-branch row of importesPendientes thus gets the paying
        // document as docId and this one as acrId.
        int docId = d.idLocal, acrId = d.idLocal;
        bool pedido = false;
        if (!texto(*imp, kDocto1).empty()) docId = documentoDeFila(r, kDocto1, pedido);
        else if (!texto(*imp, kAcr1).empty()) acrId = documentoDeFila(r, kAcr1, pedido);
        // A document that can be neither found nor obtained stops this document's receive before
        // resumen, so total_ stays 0.
        if (docId == 0 || acrId == 0) {
            m_.sinError = false;
            return;
        }
        imp->irA(fila);
        // Summed before the skip below, so rows that a requested document brought still count
        // toward the total.
        saldo.suma(*imp);
        // A paying document asked for brought this row with it.
        if (pedido && !texto(*imp, kDocto1).empty()) continue;
        if (!escribeImporte(r, d, saldo, docId, acrId)) return;
    }
    saldo.resumen();
    total_ = saldo.total();
}

// A row the database refuses for exceeding the charge's balance is tried
// once more once the charge's rows are here; its refusal then fails the
// document unless the setting lets it pass.
bool FamiliaCP::escribeImporte(RecepcionDocumentos& r, const DocumentoRecibido& d, SaldoImportes& saldo, int docId,
                               int acrId) {
    TRTabla& imp = *r.tabla("IMP");
    const std::string concepto = texto(imp, kAcr1), folio = texto(imp, kAcr2);
    bool escrito = intentaImporte(r, docId, acrId);
    // Only a row that names its credited document can be retried; reintenta gets a callback that
    // asks the sender for that document, and a second attempt is made only when reintenta returns
    // true.
    if (!escrito && !concepto.empty() &&
        saldo.reintenta(acrId, [&] { return pideDocumento(r, concepto, folio); }))
        escrito = intentaImporte(r, docId, acrId);
    if (escrito) return true;
    const std::string pagado = concepto.empty() ? concepto : concepto + ": " + FolioVisible(folio);
    // The refusal's result becomes the error state; false stops guardaImportes.
    m_.sinError = saldo.rechaza(imp, pagado, d.nombre, acrId);
    return m_.sinError;
}

// The row written (its local id in the received row); false when the
// database refused it for exceeding the charge's balance.
bool FamiliaCP::intentaImporte(RecepcionDocumentos& r, int docId, int acrId) {
    TRTabla& imp = *r.tabla("IMP");
    fb::Statement& previo = r.sentencia({"SELECT impte_docto_cp_id", "FROM importes_doctos_cp",
                                         "WHERE docto_cp_id = :doc_cp_id", "  and docto_cp_acr_id = :doc_cp_acr_id"});
    previo.param("doc_cp_id").setInt(docId);
    previo.param("doc_cp_acr_id").setInt(acrId);
    // An existing row for the same pair of documents lends its id, so UPDATE OR INSERT rewrites it
    // instead of adding another; -1 is passed when there is none.
    const int existente = primerId(previo);
    fb::Statement& q = r.sentencia(
        {"UPDATE or INSERT INTO importes_doctos_cp",
         "(impte_docto_cp_id, docto_cp_id, cancelado, aplicado, tipo_impte, docto_cp_acr_id,",
         "  importe, impuesto, iva_retenido, isr_retenido, dscto_ppag)",
         "VALUES (:impte_docto_cp_id, :docto_cp_id, :cancelado, :aplicado, :tipo_impte, :docto_cp_acr_id,",
         "  :importe, :impuesto, :iva_retenido, :isr_retenido, :dscto_ppag)", "RETURNING impte_docto_cp_id"});
    q.param("impte_docto_cp_id").setInt(existente > 0 ? existente : -1);
    q.param("docto_cp_id").setInt(docId);
    q.param("docto_cp_acr_id").setInt(acrId);
    const char* columnas[] = {"cancelado", "aplicado", "tipo_impte", "importe", "impuesto", "iva_retenido", "isr_retenido",
                              "dscto_ppag"};
    // Received columns 5 to 12 map in order onto the eight parameters, e.g. column 8 onto importe.
    for (std::size_t i = 0; i < std::size(columnas); ++i) asignaCelda(q.param(columnas[i]), imp.campo(5 + i));
    try {
        q.exec();
        const int id = q.eof() ? 0 : q.field(0u).asInt();
        q.close();
        imp.edita();
        imp.campo("ID").setInt64(id);
        imp.graba();
        return true;
    } catch (const fb::Error& e) {
        // Only the balance-exceeded refusal becomes false; any other database error propagates.
        if (!SaldoImportes::excedido(e.what())) throw;
        return false;
    }
}

// The payable's links to the purchase that produced it.
void FamiliaCP::guardaLigasCompras(RecepcionDocumentos& r, int id) {
    TRTabla* t = r.tabla("LIGENTRE");
    // Skipped after an earlier error, on an empty table, or with fewer than four columns.
    if (!m_.sinError || !r.conFilas("LIGENTRE") || t->numCampos() < 4) return;
    for (std::size_t fila = 0; fila < t->numFilas(); ++fila) {
        t->irA(fila);
        if (texto(*t, 0) != "CM") continue;
        const int compra = IdentidadDocumentos(m_).cm(texto(*t, 1), texto(*t, 2)).id;
        // A purchase not found locally is only logged, and the payable is kept.
        if (compra > 0) LigasModulos(m_).Guarda_DOCTOS_ENTRE_SIS(id, compra, "CP", "CM", texto(*t, 3));
        else m_.Log(" * No se encontró el Doc ligado: CM " + texto(*t, 1) + ": " + FolioVisible(texto(*t, 2)));
    }
}

void FamiliaCP::rehaceMovimientoBancario(RecepcionDocumentos& r, int id) {
    std::vector<int> movimientos;
    fb::Statement& q = r.sentencia({"select docto_ba_id", "from get_movban_docto_cp(:id)"});
    q.param("id").setInt(id);
    // The ids are collected and the cursor closed before any delete, so no movement is removed
    // while the procedure's result is still being read.
    for (q.exec(); !q.eof(); q.next()) movimientos.push_back(q.field(0u).asInt());
    q.close();
    for (const int ba : movimientos) {
        fb::Statement& borra = r.sentencia({"delete from doctos_ba", "where docto_ba_id=:id"});
        borra.param("id").setInt(ba);
        borra.exec();
    }
    // The returned ids are not read; the statement runs only for the movement it generates.
    fb::Statement& genera = r.sentencia({"select docto_co_det_id", "from genera_docto_ba_cp(:id)"});
    genera.param("id").setInt(id);
    genera.exec();
    genera.close();
}

std::size_t FamiliaCP::partidas(RecepcionDocumentos& r) {
    const TRTabla* imp = r.tabla("IMP");
    return imp && imp->activa() ? imp->numFilas() : 0;
}

// Valid after guardaDetalle; 0 when the document had no import rows or writing them failed.
double FamiliaCP::importe(const DocumentoRecibido&) { return total_; }

}  // namespace vx
