#pragma once
// The replication user: a Firebird user whose writes the capture triggers
// ignore. Created (or, when it exists, given the password again) through the
// server's security service as the database administrator, and granted the
// ERP's role in the company database (a user without the granted role loses
// it silently at connection, and then every write fails for lack of rights).
#include <stdexcept>
#include <string>

#include "core/Secreto.h"
#include "db/fb/Conexion.h"

namespace vx::esquema {

// A strong random password for a new replication user.
Secreto nuevaContrasenaReplica();

// The server part of a database path ("host/port" of "host/port:/path"),
// empty for a local path.
std::string servidorDeRuta(const std::string& ruta);

// Conservado: it existed and keeps the password it had.
enum class ResultadoUsuario { Creado, Actualizado, Conservado };

// Adds the user on the server of `servidor` (empty: the local one) logged in
// as `administrador`; when adding fails because it exists, modifies its
// password. Throws fb::Error.
ResultadoUsuario creaUsuarioReplica(const std::string& servidor, const std::string& administrador,
                                    const Secreto& passwordAdministrador, const std::string& usuario,
                                    const Secreto& password);

// True when the database server of `db` (connected as its administrator)
// already has the user.
bool existeUsuario(fb::Database& db, const std::string& usuario);

// True when `usuario` can log in to the database `ruta` with `password`;
// false when the server refuses the login (any other failure throws).
bool entraComoUsuario(const std::string& ruta, const std::string& usuario, const Secreto& password);

// The replication user exists on the database server and the password this
// installation has for it is missing or wrong.
class UsuarioSinContrasena : public std::runtime_error {
public:
    UsuarioSinContrasena(const std::string& usuario, bool equivocada);
};

// The replication user exists once per database server, shared by every
// company there. Makes this installation's user ready for the company
// database of `db`, connected as a database administrator whose password is
// `passwordAdministrador`: created when missing, with the configured
// password or a new strong one kept in the settings file (mode 0600); when
// it exists its password is kept unless `nuevaContrasena`, and the
// configured one must open the database (else UsuarioSinContrasena, saying
// what to do). Then granted the ERP's role. Throws the database's error.
ResultadoUsuario preparaUsuarioReplica(fb::Database& db, const Secreto& passwordAdministrador, bool nuevaContrasena);

// The same by hand ("Usuario Vexlor"): on the company database `rutaEmpresa`
// reached through the database server `servidor` (empty: its own path's),
// logged in as the administrator `administrador`.
ResultadoUsuario preparaUsuarioComo(const std::string& rutaEmpresa, const std::string& servidor,
                                    const std::string& administrador, const Secreto& password);

// Grants the ERP's role to the user in the database of `db`; committed.
void otorgaRolErp(fb::Database& db, const std::string& usuario);

}  // namespace vx::esquema
