#pragma once
// Users of the test server for one test: the ERP's users and the replication
// user act under names of their own with random passwords, and are dropped
// when the object goes.
#include <memory>
#include <string>
#include <string_view>

#include "db/Proceso.h"
#include "db/fb/Conexion.h"
#include "support/Candado.h"

namespace vx::pruebas {

class UsuarioPrueba {
public:
    // A new user named `prefijo` followed by random digits; `administrador` is
    // a SYSDBA connection to the test's database.
    explicit UsuarioPrueba(fb::Database& administrador, std::string_view prefijo = "VX_PRUEBA_");
    // A user with a fixed name (created or, when left over, given a new password).
    UsuarioPrueba(fb::Database& administrador, std::string nombre, bool fijo);
    ~UsuarioPrueba();
    UsuarioPrueba(const UsuarioPrueba&) = delete;
    UsuarioPrueba& operator=(const UsuarioPrueba&) = delete;

    const std::string& nombre() const { return nombre_; }
    const std::string& password() const { return password_; }
    // Grants the ERP's role in the administrator's database.
    void otorgaRolErp();
    // A connection as this user (ISO8859_1), with the role when one is given.
    std::unique_ptr<fb::Database> conecta(const std::string& ruta, const std::string& rol = kRolErp) const;

private:
    fb::Database& administrador_;
    std::string nombre_;
    std::string password_;
};

// The replication user of the capture templates (NivelEmpresa::Captura):
// its name is fixed, so the test processes take turns on it.
inline constexpr const char* kUsuarioReplicaPruebas = "VX_REPLICA_PRUEBAS";

class UsuarioReplicaPrueba {
public:
    explicit UsuarioReplicaPrueba(fb::Database& administrador);
    const std::string& nombre() const { return usuario_.nombre(); }
    // Name and password, for fijaUsuarioReplica.
    UsuarioReplica usuario() const { return {usuario_.nombre(), Secreto(usuario_.password())}; }
    std::unique_ptr<fb::Database> conecta(const std::string& ruta) const { return usuario_.conecta(ruta); }

private:
    Candado turno_;
    UsuarioPrueba usuario_;
};

}  // namespace vx::pruebas
