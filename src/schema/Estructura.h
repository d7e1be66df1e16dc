#pragma once
// The replication structure's SQL scripts, compiled into the program, and how
// they run: statement by statement, each committed, a statement whose object
// already exists (or, for a drop, is already gone) skipped, so every script
// can run again over an existing structure.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Guion.h"
#include "db/Proceso.h"
#include "db/fb/Conexion.h"

namespace vx::esquema {

// Script names in the order an upgrade runs the table part.
inline constexpr std::string_view kTablas = "tablas.sql";
inline constexpr std::string_view kIndices = "indices.sql";
inline constexpr std::string_view kDisparadoresTablas = "disparadores_tablas.sql";
inline constexpr std::string_view kPermisos = "permisos.sql";
// Then: procedures and the triggers that live with them, the conditional ERP
// procedure, the capture triggers (see captura/DisparadoresCaptura.h) and
// the repairs that follow the seed rows (see datos/DatosReplicacion.h).
inline constexpr std::string_view kProcedimientos = "procedimientos.sql";
inline constexpr std::string_view kImptoPagoCargo = "impto_pago_cargo.sql";
inline constexpr std::string_view kDisparadoresCaptura = "disparadores_captura.sql";
inline constexpr std::string_view kReparaciones = "reparaciones.sql";

// The text of an embedded script (throws std::out_of_range when unknown).
std::string_view textoGuion(std::string_view nombre);

// True when a statement failed only because its object already exists, or,
// for a drop, does not exist: recognised by the Firebird error codes.
bool esObjetoExistente(const fb::Error& e);

// True when a statement failed because another attachment holds the object
// or row it changes (lock conflict; for DDL, which Firebird applies at commit,
// a deadlock or an update conflict with a concurrent transaction): the
// upgrade must stop and say who is connected.
bool esConflictoBloqueo(const fb::Error& e);

// Runs an embedded script on `db` with that rule; any other failure throws.
// `avance` (may be empty) hears of every statement run.
void ejecutaGuion(fb::Database& db, std::string_view nombre,
                  const std::function<void(std::size_t hechas, std::size_t total)>& avance = {});
// The same for the text of a script.
void ejecutaTextoGuion(fb::Database& db, std::string_view guion,
                       const std::function<void(std::size_t hechas, std::size_t total)>& avance = {});

// Sequences, tables, indexes, their triggers and the grants to the ERP role.
void creaTablas(fb::Database& db);

// The procedures, the queue's commit trigger, the triggers of transfers,
// requisitions and their clarifications, and those that act for the
// replication user, whose name they compare with current_user; ERP triggers
// switched off and old ones dropped. Needs the tables and the branch
// migration (ORB_SYNC_SUCURSALES.TIPO). Runs on an ISO8859_1 attachment of
// its own; throws the first failure.
void creaProcedimientos(fb::Database& db, std::string_view usuarioReplica = kUsuarioReplicaPorOmision);

// Replaces the ERP's IMPTOCC_IMPTO_PAGO_CARGO where its output PCTJE_IMPTO is
// not a scaled numeric (older ERP versions); true when it did. Where the
// procedure is left, the installer guards it instead.
bool creaImptoPagoCargo(fb::Database& db);

}  // namespace vx::esquema
