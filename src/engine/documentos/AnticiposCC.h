#pragma once
// The advance usages of a received receivables document (ANTCC): each row
// is a usage of an advance (ANTICIPOS_CC) by this document, the advance
// named by its client, date and folio, the document it is credited against
// by concept and folio. The advance is written or updated at the receiver
// and the document's usages replace its old ones. A usage the advance has
// no balance for yet is retried once after asking the sender for the
// advance's document.
#include <string>

#include "engine/documentos/SolicitudCC.h"

namespace vx {

// The advance usages a document sends: positions 0-8 the usage, 9-14 its
// advance (what the receiver reads by position).
std::string consultaAnticiposCC(TorbSQL& m);

class AnticiposCC {
public:
    AnticiposCC(RecepcionDocumentos& r, const DocumentoRecibido& d, SolicitaCC solicita);

    // The usages of the local document `id`; false when one could not be
    // written (the reason logged, and sent to the server where it is ours).
    bool guarda(int id);

private:
    enum class Resultado { Escrito, Reintenta, Falla };
    int cliente();
    int anticipo(TablaMemoria& t, int cliente);
    Resultado escribe(TablaMemoria& t, int cliente, int id, bool primerIntento);
    Resultado rechazo(const std::string& error, TablaMemoria& t, int id, bool primerIntento);
    void usa(TablaMemoria& t, int anticipo, int id);
    void falla(const std::string& texto);

    TorbSQL& m_;
    RecepcionDocumentos& r_;
    const DocumentoRecibido& d_;
    SolicitaCC solicita_;
    bool porDepositar_ = false;
};

}  // namespace vx
