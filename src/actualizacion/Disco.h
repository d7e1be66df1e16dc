#pragma once
// Durable file operations of an update: what is written reaches the disk
// before it counts, and a file is replaced by one rename, never rewritten in
// place.
#include <filesystem>

namespace vx {

// fsync of a file or a folder; false when it failed.
bool sincroniza(const std::filesystem::path& ruta);
// Renames `origen` over `destino` (same file system) and makes the change of
// the destination's folder durable. Throws std::filesystem::filesystem_error.
void renombraDurable(const std::filesystem::path& origen, const std::filesystem::path& destino);
// A copy of `origen` at `destino` that shares nothing later writes could
// change: a hard link where the file system allows it, else a copy.
void conservaCopia(const std::filesystem::path& origen, const std::filesystem::path& destino);
// An empty folder only its owner may enter (removed first when it exists).
void creaCarpetaVacia(const std::filesystem::path& carpeta);

}  // namespace vx
