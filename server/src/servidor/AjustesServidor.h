#pragma once
// The head-office server's settings: where it listens, its head-office
// database and the user it works as, the shared access password for branches
// without a key of their own, how far a greeting's time may drift, the status it announces, and how many branches it serves at once.
// Kept in VexlorServidor.ini in its data folder (mode 0600; passwords
// scrambled); the command line may override the address, port and database.
#include <filesystem>
#include <string>
#include <vector>

#include "core/Secreto.h"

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
    int maxSesiones = 64;
    // How old a queue mark must be before head office sends it (see VigiaMarcas).
    int segundosMarcaSegura = 5;

    static constexpr const char* kNombreArchivo = "VexlorServidor.ini";
    // Reads the file (a missing file keeps the defaults); throws std::runtime_error on a bad file.
    static AjustesServidor lee(const std::filesystem::path& archivo);
    void escribe(const std::filesystem::path& archivo) const;
};

}  // namespace vx::servidor
