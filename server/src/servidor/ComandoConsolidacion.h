#pragma once
// "--consolida NOMBRE ARCHIVO" of head office's command line: the articles the
// file names (one name a line; blank lines and lines starting with "#" are
// skipped) are one and the same. Head office merges the ones it has into the
// first of them, which takes NOMBRE, and in the same transaction queues the
// request for every branch, which runs it at its next pass: nothing is queued
// unless head office's own merge went through.
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "db/fb/Conexion.h"
#include "servidor/AjustesServidor.h"

namespace vx::servidor {

struct OrdenConsolidacion {
    std::string nombre;
    std::filesystem::path archivo;
};

// Reads the option at `i` and its values when it is "--consolida"; throws
// std::invalid_argument when a value is missing.
bool leeOpcionConsolidacion(const std::vector<std::string>& args, std::size_t& i,
                            std::optional<OrdenConsolidacion>& orden);

// The members a file names; throws std::invalid_argument when fewer than two
// or a name does not fit an article's name.
std::vector<std::string> leeMiembros(std::istream& entrada);

// Runs it on head office's database; 0 when done.
int ejecutaConsolidacion(const AjustesServidor& ajustes, const OrdenConsolidacion& orden, Bitacora& log);

// The merge and the branches' request in one transaction; true when committed.
bool consolidaEnOficina(fb::Database& db, const std::string& nombre, const std::vector<std::string>& miembros,
                        Bitacora& log);

}  // namespace vx::servidor
