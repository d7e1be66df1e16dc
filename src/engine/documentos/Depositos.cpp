/*
 * Builds the send description of receivables deposits and receives them into the local database.
 * envioDepositos tells the sender which master table, identity query and "DET" detail query to
 * use, and FamiliaDepositos handles each received deposit. identifica finds the local copy by bank
 * account and creation time. elimina drops the whole deposit and reemplaza only its detail lines,
 * and guardaDetalle links each listed receivable by concept and folio. When the deposit arrives
 * applied, each linked receivable is marked applied with the deposit's date, and after all lines
 * its bank movement is generated.
 */
#include "engine/documentos/Depositos.h"

#include "core/FechaHora.h"
#include "core/Texto.h"
#include "db/ConfigCliente.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/RComps.h"
#include "link/TablaMemoria.h"

namespace vx {

EnvioFamilia envioDepositos() {
    EnvioFamilia f;
    f.idTabla = kIdDepositos;
    f.tablaMaestra = "DEPOSITOS_CC";
    f.llaveMaestra = "DEPOSITO_CC_ID";
    f.tituloEnvio = "Enviando: Depósitos de CxC";
    f.estatusEnvio = "Enviando Depósitos de CxC";
    // The identity query's first column, the bank account name, is what nombreTipo turns into the
    // display name, e.g. "Principal" gives "Depósito en Principal".
    f.consultaIdentidad = {"select c.nombre, cast(m.fecha as varchar(10))", "from depositos_cc m",
                           "  join cuentas_bancarias c on c.cuenta_ban_id=m.cuenta_ban_id",
                           "where m.deposito_cc_id=:id"};
    f.nombreTipo = [](const std::string& cuenta) { return "Depósito en " + cuenta; };
    // DET rows carry the concept name and the folio in that column order, which guardaDetalle
    // reads as fields 0 and 1; ordering by detail id keeps the deposit's own line order.
    f.detalles = {{"DET", uneLineas({"select n.nombre, c.folio", "from depositos_cc_det d",
                                     "  join doctos_cc c on c.docto_cc_id=d.docto_cc_id",
                                     "  join conceptos_cc n on n.concepto_cc_id=c.concepto_cc_id",
                                     "where d.deposito_cc_id=:id", "order by d.deposito_cc_det_id"})}};
    f.limite = ConfigCliente().maximoCxC;
    return f;
}

const TextosFamilia& FamiliaDepositos::textos() const {
    static const TextosFamilia t{"Recibiendo Depósitos de CxC", "Recibiendo Depósitos de CxC", "depE:"};
    return t;
}

void FamiliaDepositos::identifica(RecepcionDocumentos&, DocumentoRecibido& d) {
    TablaMemoria& M = *d.maestro;
    // The account text is both the displayed type and, with the exact creation time, the key that
    // finds the local copy.
    d.tipo = textoCampo(M, "CUENTA_BAN_ID_1");
    d.nombre = "Cuenta: " + d.tipo + " [" + textoFecha(civilDeDiaNumero(numeroCampo(d, "FECHA"))) + "]";
    // The creation time is the deposit's identity, compared to the tick.
    const CopiaLocal c = IdentidadDocumentos(m_).deposito(d.tipo, numeroCampo(d, "FECHA_HORA_CREACION"));
    d.idLocal = c.id;
    d.canceladoLocal = c.cancelado;
    d.creacionLocal = c.creacion;
}

bool FamiliaDepositos::elimina(RecepcionDocumentos& r, DocumentoRecibido& d) {
    return borraLocal(r, d, {"delete from depositos_cc", "where deposito_cc_id=:id"});
}

bool FamiliaDepositos::reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Only the detail lines are deleted, so the master row stays and guardaDetalle rebuilds its
    // lines.
    return borraLocal(r, d, {"delete from depositos_cc_det", "where deposito_cc_id=:id"});
}

