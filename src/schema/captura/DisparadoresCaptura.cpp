/*
 * Builds the capture script, splits it into one statement per trigger, installs the triggers while
 * keeping each table's capture state, and switches triggers on and off by table. `guionCaptura`
 * joins the generated standard pairs, between SET TERM lines, with the hand-written script.
 * `creaDisparadoresCaptura` parses every statement first. It then reads which tables already have
 * an active capture trigger and runs each statement as active or inactive on an attachment of its
 * own. One prefix array drives both the name test and the SQL condition, so the two always agree
 * on which triggers are capture triggers.
 */
#include "schema/captura/DisparadoresCaptura.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "core/Texto.h"
#include "db/Guion.h"
#include "db/fb/Sentencia.h"
#include "schema/ConexionPropia.h"
#include "schema/Estructura.h"
#include "schema/UsuarioReplica.h"
#include "schema/captura/CapturaEstandar.h"

namespace vx::esquema {
namespace {

constexpr std::string_view kPrefijosCaptura[] = {"TR_SYNC_", "TR_SDEL_"};

// Each statement is followed by "^", the terminator set by "SET TERM ^ ;" in `guionCaptura`. Every
// row yields two statements, Cambio then Baja.
std::string paresEstandar() {
    std::string r;
    for (const auto& c : capturasEstandar())
        for (const auto op : {Operacion::Cambio, Operacion::Baja}) r += textoDisparador(c, op) + "^\n\n";
    return r;
}

// Group 1 is the trigger, group 2 the table, and group 3 the word ACTIVE, whose offset is kept for
// `textoCon`. The table is put in capitals to compare with the sorted capitals of
// `tablasCapturadas`. Text without this header throws, quoting its first 80 characters.
SentenciaCaptura leeSentencia(const std::string& texto) {
    static const std::regex cabecera(R"(^CREATE\s+OR\s+ALTER\s+TRIGGER\s+(\w+)\s+FOR\s+(\w+)\s*\n\s*(ACTIVE)\s)",
                                     std::regex::icase);
    std::smatch m;
    if (!std::regex_search(texto, m, cabecera))
        throw std::invalid_argument("La sentencia no crea un disparador de captura: " + texto.substr(0, 80));
    return {m[1].str(), mayusculas(m[2].str()), texto, static_cast<std::size_t>(m.position(3))};
}

// Each inner double quote is doubled, so tr"x becomes "tr""x". Quoting makes Firebird use the name
// exactly as RDB$TRIGGERS stores it.
std::string comillas(std::string_view identificador) {
    std::string r = "\"";
    for (const char c : identificador) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

// The first column of the rows of a read-only selection, with `prepara`
// setting its parameters.
std::vector<std::string> primeraColumna(fb::Database& db, const std::string& sql,
                                        const std::function<void(fb::Statement&)>& prepara) {
    // Each call reads in its own read-only transaction and commits it after the last row.
    fb::Transaction t(db, {"read", "read_committed", "rec_version"});
    fb::Statement q(t);
    q.setSQL(sql);
    prepara(q);
    std::vector<std::string> r;
    for (q.exec(); !q.eof(); q.next()) r.push_back(q.field(0u).asString());
    t.commit();
    return r;
}

}  // namespace

// For example "...\nACTIVE AFTER DELETE" becomes "...\nINACTIVE AFTER DELETE".
std::string SentenciaCaptura::textoCon(bool activa) const {
    if (activa) return texto;
    return texto.substr(0, posicionActivo) + "IN" + texto.substr(posicionActivo);
}

std::string guionCaptura(std::string_view usuarioReplica) {
    const std::string guion = "SET TERM ^ ;\n\n" + paresEstandar() + "SET TERM ; ^\n\n" +
                              std::string(textoGuion(kDisparadoresCaptura));
    return conUsuarioReplica(guion, usuarioReplica);
}

std::vector<SentenciaCaptura> sentenciasCaptura(std::string_view guion) {
    std::vector<SentenciaCaptura> r;
    for (const auto& s : divideGuion(guion)) r.push_back(leeSentencia(s.texto));
    return r;
}

ResultadoCaptura creaDisparadoresCaptura(fb::Database& db, const OpcionesCaptura& opciones) {
    // The whole script is parsed before anything runs, so a statement that does not create a
    // trigger throws while the database is still untouched.
    const auto sentencias = sentenciasCaptura(guionCaptura(opciones.usuarioReplica));
    ConexionPropia propia(db);
    // The state is read once, before any statement runs, so triggers created active in this loop
    // do not change the decision for later statements. `binary_search` relies on the sort done in
    // `tablasCapturadas`.
    const auto capturadas = tablasCapturadas(propia.db());
    ResultadoCaptura r;
    for (const auto& s : sentencias) {
        const bool activa = opciones.todasActivas || std::binary_search(capturadas.begin(), capturadas.end(), s.tabla);
        try {
            propia.db().ejecutaDirecto(s.textoCon(activa));
            ++(activa ? r.activos : r.inactivos);
        } catch (const fb::Error& e) {
            // A lock conflict ends the run at this statement; triggers created before it stay as
            // they were created.
            if (esConflictoBloqueo(e)) throw;
            // A table this ERP version lacks is only counted, never reported.
            if (e.tiene(fb::codigo::kTablaDesconocida)) {
                ++r.sinTabla;
                continue;
            }
            ++r.fallidos;
            if (opciones.aviso) opciones.aviso(s.disparador + ": " + std::to_string(e.codigo()) + " " + e.what());
        }
    }
    return r;
}

// A name shorter than a prefix yields a shorter substring, so it cannot match.
bool esDisparadorCaptura(std::string_view nombre) {
    return std::any_of(std::begin(kPrefijosCaptura), std::end(kPrefijosCaptura),
                       [&](std::string_view p) { return nombre.substr(0, p.size()) == p; });
}

// For "RDB$TRIGGER_NAME" this gives "(RDB$TRIGGER_NAME STARTING WITH 'TR_SYNC_' OR
// RDB$TRIGGER_NAME STARTING WITH 'TR_SDEL_')"; `r.size() > 1` means a term already follows "(".
std::string condicionCaptura(std::string_view columna) {
    std::string r = "(";
    for (const auto p : kPrefijosCaptura)
        r += (r.size() > 1 ? " OR " : "") + std::string(columna) + " STARTING WITH '" + std::string(p) + "'";
    return r + ")";
}

// TRIM removes the padding of the system columns. A null inactive flag counts as active.
std::vector<std::string> tablasCapturadas(fb::Database& db) {
    auto r = primeraColumna(db,
                            "SELECT DISTINCT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS"
                            " WHERE " + condicionCaptura("RDB$TRIGGER_NAME") + " AND RDB$RELATION_NAME IS NOT NULL"
                            " AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0",
                            [](fb::Statement&) {});
    std::sort(r.begin(), r.end());
    return r;
}

void activaCaptura(fb::Database& db, std::string_view tabla, bool activa) {
    // RDB$RELATION_NAME is compared exactly, so the name is put in capitals first.
    activaCapturas(db, {{mayusculas(tabla), activa}});
}

// Each table's capture triggers are looked up, then altered one by one. A table without capture
// triggers is left unchanged.
void activaCapturas(fb::Database& db, const std::vector<EstadoCaptura>& estados) {
    ConexionPropia propia(db);
    for (const auto& e : estados) {
        const auto disparadores = primeraColumna(
            propia.db(),
            "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS"
            " WHERE RDB$RELATION_NAME = :TABLA AND " + condicionCaptura("RDB$TRIGGER_NAME"),
            [&](fb::Statement& q) { q.param("TABLA").setString(e.tabla); });
        for (const auto& d : disparadores)
            propia.db().ejecutaDirecto("ALTER TRIGGER " + comillas(d) + (e.activa ? " ACTIVE" : " INACTIVE"));
    }
}

}  // namespace vx::esquema
