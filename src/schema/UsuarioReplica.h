#pragma once
// The capture triggers and the replication user's own triggers compare
// current_user with the replication user's name, which is a setting. The
// scripts are written with the default name as the literal 'ORB_SYNC_USER';
// these put the configured name in its place.
#include <string>
#include <string_view>

namespace vx::esquema {

// The literal the scripts carry.
inline constexpr std::string_view kLiteralUsuarioReplica = "'ORB_SYNC_USER'";

// The name as current_user reports it, quoted as an SQL literal. Throws
// std::invalid_argument unless it is a plain user name (letters, digits, "_"
// and "$", at most 31), the only kind a connection names without quotes.
std::string literalUsuarioReplica(std::string_view nombre);

// The script with every 'ORB_SYNC_USER' replaced by the literal of `nombre`.
std::string conUsuarioReplica(std::string_view guion, std::string_view nombre);

}  // namespace vx::esquema
