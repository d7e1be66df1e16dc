/*
 * Loads the list of named objects once from the embedded TSV, and reads the database's whole
 * system catalogue into a set of (class, name, detail) keys. A list entry counts as missing when
 * its key is not in that set. List names and details are uppercased before the lookup, while the
 * class literals match the lowercase ones the catalogue query produces.
 */
#include "erp/ObjetosNombrados.h"

#include <set>
#include <stdexcept>
#include <tuple>

#include "core/Texto.h"
#include "db/fb/Sentencia.h"
#include "vx_erp_textos.h"

namespace vx::erp {
namespace {

using Clave = std::tuple<std::string, std::string, std::string>;

// Only name and detail are uppercased; the class must match the query's lowercase literals
// exactly.
Clave claveDe(const ObjetoNombrado& o) { return {o.clase, mayusculas(o.nombre), mayusculas(o.detalle)}; }

std::vector<ObjetoNombrado> leeLista() {
    std::vector<ObjetoNombrado> lista;
    for (const auto& linea : divideLineas(textos::texto("objetos_nombrados.tsv"))) {
        // Lines that are blank after trimming are skipped. A line is a comment only when '#' is
        // its very first character.
        if (recorta(linea).empty() || linea.front() == '#') continue;
        std::vector<std::string> campos;
        std::size_t inicio = 0;
        // Fields are split on each tab and empty fields are kept. For example,
        // "columna\tDOCTOS_PV\tFOLIO" gives three fields and "tabla\tARTICULOS" gives two.
        for (std::size_t fin; (fin = linea.find('\t', inicio)) != std::string::npos; inicio = fin + 1)
            campos.push_back(linea.substr(inicio, fin - inicio));
        campos.push_back(linea.substr(inicio));
        // Only two or three fields are accepted. A two-field line gets an empty detail.
        if (campos.size() < 2 || campos.size() > 3)
            throw std::runtime_error("objetos_nombrados.tsv: línea mal formada: " + linea);
        lista.push_back({campos[0], campos[1], campos.size() == 3 ? campos[2] : std::string()});
    }
    return lista;
}

// Every object of the database's catalogue, by class.
std::set<Clave> catalogo(fb::Database& db) {
    fb::Transaction t(db, {"read", "read_committed", "rec_version"});
    fb::Statement q(t);
    // Only column rows carry a detail; the other classes give ''. Keys that repeat collapse in the
    // set.
    q.setSQL(
        "SELECT 'tabla', RDB$RELATION_NAME, '' FROM RDB$RELATIONS "
        "UNION ALL SELECT 'columna', RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
        "UNION ALL SELECT 'dominio', RDB$FIELD_NAME, '' FROM RDB$FIELDS "
        "UNION ALL SELECT 'generador', RDB$GENERATOR_NAME, '' FROM RDB$GENERATORS "
        "UNION ALL SELECT 'excepcion', RDB$EXCEPTION_NAME, '' FROM RDB$EXCEPTIONS "
        "UNION ALL SELECT 'rol', RDB$ROLE_NAME, '' FROM RDB$ROLES "
        "UNION ALL SELECT 'procedimiento', RDB$PROCEDURE_NAME, '' FROM RDB$PROCEDURES "
        "UNION ALL SELECT 'disparador', RDB$TRIGGER_NAME, '' FROM RDB$TRIGGERS");
    std::set<Clave> objetos;
    for (q.exec(); !q.eof(); q.next())
        objetos.emplace(q.field(0u).asString(), q.field(1u).asString(), q.field(2u).asString());
    t.commit();
    return objetos;
}

}  // namespace

std::string ObjetoNombrado::descripcion() const {
    return clase + " " + nombre + (detalle.empty() ? "" : "." + detalle);
}

const std::vector<ObjetoNombrado>& objetosNombrados() {
    // Initialized on the first call only. If leeLista throws, the static is not initialized, so
    // the next call reads the list again.
    static const std::vector<ObjetoNombrado> lista = leeLista();
    return lista;
}

std::vector<ObjetoNombrado> objetosFaltantes(fb::Database& db) {
    const auto existentes = catalogo(db);
    std::vector<ObjetoNombrado> faltan;
    // The missing entries are collected in list order.
    for (const auto& o : objetosNombrados())
        if (!existentes.count(claveDe(o))) faltan.push_back(o);
    return faltan;
}

}  // namespace vx::erp
