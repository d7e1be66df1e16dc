#pragma once
// A document's local copy found by its business identity (kind or concept
// and folio; for payables also the supplier; for deposits and cash-register
// movements the account or register and the exact creation time), every
// value bound.
#include <string>
#include <vector>

namespace vx {

class TorbSQL;

struct CopiaLocal {
    int id = -1;  // -1 when there is no such document here
    bool cancelado = false;
    bool timbrado = false;     // fiscally certified (sales, receivables)
    std::string estatus;       // sales: "C" cancelled, "T" certified, else "N"
    std::string tipo;          // inventory: the concept's internal code, "*" when it has none
    int concepto = 0;          // receivables: the concept's id
    double creacion = 0;       // day number of its creation
    bool existe() const { return id > 0; }
};

class IdentidadDocumentos {
public:
    explicit IdentidadDocumentos(TorbSQL& m) : m_(m) {}

    CopiaLocal pv(const std::string& tipo, const std::string& folio);
    CopiaLocal ve(const std::string& tipo, const std::string& folio);
    CopiaLocal cc(const std::string& concepto, const std::string& folio);
    CopiaLocal cm(const std::string& tipo, const std::string& folio);
    CopiaLocal cp(const std::string& proveedor, const std::string& concepto, const std::string& folio);
    // Throws std::runtime_error when the concept is unknown.
    CopiaLocal in(const std::string& concepto, const std::string& folio);
    // `creacion` is a day number compared to the tick (1/10000 s) stored.
    CopiaLocal deposito(const std::string& cuenta, double creacion);
    CopiaLocal movtoCaja(const std::string& caja, double creacion);
    CopiaLocal traslado(const std::string& folio);

private:
    // Columns: id, cancelled flag, creation, then what `extra` reads.
    CopiaLocal busca(const std::vector<std::string>& sql, const std::vector<std::string>& valores,
                     const std::string& marcaCancelado, bool conExtras = false);
    // Columns: id, status; parameters: a name and a creation time.
    CopiaLocal buscaPorCreacion(const std::vector<std::string>& sql, const std::string& nombre, double creacion,
                                const std::string& marcaCancelado);
    TorbSQL& m_;
};

}  // namespace vx
