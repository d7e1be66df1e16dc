/*
 * Creates a server user for each test, with a random password, through the administrator
 * connection, and drops it in the destructor. The replication user reuses a fixed name and holds
 * turno_ for its whole life.
 */
#include "support/UsuarioPrueba.h"

#include <random>

namespace vx::pruebas {
namespace {

// Each character is drawn from random_device; `alfabeto` must not be empty.
std::string aleatorio(std::size_t n, std::string_view alfabeto) {
    std::random_device azar;
    std::uniform_int_distribution<std::size_t> d(0, alfabeto.size() - 1);
    std::string r;
    for (std::size_t i = 0; i < n; ++i) r += alfabeto[d(azar)];
    return r;
}

}  // namespace

UsuarioPrueba::UsuarioPrueba(fb::Database& administrador, std::string_view prefijo)
    : UsuarioPrueba(administrador, std::string(prefijo) + aleatorio(8, "0123456789"), false) {}

// The password alphabet leaves out l, I, O, 0 and 1 and has no quote, so it goes into the quoted
// PASSWORD literal as is.
UsuarioPrueba::UsuarioPrueba(fb::Database& administrador, std::string nombre, bool fijo)
    : administrador_(administrador),
      nombre_(std::move(nombre)),
      password_(aleatorio(20, "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789")) {
    administrador_.ejecutaDirecto((fijo ? "CREATE OR ALTER USER " : "CREATE USER ") + nombre_ + " PASSWORD '" +
                                  password_ + "'");
}

UsuarioPrueba::~UsuarioPrueba() {
    // Errors on drop are swallowed, because a destructor must not throw.
    try {
        administrador_.ejecutaDirecto("DROP USER " + nombre_);
    } catch (...) {
    }
}

void UsuarioPrueba::otorgaRolErp() { administrador_.ejecutaDirecto("GRANT " + std::string(kRolErp) + " TO " + nombre_); }

std::unique_ptr<fb::Database> UsuarioPrueba::conecta(const std::string& ruta, const std::string& rol) const {
    auto db = std::make_unique<fb::Database>();
    db->fileName = ruta;
    std::vector<std::string> p{"lc_ctype=ISO8859_1", "user_name=" + nombre_, "password=" + password_};
    if (!rol.empty()) p.push_back("sql_role_name=" + rol);
    db->fijaParametros(std::move(p));
    db->connect();
    return db;
}

// turno_ is declared before usuario_, so it is built first and destroyed last, around the user's
// creation and drop.
UsuarioReplicaPrueba::UsuarioReplicaPrueba(fb::Database& administrador)
    : turno_(carpetaCompartida() / "usuario-replica"), usuario_(administrador, kUsuarioReplicaPruebas, true) {
    usuario_.otorgaRolErp();
}

}  // namespace vx::pruebas
