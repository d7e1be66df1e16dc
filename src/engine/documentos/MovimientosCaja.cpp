/*
 * Describes how cash-register movements are sent and received. envioMovimientosCaja gives the
 * sender the master table and key, an identity query that joins the register for a readable name,
 * and the cashier and fund rows as detail queries. On receipt, identifica finds the local copy by
 * register and creation time. antesDelMaestro then deletes that copy, so the master is written as
 * a new row, and guardaDetalle writes the cashier and fund rows under it.
 */
#include "engine/documentos/MovimientosCaja.h"

#include "core/FechaHora.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/TablaMemoria.h"

namespace vx {

EnvioFamilia envioMovimientosCaja(TorbSQL& m) {
    EnvioFamilia f;
    f.idTabla = kIdMovimientosCaja;
    f.tablaMaestra = "MOVTOS_CAJAS";
    f.llaveMaestra = "MOVTO_CAJA_ID";
    f.tituloEnvio = "Enviando: Movimientos de caja";
    f.estatusEnvio = "Enviando Movimientos de caja";
    f.consultaIdentidad = {"select c.nombre, m.tipo_movto", "from movtos_cajas m", "  join cajas c on c.caja_id=m.caja_id",
                           "where m.movto_caja_id=:id"};
    f.nombreTipo = [](const std::string& caja) { return "Movimiento de la caja " + caja; };
    // The owner's key stays an id: the receiver sets its own.
    for (const auto& [nombre, tabla] : {std::pair{"CAJ", "MOVTOS_CAJAS_CAJEROS"}, std::pair{"FDO", "MOVTOS_CAJAS_FONDO"}})
        f.detalles.push_back({nombre, m.getSQLdirecto(tabla, "WHERE %%.MOVTO_CAJA_ID=:ID", "MOVTOS_CAJAS", "MOVTO_CAJA_ID")});
    f.limite = 0;
    return f;
}

const TextosFamilia& FamiliaMovimientosCaja::textos() const {
    static const TextosFamilia t{"Recibiendo Movimientos de caja", "Recibiendo:", "cajE:"};
    return t;
}

void FamiliaMovimientosCaja::identifica(RecepcionDocumentos&, DocumentoRecibido& d) {
    // The register read from CAJA_ID_1 serves both as the document's type and as the start of its
    // display name.
    d.tipo = textoCampo(*d.maestro, "CAJA_ID_1");
    const double creacion = numeroCampo(d, "FECHA_HORA_CREACION");
    const FechaCivil f = civilDeDiaNumero(creacion);
    // substr(0, 5) keeps the first five characters of the time text, which are hours and minutes
    // when it reads like '14:30:05'.
    d.nombre = d.tipo + " del " + textoFecha(f) + " " + textoHora(f).substr(0, 5);
    // The creation time is the movement's identity, compared to the tick.
    const CopiaLocal c = IdentidadDocumentos(m_).movtoCaja(d.tipo, creacion);
    d.idLocal = c.id;
    d.creacionLocal = c.creacion;
}

bool FamiliaMovimientosCaja::elimina(RecepcionDocumentos& r, DocumentoRecibido& d) {
    return borraLocal(r, d, {"delete from movtos_cajas", "where movto_caja_id=:id"});
}

// The local copy goes with its cashiers and funds; the movement arrives as a new one.
void FamiliaMovimientosCaja::antesDelMaestro(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // The result of elimina is not checked; setting idLocal to -1 records that no local copy is
    // left to update.
    elimina(r, d);
    d.idLocal = -1;
}

void FamiliaMovimientosCaja::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido&) {
    // Cashiers (CAJ) and funds (FDO) are written against MOVTO_CAJA_ID, with 10201 and 10202
    // passed through as each set's code.
    r.aplicaDetalle("CAJ", 10201, "MOVTOS_CAJAS_CAJEROS", "MOVTO_CAJA_ID");
    r.aplicaDetalle("FDO", 10202, "MOVTOS_CAJAS_FONDO", "MOVTO_CAJA_ID");
}

// Only fund rows count as the movement's lines; cashier rows are not counted.
std::size_t FamiliaMovimientosCaja::partidas(RecepcionDocumentos& r) { return r.filas("FDO"); }

}  // namespace vx
