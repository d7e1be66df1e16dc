#pragma once
// Firebird errors as exceptions that carry the codes of the status vector.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Firebird {
class IStatus;
}

namespace vx::fb {

// Firebird error codes the program recognises (iberror.h).
namespace codigo {
inline constexpr long kErrorIO = 335544344;            // isc_io_error (file not found...)
inline constexpr long kConflictoBloqueo = 335544345;   // isc_lock_conflict
inline constexpr long kDeadlock = 335544336;           // isc_deadlock
inline constexpr long kNoValido = 335544347;           // isc_not_valid (validation)
inline constexpr long kDuplicado = 335544349;          // isc_no_dup (unique index)
inline constexpr long kSinActualizarMeta = 335544351;  // isc_no_meta_update
inline constexpr long kNoDisponible = 335544375;       // isc_unavailable
inline constexpr long kLlaveForanea = 335544466;       // isc_foreign_key
inline constexpr long kLogin = 335544472;              // isc_login
inline constexpr long kExcepcion = 335544517;          // isc_except (user exception)
inline constexpr long kTablaDesconocida = 335544580;   // isc_dsql_relation_err
inline constexpr long kLlaveUnica = 335544665;         // isc_unique_key_violation
inline constexpr long kHostDesconocido = 335544706;    // isc_host_unknown
inline constexpr long kErrorRed = 335544721;           // isc_network_error
inline constexpr long kObjetoEnUso = 335544453;        // isc_obj_in_use
inline constexpr long kConflictoActualizacion = 335544451;  // isc_update_conflict
inline constexpr long kTransaccionConcurrente = 335544878;  // isc_concurrent_transaction
inline constexpr long kSecuenciaNoEncontrada = 335544463;   // isc_gennotdef
inline constexpr long kConexionPerdida = 335544741;          // isc_conn_lost
inline constexpr long kLecturaRed = 335544726;               // isc_net_read_err
inline constexpr long kEscrituraRed = 335544727;             // isc_net_write_err
inline constexpr long kConexionCerrada = 335544856;          // isc_att_shutdown
inline constexpr long kBaseApagada = 335544528;              // isc_shutdown
inline constexpr long kDsqlError = 335544569;                // isc_dsql_error
inline constexpr long kFinDeFilas = 335544374;               // isc_stream_eof
inline constexpr long kVariasFilas = 335544652;              // isc_sing_select_err
}  // namespace codigo

class Error : public std::runtime_error {
public:
    Error(std::string mensaje, std::vector<long> codigos);

    // The first error code of the status vector (0 when none).
    long codigo() const { return codigos_.empty() ? 0 : codigos_.front(); }
    // True when any error code of the status vector equals c.
    bool tiene(long c) const;
    const std::vector<long>& codigos() const { return codigos_; }

    // Builds the exception from a status vector (message in UTF-8).
    static Error deEstado(const Firebird::IStatus* estado);

private:
    std::vector<long> codigos_;
};

// The row is locked by another transaction (the transaction does not wait).
bool esBloqueo(const Error& e);

}  // namespace vx::fb
