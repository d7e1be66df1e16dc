/*
 * Edits some of the ERP's procedures and triggers in place. aplicaGuarda reads an object's source
 * from the system tables, and insertaGuarda adds the guard line before each marker line.
 * textoProcedimiento or textoDisparador then wrap the new body in a create-or-alter statement
 * rebuilt from the catalogue: parameters with their types, nullability, collations and defaults,
 * or a trigger's table, activity, event and position. similitud decides whether a nearby line
 * already is the guard, so a rerun adds nothing twice. Every catalogue read runs in a read-only,
 * read-committed transaction of its own.
 */
#include "schema/Guardas.h"

#include <algorithm>

#include "core/Texto.h"
#include "db/fb/Sentencia.h"

namespace vx::esquema {
namespace {

// Read-only, read-committed settings used by each catalogue query here; each query opens its own
// transaction with them.
const std::vector<std::string> kLectura = {"read", "read_committed", "rec_version"};

// Returns the leading spaces of a line, so the guard lines up with its marker: "    SUSPEND;"
// gives four spaces. A line of only spaces is returned whole, and tabs are not counted as
// indentation.
std::string sangria(const std::string& linea) {
    return linea.substr(0, linea.find_first_not_of(' ') == std::string::npos ? linea.size()
                                                                                : linea.find_first_not_of(' '));
}

// Case-insensitive substring test: both sides pass through mayusculas, so a source line "suspend;"
// matches the marker "SUSPEND;".
bool contiene(std::string_view texto, std::string_view parte) {
    return mayusculas(texto).find(mayusculas(parte)) != std::string::npos;
}

// The type of a parameter as it is declared: a domain by name, or the type
// rebuilt from its field description.
std::string tipoDeCampo(fb::Statement& q) {
    const std::string fuente = recorta(q.field("RDB$FIELD_SOURCE").asString());
    // A source not starting with RDB$ is a user domain and is written by name; parameter mechanism
    // 1 is a parameter declared TYPE OF that domain.
    const bool deDominio = fuente.rfind("RDB$", 0) != 0;
    if (deDominio) return (q.field("RDB$PARAMETER_MECHANISM").asInt() == 1 ? "TYPE OF " : "") + fuente;
    const int tipo = q.field("RDB$FIELD_TYPE").asInt();
    const int subtipo = q.field("RDB$FIELD_SUB_TYPE").asInt();
    // RDB$FIELD_SCALE is stored negative, so a stored scale of -2 becomes 2 here.
    const int escala = -q.field("RDB$FIELD_SCALE").asInt();
    const int precision = q.field("RDB$FIELD_PRECISION").asInt();
    const std::string charset = recorta(q.field("CHARSET").asString());
    const std::string conCharset = charset.empty() || charset == "NONE" ? "" : " CHARACTER SET " + charset;
    // Integer types with subtype 0 and scale 0 keep their own name. Otherwise subtype 2 gives
    // DECIMAL and any other subtype gives NUMERIC: type 16, subtype 1, precision 18, stored scale
    // -4 gives NUMERIC(18,4).
    auto exacto = [&](const char* entero) -> std::string {
        if (subtipo == 0 && escala == 0) return entero;
        return std::string(subtipo == 2 ? "DECIMAL(" : "NUMERIC(") + std::to_string(precision) + "," +
               std::to_string(escala) + ")";
    };
    // Firebird's RDB$FIELD_TYPE codes. Any code not listed throws, so an object is never
    // re-created with a guessed type.
    switch (tipo) {
    case 7: return exacto("SMALLINT");
    case 8: return exacto("INTEGER");
    case 16: return exacto("BIGINT");
    case 10: return "FLOAT";
    case 27: return "DOUBLE PRECISION";
    case 12: return "DATE";
    case 13: return "TIME";
    case 35: return "TIMESTAMP";
    case 23: return "BOOLEAN";
    // The length is in characters; a character set is added only when it is neither empty nor
    // NONE.
    case 14: return "CHAR(" + std::to_string(q.field("RDB$CHARACTER_LENGTH").asInt()) + ")" + conCharset;
    case 37: return "VARCHAR(" + std::to_string(q.field("RDB$CHARACTER_LENGTH").asInt()) + ")" + conCharset;
    // Only text blobs (subtype 1) carry the character set clause.
    case 261:
        return "BLOB SUB_TYPE " + std::to_string(subtipo) + " SEGMENT SIZE " +
               std::to_string(q.field("RDB$SEGMENT_LENGTH").asInt()) + (subtipo == 1 ? conCharset : "");
    default: throw fb::Error("Tipo de parámetro no soportado: " + std::to_string(tipo), {});
    }
}

// Returns the declaration lines of one procedure's parameters, in parameter-number order. clase is
// RDB$PARAMETER_TYPE: 0 reads the inputs and 1 the outputs.
std::vector<std::string> parametros(fb::Database& db, const std::string& procedimiento, int clase) {
    fb::Transaction t(db, kLectura);
    fb::Statement q(t, "qParametros");
    // The collation comes from the parameter when it sets one, else from its field, and must
    // belong to the field's character set.
    q.setSQL({"select p.rdb$parameter_name, p.rdb$field_source, p.rdb$parameter_mechanism, p.rdb$default_source,",
              "  p.rdb$null_flag, f.rdb$field_type, f.rdb$field_sub_type, f.rdb$field_scale, f.rdb$field_precision,",
              "  f.rdb$character_length, f.rdb$segment_length, c.rdb$character_set_name charset,",
              "  co.rdb$collation_name collation, c.rdb$default_collate_name defecto",
              "from rdb$procedure_parameters p",
              "  join rdb$fields f on f.rdb$field_name = p.rdb$field_source",
              "  left join rdb$character_sets c on c.rdb$character_set_id = f.rdb$character_set_id",
              "  left join rdb$collations co on co.rdb$collation_id = coalesce(p.rdb$collation_id, f.rdb$collation_id)",
              "    and co.rdb$character_set_id = f.rdb$character_set_id",
              "where p.rdb$procedure_name = :p and p.rdb$parameter_type = :t",
              "order by p.rdb$parameter_number"});
    q.param("p").setString(procedimiento);
    q.param("t").setInt(clase);
    std::vector<std::string> r;
    for (q.exec(); !q.eof(); q.next()) {
        // Each line is indented two spaces, e.g. "  IMPORTE NUMERIC(18,2) NOT NULL", so lista can
        // join the lines inside the parentheses.
        std::string linea = "  " + recorta(q.field("RDB$PARAMETER_NAME").asString()) + " " + tipoDeCampo(q);
        if (q.field("RDB$NULL_FLAG").asInt() == 1) linea += " NOT NULL";
        const std::string collation = recorta(q.field("COLLATION").asString());
        // COLLATE is written only when it differs from the character set's default collation, so
        // default collations never appear.
        if (!collation.empty() && collation != recorta(q.field("DEFECTO").asString())) linea += " COLLATE " + collation;
        // The default clause is appended exactly as the catalogue stores it.
        if (const std::string d = recorta(q.field("RDB$DEFAULT_SOURCE").asString()); !d.empty()) linea += " " + d;
        r.push_back(linea);
    }
    return r;
}

// Joins the lines with a comma after every line but the last: {"  A INTEGER", "  B DATE"} gives "
// A INTEGER,\r\n  B DATE\r\n".
std::string lista(const std::vector<std::string>& lineas) {
    std::string r;
    for (std::size_t i = 0; i < lineas.size(); ++i) r += lineas[i] + (i + 1 < lineas.size() ? ",\r\n" : "\r\n");
    return r;
}

// The source of a procedure or trigger split into lines (empty when missing).
std::vector<std::string> fuente(fb::Database& db, const Guarda& g) {
    fb::Transaction t(db, kLectura);
    fb::Statement q(t, "qFuente");
    // Procedures and triggers are read from their own system tables, chosen by
    // Guarda::procedimiento; no row gives an empty source.
    if (g.procedimiento) q.setSQL("select rdb$procedure_source from rdb$procedures where rdb$procedure_name = :n");
    else q.setSQL("select rdb$trigger_source from rdb$triggers where rdb$trigger_name = :n");
    q.param("n").setString(g.objeto);
    q.exec();
    return q.eof() ? std::vector<std::string>{} : divideLineas(q.field(0u).asString());
}

}  // namespace

// The list is built once, on the first call, and returned by reference. An object listed twice is
// re-created once per entry, and the second entry reads the source the first one produced.
const std::vector<Guarda>& guardas() {
    static const std::vector<Guarda> kGuardas = {
        {"GENPOL_DOC_CC_ALTA_CFDI_CARGOS", true, "FOR SELECT", "if (current_user='ORB_SYNC_USER') then exit;"},
        {"GENPOL_DOC_CP_ALTA_CFDI_CARGOS", true, "FOR SELECT", "if (current_user='ORB_SYNC_USER') then exit;"},
        {"GENPOL_DOC_PV_ALTA_CFDI_CARGOS", true, "FOR SELECT", "if (current_user='ORB_SYNC_USER') then exit;"},
        {"REGISTRA_IMPORTE_CC", true, "EXCEPTION EX_ANTICIPO_INSUFICIENTE", "if (current_user<>'ORB_SYNC_USER') then"},
        {"RECALC_ESTATUS_DOCTO_CM", true, "UPDATE DOCTOS_CM",
         "if (current_user <> 'ORB_SYNC_USER') then insert into orb_sync_id (tabla_id,id,d_tipo) values(1009, "
         ":v_docto_cm_id, 'X');"},
        {"IMPTOCC_IMPTO_PAGO_CARGO", true, "SUSPEND;",
         "if (importe_base < 0) then importe_base = V_IMPORTE_PAGO; -- vexlor fix"},
        {"IMPTOCC_IMPTO_PAGO_CARGO", true, "SUSPEND;",
         "if (importe_impto < 0) then importe_impto = 0;            -- vexlor fix"},
        {"USOS_ANTICIPOS_CC_AFTDEL_0", false, "IF (OLD.TIPO_USO", "if (current_user <>'ORB_SYNC_USER') THEN"},
        {"USOS_ANTICIPOS_CC_BEFDEL_0", false, "EXCEPTION EX_", "if (current_user<>'ORB_SYNC_USER') then"},
        {"DOCTOS_CC_BEFUPD_0", false, "IF (OLD.NATURALEZA_CONCEPTO = 'R') THEN",
         "if (current_user<>'ORB_SYNC_USER') then"},
        {"DOCTOS_CC_BEFDEL_0", false, "SELECT DEPOSITO_CC_ID", "if (current_user='ORB_SYNC_USER') then exit;"},
        {"USOS_ANTICIPOS_CC_BEFINS_0", false, "IF (NEW.TIPO_USO <> 'A') THEN", "if (current_user<>'ORB_SYNC_USER') then"},
        {"DOCTOS_CM_BEFUPD_0", false, "NEW.USUARIO_CANCELACION = USER;", "if (current_user<>'ORB_SYNC_USER') then"},
        {"DOCTOS_CM_BEFUPD_0", false, "NEW.FECHA_HORA_CANCELACION =", "if (current_user<>'ORB_SYNC_USER') then"},
        {"DOCTOS_IN_BEFUPD_0", false, "NEW.USUARIO_CANCELACION =", "if (current_user<>'ORB_SYNC_USER') then"},
        {"DOCTOS_IN_BEFUPD_0", false, "NEW.FECHA_HORA_CANCELACION =", "if (current_user<>'ORB_SYNC_USER') then"},
        {"ARTICULOS_BEFUPDDEL_RI", false, "En este trigger verificamos", "if (current_user='ORB_SYNC_USER') then exit;"},
        {"DOCTOS_PV_BEFINSUPD_1", false, "IF ((NEW.ES_FAC_GLOBAL = 'S') AND (NEW.TIPO_DOCTO = 'F') AND",
         "if (current_user<>'ORB_SYNC_USER') then"},
        {"PRECIOS_ARTICULOS_BEFINSUPD", false, "IF (NOT EXISTS (SELECT NOMBRE_PROCESO",
         "if (current_user='ORB_SYNC_USER') then exit;"},
        // The article merge (origin -4) moves inventory lines to the surviving article.
        {"DOCTOS_IN_DET_BEFUPD_0", false, "IF (OLD.ARTICULO_ID <> NEW.ARTICULO_ID) THEN",
         "if (current_user='ORB_SYNC_USER' or rdb$get_context('USER_SESSION', 'orb_origen') = '-4') then exit;"},
    };
    return kGuardas;
}

// Computes the edit distance with two rolling rows, one per character of a. Example: "SUSPEND;"
// against "suspend" is distance 1 over length 8, which gives 0.875. Two empty texts give 1, while
// one empty text against a non-empty one gives 0.
double similitud(std::string_view a, std::string_view b) {
    const std::string x = mayusculas(a), y = mayusculas(b);
    if (x.empty() && y.empty()) return 1;
    std::vector<std::size_t> previa(y.size() + 1), actual(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) previa[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        actual[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j)
            actual[j] = std::min({previa[j] + 1, actual[j - 1] + 1, previa[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
        // After the swap, previa holds the last finished row, so previa[y.size()] is the full
        // distance when the loop ends.
        std::swap(previa, actual);
    }
    return 1.0 - static_cast<double>(previa[y.size()]) / static_cast<double>(std::max(x.size(), y.size()));
}

namespace {

// The nearest line before `i` that is neither blank nor BEGIN (npos when none).
std::size_t lineaAnterior(const std::vector<std::string>& lineas, std::size_t i) {
    // Walks back from i-1 and compares trimmed upper-case text, so an indented "begin" is skipped
    // as well.
    for (std::size_t j = i; j-- > 0;) {
        const std::string s = mayusculas(recorta(lineas[j]));
        if (!s.empty() && s != "BEGIN") return j;
    }
    return std::string::npos;
}

}  // namespace

std::vector<std::string> insertaGuarda(const std::vector<std::string>& fuenteOriginal, std::string_view marca,
                                       std::string_view linea, int& insertadas) {
    // Works on a copy; the caller's source is left as it was.
    std::vector<std::string> r = fuenteOriginal;
    const std::string guarda = recorta(linea);
    // The bound i + 1 < size keeps the last line from ever being examined.
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
        // A marker line that itself contains the guard text is left alone.
        if (!contiene(r[i], marca) || contiene(recorta(r[i]), guarda)) continue;
        const std::size_t j = lineaAnterior(r, i);
        // The guard is inserted when no earlier line exists or the nearest one is less than 75%
        // alike. An earlier line scoring 0.875 counts as the guard already being there, and no
        // line is inserted.
        if (j == std::string::npos || similitud(recorta(r[j]), guarda) < 0.75) {
            // The guard takes the marker line's indentation; its own leading and trailing spaces
            // were trimmed above.
            r.insert(r.begin() + static_cast<std::ptrdiff_t>(i), sangria(r[i]) + guarda);
            ++insertadas;
            ++i;  // past the marker line it now stands before
        }
    }
    return r;
}

// Rebuilds the procedure's header from the catalogue around the given body. With no inputs and one
// output X INTEGER, the text starts "create or alter procedure P\r\nreturns (\r\n  X
// INTEGER\r\n)\r\nas\r\n".
std::string textoProcedimiento(fb::Database& db, const std::string& nombre, const std::vector<std::string>& cuerpo) {
    const auto entradas = parametros(db, nombre, 0);
    const auto salidas = parametros(db, nombre, 1);
    std::string s = "create or alter procedure " + nombre;
    s += entradas.empty() ? "\r\n" : " (\r\n" + lista(entradas) + ")\r\n";
    if (!salidas.empty()) s += "returns (\r\n" + lista(salidas) + ")\r\n";
    s += "as\r\n";
    // Body lines are joined with CRLF and no trailing line break.
    for (std::size_t i = 0; i < cuerpo.size(); ++i) s += cuerpo[i] + (i + 1 < cuerpo.size() ? "\r\n" : "");
    return s;
}

std::string textoDisparador(fb::Database& db, const std::string& nombre, const std::vector<std::string>& cuerpo) {
    // Only these single-table trigger types are rebuilt; any other RDB$TRIGGER_TYPE throws rather
    // than produce a different trigger.
    static const std::pair<int, const char*> kTipos[] = {
        {1, "before insert position "},           {2, "after insert position "},
        {3, "before update position "},           {4, "after update position "},
        {5, "before delete position "},           {6, "after delete position "},
        {17, "before insert or update position "}, {18, "after insert or update position "},
        {25, "before insert or delete position "}, {26, "after insert or delete position "},
        {27, "before update or delete position "}, {28, "after update or delete position "},
    };
    fb::Transaction t(db, kLectura);
    fb::Statement q(t, "qDisparador");
    q.setSQL({"select rdb$relation_name, rdb$trigger_sequence, rdb$trigger_type, rdb$trigger_inactive",
              "from rdb$triggers", "where rdb$trigger_name = :n"});
    q.param("n").setString(nombre);
    q.exec();
    // A trigger missing from RDB$TRIGGERS throws here instead of being created anew.
    if (q.eof()) throw fb::Error("No existe el trigger " + nombre, {});
    const auto tipo = std::find_if(std::begin(kTipos), std::end(kTipos),
                                   [&](const auto& k) { return k.first == q.field(2u).asInt(); });
    if (tipo == std::end(kTipos)) throw fb::Error("Tipo de trigger no soportado en " + nombre, {});
    std::string s = "create or alter trigger " + nombre + " for " + recorta(q.field(0u).asString()) + "\r\n";
    // Example: type 3, sequence 0 and inactive flag 0 give "active before update position 0",
    // keeping the trigger's activity and firing order.
    s += std::string(q.field(3u).asInt() == 1 ? "inactive " : "active ") + tipo->second +
         std::to_string(q.field(1u).asInt()) + "\r\n";
    for (std::size_t i = 0; i < cuerpo.size(); ++i) s += cuerpo[i] + (i + 1 < cuerpo.size() ? "\r\n" : "");
    return s;
}

// Reads the source, adds the guard and runs the rebuilt create-or-alter statement directly on db.
// Only an object with no source returns false.
bool aplicaGuarda(fb::Database& db, const Guarda& g) {
    const std::vector<std::string> original = fuente(db, g);
    if (original.empty()) return false;
    int insertadas = 0;
    // For a procedure, the guard text anywhere in its source counts as present, and no line is
    // inserted into it.
    const bool yaEsta = g.procedimiento && contiene(uneLineas(original), recorta(g.linea));
    const std::vector<std::string> nueva = yaEsta ? original : insertaGuarda(original, g.marca, g.linea, insertadas);
    // A trigger or procedure with no marker line to guard is reported as handled and is not
    // re-created.
    if (insertadas == 0 && !yaEsta) return true;
    const std::string texto = g.procedimiento ? textoProcedimiento(db, g.objeto, nueva) : textoDisparador(db, g.objeto, nueva);
    db.ejecutaDirecto(texto);
    return true;
}

}  // namespace vx::esquema
