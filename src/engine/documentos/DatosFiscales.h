#pragma once
// The fiscal (electronic invoice) data stored with a document the family
// has just applied, inside its transaction: the fiscal folio usages with
// their stamped XML and cancellation receipts, and the related or
// substitute fiscal documents. False (with the reason logged) fails the
// document; nothing to store succeeds.
#include <string>
#include <vector>

#include "engine/documentos/EnvioDocumentos.h"

namespace vx {

class TorbSQL;
class TablaMemoria;
namespace fb {
class Statement;
}

// The fiscal sub-tables a family sends with each document: XML (the folio
// usages of module `sistema`) and, when this database has the columns,
// XMLSUST (related and substitute documents of master table `tabla`).
// Both names come from the family's own code, never from outside.
std::vector<ConsultaDetalle> consultasFiscales(TorbSQL& m, const std::string& sistema, const std::string& tabla);

class DatosFiscales {
public:
    DatosFiscales(TorbSQL& m, int iSucursal) : m_(m), iSucursal_(iSucursal) {}

    // XML rows: usage id, series, first and last folio of the range, folio,
    // date, XML, provider, stamp time, UUID, then the cancellation's date,
    // provider, time and receipt. `sistema` is the module ("PV" ...). A
    // fiscal folio another document uses (sales and point of sale share
    // them) is logged and fails the document.
    bool guarda_USOS_FOLIOS_FISCALES(const std::string& sistema, int doctoId, TablaMemoria* DD);
    // XMLSUST rows: kind (1 related, 2 substitute), UUID, substitute flag,
    // record kind. `sistema` is the master table ("DOCTOS_PV" ...).
    bool guardaXMLSustituto(const std::string& sistema, int doctoId, TablaMemoria* DD);

    // The supplier invoice of a purchase or payable (`sistema` "CM" or
    // "CP"): the dataset's current row with XML, FECHA and, when sent, UUID
    // (otherwise the UUID is read from the XML). Replaces the document's
    // previous one; linked to the fiscal repository when the UUID is known.
    void Guarda_CFD_RECIBIDOS(int doctoId, const std::string& sistema, TablaMemoria& mXML);

private:
    int rangoFolios(TablaMemoria& DD);
    int repositorio(const std::string& uuid, std::size_t columnaUuid, TablaMemoria& DD);
    bool insertaUso(fb::Statement& ins, const std::string& sistema, int doctoId, TablaMemoria& DD, int rango,
                    int cfdi, bool& primero, int& usoId);
    TorbSQL& m_;
    int iSucursal_;
};

}  // namespace vx
