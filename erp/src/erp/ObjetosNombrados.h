#pragma once
// The ERP objects that the replication system names (tables and their
// columns, domains, generators, exceptions, the role, procedures and the
// triggers whose source it patches), kept as data in objetos_nombrados.tsv,
// and the check that a company database has them all.
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::erp {

struct ObjetoNombrado {
    std::string clase;    // tabla, columna, dominio, generador, excepcion, rol, procedimiento, disparador
    std::string nombre;   // the object (for a column, its table)
    std::string detalle;  // the column's name; empty for the other classes

    bool operator==(const ObjetoNombrado&) const = default;
    // "columna DOCTOS_PV.FOLIO", "procedimiento APLICA_VTA_PV".
    std::string descripcion() const;
};

const std::vector<ObjetoNombrado>& objetosNombrados();

// The named objects that `db` lacks, in the order of the list.
std::vector<ObjetoNombrado> objetosFaltantes(fb::Database& db);

}  // namespace vx::erp
