#include "engine/documentos/ImportesCC.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/PuntoGuardado.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/RComps.h"

namespace vx {
namespace {

std::int64_t idRemoto(TablaMemoria& t) {
    long long id = 0;
    return esEntero(textoCampo(t, "DOCTO_CC_ID"), id) && id > 0 ? id : 0;
}

std::string clave(int docId, int acrId) { return std::to_string(docId) + "+" + std::to_string(acrId); }

}  // namespace

ImportesCC::ImportesCC(RecepcionDocumentos& r, const DocumentoRecibido& d, SolicitaCC solicita)
    : m_(r.motor()), r_(r), d_(d), solicita_(std::move(solicita)),
      saldo_(r, kImportesCC, r.motor().fOmitir_saldos_excedidos_CxC) {}

bool ImportesCC::guarda() {
    TRTabla* t = r_.tabla("IMPTES");
    if (!t || !r_.conFilas("IMPTES")) {
        SaldoImportes::sinDetalle(m_);
        return true;
    }
    // Charges before credits: a credit's balance check sees the charge.
    for (std::size_t fila = 0; fila < t->numFilas() && m_.sinError && m_.fConectado; ++fila) {
        t->irA(fila);
        if (textoCampo(*t, "TIPO_IMPTE") != "C") continue;
        int docId = 0, acrId = 0;
        const Resultado res = resuelve(*t, docId, acrId);
        if (res == Resultado::Falla) return false;
        if (res == Resultado::Escribe && !escribe(*t, docId, acrId)) return false;
    }
    for (std::size_t fila = 0; fila < t->numFilas() && m_.sinError && m_.fConectado; ++fila) {
        t->irA(fila);
        if (textoCampo(*t, "TIPO_IMPTE") == "C") continue;
        int docId = 0, acrId = 0;
        const Resultado res = resuelve(*t, docId, acrId);
        if (res == Resultado::Falla) return false;
        if (res == Resultado::Escribe && !escribe(*t, docId, acrId)) return false;
    }
    saldo_.resumen();
    return m_.sinError && m_.fConectado;
}

// docId: the document the row belongs to; acrId: the one it pays (0: none).
ImportesCC::Resultado ImportesCC::resuelve(TablaMemoria& t, int& docId, int& acrId) {
    const int propio = m_.fLocalDocID;
    if (!textoCampo(t, "DOCTO_CC_ID_1").empty()) {
        acrId = propio;
        return pagador(t, docId);
    }
    docId = propio;
    if (!textoCampo(t, "DOCTO_CC_ACR_ID_1").empty()) return pagado(t, acrId);
    // Its own row (pointing at itself) or a row that points at nothing.
    acrId = idRemoto(t) == 0 ? 0 : propio;
    return Resultado::Escribe;
}

// Another document pays this one: found here, or asked for.
ImportesCC::Resultado ImportesCC::pagador(TablaMemoria& t, int& docId) {
    const std::string concepto = textoCampo(t, "DOCTO_CC_ID_1"), folio = textoCampo(t, "DOCTO_CC_ID_2");
    // A payer being received right now (its copy here may be on its way
    // out) writes its own row.
    if (r_.enCurso(idRemoto(t))) return Resultado::Omite;
    docId = local(concepto, folio);
    if (docId > 0) return Resultado::Escribe;
    const std::string nombre = concepto + ": " + FolioVisible(folio);
    if (solicita_(idRemoto(t), nombre)) docId = local(concepto, folio);
    if (docId > 0) return Resultado::Escribe;
    m_.Log("  Falta el documento [" + nombre + "] para aplicar importes.");
    return Resultado::Falla;
}

// This document pays another: a missing charge is asked for.
ImportesCC::Resultado ImportesCC::pagado(TablaMemoria& t, int& acrId) {
    const std::string concepto = textoCampo(t, "DOCTO_CC_ACR_ID_1"), folio = textoCampo(t, "DOCTO_CC_ACR_ID_2");
    const std::string nombre = concepto + ": " + FolioVisible(folio);
    // The charge being received (its copy here may be on its way out)
    // writes this row once this one is here.
    if (r_.enCurso(idRemoto(t))) return Resultado::Omite;
    acrId = local(concepto, folio);
    if (acrId > 0) return Resultado::Escribe;
    fb::Statement& q = r_.sentencia({"SELECT naturaleza", "FROM conceptos_cc", "WHERE nombre = :nombre"});
    q.param("nombre").setString(concepto);
    q.exec();
    const std::string naturaleza = q.eof() ? std::string() : recorta(q.field(0u).asString());
    q.close();
    if (naturaleza.empty()) {
        m_.Log("  El concepto [" + concepto + "] no existe o no tiene una naturaleza definida.");
        return Resultado::Falla;
    }
    if (naturaleza == "C" && solicita_(idRemoto(t), "Solicita " + nombre)) acrId = local(concepto, folio);
    if (acrId > 0) return Resultado::Escribe;
    m_.Log("  Falta el documento [" + nombre + "] para aplicar importes.");
    return Resultado::Falla;
}

int ImportesCC::local(const std::string& concepto, const std::string& folio) {
    fb::Statement& q = r_.sentencia({"select d.docto_cc_id", "from doctos_cc d",
                                     "  join conceptos_cc c on c.concepto_cc_id=d.concepto_cc_id",
                                     "where c.nombre=:concepto", "  and d.folio=:folio"});
    q.param("concepto").setString(concepto);
    q.param("folio").setString(folio);
    return primerId(q);
}

bool ImportesCC::escribe(TablaMemoria& t, int docId, int acrId) {
    saldo_.suma(t);
    if (docId <= 0) return true;
    m_.listaCCIds.insert(clave(docId, acrId));
    auto error = intenta(t, docId, acrId);
    if (error && reintentable(*error, t, acrId)) error = intenta(t, docId, acrId);
    return !error || rechazo(*error, t, acrId);
}

// The row written (its local id in the received row), or the database's refusal.
std::optional<std::string> ImportesCC::intenta(TablaMemoria& t, int docId, int acrId) {
    PuntoGuardado punto(m_);
    try {
        int id = existente(t, docId, acrId);
        if (id <= 0) id = inserta(t, docId, acrId);
        punto.libera();
        usados_.insert(id);
        t.edita();
        t.campo("ID").setInt64(id);
        t.graba();
        return std::nullopt;
    } catch (const fb::Error& e) {
        punto.deshaz();
        return std::string(e.what());
    }
}

// A refusal worth one more try: a credit above the balance of a charge
// that has no import rows here (asked for, it comes with them), or a use of
// an advance this database has no balance for (its document asked for).
bool ImportesCC::reintentable(const std::string& error, TablaMemoria& t, int& acrId) {
    const std::string concepto = textoCampo(t, "DOCTO_CC_ACR_ID_1"), folio = textoCampo(t, "DOCTO_CC_ACR_ID_2");
    if (SaldoImportes::excedido(error) && !concepto.empty())
        return saldo_.reintenta(acrId, [&] {
            return solicita_(idRemoto(t), concepto + ": " + FolioVisible(folio)) ? local(concepto, folio) : 0;
        });
    if (error.find("EX_ANTICIPO_INSUFICIENTE") != std::string::npos && idRemoto(t) > 0)
        return solicita_(idRemoto(t), "el anticipo");
    return false;
}

// A row of the pair with the same net amount, not yet claimed by this document.
int ImportesCC::existente(TablaMemoria& t, int docId, int acrId) {
    fb::Statement& q = r_.sentencia({"select importe + impuesto - iva_retenido - isr_retenido - dscto_ppag, impte_docto_cc_id",
                                     "from importes_doctos_cc", "where docto_cc_id=:id",
                                     "  and docto_cc_acr_id is not distinct from :ac", "  and tipo_impte=:tipo"});
    q.param("id").setInt(docId);
    if (acrId > 0) q.param("ac").setInt(acrId);
    else q.param("ac").clear();
    q.param("tipo").setString(textoCampo(t, "TIPO_IMPTE"));
    const double neto = netoImporte(t);
    int id = 0;
    for (q.exec(); !q.eof() && id == 0; q.next()) {
        const int candidato = q.field(1u).asInt();
        if (q.field(0u).asDouble() - neto < 0.005 && neto - q.field(0u).asDouble() < 0.005 && !usados_.count(candidato))
            id = candidato;
    }
    q.close();
    return id;
}

int ImportesCC::inserta(TablaMemoria& t, int docId, int acrId) {
    fb::Statement& q = r_.sentencia(
        {"INSERT INTO importes_doctos_cc", "(impte_docto_cc_id, docto_cc_id, fecha, cancelado, aplicado, estatus,",
         "  tipo_impte, docto_cc_acr_id, importe, impuesto, iva_retenido, isr_retenido,", "  dscto_ppag, pctje_comis_cob)",
         "VALUES (-1, :id, :fecha, :cancelado, :aplicado, :estatus, :tipo, :acr, :importe, :impuesto, :iva, :isr,",
         "  :dscto, :comision)", "RETURNING impte_docto_cc_id"});
    q.param("id").setInt(docId);
    const int fecha = t.indiceCampo("FECHA");
    if (fecha >= 0 && !t.campo(static_cast<std::size_t>(fecha)).isNull())
        q.param("fecha").setDiaNumero(t.campo(static_cast<std::size_t>(fecha)).asDouble());
    else q.param("fecha").clear();
    // Flags travel as one letter of a fixed set.
    auto bandera = [&](const char* campo, const char* porOmision) {
        const std::string v = textoCampo(t, campo);
        return v == "S" || v == "N" ? v : std::string(porOmision);
    };
    q.param("cancelado").setString(bandera("CANCELADO", "N"));
    q.param("aplicado").setString(bandera("APLICADO", "S"));
    q.param("estatus").setString(textoCampo(t, "ESTATUS").substr(0, 1));
    q.param("tipo").setString(textoCampo(t, "TIPO_IMPTE") == "C" ? "C" : "R");
    if (acrId > 0) q.param("acr").setInt(acrId);
    else q.param("acr").clear();
    q.param("importe").setDouble(numeroImporte(t, "IMPORTE"));
    q.param("impuesto").setDouble(numeroImporte(t, "IMPUESTO"));
    q.param("iva").setDouble(numeroImporte(t, "IVA_RETENIDO"));
    q.param("isr").setDouble(numeroImporte(t, "ISR_RETENIDO"));
    q.param("dscto").setDouble(numeroImporte(t, "DSCTO_PPAG"));
    q.param("comision").setDouble(numeroImporte(t, "PCTJE_COMIS_COB"));
    return primerId(q);
}

// A write the database refused: a credit above the charge's balance may
// be ignored by setting; anything else fails the step.
bool ImportesCC::rechazo(const std::string& error, TablaMemoria& t, int acrId) {
    const std::string texto = TraduceError(error);
    if (SaldoImportes::excedido(error)) {
        const std::string pagado = textoCampo(t, "DOCTO_CC_ACR_ID_1");
        return saldo_.rechaza(t, pagado.empty() ? pagado : pagado + ": " + FolioVisible(textoCampo(t, "DOCTO_CC_ACR_ID_2")),
                              d_.nombre, acrId);
    }
    if (error.find("EX_ANTICIPO_INSUFICIENTE") != std::string::npos) {
        m_.Log("    El importe excede al saldo de anticipos del cliente.");
        return false;
    }
    m_.Log("  <> " + texto);
    return false;
}

}  // namespace vx
