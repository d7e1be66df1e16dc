#pragma once
// Running the branches' configuration from head office's command line:
// "--lee-config" prints what a branch last reported and asks it for a fresh
// report; "--envia-config", "--envia-series" and "--envia-replicacion" queue
// new settings, document series or a replication tree, read from a text
// file, which the branch receives at its next pass.
//
// File formats (one entry a line; blank lines and lines starting with "#"
// are skipped):
//   settings:          nombre=valor
//   series:            TIPO;CLAVE;SERIE;ID   (TIPO one of GR PV VE CM IN CC CP IF RQ)
//   replication tree:  ID;ENVIA;RECIBE       (S or N)
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "core/Secreto.h"
#include "link/TablaMemoria.h"
#include "servidor/AjustesServidor.h"

namespace vx::servidor {

struct OrdenConfiguracion {
    int sucursal = 0;
    int tabla = 0;                    // 0 reads; 2000, 2001 or 2002 queues
    std::filesystem::path archivo;    // what is queued
    Secreto passwordAdministrador;    // of the branch's database, for a tree
};

// Reads the option at `i` (and its values) when it is one of these; throws
// std::invalid_argument when a value is missing or not a branch id.
bool leeOpcionConfiguracion(const std::vector<std::string>& args, std::size_t& i,
                            std::optional<OrdenConfiguracion>& orden);

// Runs it on head office's database; 0 when done.
int ejecutaOrdenConfiguracion(const AjustesServidor& ajustes, const OrdenConfiguracion& orden, Bitacora& log,
                              std::ostream& salida);

// The files' contents as the datasets that travel. Throw
// std::invalid_argument naming the line that is not valid.
std::unique_ptr<TablaMemoria> leeAjustes(std::istream& entrada);
std::unique_ptr<TablaMemoria> leeSeries(std::istream& entrada);
std::unique_ptr<TablaMemoria> leeArbol(std::istream& entrada);

}  // namespace vx::servidor
