#pragma once
// Guards inserted into some of the ERP's own procedures and triggers so that
// they behave when the replication user applies data: a line inserted before
// each line that holds a marker text, never twice, and the object re-created
// from its source as it was (parameters, types, defaults, activity, position).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::esquema {

struct Guarda {
    const char* objeto;
    bool procedimiento;  // else a trigger
    const char* marca;
    const char* linea;
};

// The guards the upgrade inserts, in order.
const std::vector<Guarda>& guardas();

// 1 − edit distance ÷ length of the longer text, ignoring case.
double similitud(std::string_view a, std::string_view b);

// The source with `linea` inserted before every line that holds `marca`
// (the last line is not examined), unless the line itself or the nearest
// earlier line that is not blank nor BEGIN already is (75% alike) the guard.
// `insertadas` counts the insertions.
std::vector<std::string> insertaGuarda(const std::vector<std::string>& fuente, std::string_view marca,
                                       std::string_view linea, int& insertadas);

// Inserts one guard into its object and re-creates it, committing. A missing
// object is left alone (false). Throws fb::Error when the object cannot be
// re-created.
bool aplicaGuarda(fb::Database& db, const Guarda& g);

// The statement that re-creates a procedure or trigger with the given body
// lines, built from the system tables (exposed for tests).
std::string textoProcedimiento(fb::Database& db, const std::string& nombre, const std::vector<std::string>& cuerpo);
std::string textoDisparador(fb::Database& db, const std::string& nombre, const std::vector<std::string>& cuerpo);

}  // namespace vx::esquema