void FamiliaDepositos::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Only "S" counts as applied; any other value just links the receivables.
    const bool aplicado = textoCampo(*d.maestro, "APLICADO") == "S";
    TRTabla* det = r.tabla("DET");
    // The loop stops when m_.sinError turns false or a receivable is missing; the early return
    // also skips generaPolizas, so a skipped deposit gets no bank movement.
    if (det && det->activa())
        for (det->primero(); !det->eof() && m_.sinError; det->siguiente())
            if (!guardaLinea(r, d, recorta(det->campo(0u).asString()), recorta(det->campo(1u).asString()), aplicado))
                return;
    if (aplicado && m_.sinError) generaPolizas(r, d);
}

bool FamiliaDepositos::guardaLinea(RecepcionDocumentos& r, DocumentoRecibido& d, const std::string& concepto,
                                   const std::string& folio, bool aplicado) {
    m_.Log("    " + concepto + ": " + FolioVisible(folio));
    const CopiaLocal cc = IdentidadDocumentos(m_).cc(concepto, folio);
    // A receivable not found locally marks the whole deposit omitted and stops its remaining
    // lines.
    if (!cc.existe()) {
        m_.Log("    < No se encontró el documento, se ignora el depósito >");
        d.omitido = true;
        return false;
    }
    fb::Statement& ins = r.sentencia({"INSERT INTO depositos_cc_det", "(deposito_cc_det_id, deposito_cc_id, docto_cc_id)",
                                      "VALUES (:id, :dep_id, :doc_id)"});
    ins.param("id").setInt(-1);
    ins.param("dep_id").setInt(d.idLocal);
    ins.param("doc_id").setInt(cc.id);
    ins.exec();
    if (!aplicado) return true;
    // For an applied deposit the receivable becomes applied with status "N", dated with the
    // deposit's FECHA, and flagged for bank integration but not yet accounted.
    fb::Statement& upd = r.sentencia({"UPDATE doctos_cc",
                                      "SET aplicado = :apl, estatus = :est, fecha_aplicacion = :fecha, integ_ba='S', "
                                      "contabilizado_ba='N'",
                                      "WHERE docto_cc_id = :id"});
    upd.param("apl").setString("S");
    upd.param("est").setString("N");
    upd.param("fecha").setDiaNumero(numeroCampo(d, "FECHA"));
    upd.param("id").setInt(cc.id);
    upd.exec();
    return true;
}

// The bank movement (and its accounting entry) of an applied deposit, made
// again by the ERP's integration with the bank concept of its payment form.
void FamiliaDepositos::generaPolizas(RecepcionDocumentos& r, const DocumentoRecibido& d) {
    fb::Statement& concepto = r.sentencia({"SELECT concepto_ba_id", "FROM formas_cobro_cc", "WHERE nombre = :nombre"});
    concepto.param("nombre").setString(textoCampo(*d.maestro, "FORMA_COBRO_CC_ID_1"));
    const int conceptoBa = primerId(concepto);
    // A payment form with no bank concept yields no movement and nothing is logged.
    if (conceptoBa <= 0) return;
    fb::Statement& q = r.sentencia({"select *", "from orb_integracion_ba_cc(:docto_id,:conba_id,'S')"});
    q.param("docto_id").setInt(d.idLocal);
    q.param("conba_id").setInt(conceptoBa);
    q.exec();
    // The procedure's first two columns report whether bank and accounting records were produced;
    // no row, a null or a value of zero or less reads as "No".
    const bool bancos = !q.eof() && !q.field(0u).isNull() && q.field(0u).asInt() > 0;
    const bool contab = !q.eof() && !q.field(1u).isNull() && q.field(1u).asInt() > 0;
    q.close();
    m_.Log(std::string("  + pólizas generadas: Bancos: ") + (bancos ? "Si" : "No") + ", Contab: " + (contab ? "Si" : "No"));
}

std::size_t FamiliaDepositos::partidas(RecepcionDocumentos& r) { return r.filas("DET"); }

}  // namespace vx
