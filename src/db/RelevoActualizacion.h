#pragma once
// The hand-over file "VexlorCliente.dat" that an ordered program update
// leaves in the data folder for the restarted program: one record of 84 bytes
// (two random 32-bit integers, the administrator's password as the server
// sent it enciphered, in a length-prefixed field of 50 bytes, the program's
// version enciphered, in one of 20 bytes, and a third random integer). The
// restarted program reads it, deletes it and upgrades the database structure.
#include <filesystem>
#include <string>

#include "core/Secreto.h"

namespace vx {

inline constexpr const char* kArchivoRelevo = "VexlorCliente.dat";
inline constexpr std::size_t kLargoRelevo = 84;

// Writes the record (mode 0600, replacing an older file). Throws
// std::invalid_argument when a field does not fit, std::runtime_error when
// the file cannot be written.
void escribeRelevo(const std::filesystem::path& archivo, const std::string& passwordCifrado,
                   const std::string& version);

// The administrator's password of the record, deciphered. Throws
// std::runtime_error when the file cannot be read or is not such a record.
Secreto leeRelevo(const std::filesystem::path& archivo);

}  // namespace vx
