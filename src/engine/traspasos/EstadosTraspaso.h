#pragma once
// The rules of a transfer's type and status as a database stores a copy it
// receives: which side of the transfer this database is, the status the copy
// takes, the ERP document type it is documented by, and the log text of each
// status. Pure functions: no database, no link.
#include <string>
#include <vector>

namespace vx::traspasos {

// "S" when the transfer leaves one of `locales`, "E" when it enters one;
// as received when neither end is local (head office).
std::string tipoLocal(const std::string& tipoRecibido, int origen, int destino, const std::vector<int>& locales);

// The status a received copy is stored with: a transfer entering here waits
// to be received ("P") until it is confirmed, cancelled or found
// inconsistent; one leaving here is at least sent. A status set here (local
// "F", "A", "B", "C") is never taken back to "P" or "E" by an older copy
// that arrives later.
std::string estatusAGuardar(const std::string& recibido, const std::string& tipo, const std::string& local);

// The ERP document type this database documents the transfer by, from the
// sender's ("VEF"/"REM" are answered by a purchase, "CMR"/"CMC" by an invoice).
std::string tipoDocumento(const std::string& recibido, const std::string& tipo);

// "Pendiente / Por recibir", "Enviado" ...; empty for an unknown code.
std::string textoEstatus(const std::string& estatus);

}  // namespace vx::traspasos
