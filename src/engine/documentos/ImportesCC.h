#pragma once
// The import rows of a received receivables document (IMPTES), written at
// the receiver: every row names the documents it joins by concept and
// folio, never by the sender's ids, so each is resolved to the local
// document (a missing one asked for by the sender's id). A row already
// here with the same amount is kept; the local id of each row goes into
// the received row's ID column, where its tax lines (IMPDOC) find it.
#include <optional>
#include <set>
#include <string>

#include "engine/documentos/SaldoImportes.h"
#include "engine/documentos/SolicitudCC.h"

namespace vx {

class ImportesCC {
public:
    ImportesCC(RecepcionDocumentos& r, const DocumentoRecibido& d, SolicitaCC solicita);

    // False when a row could not be written (the reason logged).
    bool guarda();
    double total() const { return saldo_.total(); }

private:
    enum class Resultado { Escribe, Omite, Falla };
    Resultado resuelve(TablaMemoria& t, int& docId, int& acrId);
    Resultado pagador(TablaMemoria& t, int& docId);
    Resultado pagado(TablaMemoria& t, int& acrId);
    int local(const std::string& concepto, const std::string& folio);
    bool escribe(TablaMemoria& t, int docId, int acrId);
    std::optional<std::string> intenta(TablaMemoria& t, int docId, int acrId);
    bool reintentable(const std::string& error, TablaMemoria& t, int& acrId);
    int existente(TablaMemoria& t, int docId, int acrId);
    int inserta(TablaMemoria& t, int docId, int acrId);
    bool rechazo(const std::string& error, TablaMemoria& t, int acrId);

    TorbSQL& m_;
    RecepcionDocumentos& r_;
    const DocumentoRecibido& d_;
    SolicitaCC solicita_;
    std::set<int> usados_;  // local import rows this document already claimed
    SaldoImportes saldo_;
};

}  // namespace vx
