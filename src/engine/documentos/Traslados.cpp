/*
 * Sends and receives transfer documents. The pending query unions one select per source module
 * (IN, PV, VE), each joining the transfer to its source document so the source is named by kind or
 * concept and folio. envioTraslados plugs that query into the send description with a limit taken
 * from the client configuration. FamiliaTraslados finds the local copy by folio and deletes its
 * lines on replace. After storing new lines it records their fiscal folio usage.
 */
#include "engine/documentos/Traslados.h"

#include <array>

#include "core/Texto.h"
#include "db/ConfigCliente.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/DatosFiscales.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/RComps.h"
#include "link/TablaMemoria.h"

namespace vx {
namespace {

// A module a transfer document's source may belong to: how its source
// document is named (kind or concept, folio) and joined.
struct OrigenTraslado {
    const char* modulo;
    const char* clase;
    const char* folio;
    std::vector<std::string> uniones;
};

const std::array<OrigenTraslado, 3>& origenes() {
    static const std::array<OrigenTraslado, 3> k{{
        {"IN", "n.nombre", "i.folio",
         {"  left join doctos_in i on i.docto_in_id=d.docto_origen_id",
          "  left join conceptos_in n on n.concepto_in_id=i.concepto_in_id"}},
        {"PV", "p.tipo_docto", "p.folio", {"  left join doctos_pv p on p.docto_pv_id=d.docto_origen_id"}},
        {"VE", "p.tipo_docto", "p.folio", {"  left join doctos_ve p on p.docto_ve_id=d.docto_origen_id"}},
    }};
    return k;
}

// Each branch returns the queue row's fields, then the transfer with its source named through
// o.clase and o.folio as docto_origen_id_1 and _2; only queue rows of transfers that still exist,
// or deletions ('D'), pass.
std::string seleccionDeOrigen(const OrigenTraslado& o, const std::string& condiciones, bool conEliminados) {
    std::vector<std::string> l{
        "select xx.vexlor_orden, xx.d_nombre1, xx.d_nombre2, xx.d_id1, xx.d_id2, xx.d_id3, xx.d_id4, xx.d_tipo,"
        " xx.orb_origen,",
        "  d.docto_tr_id, d.folio, d.fecha, d.hora, d.clave_cliente, c.nombre cliente_id_1, c2.nombre dir_cli_id_1,",
        "  d4.nombre_consig dir_cli_id_2, le.nombre lugar_expedicion_id_1, d.clave_sis, " + std::string(o.clase) +
            " docto_origen_id_1, " + o.folio + " docto_origen_id_2, d.cancelado,",
        "  d.descripcion, d.forma_emitida, d.enviado, d.fecha_hora_envio, d.email_envio, d.cfdi_certificado,",
        "  d.usuario_creador, d.fecha_hora_creacion, d.usuario_aut_creacion, d.usuario_ult_modif,"
        " d.fecha_hora_ult_modif,",
        "  d.usuario_aut_modif, d.usuario_cancelacion, d.fecha_hora_cancelacion, d.usuario_aut_cancelacion,"
        " m.nombre moneda_id_1",
        "from orb_sync_id xx", "  left join doctos_tr d on d.docto_tr_id=xx.id"};
    l.insert(l.end(), o.uniones.begin(), o.uniones.end());
    l.insert(l.end(), {"  left join clientes c on c.cliente_id=d.cliente_id",
                       "  left join dirs_clientes d4 on d4.dir_cli_id=d.dir_cli_id",
                       "  left join clientes c2 on c2.cliente_id=d4.cliente_id",
                       "  left join monedas m on m.moneda_id=d.moneda_id",
                       "  left join lugares_expedicion le on le.lugar_expedicion_id=d.lugar_expedicion_id",
                       "where xx.tabla_id=" + std::to_string(kIdTraslados),
                       "  and (d.docto_tr_id is not null or xx.d_tipo='D')"});
    // A deleted document has no module left: it goes once, with the first one.
    const std::string modulo = std::string("d.clave_sis='") + o.modulo + "'";
    // A deleted transfer has no row and so a null clave_sis, which no module matches; admitting it
    // in exactly one branch sends it once instead of once per module.
    l.push_back(conEliminados ? "  and (" + modulo + " or d.docto_tr_id is null)" : "  and " + modulo);
    return uneLineas(l) + "\r\n" + condiciones;
}

}  // namespace

std::string consultaTrasladosPendientes(const std::string& condiciones, int limite) {
    std::string uniones;
    for (const OrigenTraslado& o : origenes())
        uniones += (uniones.empty() ? "" : "union all\r\n") + seleccionDeOrigen(o, condiciones, uniones.empty());
    // Example: a limite of 50 gives "select first 50 * from (...) t order by 1", ordered by
    // vexlor_orden; a limite of 0 or less returns every row.
    return (limite > 0 ? "select first " + std::to_string(limite) + " *" : std::string("select *")) +
           " from (\r\n" + uniones + ") t\r\norder by 1";
}

EnvioFamilia envioTraslados(TorbSQL& m) {
    EnvioFamilia f;
    f.idTabla = kIdTraslados;
    f.tablaMaestra = "DOCTOS_TR";
    f.llaveMaestra = "DOCTO_TR_ID";
    f.tituloEnvio = "Enviando: Traslados";
    f.estatusEnvio = "Enviando Traslados";
    f.consultaIdentidad = {"select clave_sis, folio", "from doctos_tr", "where docto_tr_id=:id"};
    f.nombreTipo = [](const std::string& modulo) { return "Traslado de " + modulo; };
    // Besides the DET lines, only the first of the fiscal queries from consultasFiscales is sent.
    f.detalles = {{"DET", m.getSQLdirecto("DOCTOS_TR_DET", "WHERE %%.DOCTO_TR_ID=:ID", "DOCTOS_TR", "DOCTO_TR_ID")},
                  consultasFiscales(m, "TR", "DOCTOS_TR").front()};
    f.limite = ConfigCliente().maximoInventarios;
    // The pending query is rebuilt for each branch from that branch's queue conditions.
    f.consultaPendientes = [](TorbSQL& t, int iSucursal, int limite) {
        return consultaTrasladosPendientes(t.condicionesCola(iSucursal, kIdTraslados), limite);
    };
    return f;
}

const TextosFamilia& FamiliaTraslados::textos() const {
    static const TextosFamilia t{"Recibiendo Traslados", "Recibiendo Traslados", "TR_E"};
    return t;
}

void FamiliaTraslados::identifica(RecepcionDocumentos&, DocumentoRecibido& d) {
    // The folio falls back to D_NOMBRE1, and the type is the module in CLAVE_SIS.
    d.folio = textoCampo(*d.maestro, "FOLIO");
    if (d.folio.empty()) d.folio = textoCampo(*d.maestro, "D_NOMBRE1");
    d.tipo = textoCampo(*d.maestro, "CLAVE_SIS");
    d.nombre = "Folio: " + d.folio;
    // A local copy is rewritten in place, so its fiscal data stay with it.
    const CopiaLocal c = IdentidadDocumentos(m_).traslado(d.folio);
    d.idLocal = c.id;
    d.creacionLocal = c.creacion;
}

bool FamiliaTraslados::elimina(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Deleting removes the whole transfer, while replacing only removes its lines.
    return borraLocal(r, d, {"DELETE FROM doctos_tr", "WHERE docto_tr_id = :id"});
}

bool FamiliaTraslados::reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) {
    return borraLocal(r, d, {"DELETE FROM doctos_tr_det", "WHERE docto_tr_id = :id"});
}

void FamiliaTraslados::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) {
    r.aplicaDetalle("DET", 10271, "DOCTOS_TR_DET", "DOCTO_TR_ID");
    // Fiscal usage is stored only when the lines were stored without error, and its result becomes
    // the error flag.
    if (m_.sinError)
        m_.sinError = DatosFiscales(m_, r.sucursal()).guarda_USOS_FOLIOS_FISCALES("TR", d.idLocal, r.tabla("XML"));
}

}  // namespace vx
