#pragma once
// The data of one branch's passes at head office. Head office sends the
// branch its catalogue and document changes (and, once, complete copies of
// the catalogue tables it never received), extracted as a branch extracts its
// own but leaving out what came from that branch; it requests and applies the
// branch's changes and documents with the same apply and receive code, as its
// own database user with the branch as the origin, so the capture triggers
// queue them for every other branch.
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "engine/TorbSQL.h"
#include "link/Transport.h"
#include "servidor/CopiasPorLotes.h"
#include "servidor/IntercambioConfiguracion.h"
#include "servidor/RutaTraspasos.h"

namespace vx::servidor {

class DatosSucursal {
public:
    // `sql` works on head office's database; `sucursal` is the branch served;
    // `copias` keeps where the branch's complete copies stand.
    DatosSucursal(TorbSQL& sql, TTransport& transporte, int sucursal, CopiasPorLotes& copias, Bitacora& bitacora);

    // "LISTATB": the tables with changes the branch has not acknowledged.
    void listaTablas();
    // The branch's "ENVIA": a catalogue table's changes, complete copy or
    // rows by key. Always answers with a dataset, empty when refused.
    void envia(const std::vector<std::string>& prm);
    // The branch's "MAX": the mark it applied, stored for that branch only.
    // The end of a batch of a complete copy keeps the copy going.
    void marca(const std::vector<std::string>& prm);
    // "RECIBE_DATOS": requests each table of the branch's list, applies it,
    // then "FIN".
    void recibe();
    // Where the branch's settings go when its list offers them (2000).
    void setConfiguracion(IntercambioConfiguracion* c) { configuracion_ = c; }
    // The branch's "DOCDET2": the detail tables of a document just sent.
    void enviaDetalle(const std::vector<std::string>& prm);
    // The branch's "ARTICULO" and "CLIENTE" requests (the encoded name).
    void enviaArticulo(const std::vector<std::string>& prm);
    void enviaCliente(const std::vector<std::string>& prm);
    // The branch's "TRMAX" or "REQMAX": a transfer or requisition it received.
    void marcaTraspaso(const std::vector<std::string>& prm) { traspasos_.marca(prm, bitacora_); }

private:
    // A complete copy of a catalogue table, in batches of at most the batch
    // limit ("ZZ" when rows remain) when its primary key is one integer
    // column; false when the table is not one head office sends.
    bool enviaCopia(int id, const std::string& nombre);
    // Requests one table of the branch's list and applies it; false when
    // the session must end.
    bool recibeTabla(int id, const std::string& nombre, bool completa, const std::string& marcaVacia);
    // The same for a document family; false when the session must end.
    bool recibeDocumentos(int id, const std::string& nombre, const std::string& marcaVacia);
    // Asks the branch for one table of its list into `datos`; false when
    // there is nothing to apply (an empty answer's mark is acknowledged) or
    // the link fell.
    bool pide(int id, const std::string& nombre, const std::string& local, bool completa,
              const std::string& marcaVacia, TablaMemoria& datos);
    // "ENVIA" of a document family; false when the request is not valid.
    bool enviaDocumentos(int familia, const std::vector<std::string>& prm);
    void Log(const std::string& texto) { bitacora_.Log(texto); }

    TorbSQL& sql_;
    TTransport& transporte_;
    int sucursal_;
    CopiasPorLotes& copias_;
    Bitacora& bitacora_;
    IntercambioConfiguracion* configuracion_ = nullptr;
    RutaTraspasos traspasos_;
};

}  // namespace vx::servidor
