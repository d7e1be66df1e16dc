#pragma once
// The server's words for families this client does not build yet (transfers,
// requisitions, the documents not built yet). Each is read with its
// parameters, logged, and answered with the empty answer the server waits
// for, so the conversation stays in step instead of ending. A word leaves
// this table when its family is built.
#include <string>
#include <vector>

namespace vx {

class TTransport;

class PalabrasPendientes {
public:
    static bool esPendiente(const std::string& palabra);
    // After its parameters were read: the log line and the empty answer.
    static void responde(const std::string& palabra, TTransport& transporte);
};

}  // namespace vx
