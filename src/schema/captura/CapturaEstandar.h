#pragma once
// The standard pair of capture triggers of a catalogue table, generated from
// one row of data: TR_SYNC_<table> after insert or update queues 'U' with the
// new key, TR_SDEL_<table> after delete queues 'D' with the old key; both
// record the row's old identifying values, the origin of the connection, and
// do nothing for the replication user.
#include <span>
#include <string>
#include <string_view>

namespace vx::esquema {

// Width of the queue's D_NOMBRE columns: longer identifying values are cut to
// it so that the change is still queued.
inline constexpr int kAnchoNombreCola = 100;

struct CapturaEstandar {
    int id;                    // table id
    std::string_view tabla;    // ERP table
    std::string_view llave;    // primary key, into ID
    std::string_view llave2;   // second key column, into ID2 ("" none)
    std::string_view nombre1;  // column whose old value goes into D_NOMBRE1 ("" none)
    std::string_view nombre2;  // ... D_NOMBRE2
    std::string_view id1;      // ... D_ID1
    std::string_view id2;      // ... D_ID2
    // Trigger names where table name and prefix would pass Firebird's 31 characters.
    std::string_view disparadorCambio = {};
    std::string_view disparadorBaja = {};
};

enum class Operacion { Cambio, Baja };

// Every catalogue table captured by the standard pair, by id.
std::span<const CapturaEstandar> capturasEstandar();

std::string nombreDisparador(const CapturaEstandar& c, Operacion op);

// The statement that creates (or replaces) the trigger, active, comparing
// current_user with 'ORB_SYNC_USER'.
std::string textoDisparador(const CapturaEstandar& c, Operacion op);

}  // namespace vx::esquema
