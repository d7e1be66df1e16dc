#pragma once
// What the engine knows about a table, as its caches keep it.
#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// Column `campo` of a table refers to column `destino` of table `tabla`. An
// empty `tabla` marks a column whose target depends on another column: it
// travels as it is, without name translation.
struct Referencia {
    std::string campo;
    std::string tabla;
    std::string destino;
    bool traducible() const { return !tabla.empty(); }
};

// A column with its position (from 1) and the system tables' type code
// (exact numerics of types 8 and 16 with a scale report 10).
struct TipoCampo {
    int posicion = 0;
    std::string nombre;
    int tipo = 0;
};

// A generated statement text kept under a key ("SID-", "UQ-", "INS-", "DS-",
// "DOC-" followed by the table). `firma` tells the variant it was built for;
// a request of another variant builds it again.
struct SqlGuardado {
    std::string sql;
    std::string alias;
    std::string firma;
};

// A branch and its ERP warehouse (0 when it has none).
struct SucursalAlmacen {
    std::string Nombre;
    int AlmID = 0;
};

// A table of the replication catalogue that exists in the database: its id
// and its name as the system tables spell it.
struct TablaCatalogo {
    int id = 0;
    std::string nombre;
};

// No Firebird version names an object with more characters: a longer name
// from outside names nothing.
inline constexpr std::size_t kLargoMaximoNombre = 63;

// True when the column name ends in "_ID" (any case): a key or reference.
bool esColumnaId(std::string_view columna);

// Branch ids differ between databases: the SUCURSAL_ID column of an ERP
// table travels as the branch's name, a reference to SUCURSALES. The
// replication's own tables ("ORB...") keep their ids.
bool sucursalPorNombre(std::string_view tabla);
const Referencia& referenciaSucursal();

}  // namespace vx
