#pragma once
// The capture-trigger script and how the installer runs it. The script is
// the standard pairs, generated from their table, followed by the triggers
// with rules of their own (sql/disparadores_captura.sql); every statement
// creates one trigger. A table's capture is on exactly while it is sent, so
// the installer keeps each table's state: a table with an active capture
// trigger gets all of its triggers active, any other table gets them
// inactive (on a new database nothing is captured until the replication
// tree says so).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Proceso.h"
#include "db/fb/Conexion.h"

namespace vx::esquema {

// One statement of the script and the trigger it creates.
struct SentenciaCaptura {
    std::string disparador;
    std::string tabla;  // in capitals
    std::string texto;  // creates it active
    std::size_t posicionActivo;  // of the word ACTIVE in the text

    // The statement creating the trigger inactive when `activa` is false.
    std::string textoCon(bool activa) const;
};

// The whole script ("SET TERM ^ ;" ... "^"), with the replication user's name.
std::string guionCaptura(std::string_view usuarioReplica = kUsuarioReplicaPorOmision);

// The statements of a capture script. Throws std::invalid_argument for one
// that does not create a trigger on a table.
std::vector<SentenciaCaptura> sentenciasCaptura(std::string_view guion);

struct OpcionesCaptura {
    std::string usuarioReplica = kUsuarioReplicaPorOmision;
    // Every trigger active, whatever the tables' state was.
    bool todasActivas = false;
    // Hears of each trigger that could not be created and why; the others
    // are created all the same.
    std::function<void(const std::string&)> aviso;
};

struct ResultadoCaptura {
    std::size_t activos = 0;
    std::size_t inactivos = 0;
    std::size_t sinTabla = 0;  // the ERP version lacks the table: skipped
    std::size_t fallidos = 0;  // reported to `aviso`
};

// Creates (or replaces) every capture trigger, one statement and commit at a
// time, on an attachment of its own. A lock conflict throws fb::Error at once:
// other users hold the tables and the upgrade must stop.
ResultadoCaptura creaDisparadoresCaptura(fb::Database& db, const OpcionesCaptura& opciones = {});

// Capture triggers are exactly those named TR_SYNC_... or TR_SDEL_...: the
// ERP has triggers of its own whose names begin with "TR_" (and a LIKE would
// take "_" for any character), and those are never touched.
bool esDisparadorCaptura(std::string_view nombre);
// The same as a condition on a column of RDB$TRIGGERS (literal prefixes, no
// wildcard), for the statements that look capture triggers up.
std::string condicionCaptura(std::string_view columna);

// Tables (in capitals, sorted) with at least one active capture trigger.
std::vector<std::string> tablasCapturadas(fb::Database& db);

// Switches every capture trigger of a table on or off.
void activaCaptura(fb::Database& db, std::string_view tabla, bool activa);

// The same for several tables (in capitals) on one attachment of its own.
struct EstadoCaptura {
    std::string tabla;
    bool activa;
};
void activaCapturas(fb::Database& db, const std::vector<EstadoCaptura>& estados);

}  // namespace vx::esquema
