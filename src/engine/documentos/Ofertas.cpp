/*
 * Sends and receives mix-and-match offers. envioOfertas ships each offer's master row, named by
 * its own name, together with its DET lines. FamiliaOfertas matches a received offer to a local
 * one by name and keeps the local id. reemplaza then deletes only the old lines, and guardaDetalle
 * writes the received lines under the same offer.
 */
#include "engine/documentos/Ofertas.h"

#include "db/ConfigCliente.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/TablaMemoria.h"

namespace vx {

EnvioFamilia envioOfertas(TorbSQL& m) {
    EnvioFamilia f;
    f.idTabla = kIdOfertas;
    f.tablaMaestra = "OFERTAS_MM";
    f.llaveMaestra = "OFERTA_MM_ID";
    f.tituloEnvio = "Enviando: Ofertas Mix & Match";
    f.estatusEnvio = "Enviando Ofertas Mix & Match";
    f.consultaIdentidad = {"select 'Oferta', nombre", "from ofertas_mm", "where oferta_mm_id=:id"};
    f.nombreTipo = [](const std::string& tipo) { return tipo; };
    // The owner's key stays an id: the receiver sets its own.
    f.detalles = {{"DET", m.getSQLdirecto("OFERTAS_MM_DET", "WHERE %%.OFERTA_MM_ID=:ID", "OFERTAS_MM", "OFERTA_MM_ID")}};
    // The send limit comes from the client's catalog maximum.
    f.limite = ConfigCliente().maximoCatalogos;
    return f;
}

const TextosFamilia& FamiliaOfertas::textos() const {
    static const TextosFamilia t{"Recibiendo: Ofertas Mix & Match", "Recibiendo: Ofertas Mix & Match", "ofE:"};
    return t;
}

void FamiliaOfertas::identifica(RecepcionDocumentos& r, DocumentoRecibido& d) {
    d.nombre = textoCampo(*d.maestro, "NOMBRE");
    // An empty NOMBRE falls back to D_NOMBRE1. The resulting name is both the folio and the lookup
    // key, and when several offers share it, the id primerId returns is the one used.
    if (d.nombre.empty()) d.nombre = textoCampo(*d.maestro, "D_NOMBRE1");
    d.folio = d.nombre;
    fb::Statement& q = r.sentencia({"select oferta_mm_id", "from ofertas_mm", "where nombre=:nombre"});
    q.param("nombre").setString(d.nombre);
    const int id = primerId(q);
    // A local offer is rewritten in place.
    d.idLocal = id > 0 ? id : -1;
}

bool FamiliaOfertas::elimina(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Deleting removes the offer row itself.
    return borraLocal(r, d, {"delete from ofertas_mm", "where oferta_mm_id=:id"});
}

bool FamiliaOfertas::reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Only the old lines are deleted, so the offer row keeps its id and is rewritten in place.
    return borraLocal(r, d, {"delete from ofertas_mm_det", "where oferta_mm_id=:id"});
}

void FamiliaOfertas::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido&) {
    r.aplicaDetalle("DET", 10261, "OFERTAS_MM_DET", "OFERTA_MM_ID");
}

}  // namespace vx
