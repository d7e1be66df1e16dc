#pragma once
// The head office of the apply tests: an engine on a database of its own
// answering the branch's requests ("ENVIA", "ARTICULO", "CLIENTE") over
// loopback with the extraction code, as the server does, and keeping the
// progress ("MAX") and errors the branch reports.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/MotorPrueba.h"
#include "link/Transport.h"

namespace vx::pruebas {

class Matriz {
public:
    explicit Matriz(MotorPrueba& motor);
    ~Matriz();
    Matriz(const Matriz&) = delete;
    Matriz& operator=(const Matriz&) = delete;

    // The branch's end of the link.
    TTransport& sucursal() { return sucursal_; }
    // Answers on a thread of its own until termina().
    void inicia();
    void termina();

    // What the branch said, in order: each command with its parameters.
    struct Orden {
        std::string palabra;
        std::vector<std::string> prm;
    };
    std::vector<Orden> ordenes() const;
    // The marks of the "MAX" reports for a table.
    std::vector<long long> maximos(int tabla) const;

private:
    void atiende();
    MotorPrueba& m_;
    ParConexion par_;
    TTransport sucursal_{par_.cliente};
    TTransport servidor_{*par_.servidor};
    std::thread hilo_;
    mutable std::mutex candado_;
    std::vector<Orden> ordenes_;
};

// The rows the engine of `m` sends for "ENVIA" with these parameters,
// received as the branch receives them.
std::unique_ptr<TablaMemoria> extrae(MotorPrueba& m, const std::vector<std::string>& prm);

}  // namespace vx::pruebas
