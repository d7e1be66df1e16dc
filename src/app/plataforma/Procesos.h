#pragma once
// Starting another program without waiting for it: the update command that a
// finished connection hands over. The command line is split into words
// (double quotes group blanks, as a command line on Windows does) and run
// directly, never through a shell.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

std::vector<std::string> divideComando(std::string_view linea);

// Starts the command in a process group of its own, with the default signal
// handling; false (and `error` set) when it could not be started.
bool lanzaProceso(const std::vector<std::string>& argumentos, std::string& error);

class TInstanciaUnica;
// The program starts again as a new copy: the folder's single-copy lock is
// released first, so that the new copy can take it.
bool reiniciaCopia(std::unique_ptr<TInstanciaUnica>& unica, const std::vector<std::string>& argumentos,
                   std::string& error);

}  // namespace vx
