/*
 * Sends and receives the advance usages of a receivables document (the ANTCC rows).
 * consultaAnticiposCC builds the query whose column order the Columna positions follow. On
 * receipt, guarda finds the customer by name. For each row, escribe writes the advance and then
 * its usage under one savepoint. When the balance is insufficient for a usage tied to another
 * document, rechazo asks for that document through solicita_ and guarda tries the row once more.
 */
#include "engine/documentos/AnticiposCC.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "engine/documentos/PuntoGuardado.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/RComps.h"
#include "link/Transport.h"

namespace vx {
namespace {

// Positions of a received ANTCC row.
enum Columna : std::size_t {
    // Must match consultaAnticiposCC's SELECT order, from tipo_uso (0) through
    // por_depositar_anticipo (14).
    kTipoUso, kFecha, kImporte, kImpuesto, kPorDepositar, kFechaHora, kConceptoPagado, kFolioPagado, kIdPagado,
    kFechaAnticipo, kDescripcion, kEstatus, kFolioAnticipo, kTieneImpuesto, kAnticipoPorDepositar
};

// A position past the row's width counts as missing, so a shorter row reads as empty text, zero,
// "N" or a null date.
bool hay(TablaMemoria& t, std::size_t i) { return i < t.numCampos() && !t.campo(i).isNull(); }
std::string texto(TablaMemoria& t, std::size_t i) { return hay(t, i) ? recorta(t.campo(i).asString()) : std::string(); }
double numero(TablaMemoria& t, std::size_t i) { return hay(t, i) ? t.campo(i).asDouble() : 0; }
// A flag of the ERP travels as one letter of a fixed set.
std::string bandera(TablaMemoria& t, std::size_t i) { return texto(t, i) == "S" ? "S" : "N"; }

// The date travels as a day number; a missing one binds the parameter as null.
void fecha(fb::Parametro& p, TablaMemoria& t, std::size_t i) {
    if (hay(t, i)) p.setDiaNumero(t.campo(i).asDouble());
    else p.clear();
}

}  // namespace

// A table without POR_DEPOSITAR yields a null char(1) under the same alias, so the column count
// and positions stay the same either way.
std::string consultaAnticiposCC(TorbSQL& m) {
    const auto columna = [&](const char* tabla, const char* alias, const char* nombre) {
        return m.ExisteCampo(tabla, "POR_DEPOSITAR") ? std::string(alias) + ".por_depositar " + nombre
                                                     : std::string("cast(null as char(1)) ") + nombre;
    };
    // The registration of an advance ('A') before its applications.
    return uneLineas({"select u.tipo_uso, u.fecha, u.importe, u.impuesto, " +
                          columna("USOS_ANTICIPOS_CC", "u", "por_depositar") + ", u.fecha_hora,",
                      "  n.nombre docto_cc_acr_id_1, c.folio docto_cc_acr_id_2, u.docto_cc_acr_id,",
                      "  a.fecha fecha_anticipo, a.descripcion, a.estatus, a.folio folio_anticipo, a.tiene_impuesto, " +
                          columna("ANTICIPOS_CC", "a", "por_depositar_anticipo"),
                      "from usos_anticipos_cc u", "  join anticipos_cc a on a.anticipo_cc_id=u.anticipo_cc_id",
                      "  left join doctos_cc c on c.docto_cc_id=u.docto_cc_acr_id",
                      "  left join conceptos_cc n on n.concepto_cc_id=c.concepto_cc_id", "where u.docto_cc_id=:ID",
                      "order by u.anticipo_cc_id, case when u.tipo_uso='A' then 0 else 1 end, u.fecha_hora"});
}

AnticiposCC::AnticiposCC(RecepcionDocumentos& r, const DocumentoRecibido& d, SolicitaCC solicita)
    : m_(r.motor()), r_(r), d_(d), solicita_(std::move(solicita)) {}

// A missing or empty ANTCC table succeeds with nothing done. porDepositar_ needs both the local
// column and a received row long enough to carry it. The first row that does not end as Escrito
// stops the loop with false; the savepoints of earlier rows were already released.
bool AnticiposCC::guarda(int id) {
    TRTabla* t = r_.tabla("ANTCC");
    if (!t || !r_.conFilas("ANTCC")) return true;
    const int idCliente = cliente();
    if (idCliente <= 0) {
        m_.Log("  <> No existe el cliente [" + textoCampo(*d_.maestro, "CLIENTE_ID_1") + "] del anticipo.");
        return false;
    }
    porDepositar_ = m_.ExisteCampo("ANTICIPOS_CC", "POR_DEPOSITAR") && t->numCampos() > kAnticipoPorDepositar;
    for (std::size_t fila = 0; fila < t->numFilas(); ++fila) {
        t->irA(fila);
        Resultado res = escribe(*t, idCliente, id, true);
        if (res == Resultado::Reintenta) {
            // The row is selected again before the second attempt.
            t->irA(fila);
            res = escribe(*t, idCliente, id, false);
        }
        if (res != Resultado::Escrito) return false;
        m_.Log("  Anticipo: [" + texto(*t, kDescripcion) + "]");
    }
    return true;
}

// Looks the customer up by the master's CLIENTE_ID_1 text, matched against clientes.nombre.
int AnticiposCC::cliente() {
    fb::Statement& q = r_.sentencia({"select cliente_id", "from clientes", "where nombre=:nombre"});
    q.param("nombre").setString(textoCampo(*d_.maestro, "CLIENTE_ID_1"));
    return primerId(q);
}

// The advance of the row, written with the received columns; the usages
// this document had of it go (the received ones replace them), those of
// other documents stay.
int AnticiposCC::anticipo(TablaMemoria& t, int idCliente) {
    // An advance is identified by customer, date and folio. If found, this document's usages of it
    // are deleted; otherwise a new id is drawn from generator id_doctos.
    fb::Statement& busca = r_.sentencia(
        {"select anticipo_cc_id", "from anticipos_cc", "where cliente_id=:id", "  and fecha=:fec", "  and folio=:fol"});
    busca.param("id").setInt(idCliente);
    fecha(busca.param("fec"), t, kFechaAnticipo);
    busca.param("fol").setString(texto(t, kFolioAnticipo));
    int id = primerId(busca);
    if (id > 0) {
        fb::Statement& borra = r_.sentencia(
            {"delete from usos_anticipos_cc", "where anticipo_cc_id=:anticipo", "  and docto_cc_id=:docto"});
        borra.param("anticipo").setInt(id);
        borra.param("docto").setInt(m_.fLocalDocID);
        borra.exec();
    } else {
        id = primerId(r_.sentencia({"select gen_id(id_doctos, 1) from rdb$database"}));
    }
    std::vector<std::string> sql{"UPDATE or INSERT INTO anticipos_cc",
                                 porDepositar_ ? "(anticipo_cc_id, cliente_id, fecha, descripcion, estatus, folio, "
                                                 "tiene_impuesto, por_depositar)"
                                               : "(anticipo_cc_id, cliente_id, fecha, descripcion, estatus, folio, "
                                                 "tiene_impuesto)",
                                 porDepositar_ ? "VALUES (:id, :cliente, :fecha, :descripcion, :estatus, :folio, :impuesto, "
                                                 ":por_depositar)"
                                               : "VALUES (:id, :cliente, :fecha, :descripcion, :estatus, :folio, :impuesto)",
                                 "MATCHING (anticipo_cc_id)"};
    fb::Statement& q = r_.sentencia(sql);
    q.param("id").setInt(id);
    q.param("cliente").setInt(idCliente);
    fecha(q.param("fecha"), t, kFechaAnticipo);
    q.param("descripcion").setString(texto(t, kDescripcion));
    // Only the first character of the status is stored.
    q.param("estatus").setString(texto(t, kEstatus).substr(0, 1));
    q.param("folio").setString(texto(t, kFolioAnticipo));
    q.param("impuesto").setString(bandera(t, kTieneImpuesto));
    if (porDepositar_) q.param("por_depositar").setString(bandera(t, kAnticipoPorDepositar));
    q.exec();
    return id;
}

// The advance and the usage together: undone together, so that a request
// of the advance's document (a transaction of its own) finds nothing of
// this one in its way.
AnticiposCC::Resultado AnticiposCC::escribe(TablaMemoria& t, int idCliente, int id, bool primerIntento) {
    // Only fb::Error is caught: it rolls back to the savepoint and goes to rechazo. Success
    // releases the savepoint.
    PuntoGuardado punto(m_);
    try {
        usa(t, anticipo(t, idCliente), id);
        punto.libera();
        return Resultado::Escrito;
    } catch (const fb::Error& e) {
        punto.deshaz();
        return rechazo(e.what(), t, id, primerIntento);
    }
}

// The paid document is found locally by concept name and folio; when it is not found,
// docto_cc_acr_id is bound as null.
void AnticiposCC::usa(TablaMemoria& t, int idAnticipo, int id) {
    fb::Statement& q = r_.sentencia(
        {"UPDATE or INSERT INTO usos_anticipos_cc",
         "(anticipo_cc_id, docto_cc_id, tipo_uso, fecha, importe, impuesto, por_depositar, fecha_hora, docto_cc_acr_id)",
         "VALUES (:anticipo_cc_id, :docto_cc_id, :tipo_uso, :fecha, :importe, :impuesto, :por_depositar, :fecha_hora,",
         "  :docto_cc_acr_id)", "MATCHING (anticipo_cc_id, docto_cc_id, tipo_uso, docto_cc_acr_id)"});
    q.param("anticipo_cc_id").setInt(idAnticipo);
    q.param("docto_cc_id").setInt(id);
    q.param("tipo_uso").setString(texto(t, kTipoUso).substr(0, 1));
    fecha(q.param("fecha"), t, kFecha);
    q.param("importe").setDouble(numero(t, kImporte));
    q.param("impuesto").setDouble(numero(t, kImpuesto));
    q.param("por_depositar").setString(bandera(t, kPorDepositar));
    fecha(q.param("fecha_hora"), t, kFechaHora);
    const int pagado = IdentidadDocumentos(m_).cc(texto(t, kConceptoPagado), texto(t, kFolioPagado)).id;
    if (pagado > 0) q.param("docto_cc_acr_id").setInt(pagado);
    else q.param("docto_cc_acr_id").clear();
    q.exec();
}

// A usage the database refused. One the advance has no balance for, of an
// advance registered by another document: that document is asked for and
// the usage tried once more.
AnticiposCC::Resultado AnticiposCC::rechazo(const std::string& error, TablaMemoria& t, int id, bool primerIntento) {
    // EX_MODIFICACION_PROHIBIDA is logged, reported and marked ignored, but it still returns
    // Falla. Any error other than EX_ANTICIPO_INSUFICIENTE also fails. An insufficient balance is
    // retried only on the first attempt, and only when the row names a paid concept whose local
    // document is missing or not this one and kIdPagado is a positive integer. Example: concept
    // "Factura", folio "A12", no local match and id "345" call solicita_(345, "el anticipo:
    // Factura: " + the folio's display form).
    const std::string traducido = TraduceError(error);
    if (error.find("EX_MODIFICACION_PROHIBIDA") != std::string::npos) {
        m_.Log("  " + traducido);
        falla(traducido);
        m_.Log("    <> Se ignora");
        return Resultado::Falla;
    }
    if (error.find("EX_ANTICIPO_INSUFICIENTE") == std::string::npos) {
        m_.Log("  <> Error al guardar los anticipos: ");
        m_.Log("  " + traducido);
        falla(traducido);
        return Resultado::Falla;
    }
    const int pagado = IdentidadDocumentos(m_).cc(texto(t, kConceptoPagado), texto(t, kFolioPagado)).id;
    long long remoto = 0;
    const bool ajeno = !texto(t, kConceptoPagado).empty() && (pagado <= 0 || pagado != id) &&
                       esEntero(texto(t, kIdPagado), remoto) && remoto > 0;
    if (!ajeno || !primerIntento) {
        m_.Log("  <> El importe excede al saldo de anticipos.");
        return Resultado::Falla;
    }
    m_.Log("  " + traducido);
    const std::string nombre = texto(t, kConceptoPagado) + ": " + FolioVisible(texto(t, kFolioPagado));
    // If the request is refused, the row fails without a retry.
    if (!solicita_(remoto, "el anticipo: " + nombre)) {
        m_.Log("  <> El importe excede al saldo de anticipos.");
        return Resultado::Falla;
    }
    return Resultado::Reintenta;
}

// What went wrong on our side is told to the server as well.
void AnticiposCC::falla(const std::string& texto) {
    // Sent only when a transport is set; the local log was already written by the caller.
    if (m_.eTsp) m_.eTsp->enviaError(texto);
}

}  // namespace vx
