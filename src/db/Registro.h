#pragma once
// The settings tree ORB_REGISTRO: folders (F) and values (V) addressed by a
// path of up to three folders and a value name. A path is walked in the order
// sistema, ventana, usuario (empty names skipped) from the root (parent 0).
#include <memory>
#include <string>

#include "db/fb/Conexion.h"
#include "db/fb/Sentencia.h"

namespace vx {

struct RutaRegistro {
    std::string usuario, sistema, ventana, dato;
};

// One walk of the tree with the program's three statements on one update
// transaction. The global walker creates nothing when reading and leaves the
// transaction to its caller; the engine's walker creates missing folders and
// keys when reading and commits what it creates or writes.
class ArbolRegistro {
public:
    enum class Modo { Global, Motor };
    // The three statements (look-up, update, insert) must be on one update
    // transaction; their texts are set here.
    ArbolRegistro(fb::Statement& busca, fb::Statement& actualiza, fb::Statement& inserta, Modo modo);

    // Reads (`lectura`) or writes `valor`; returns the value node's id (0 when
    // reading a missing key globally).
    int camino(const RutaRegistro& ruta, std::string& valor, bool lectura);

private:
    int paso(const std::string& nombre, char tipo, int padre, std::string* valor, bool lectura);
    int busca(const std::string& nombre, int padre, std::string* valor);
    void escribe(const std::string& nombre, char tipo, int padre, const std::string& valor);
    void confirma();

    fb::Statement &busca_, &actualiza_, &inserta_;
    fb::Transaction& t_;
    Modo modo_;
};

// The settings tree on a transaction of the caller, who commits: for the
// windows that work on a company database of their own (the configuration
// wizard) and leave the main connection's settings alone.
class RegistroEn {
public:
    explicit RegistroEn(fb::Transaction& t);
    std::string lee(const RutaRegistro& ruta);
    void escribe(const RutaRegistro& ruta, std::string valor);

private:
    fb::Statement busca_, actualiza_, inserta_;
    ArbolRegistro arbol_;
};

// The settings of the user-interface thread on the main connection. The main
// window installs the connection once at start; until then the operation
// throws. A connection with a file name but not connected is connected first.
void instalaRegistroGlobal(fb::Database* db);
void RegistroGlobal(const std::string& usuario, const std::string& sistema, const std::string& ventana,
                    const std::string& dato, std::string& valor, bool lectura);

// Queues one change for the server (the configuration windows queue table
// 2000 after saving); the caller commits.
void RegistraCambio(fb::Transaction& t, int tablaId, int id, const std::string& dTipo, int id2);

}  // namespace vx
