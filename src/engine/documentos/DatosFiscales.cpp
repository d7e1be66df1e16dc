/*
 * Moves the fiscal data that travel with a document. consultasFiscales builds the XML and XMLSUST
 * queries on the sending side, and the DatosFiscales methods write those rows back on the
 * receiving side. guarda_USOS_FOLIOS_FISCALES replaces the document's folio usages and their
 * cancellations, guardaXMLSustituto replaces its repository links and substitute marks, and
 * Guarda_CFD_RECIBIDOS records one received invoice. A fiscal range or repository entry missing
 * locally is requested through SolicitaDatos before the row that needs it is written. If it still
 * cannot be found, the first two savers return false.
 */
#include "engine/documentos/DatosFiscales.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/aplicacion/ValoresFila.h"
#include "link/TablaMemoria.h"

namespace vx {

namespace {

std::string texto(TablaMemoria& t, std::size_t i) {
    return i < t.numCampos() && !t.campo(i).isNull() ? recorta(t.campo(i).asString()) : std::string();
}

// Null, closed or rowless tables count as empty, and each saver treats them as nothing to write.
bool vacia(TablaMemoria* t) { return !t || !t->activa() || t->numFilas() == 0; }

std::string literal(const std::string& s) { return "'" + s + "'"; }

}  // namespace

std::vector<ConsultaDetalle> consultasFiscales(TorbSQL& m, const std::string& sistema, const std::string& tabla) {
    std::vector<ConsultaDetalle> d;
    // Columns by position: 0 is the usage id, 1 to 3 are the range's series and first and last
    // folio, 4 to 9 are the usage, and 10 to 13 are its cancellation (null when not cancelled).
    // Ordering by usage id keeps each usage's rows together, which guarda_USOS_FOLIOS_FISCALES
    // needs in order to insert every usage once.
    d.push_back({"XML", uneLineas({"select u.uso_folio_id, f.serie folios_fiscales_id_1, f.folio_ini folios_fiscales_id_2,"
                                   " f.folio_fin folios_fiscales_id_3,",
                                   "  u.folio, u.fecha, u.xml, u.prov_cert, u.fecha_hora_timbrado, u.uuid,",
                                   "  c.fecha_cancelacion, c.prov_cancelacion, c.fecha_hora_cancelacion_cfdi, c.xml_acuse",
                                   "from usos_folios_fiscales u",
                                   "  left join folios_fiscales f on f.folios_fiscales_id=u.folios_fiscales_id",
                                   "  left join usos_folios_fiscales_cancelados c on c.uso_folio_id=u.uso_folio_id",
                                   "where u.sistema=" + literal(sistema), "  and u.docto_id=:id", "order by 1"})});
    // Without DATOS_ADICIONALES.CLAVE, only XML is sent.
    if (!m.ExisteCampo("DATOS_ADICIONALES", "CLAVE")) return d;
    // Type 1 rows are repository entries attached to the document through datos_adicionales. Type
    // 2 rows, added only when the database tracks substitutes, give the entry that the document's
    // own CFDI points to as its substitute, together with that entry's es_sustituto mark.
    std::string s = uneLineas({"select 1 as tipo,r.uuid,'N' as es_sustituto, d.tipo_reg", "from datos_adicionales d",
                               "  join repositorio_cfdi r on r.cfdi_id=d.clave", "where d.nom_tabla=" + literal(tabla),
                               "  and d.elem_id=:id", "  and d.tipo_reg='1'"});
    if (m.ExisteCampo("REPOSITORIO_CFDI", "CFDI_SUSTITUTO_ID"))
        s += "\r\n" + uneLineas({"union all", "SELECT 2,s.uuid, s.es_sustituto, 0", "FROM USOS_FOLIOS_FISCALES u",
                                  "  join repositorio_cfdi r on r.cfdi_id=u.cfdi_id",
                                  "  join repositorio_cfdi s on s.cfdi_id=r.cfdi_sustituto_id",
                                  "WHERE u.DOCTO_ID = :id", "  and u.sistema=" + literal(sistema)});
    d.push_back({"XMLSUST", s});
    return d;
}

int DatosFiscales::rangoFolios(TablaMemoria& DD) {
    fb::Statement& q = sentencia(m_, {"SELECT folios_fiscales_id", "FROM folios_fiscales", "WHERE serie = :serie"});
    asignaCelda(q.param("serie"), DD.campo(1u));
    int id = primerId(q);
    if (id > 0) return id;
    m_.dato = {lineaDato(DD.campo(1u)), lineaDato(DD.campo(2u)), lineaDato(DD.campo(3u))};
    m_.SolicitaDatos(id, 1, iSucursal_, "FOLIOS_FISCALES", "  ", nullptr);
    if (id > 0) return id;
    return primerId(q);
}

// Same pattern for a repository entry by UUID, with the given column's cell sent as the request
// data.
int DatosFiscales::repositorio(const std::string& uuid, std::size_t columnaUuid, TablaMemoria& DD) {
    fb::Statement& q = sentencia(m_, {"SELECT cfdi_id", "FROM repositorio_cfdi", "WHERE uuid = :uuid"});
    q.param("uuid").setString(uuid);
    int id = primerId(q);
    if (id > 0) return id;
    m_.dato = {lineaDato(DD.campo(columnaUuid))};
    m_.SolicitaDatos(id, 0, iSucursal_, "REPOSITORIO_CFDI", "  ", nullptr);
    if (id > 0) return id;
    return primerId(q);
}

bool DatosFiscales::guarda_USOS_FOLIOS_FISCALES(const std::string& sistema, int doctoId, TablaMemoria* DD) {
    // Fewer than 14 columns or no rows is success with nothing written.
    if (vacia(DD) || DD->numCampos() < 14) return true;
    fb::Statement& ins = sentencia(
        m_, {"INSERT INTO usos_folios_fiscales",
             "(uso_folio_id, folios_fiscales_id, folio, fecha, sistema, docto_id, xml, prov_cert,",
             "  fecha_hora_timbrado, uuid, cfdi_id)",
             "VALUES (:uso_folio_id, :folios_fiscales_id, :folio, :fecha, :sistema, :docto_id, :xml, :prov_cert,",
             "  :fecha_hora_timbrado, :uuid, :cfdi_id)",
             "RETURNING uso_folio_id"});
    fb::Statement& can = sentencia(
        m_, {"INSERT INTO usos_folios_fiscales_cancelados",
             "(uso_folio_id, fecha_cancelacion, prov_cancelacion, fecha_hora_cancelacion_cfdi, xml_acuse)",
             "VALUES (:uso_folio_id, :fecha_cancelacion, :prov_cancelacion, :fecha_hora_cancelacion_cfdi, :xml_acuse)"});
    bool primero = true;
    int usoId = 0;
    std::string previo;
    for (DD->primero(); !DD->eof() && m_.fConectado; DD->siguiente()) {
        const std::string uso = texto(*DD, 0);
        // A new usage starts on the first row and whenever column 0 changes. Rows with usage ids
        // 7, 7, 9, for example, insert two usages, and every row may still add a cancellation.
        if (primero || uso != previo) {
            previo = uso;
            const std::string uuid = texto(*DD, 9);
            m_.Log("  CFDI [" + uuid + "]");
            const int rango = rangoFolios(*DD);
            if (rango <= 0) {
                m_.Log("  <> No fue posible encontrar el folio fiscal del XML, serie: [" + texto(*DD, 1) + "]");
                return false;
            }
            int cfdi = 0;
            // A usage without a UUID is written with no repository link; a UUID that cannot be
            // found fails the document.
            if (!uuid.empty() && (cfdi = repositorio(uuid, 9, *DD)) <= 0) {
                m_.Log("  <> (1) No fue posible encontrar el REPOSITORIO_CDFI [" + uuid + "]");
                return false;
            }
            // A fiscal folio another document already uses fails this one:
            // committing it without its fiscal data would lose them unseen.
            if (!insertaUso(ins, sistema, doctoId, *DD, rango, cfdi, primero, usoId)) return false;
        }
        // Skipped when the row has no cancellation date or the usage was not written; columns 10
        // to 13 are bound by position, i - 9, to parameters 1 to 4.
        if (DD->campo(10u).isNull() || usoId <= 0) continue;
        can.param("uso_folio_id").setInt(usoId);
        for (std::size_t i = 10; i <= 13; ++i) asignaCelda(can.param(i - 9), DD->campo(i));
        can.exec();
    }
    // Also reached when the connection drops mid-loop.
    return true;
}

// False: the fiscal folio is already used by another document.
bool DatosFiscales::insertaUso(fb::Statement& ins, const std::string& sistema, int doctoId, TablaMemoria& DD,
                               int rango, int cfdi, bool& primero, int& usoId) {
    // Before the first usage, every usage this system holds for the document is deleted, so a
    // document received again keeps only the usages sent; the flag stops later usages in the same
    // call from deleting earlier ones.
    if (primero) {
        fb::Statement& d = sentencia(m_, {"DELETE FROM usos_folios_fiscales", "WHERE sistema=:sis", "  and docto_id = :id"});
        d.param("sis").setString(sistema);
        d.param("id").setInt(doctoId);
        d.exec();
        primero = false;
    }
    ins.param("uso_folio_id").setInt(-1);
    ins.param("folios_fiscales_id").setInt(rango);
    asignaCelda(ins.param("folio"), DD.campo(4u));
    asignaCelda(ins.param("fecha"), DD.campo(5u));
    ins.param("sistema").setString(sistema);
    ins.param("docto_id").setInt(doctoId);
    asignaCelda(ins.param("xml"), DD.campo(6u));
    asignaCelda(ins.param("prov_cert"), DD.campo(7u));
    asignaCelda(ins.param("fecha_hora_timbrado"), DD.campo(8u));
    asignaCelda(ins.param("uuid"), DD.campo(9u));
    // With no repository entry, cfdi_id is stored as null.
    if (cfdi > 0) ins.param("cfdi_id").setInt(cfdi);
    else ins.param("cfdi_id").clear();
    try {
        ins.exec();
        usoId = ins.eof() ? 0 : ins.field(0u).asInt();
        ins.close();
    } catch (const fb::Error& e) {
        usoId = 0;
        // A usage that cannot be written (a lock, a conversion) fails the
        // document rather than leave it without its fiscal data.
        if (!e.tiene(fb::codigo::kExcepcion)) throw;
        // Among database exceptions, a duplicate-key one returns false; any other is logged and
        // the call goes on with usoId 0, so that usage gets no cancellation row.
        const std::string t = e.what();
        if (t.find("EX_LLAVE_DUPLICADA") != std::string::npos) {
            m_.Log("<> Ya existe otro documento fiscal con el mismo folio\r\n"
                   "   No se deben repetir los documentos fiscales de Ventas y Punto de Venta");
            return false;
        }
        m_.Log(TraduceError(t));
    }
    return true;
}

bool DatosFiscales::guardaXMLSustituto(const std::string& sistema, int doctoId, TablaMemoria* DD) {
    // Fewer than four columns or no rows: nothing to write.
    if (vacia(DD) || DD->numCampos() < 4) return true;
    const bool conSustituto = m_.ExisteCampo("REPOSITORIO_CFDI", "CFDI_SUSTITUTO_ID");
    // The last two characters of sistema, e.g. "DOCTOS_CP" gives "CP"; it is used as SISTEMA when
    // reading usages, while nom_tabla below takes sistema whole.
    const std::string modulo = sistema.size() >= 2 ? sistema.substr(sistema.size() - 2) : sistema;
    bool borrados = false;
    int propio = 0;
    for (DD->primero(); !DD->eof() && m_.fConectado; DD->siguiente()) {
        const std::string uuid = texto(*DD, 1);
        if (uuid.empty()) continue;
        // Each row's UUID is resolved, and requested if needed, before its type is checked, so an
        // entry that cannot be found fails the call even for a type 2 row on a database without
        // substitutes.
        const int cfdi = repositorio(uuid, 1, *DD);
        if (cfdi <= 0) {
            m_.Log("  <> (2) No fue posible encontrar el REPOSITORIO_CDFI [" + uuid + "]");
            return false;
        }
        const std::string tipo = texto(*DD, 0);
        if (tipo == "1") {
            // The document's rows are deleted once, with the tipo_reg of the first type 1 row;
            // then one row is inserted for each type 1 row, with the repository id as text in
            // clave.
            if (!borrados) {
                fb::Statement& d = sentencia(m_, {"DELETE FROM datos_adicionales", "WHERE nom_tabla = :nom_tb",
                                                  "  and elem_id = :ele_id", "  and tipo_reg = :tp_reg"});
                d.param("nom_tb").setString(sistema);
                d.param("ele_id").setInt(doctoId);
                asignaCelda(d.param("tp_reg"), DD->campo(3u));
                d.exec();
                borrados = true;
            }
            fb::Statement& i = sentencia(m_, {"INSERT INTO datos_adicionales",
                                              "(datos_adicionales_id, nom_tabla, elem_id, tipo_reg, clave)",
                                              "VALUES (-1, :nom_tb, :ele_id, :tp_reg, :cve)"});
            i.param("nom_tb").setString(sistema);
            i.param("ele_id").setInt(doctoId);
            asignaCelda(i.param("tp_reg"), DD->campo(3u));
            i.param("cve").setString(std::to_string(cfdi));
            i.exec();
        } else if (tipo == "2" && conSustituto) {
            if (propio <= 0) {
                // The document's own repository entry is looked up once, through the folio usages
                // recorded for it under the module key.
                fb::Statement& p = sentencia(m_, {"SELECT r.cfdi_id", "FROM USOS_FOLIOS_FISCALES u",
                                                  "  join repositorio_cfdi r on r.cfdi_id=u.cfdi_id",
                                                  "WHERE DOCTO_ID = :id", "  AND SISTEMA = :sis"});
                p.param("id").setInt(doctoId);
                p.param("sis").setString(modulo);
                propio = primerId(p);
            }
            fb::Statement& u = sentencia(m_, {"UPDATE repositorio_cfdi",
                                              "SET cfdi_sustituto_id = :cfd_sus_id, es_sustituto = :es_sus",
                                              "WHERE cfdi_id = :cfd_id"});
            // Points the document's own entry at the row's substitute and copies the row's
            // es_sustituto value onto it.
            u.param("cfd_sus_id").setInt(cfdi);
            asignaCelda(u.param("es_sus"), DD->campo(2u));
            u.param("cfd_id").setInt(propio);
            u.exec();
        }
    }
    return true;
}

void DatosFiscales::Guarda_CFD_RECIBIDOS(int doctoId, const std::string& sistema, TablaMemoria& mXML) {
    const int colXml = mXML.indiceCampo("XML"), colFecha = mXML.indiceCampo("FECHA"), colUuid = mXML.indiceCampo("UUID");
    // Only the first row is read; a missing XML column, an inactive table or no rows writes
    // nothing.
    if (colXml < 0 || !mXML.activa() || mXML.numFilas() == 0) return;
    mXML.primero();
    const std::string xml = texto(mXML, static_cast<std::size_t>(colXml));
    std::string uuid;
    if (colUuid >= 0) uuid = texto(mXML, static_cast<std::size_t>(colUuid));
    else if (const auto p = xml.find("UUID=\""); p != std::string::npos) uuid = xml.substr(p + 6, 36);
    // The repository link is used only when the rows carry a UUID column and the database has
    // REPOSITORIO_CFDI; if no entry is found, null is stored.
    const bool conRepositorio = colUuid >= 0 && m_.ExisteTabla("REPOSITORIO_CFDI");
    const int cfdi = conRepositorio && !uuid.empty() ? repositorio(uuid, static_cast<std::size_t>(colUuid), mXML) : 0;
    fb::Statement& previo = sentencia(m_, {"SELECT cfd_recibido_id", "FROM cfd_recibidos",
                                           "WHERE clave_sistema = :sis and docto_id = :id"});
    previo.param("sis").setString(sistema);
    previo.param("id").setInt(doctoId);
    const int existente = primerId(previo);
    fb::Statement& q = sentencia(
        m_, conRepositorio ? std::vector<std::string>{"UPDATE or INSERT INTO cfd_recibidos",
                                                      "(cfd_recibido_id,clave_sistema, docto_id, fecha, xml, cfdi_id)",
                                                      "VALUES (:id,:clave_sistema, :docto_id, :fecha, :xml, :cfdi_id)"}
                           : std::vector<std::string>{"UPDATE or INSERT INTO cfd_recibidos",
                                                      "(cfd_recibido_id,clave_sistema, docto_id, fecha, xml)",
                                                      "VALUES (:id,:clave_sistema, :docto_id, :fecha, :xml)"});
    // An existing record for this system and document lends its id, so UPDATE OR INSERT rewrites
    // it; otherwise -1 is passed.
    q.param("id").setInt(existente > 0 ? existente : -1);
    q.param("clave_sistema").setString(sistema);
    q.param("docto_id").setInt(doctoId);
    if (colFecha >= 0) asignaCelda(q.param("fecha"), mXML.campo(static_cast<std::size_t>(colFecha)));
    else q.param("fecha").clear();
    asignaCelda(q.param("xml"), mXML.campo(static_cast<std::size_t>(colXml)));
    if (conRepositorio) {
        if (cfdi > 0) q.param("cfdi_id").setInt(cfdi);
        else q.param("cfdi_id").clear();
    }
    q.exec();
}

}  // namespace vx
