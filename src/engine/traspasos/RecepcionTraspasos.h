#pragma once
// Stores the transfers the peer sends, one transaction each: the detail is
// asked with "DOCDET2", the local copy (found by origin and folio) keeps
// its id, its inventory document and what was received here; the type and
// status follow EstadosTraspaso. Each transfer is acknowledged ("TRMAX")
// only after it is committed; the first one that fails stops the receive,
// so it and the ones after it come again in a later pass.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vx {
class TorbSQL;
class TablaMemoria;
class TRTabla;
}  // namespace vx

namespace vx::traspasos {

// A transfer as it arrived (the master row's columns the receive reads).
struct TraspasoRecibido {
    std::int64_t marca = 0;
    std::string cambio;  // D_TIPO
    int idRemoto = 0;    // the sender's ORB_TRASP_ID
    int origen = 0, destino = 0;
    std::string folio, folioRecepcion, tipo, estatus, folioAnterior, tipoDocto, centroCosto;
    std::string visible;  // the folio as the log shows it
};

// The copy this database already has.
struct CopiaTraspaso {
    int id = 0;
    std::string estatus, folioRecepcion, folio, tipoDocto, tipo, folioCM;
    int doctoIn = 0, centroCosto = 0, almacenDestino = 0;
};

class RecepcionTraspasos {
public:
    RecepcionTraspasos(TorbSQL& m, int iSucursal, TablaMemoria& traspasos);
    // Clears the receive tables.
    ~RecepcionTraspasos();
    RecepcionTraspasos(const RecepcionTraspasos&) = delete;
    RecepcionTraspasos& operator=(const RecepcionTraspasos&) = delete;

    void ejecuta();

private:
    // One transfer: false stops the receive (nothing of it stored or acknowledged).
    bool traspaso();
    TraspasoRecibido lee();
    std::vector<CopiaTraspaso> copias(const TraspasoRecibido& t);
    // The transfer's line count to acknowledge; nothing when it was not
    // stored and must not be acknowledged (the link fell, or a change made
    // here is still to be sent).
    std::optional<std::size_t> aplica(const TraspasoRecibido& t, const std::string& tipo,
                                      const std::vector<CopiaTraspaso>& locales);
    void elimina(const CopiaTraspaso& c);
    void falla(const std::exception& e);
    TRTabla* tabla(const std::string& nombre) { return tablas_[nombre]; }

    TorbSQL& m_;
    int iSucursal_;
    TablaMemoria& traspasos_;
    std::vector<int> locales_;
    std::map<std::string, TRTabla*> tablas_;
    int paso_ = 1;
};

}  // namespace vx::traspasos
