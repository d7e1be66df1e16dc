/*
 * Sends a document family over the link. enviaFamilia starts the transaction, registers the
 * family's detail queries, then opens and streams the master query: either every pending change up
 * to a limit, or one document by id with its companions. enviaRDetalle later answers a detail
 * request by rebinding each registered query to the requested id and streaming it. On the wire,
 * each sub-table is framed by "<go>" and its name, and the whole answer ends with "<fin>".
 */
#include "engine/documentos/EnvioDocumentos.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "link/Transport.h"

namespace vx {

// On the update transaction: read committed, so a document committed
// after the transaction started is seen whole.
void registraDetalles(TorbSQL& m, const std::vector<ConsultaDetalle>& detalles) {
    // listaRDet holds raw pointers taken from consultasRDet, so both lists are rebuilt together.
    m.listaRDet.clear();
    m.consultasRDet.clear();
    for (const auto& d : detalles) {
        m.consultasRDet.push_back(m.creaQueryTemporal(false, "qDet" + d.nombre));
        m.consultasRDet.back()->setSQL(d.sql);
        m.listaRDet.addUQ(d.nombre, m.consultasRDet.back().get());
    }
}

namespace {

// The master query of one document (and those that go with it): its row
// as the document's current state, whatever the queue holds.
std::string maestroDeUno(TorbSQL& m, const EnvioFamilia& f, const std::vector<int>& acompanantes) {
    std::string alias;
    const std::string sql = m.getSQLdoc(f.tablaMaestra, "FROM " + citaIdentificador(f.tablaMaestra), "", alias);
    // The WHERE check is case-insensitive, and its result picks "and" or "WHERE" for the key
    // condition. With companions {7, 9}, the condition becomes " in (:ID_DOCTO, 7, 9)".
    const bool conWhere = mayusculas(sql).find("WHERE ") != std::string::npos;
    std::string condicion = " = :ID_DOCTO";
    if (!acompanantes.empty()) {
        condicion = " in (:ID_DOCTO";
        for (const int id : acompanantes) condicion += ", " + std::to_string(id);
        condicion += ")";
    }
    return sql + "\r\n" + (conWhere ? "  and " : "WHERE ") + alias + "." + citaIdentificador(f.llaveMaestra) + condicion;
}

bool anunciaDocumento(TorbSQL& m, const EnvioFamilia& f, int ID) {
    auto q = m.creaQueryTemporal(false, "qDocEnvio");
    q->setSQL(f.consultaIdentidad);
    q->param("ID").setInt(ID);
    q->exec();
    // No row means the id is unknown; the caller logs that.
    if (q->eof()) return false;
    const std::string tipo = recorta(q->field(0u).asString()), folio = recorta(q->field(1u).asString());
    m.Log("  -> Enviando documento: " + f.nombreTipo(tipo) + " " + FolioVisible(folio));
    return true;
}

}  // namespace

void enviaFamilia(TorbSQL& m, const EnvioFamilia& f, int iSucursal, int ID, const std::vector<int>& acompanantes) {
    if (ID < 1) m.Log(f.tituloEnvio);
    estatus(m, f.estatusEnvio);
    m.TStart();
    registraDetalles(m, f.detalles);
    // Returns only after TStart and the registration, so the detail queries are in place even
    // without a transport.
    if (!m.eTsp) return;
    auto q = m.creaQueryTemporal(false, "qDocMaestro");
    const int limite = f.limite.value_or(m.maximoCatalogos);
    if (ID < 1) {
        q->setSQL(f.consultaPendientes ? f.consultaPendientes(m, iSucursal, limite)
                                       : m.getSQL(iSucursal, f.idTabla, f.tablaMaestra, limite));
    } else {
        // An unknown document goes as an empty dataset.
        if (!anunciaDocumento(m, f, ID)) m.Log("  <> No existe el documento solicitado: " + std::to_string(ID));
        q->setSQL(maestroDeUno(m, f, acompanantes));
        q->param("ID_DOCTO").setInt(ID);
    }
    m.eTsp->OpenQuery(*q, true);
    // A pending send passes the limit and anotaFilas' row callback; a single document passes limit
    // 0 and no callback.
    m.eTsp->enviaQuery(q.get(), 0, ID < 1 ? limite : 0, ID < 1,
                       ID < 1 ? m.anotaFilas(f.idTabla) : std::function<void(fb::Statement&)>());
}

void enviaRDetalle(TorbSQL& m, int ID, const std::string& folio, const std::string& tablas, const TListaUQ* lst) {
    if (!folio.empty()) m.Log("  " + folio);
    if (!m.eTsp) return;
    // paso records the stage reached (1 to 5), which goes into the error line.
    int paso = 1;
    try {
        m.TStart();
        const TListaUQ& lista = lst ? *lst : m.listaRDet;
        paso = 2;
        for (const auto& [nombre, q] : lista) {
            // tablas filters by substring; an empty list sends every sub-table.
            if (!tablas.empty() && tablas.find(nombre) == std::string::npos) continue;
            paso = 3;
            // Only a query with text is rebound. Every one of its parameters takes the id, and it
            // is reopened.
            if (q && q->tieneTexto()) {
                q->close();
                for (std::size_t i = 0; i < q->paramCount(); ++i) q->param(i).setInt(ID);
                m.eTsp->OpenQuery(*q, true);
            }
            paso = 4;
            m.eTsp->enviaStr("<go>");
            m.eTsp->enviaStr(nombre);
            m.eTsp->enviaQuery(q, 0, 0, false);
        }
        paso = 5;
        m.eTsp->enviaStr("<fin>");
    } catch (const std::exception& e) {
        m.Log(" envRErr (" + std::to_string(paso) + ")" + TraduceError(e.what()));
        m.fConectado = false;
        m.eTsp->cae();
    }
}

}  // namespace vx
