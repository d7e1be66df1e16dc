/*
 * Builds the text shown when an upgrade statement fails because another connection holds an
 * object. The text has a heading naming the object, a request to close the other programs, and
 * then a list of connections read from the Firebird monitoring tables. The list is best effort, so
 * a failure while reading it still returns the heading.
 */
#include "schema/ObjetosEnUso.h"

#include <filesystem>

#include "core/Texto.h"
#include "db/fb/Sentencia.h"

namespace vx::esquema {
namespace {

// The word after `palabra` in the statement, up to a blank or "(".
std::string nombreTras(const std::string& texto, std::size_t desde) {
    // Leading blanks are skipped, and the name ends at a blank, "(", CR or LF, so reading
    // "PROCEDURE  FOO(A INT)" from just after the keyword gives "FOO".
    std::size_t i = desde;
    while (i < texto.size() && texto[i] == ' ') ++i;
    std::size_t j = i;
    while (j < texto.size() && texto[j] != ' ' && texto[j] != '(' && texto[j] != '\r' && texto[j] != '\n') ++j;
    return texto.substr(i, j - i);
}

// Keywords are tried in this order on the upper-cased text, so a statement containing both
// PROCEDURE and TABLE is reported as a procedure. `pronombre` gets the Spanish pronoun that agrees
// with the noun: "lo" for a procedure or trigger, "la" for a table or the database.
std::string primeraLinea(const std::string& sentencia, std::string& pronombre) {
    const std::string s = mayusculas(sentencia);
    pronombre = "lo";
    if (const auto p = s.find("PROCEDURE"); p != std::string::npos)
        return "No fue posible actualizar el procedimiento " + nombreTras(s, p + 9);
    if (const auto p = s.find("TRIGGER"); p != std::string::npos)
        return "No fue posible actualizar el trigger " + nombreTras(s, p + 7);
    pronombre = "la";
    if (const auto p = s.find("TABLE"); p != std::string::npos)
        return "No fue posible actualizar la tabla " + nombreTras(s, p + 5);
    return "No fue posible actualizar la base de datos";
}

std::string conexiones(fb::Database& db, const fb::Error& e) {
    fb::Transaction t(db, {"read", "read_committed", "rec_version"});
    fb::Statement q(t, "qEnUso");
    std::string titulo;
    constexpr std::string_view kConcurrente = "concurrent transaction number is ";
    const std::string mensaje = e.what();
    // When the lock conflict names the blocking transaction, its number is taken from the text
    // after this phrase, and only the users owning that transaction are listed. Otherwise every
    // user attachment except this connection is listed.
    if (const auto p = mensaje.find(kConcurrente); p != std::string::npos) {
        titulo = "Bloqueo detectado: ";
        q.setSQL({"select distinct mon$user, a.mon$remote_process", "from mon$attachments a",
                  "  join mon$transactions t on t.mon$attachment_id=a.mon$attachment_id",
                  "where t.mon$transaction_id=:t"});
        q.param("t").setInt64(numeroInicial(mensaje.substr(p + kConcurrente.size())));
    } else {
        titulo = "Usuarios conectados: ";
        q.setSQL({"select mon$user, a.mon$remote_process", "from mon$attachments a",
                  "where mon$attachment_id<>current_connection", "  and mon$system_flag=0"});
    }
    std::string r = titulo + "\r\n";
    bool primera = true;
    for (q.exec(); !q.eof(); q.next()) {
        // Entries are separated by a line of 24 dashes, and only the file name of the remote
        // process path is shown.
        if (!primera) r += std::string(24, '-') + "\r\n";
        primera = false;
        const std::string proceso = recorta(q.field(1u).asString());
        r += " Usuario: " + recorta(q.field(0u).asString()) + "\r\n";
        r += " Sistema: " + std::filesystem::path(proceso).filename().string() + "\r\n";
    }
    return r;
}

}  // namespace

bool esObjetoBloqueado(const fb::Error& e) {
    return e.tiene(fb::codigo::kConflictoBloqueo) || e.tiene(fb::codigo::kObjetoEnUso);
}

std::string reporteObjetosEnUso(fb::Database& db, const std::string& sentencia, const fb::Error& e) {
    std::string pronombre;
    std::string r = primeraLinea(sentencia, pronombre) + "\r\n";
    r += "Porque otros usuarios " + pronombre + " están usando\r\n";
    r += "Cierre todos los sistemas y vuelva a intentar.\r\n";
    try {
        r += conexiones(db, e);
    } catch (const fb::Error&) {
        // The report is best effort; the upgrade stops either way.
    }
    return r;
}

}  // namespace vx::esquema
