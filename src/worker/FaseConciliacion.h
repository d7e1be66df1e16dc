#pragma once
// Reconciliation data ("syncIN", "syncPV", "syncCC"): the server compares the
// branch's inventory, point-of-sale and receivables documents of a period
// with its own. Each answer is "response" and one dataset.
#include <optional>
#include <string>
#include <vector>

namespace vx {

class TorbSQL;
class TTransport;

namespace fb {
class Statement;
}

class FaseConciliacion {
public:
    FaseConciliacion(TorbSQL& sql, TTransport& transporte);

    // From-date, to-date (day numbers), then warehouse names (scrambled).
    void inventarios(const std::vector<std::string>& prm);
    void puntoDeVenta(const std::vector<std::string>& prm);
    // Client (an id, or a name), from-date, to-date.
    void cxc(const std::vector<std::string>& prm);
    // The answer when there is nothing to compare: "response" and no rows.
    static void respuestaVacia(TTransport& transporte);

private:
    struct Periodo {
        double desde = 0, hasta = 0;
    };
    // The two dates from `prm[primero]` on, logged; none (a log line and the
    // empty answer) when they are not day numbers.
    std::optional<Periodo> periodo(const std::vector<std::string>& prm, std::size_t primero);
    // The warehouses to reconcile: the ones the server names when warehouses
    // are replicated by name, else those of this database's branches.
    std::vector<int> almacenes(const std::vector<std::string>& prm);
    // The client's id: a positive number as sent, else the client of that
    // name (0, which no client has, when there is none); negative: all.
    long long cliente(const std::string& enviado);
    void documentos(std::vector<std::string> sql, const std::vector<std::string>& prm);
    void responde(std::vector<std::string> sql, const Periodo& p);

    TorbSQL& sql_;
    TTransport& tsp_;
};

}  // namespace vx
