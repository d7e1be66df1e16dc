#pragma once
// A replication tree received from head office (table 2002): which tables
// the branch sends and receives. The flags go into ORB_SYNC_TABLAS and every
// capture trigger of a table is active exactly while the table is sent, so a
// table that stops being sent stops queueing its changes. It needs the
// database administrator: the replication user may not alter triggers.
#include <string>
#include <vector>

#include "db/fb/Conexion.h"
#include "link/TablaMemoria.h"

namespace vx::configuracion {

// One table whose flags the tree changed, as the report shows it.
struct CambioArbol {
    std::string grupo, descripcion, tipo;
    int orden = 0;
    bool envia = false, recibe = false;
};

// A table's flags as they are to be saved.
struct EstadoTabla {
    int id = 0;
    bool envia = false, recibe = false;
};

// Writes each table's flags to the columns with `sufijo` ("" or "_s", the
// program's own) and switches its capture triggers (by quoted name, capture
// triggers only) on `admin`, a connection as the administrator. Ids the
// catalogue lacks change nothing. Returns the tables whose flags changed.
std::vector<CambioArbol> aplicaEstados(fb::Database& admin, const std::vector<EstadoTabla>& estados,
                                       const std::string& sufijo);

// Applies the rows of `mRR` (table id, send flag, receive flag; "S" means
// yes) on `admin`, a connection as the administrator, to the columns with
// `sufijo` ("" or "_s", the program's own). Returns the tables it changed.
std::vector<CambioArbol> aplicaArbol(fb::Database& admin, TablaMemoria& mRR, const std::string& sufijo);

// The log lines that report the changes: by kind, group and order, each
// group's name once before its tables, then the summary line.
std::vector<std::string> reporteArbol(std::vector<CambioArbol> cambios);

}  // namespace vx::configuracion
