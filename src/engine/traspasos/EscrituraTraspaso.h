#pragma once
// Writes one received transfer into this database, inside the receive's
// transaction: the master row under its local id, its lines (articles by
// name, asked from the peer when missing), the lot and serial breakdown,
// kit components, the fiscal certificate and the links to requisitions,
// and the cancellation of the local inventory document.
#include <cstddef>
#include <string>

namespace vx {
class TorbSQL;
class TablaMemoria;
class TRTabla;
}  // namespace vx

namespace vx::traspasos {

// The values of the master row this database decides.
struct MaestroLocal {
    int id = 0;
    std::string folio, folioRecepcion, tipo, estatus, tipoDocto;
    int centroCosto = 0;  // 0: none
    int doctoIn = 0;      // the local inventory document kept (0: none)
};

// Where kit components go: the transfer's or the requisition's table.
struct TablaJuegos {
    const char* tabla;
    const char* llave;
};
inline constexpr TablaJuegos kJuegosTraspaso{"vx_trasp_juegos", "orb_trasp_id"};
inline constexpr TablaJuegos kJuegosRequerimiento{"vx_req_juegos", "orb_req_id"};

class EscrituraTraspaso {
public:
    EscrituraTraspaso(TorbSQL& m, int iSucursal) : m_(m), iSucursal_(iSucursal) {}

    // The cost centre by name (asked from the peer when missing); 0 for an empty name.
    int centroCosto(TablaMemoria& maestro, const std::string& nombre);
    // The received row's carried columns with the local values, replacing
    // the copy of the same id.
    void maestro(TablaMemoria& recibido, const MaestroLocal& local);
    // Received lines without a received quantity keep the one recorded here.
    void conservaRecibidos(int id, TRTabla& det);
    // Replaces the transfer's lines; how many were written.
    std::size_t lineas(int id, TRTabla& det);
    void discretos(int id, TRTabla& dis);
    void juegos(const TablaJuegos& destino, int id, TRTabla& jgo);
    // The local id of an article by name (column `columna`); asked from the
    // peer when missing; a missing one raises an error when `exigido`.
    int articulo(TablaMemoria& t, std::size_t columna, bool exigido);
    void certificado(int id, TRTabla& cer);
    void ligasRequerimientos(int id, TRTabla& req);
    // A cancelled transfer cancels its local inventory document once, and
    // its lots and serials leave the destination's warehouse.
    void cancelaInventario(int id, int doctoIn, int almacenDestino);

private:
    TorbSQL& m_;
    int iSucursal_;
};

}  // namespace vx::traspasos
