/*
 * Extracts from a script the names of the procedures, functions and triggers it creates, and
 * checks them against the database catalog. objetosFaltantes reads every procedure, function and
 * trigger name in one query and then filters the requested list, so the names passed in must match
 * the catalog's trimmed, upper-case form.
 */
#include "schema/ObjetosFaltantes.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "core/Texto.h"
#include "db/Guion.h"
#include "db/fb/Sentencia.h"
#include "schema/Estructura.h"

namespace vx::esquema {
namespace {

const std::set<std::string> kClases = {"PROCEDURE", "FUNCTION", "TRIGGER"};

// The words of a statement's start, upper case.
std::vector<std::string> palabras(const std::string& sentencia, std::size_t cuantas) {
    std::istringstream entrada(sentencia);
    std::vector<std::string> r;
    for (std::string p; r.size() < cuantas && entrada >> p;) r.push_back(mayusculas(p));
    return r;
}

// The name of the object a "CREATE [OR ALTER] <clase> name" statement
// creates; empty for any other statement.
std::string objetoCreado(const std::string& sentencia) {
    // Five words cover "CREATE OR ALTER <clase> name". Splitting on whitespace turns "create or
    // alter procedure Foo(a int)" into CREATE, OR, ALTER, PROCEDURE and FOO(A, and the name is
    // then cut at "(" to give FOO.
    std::vector<std::string> p = palabras(sentencia, 5);
    if (p.empty() || p[0] != "CREATE") return {};
    std::size_t i = 1;
    if (p.size() > 2 && p[1] == "OR" && p[2] == "ALTER") i = 3;
    if (p.size() <= i + 1 || !kClases.count(p[i])) return {};
    const std::string& nombre = p[i + 1];
    return nombre.substr(0, nombre.find('('));
}

}  // namespace

std::vector<std::string> objetosDeGuion(std::string_view guion) {
    std::vector<std::string> r;
    for (const SentenciaGuion& s : divideGuion(guion))
        if (std::string nombre = objetoCreado(s.texto); !nombre.empty()) r.push_back(std::move(nombre));
    return r;
}

const std::vector<std::string>& objetosDeProcedimientos() {
    // Built once, on the first call, from the embedded procedures script; later calls return the
    // same list.
    static const std::vector<std::string> objetos = objetosDeGuion(textoGuion(kProcedimientos));
    return objetos;
}

const std::vector<std::string>& objetosEsenciales() {
    static const std::vector<std::string> objetos = {"VX_ENTERO", "VX_ORIGEN", "TR_VX_SYNC_ORDEN"};
    return objetos;
}

std::vector<std::string> objetosFaltantes(fb::Database& db, const std::vector<std::string>& objetos) {
    std::set<std::string> existentes;
    fb::Transaction t(db, {"read", "read_committed", "rec_version"});
    fb::Statement q(t, "qObjetos");
    q.setSQL({"select rdb$procedure_name from rdb$procedures", "union all select rdb$function_name from rdb$functions",
              "union all select rdb$trigger_name from rdb$triggers"});
    // Catalog names come padded with blanks, so they are trimmed before the exact comparison
    // below.
    for (q.exec(); !q.eof(); q.next()) existentes.insert(recorta(q.field(0u).asString()));
    t.commit();
    std::vector<std::string> faltan;
    std::copy_if(objetos.begin(), objetos.end(), std::back_inserter(faltan),
                 [&](const std::string& o) { return !existentes.count(o); });
    return faltan;
}

std::string unidos(const std::vector<std::string>& nombres) {
    std::string r;
    for (const auto& n : nombres) r += (r.empty() ? "" : ", ") + n;
    return r;
}

}  // namespace vx::esquema
