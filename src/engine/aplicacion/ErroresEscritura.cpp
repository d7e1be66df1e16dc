/*
 * Turns a refused write into a DecisionError. decisionPorCodigo picks the case by the error's
 * codes: not valid, duplicate, foreign key, trigger exception, or anything else. A trigger
 * exception is split further by the exception name found in its text. finalEnCatalogo then turns a
 * final refusal of a catalogue row into a skip. decideErrorEscritura is the only entry point, so
 * every decision passes through both steps, in that order. Unless a case sets it, resultado keeps
 * its default of -2, which ends the dataset.
 */
#include "engine/aplicacion/ErroresEscritura.h"

#include <algorithm>
#include <array>

#include "db/Util.h"

namespace vx {
namespace {

const std::string kCrLf = "\r\n";

// Any one of these three codes counts as a duplicate key.
bool duplicado(const fb::Error& e) {
    return e.tiene(fb::codigo::kDuplicado) || e.tiene(335544548) || e.tiene(fb::codigo::kLlaveUnica);
}

bool conexionCaida(const fb::Error& e) {
    namespace c = fb::codigo;
    // The connection counts as down when the error carries any of these seven codes; esTransitorio
    // joins this test with the lock test.
    for (const long k : {c::kErrorRed, c::kConexionPerdida, c::kLecturaRed, c::kEscrituraRed, c::kConexionCerrada,
                         c::kBaseApagada, c::kErrorIO})
        if (e.tiene(k)) return true;
    return false;
}

// A catalogue row the database refuses for good is passed over: were its
// mark held, every later change of the table would be sent again each pass,
// and once a batch of them sat behind it the table would never move again.
// Documents keep their own handling.
void finalEnCatalogo(DecisionError& d, const fb::Error& e, const ContextoError& c) {
    // Catalogue ids are those below 1000, plus 1004: id 63 qualifies, 1005 does not. A decision
    // that is already ignored, or a transient refusal (lock or dropped connection), is left as it
    // is, so a later try can still apply the row.
    const bool catalogo = c.id < 1000 || c.id == 1004;
    if (!catalogo || d.ignorada || esTransitorio(e)) return;
    d.ignorada = true;
    d.resultado = -1;
    // The CR LF is added only when the text does not already end in one, so the note always starts
    // its own line. resultado -1 replaces the -2 that would stop the dataset.
    d.texto += (d.texto.empty() || d.texto.ends_with(kCrLf) ? "" : kCrLf) + "      <> Se omite el registro";
}

// The name of the exception a trigger raised: the first known name in the
// text (the server writes it on its own line).
std::string nombreExcepcion(const std::string& texto) {
    // The first name in this list's order that appears anywhere in the text wins, not the one that
    // comes first in the text. An unlisted exception gives an empty name, and a name with no
    // branch below keeps the default decision.
    static const std::array<const char*, 8> kNombres = {
        "EX_LLAVE_DUPLICADA",      "EX_FOREIGN_KEY_VIOLATION", "EX_SALDO_CARGO_EXCEDIDO", "EX_ANTICIPO_INSUFICIENTE",
        "EX_ELIMINACION_PROHIBIDA", "EX_MODIFICACION_PROHIBIDA", "EX_DESCANCELANDO",       "EX_ALTA_PROHIBIDA"};
    for (const char* n : kNombres)
        if (texto.find(n) != std::string::npos) return n;
    return {};
}

DecisionError saldoExcedido(const ContextoError& c, const std::string& linea, bool detiene) {
    DecisionError d;
    d.detiene = detiene;
    d.reportaServidor = true;
    d.texto = linea;
    // The balance is ignored only for table 10153 with omitirSaldosCxC, or 10113 with
    // omitirSaldosCxP. Such a row gets outcome 0 and is skipped; otherwise resultado stays -2.
    if ((c.id == 10153 && c.omitirSaldosCxC) || (c.id == 10113 && c.omitirSaldosCxP)) {
        d.resultado = 0;
        d.ignorada = true;
        d.texto += kCrLf + "      <> Se ignora";
    }
    return d;
}

DecisionError excepcionDisparador(const fb::Error& e, const ContextoError& c) {
    const std::string nombre = nombreExcepcion(e.what());
    DecisionError d;
    d.reportaServidor = true;
    d.texto = TraduceError(e.what());
    // For a duplicate or foreign key raised by a trigger, tables 1005 and 1014 get a fixed message
    // about the repeated fiscal folio and keep -2. Other ids up to 900 are skipped with outcome 0,
    // and the rest keep -2.
    if (nombre == "EX_LLAVE_DUPLICADA" || nombre == "EX_FOREIGN_KEY_VIOLATION") {
        if (c.id == 1005 || c.id == 1014)
            d.texto = std::string("<> Ya existe otro documento fiscal en ") +
                      (c.id == 1005 ? "Ventas" : "Punto de Venta") + " con el mismo folio" + kCrLf +
                      "   No se deben repetir los documentos fiscales de Ventas y Punto de Venta";
        else if (c.id <= 900) d.resultado = 0, d.ignorada = true;
        d.texto += kCrLf;
    } else if (nombre == "EX_SALDO_CARGO_EXCEDIDO") {
        // An excess over the charge's balance stops the dataset after this row; the advance case
        // below does not.
        return saldoExcedido(c, "      <> El importe del crédito excede al saldo del cargo.", true);
    } else if (nombre == "EX_ANTICIPO_INSUFICIENTE") {
        return saldoExcedido(c, "      <> El importe del crédito excede al saldo de anticipos.", false);
    } else if (nombre == "EX_MODIFICACION_PROHIBIDA") {
        d.texto += kCrLf + "      <> Se ignora";
        d.resultado = -1;
        d.ignorada = true;
    } else if (nombre == "EX_DESCANCELANDO") {
        // Every field is reset: no text, nothing for the server, outcome 0 and skipped, so the row
        // passes silently.
        d = DecisionError{};
        d.resultado = 0;
        d.ignorada = true;
    }
    return d;
}

}  // namespace

bool esTransitorio(const fb::Error& e) { return fb::esBloqueo(e) || conexionCaida(e); }

bool esIdDocumento(int id) {
    // Ids from 10001 up, plus these eight master ids, are documents: esIdDocumento(1009) is true
    // and esIdDocumento(1004) is false.
    static const std::array<int, 8> kMaestros = {1005, 1009, 1011, 1012, 1013, 1014, 1015, 1018};
    return id >= 10001 || std::find(kMaestros.begin(), kMaestros.end(), id) != kMaestros.end();
}

namespace {

DecisionError decisionPorCodigo(const fb::Error& e, const ContextoError& c) {
    DecisionError d;
    const std::string codigo = std::to_string(e.codigo());
    // A not-valid error is skipped with outcome 1 for tables 1004 and 63. Elsewhere the translated
    // error is logged with the table name, and -2 ends the dataset.
    if (e.tiene(fb::codigo::kNoValido)) {
        if (c.id == 1004 || c.id == 63) {
            d.resultado = 1;
            d.ignorada = true;
        } else {
            d.texto = TraduceError(e.what()) + " de la tabla " + c.tabla + kCrLf +
                      "    Verifica que la versión de Microsip sea la misma en ambos lados.";
        }
    } else if (duplicado(e)) {
        // Duplicates are always logged, with each readable key value on its own line.
        d.texto = "<> Duplicado, se ignora [" + c.tabla + "] (" + std::to_string(c.id) + ")";
        for (const auto& v : c.valoresLlave) d.texto += kCrLf + "  [" + v + "]";
        d.texto += kCrLf;
        // A non-document row keeps the outcome it had before the write and is skipped. A document
        // id keeps -2 and stops the dataset.
        if (!esIdDocumento(c.id)) {
            d.resultado = c.resultadoPrevio;
            d.ignorada = true;
        }
    } else if (e.tiene(fb::codigo::kLlaveForanea)) {
        // A foreign key refusal asks for the progress report first and logs the statement with its
        // parameters.
        d.reportaAvance = true;
        d.conSentencia = true;
        d.texto = "<> Error al guardar el registro: (" + codigo + ")" + kCrLf + TraduceError(e.what());
    } else if (e.tiene(fb::codigo::kExcepcion)) {
        d = excepcionDisparador(e, c);
    } else {
        d.reportaAvance = true;
        // For any other code, a lock gets a fixed message in place of the translated server text.
        d.texto = "<> Error al guardar el registro: (" + codigo + ")" + kCrLf +
                  (fb::esBloqueo(e) ? "<> El registro está bloqueado por otro usuario." + kCrLf : TraduceError(e.what()));
    }
    return d;
}

}  // namespace

DecisionError decideErrorEscritura(const fb::Error& e, const ContextoError& c) {
    // decisionPorCodigo runs first, so finalEnCatalogo sees its ignorada and leaves rows that are
    // already skipped untouched.
    DecisionError d = decisionPorCodigo(e, c);
    finalEnCatalogo(d, e, c);
    return d;
}

}  // namespace vx
