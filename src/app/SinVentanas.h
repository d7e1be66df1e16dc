#pragma once
// "VexlorCliente --headless": the client as a service. One copy per data
// folder; the controller runs on the main thread, logging to the daily log
// file and standard output, until SIGTERM or SIGINT (or an update) ends it.
namespace vx {

// `argv` is the program's own command line, used to start it again after an
// automatic upgrade. Returns the exit code.
int ejecutaSinVentanas(char** argv);

}  // namespace vx
