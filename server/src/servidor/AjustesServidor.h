#pragma once
// The head-office server's settings: where it listens, its head-office
// database and the user it works as, the shared access password for branches
// without a key of their own, how far a greeting's time may drift, the status
// it announces, how many branches it serves at once, and the link's TLS (its
// certificate and key files, or off for branches that cannot speak it).
// Kept in VexlorServidor.ini in its data folder (mode 0600; passwords
// scrambled); the command line may override the address, port and database.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Secreto.h"
#include "servidor/FrenoIntentos.h"

namespace vx::servidor {

struct AjustesServidor {
    std::string direccion = "0.0.0.0";
    std::string puerto = "4445";
    std::string baseDatos;                       // "host/port:path" of the head-office database
    std::string usuarioBase = "VEXLOR_SERVIDOR"; // its own database user (not the replication user)
    Secreto passwordBase;
    Secreto passwordAcceso;                      // shared fallback for branches without a key of their own
    std::filesystem::path archivoClaves;         // the branches' own keys (ClavesSucursales); none when empty
    // How far a branch's greeting time may be from the server's clock.
    int segundosToleranciaSaludo = 300;
    std::string tipo = "N";                      // "C" when it concentrates documents
    std::vector<std::string> opciones;           // "UsarAlm:S", "ConfirmarTCP:S" ...
    int maxSesiones = 64;                        // branches logged in at once
    int maxPrevias = 16;                         // connections not logged in yet
    int maxPorDireccion = 4;                     // of those, from one remote address
    // The whole greeting and announcement must arrive within this time.
    std::chrono::milliseconds plazoSaludo{10000};
    // An empty access password lets any registered branch in: refused unless allowed here.
    bool permitirPasswordVacio = false;
    // The wait of an address after failed logins (not in the file).
    FrenoIntentos::Ajustes freno;
    // How old a queue mark must be before head office sends it, without a
    // registry of commits in progress (see VigiaMarcas).
    int segundosMarcaSegura = 5;
    // TLS on the link (off only for branches that cannot speak it).
    bool tls = true;
    std::string certificado;       // PEM; empty: VexlorServidor.crt in the data folder
    std::string claveCertificado;  // PEM, mode 0600; empty: VexlorServidor.key there
    // The most queued changes of a table one answer carries (10 to 99999).
    int maximoCatalogos = 10000;
    // How often a session sends "PING" while the branch waits for it (the
    // product's value; only tests change it, it is not in the file).
    std::chrono::milliseconds latido{4000};

    // The connection parameters of head office's database as the server's user.
    std::vector<std::string> parametrosBase() const;

    static constexpr const char* kNombreArchivo = "VexlorServidor.ini";
    // Reads the file (a missing file keeps the defaults); throws std::runtime_error on a bad file.
    static AjustesServidor lee(const std::filesystem::path& archivo);
    void escribe(const std::filesystem::path& archivo) const;
    std::filesystem::path rutaCertificado() const;
    std::filesystem::path rutaClave() const;
};

}  // namespace vx::servidor
