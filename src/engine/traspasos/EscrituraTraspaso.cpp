/*
 * Writes the parts of a received transfer into this database with reused prepared statements,
 * reading each received dataset by fixed column positions and looking up local ids by name.
 * Missing articles, cost centres and customs entries are requested from the peer through
 * SolicitaDatos before an error is raised. Lines, kit components and requisition links are deleted
 * and rewritten, so a repeated copy replaces the earlier one instead of adding to it. The
 * breakdown of lots and serials is upserted by desglose id.
 */
#include "engine/traspasos/EscrituraTraspaso.h"

#include <cmath>

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "engine/documentos/Consultas.h"
#include "engine/traspasos/CamposRecibidos.h"
#include "link/RComps.h"

namespace vx::traspasos {
namespace {

// Rounds to four decimals, e.g. 1.23456 → 12345.6 → 12346 → 1.2346.
double redondea4(double v) { return std::round(v * 10000.0) / 10000.0; }

// A received cell into a parameter; null when the table lacks the column.
void asigna(fb::Parametro& p, TablaMemoria& t, std::size_t columna) {
    // A column index past the received table's width binds NULL, so a sender with fewer columns
    // still writes.
    if (columna >= t.numCampos()) return p.clear();
    asignaCelda(p, t.campo(columna));
}

// Quantities are bound rounded to four decimals; a missing column or a null cell binds NULL.
void asignaCantidad(fb::Parametro& p, TablaMemoria& t, std::size_t columna) {
    if (columna >= t.numCampos() || t.campo(columna).isNull()) return p.clear();
    p.setDouble(redondea4(t.campo(columna).asDouble()));
}

// Empty for a missing column or a null cell, otherwise the cell's text passed through recorta.
std::string texto(TablaMemoria& t, std::size_t columna) {
    return columna >= t.numCampos() || t.campo(columna).isNull() ? std::string() : recorta(t.campo(columna).asString());
}

// Ids of 0 or below mean "none" and are stored as NULL.
void idOnulo(fb::Parametro& p, int id) {
    if (id > 0) p.setInt(id);
    else p.clear();
}

// The row's columns carried as they are, by their names at the sender.
const char* const kCarreados[] = {"fecha",           "observaciones", "f_alta",       "u_alta",    "f_modifica",
                                  "u_modifica",      "f_cancela",     "u_cancela",    "cons_trasp", "total_impuestos",
                                  "dscto_importe",   "tipo_dscto",    "dscto_pctje",  "f_entrada"};

}  // namespace

// Returns 0 for a missing column or a null cell without querying, even when `exigido`.
int EscrituraTraspaso::articulo(TablaMemoria& t, std::size_t columna, bool exigido) {
    if (columna >= t.numCampos() || t.campo(columna).isNull()) return 0;
    fb::Statement& q = sentencia(m_, {"SELECT articulo_id", "FROM articulos", "WHERE nombre = :nom"});
    const std::string nombre = t.campo(columna).asString();
    q.param("nom").setString(nombre);
    // primerId gives a value below 1 when no article has that name.
    int id = primerId(q);
    if (id < 1) {
        m_.dato = {lineaDato(t.campo(columna))};
        // The received cell goes in m_.dato for the request, and id is passed in. The error below
        // is raised only if id is still below 1 afterwards.
        m_.SolicitaDatos(id, 0, iSucursal_, "ARTICULOS", "  ", nullptr);
    }
    if (id < 1 && exigido) throw std::runtime_error("No fue posible encontrar el artículo: [" + nombre + "]");
    return id;
}

// Looks up by name. When it is missing, the master row's NOMBRE cell is what is requested from the
// peer.
int EscrituraTraspaso::centroCosto(TablaMemoria& maestro, const std::string& nombre) {
    if (nombre.empty()) return 0;
    fb::Statement& q = sentencia(m_, {"SELECT centro_costo_id", "FROM centros_costo", "WHERE nombre=:nombre"});
    q.param("nombre").setString(nombre);
    int id = primerId(q);
    if (id < 1) {
        m_.dato = {lineaDato(maestro.campo(static_cast<std::size_t>(maestro.indiceCampo("NOMBRE"))))};
        m_.SolicitaDatos(id, 0, iSucursal_, "CENTROS_COSTO", "  ", nullptr);
    }
    // Only a negative id raises here; 0 goes on and is stored as NULL through idOnulo.
    if (id < 0) throw std::runtime_error("No fue posible encontrar el centro de costo: [" + nombre + "]");
    return id;
}

// Each name in kCarreados is used as the column, the parameter and the received column's name.
void EscrituraTraspaso::maestro(TablaMemoria& recibido, const MaestroLocal& l) {
    std::string columnas, valores;
    // Both lists start with ", " so they append directly after docto_in_id and :doc_in.
    for (const char* c : kCarreados) {
        columnas += std::string(", ") + c;
        valores += std::string(", :") + c;
    }
    fb::Statement& q = sentencia(
        m_, {"UPDATE OR INSERT INTO orb_traspasos",
             "(orb_trasp_id, origen, destino, folio, folio_recepcion, tipo, estatus, tipo_docto, centro_costo_id,",
             " docto_in_id" + columnas + ")",
             "VALUES (:id, :origen, :destino, :folio, :folio_recepcion, :tipo, :estatus, :tipo_docto, :centro,",
             " :doc_in" + valores + ")",
             "MATCHING (orb_trasp_id)"});
    // MATCHING on orb_trasp_id updates the local copy under that id, or inserts it when absent.
    q.param("id").setInt(l.id);
    asignaPorNombre(q.param("origen"), recibido, "ORIGEN");
    asignaPorNombre(q.param("destino"), recibido, "DESTINO");
    q.param("folio").setString(l.folio);
    q.param("folio_recepcion").setString(l.folioRecepcion);
    q.param("tipo").setString(l.tipo);
    q.param("estatus").setString(l.estatus);
    q.param("tipo_docto").setString(l.tipoDocto);
    idOnulo(q.param("centro"), l.centroCosto);
    idOnulo(q.param("doc_in"), l.doctoIn);
    for (const char* c : kCarreados) asignaPorNombre(q.param(c), recibido, c);
    q.exec();
}

// Must run before lineas, which deletes the stored lines this reads.
void EscrituraTraspaso::conservaRecibidos(int id, TRTabla& det) {
    fb::Statement& q = sentencia(m_, {"SELECT d.recibido, a.nombre", "FROM orb_traspasos_det d",
                                      "  JOIN articulos a on a.articulo_id = d.articulo_id",
                                      "WHERE d.orb_trasp_id = :id"});
    q.param("id").setInt(id);
    // Only stored lines with a positive received quantity are carried over.
    for (q.exec(); !q.eof(); q.next()) {
        if (q.field(0u).isNull() || q.field(0u).asDouble() <= 0) continue;
        const std::string nombre = q.field(1u).asString();
        // Each stored quantity fills every received line with the same article name (column 0)
        // whose received column 2 is null; received values are never overwritten.
        for (det.primero(); !det.eof(); det.siguiente())
            if (det.numCampos() > 2 && det.campo(2u).isNull() && det.campo(0u).asString() == nombre) {
                det.edita();
                det.campo(2u).setDouble(q.field(0u).asDouble());
                det.graba();
            }
    }
    q.close();
}

// det columns: 0 article name, 1 quantity, 2 received, 3 cost, 4 line, 5 discount, 6 entry cost, 7
// article key, 8 notes, 9 customs entry key.
std::size_t EscrituraTraspaso::lineas(int id, TRTabla& det) {
    // All lines of the transfer are deleted first, so the received set replaces them entirely.
    fb::Statement& borra = sentencia(m_, {"DELETE FROM orb_traspasos_det", "WHERE orb_trasp_id=:id"});
    borra.param("id").setInt(id);
    borra.exec();
    fb::Statement& q = sentencia(
        m_, {"INSERT INTO orb_traspasos_det",
             "(orb_trasp_id, partida, articulo_id, cantidad, recibido, costo,pctje_dscto,costo_ent,clave_articulo,notas,"
             "pedimento_id)",
             "VALUES (:orb_trasp_id, :partida, :articulo_id, :cantidad, :recibido, :costo, :pctje_dscto,:costo_ent,"
             ":clave_articulo,:notas,:pedimento_id)"});
    std::size_t n = 0;
    // n counts every row inserted. An exception ends the loop and propagates to the caller's
    // transaction.
    for (det.primero(); !det.eof(); det.siguiente(), ++n) {
        q.param("orb_trasp_id").setInt(id);
        asigna(q.param("partida"), det, 4);
        // A missing article raises, which stops the whole transfer.
        q.param("articulo_id").setInt(articulo(det, 0, true));
        asignaCantidad(q.param("cantidad"), det, 1);
        asignaCantidad(q.param("recibido"), det, 2);
        asigna(q.param("costo"), det, 3);
        asigna(q.param("pctje_dscto"), det, 5);
        asigna(q.param("costo_ent"), det, 6);
        asigna(q.param("clave_articulo"), det, 7);
        asigna(q.param("notas"), det, 8);
        // Cleared on every row because the statement is reused, so a previous row's customs entry
        // does not carry over.
        q.param("pedimento_id").clear();
        // Column 9 holds the customs entry key. It is looked up, requested from the peer when
        // missing, and an error is raised if still not found.
        if (const std::string clave = texto(det, 9); !clave.empty()) {
            fb::Statement& p = sentencia(m_, {"SELECT pedimento_id", "FROM pedimentos", "WHERE clave = :clave"});
            p.param("clave").setString(clave);
            int pedimento = primerId(p);
            if (pedimento < 1) {
                m_.dato = {lineaDato(det.campo(9u))};
                m_.SolicitaDatos(pedimento, 0, iSucursal_, "PEDIMENTOS", "  ", nullptr);
            }
            if (pedimento < 1) throw std::runtime_error("No fue posible encontrar el pedimento.");
            q.param("pedimento_id").setInt(pedimento);
        }
        q.exec();
    }
    return n;
}

// dis columns: 0 line, 1 article name, 2 units, 3 confirmed, 4 key, 5 type, 6 date, 7 kit article
// name, 8 kit line.
void EscrituraTraspaso::discretos(int id, TRTabla& dis) {
    // The left join returns the article even when no discrete item with that key exists yet; then
    // the second field is null.
    fb::Statement& busca = sentencia(m_, {"SELECT a.articulo_id, art_discreto_id", "FROM articulos a",
                                          "  left join articulos_discretos d on d.articulo_id=a.articulo_id and "
                                          "d.clave=:clave",
                                          "WHERE a.nombre=:nom"});
    // Finds the breakdown row already kept for this transfer, line and discrete item, so it is
    // updated instead of duplicated.
    fb::Statement& existente = sentencia(m_, {"SELECT desglose_trasp_id", "FROM orb_trasp_discretos t",
                                              "WHERE orb_trasp_id = :orb_trasp_id and partida = :partida",
                                              "  and art_discreto_id=:art"});
    // A discrete item unknown here is created with a new id from id_catalogos, taken from
    // RETURNING.
    fb::Statement& nuevoDiscreto =
        sentencia(m_, {"INSERT INTO articulos_discretos", "(art_discreto_id, clave, articulo_id, tipo, fecha)",
                       "VALUES (gen_id(id_catalogos, 1), :clave, :articulo_id, :tipo, :fecha)",
                       "RETURNING art_discreto_id"});
    fb::Statement& escribe = sentencia(
        m_, {"UPDATE or INSERT INTO orb_trasp_discretos",
             "(desglose_trasp_id, orb_trasp_id, partida, art_discreto_id,",
             "  unidades, confirmados, clave, tipo, juego_id, partida_juego)",
             "VALUES (:desglose_trasp_id, :orb_trasp_id, :partida, :art_discreto_id,",
             "  :unidades, :confirmados, :clave, :tipo, :jgo_id, :ptdj)",
             "MATCHING (desglose_trasp_id)"});
    for (dis.primero(); !dis.eof(); dis.siguiente()) {
        asigna(busca.param("clave"), dis, 4);
        asigna(busca.param("nom"), dis, 1);
        busca.exec();
        // Each cursor is closed before the next statement runs, so busca can be reopened on the
        // next row.
        if (busca.eof()) {
            // An article neither side knows by that name: its breakdown cannot be kept.
            busca.close();
            m_.Log("  <> No existe el artículo del desglose: [" + texto(dis, 1) + "]");
            continue;
        }
        const int art = busca.field(0u).asInt();
        int discreto = busca.field(1u).isNull() ? 0 : busca.field(1u).asInt();
        busca.close();
        // A discrete item id below 1 means none with that key exists for the article.
        if (discreto < 1) {
            asigna(nuevoDiscreto.param("clave"), dis, 4);
            nuevoDiscreto.param("articulo_id").setInt(art);
            asigna(nuevoDiscreto.param("tipo"), dis, 5);
            asigna(nuevoDiscreto.param("fecha"), dis, 6);
            discreto = primerId(nuevoDiscreto);
        }
        existente.param("orb_trasp_id").setInt(id);
        asigna(existente.param("partida"), dis, 0);
        existente.param("art").setInt(discreto);
        int desglose = primerId(existente);
        // A new breakdown row takes its id from the id_doctos generator.
        if (desglose < 1) desglose = primerId(sentencia(m_, {"select gen_id(id_doctos, 1) from rdb$database"}));
        escribe.param("desglose_trasp_id").setInt(desglose);
        escribe.param("orb_trasp_id").setInt(id);
        asigna(escribe.param("partida"), dis, 0);
        escribe.param("art_discreto_id").setInt(discreto);
        asignaCantidad(escribe.param("unidades"), dis, 2);
        asignaCantidad(escribe.param("confirmados"), dis, 3);
        asigna(escribe.param("clave"), dis, 4);
        asigna(escribe.param("tipo"), dis, 5);
        // The kit article is optional: a missing one gives 0 and no error. It is stored as -1 when
        // there is no kit.
        const int juego = dis.numCampos() >= 8 && !dis.campo(7u).isNull() ? articulo(dis, 7, false) : 0;
        if (juego > 0) escribe.param("jgo_id").setInt(juego);
        else escribe.param("jgo_id").setInt(-1);
        asigna(escribe.param("ptdj"), dis, 8);
        escribe.exec();
    }
}

// jgo columns: 0 line, 1 kit article, 2 component article, 3 key, 4 units, 5 order, 6 cost. Both
// articles are required.
void EscrituraTraspaso::juegos(const TablaJuegos& destino, int id, TRTabla& jgo) {
    // Both names come from the fixed pair of the two kit tables.
    const std::string tabla = destino.tabla, llave = destino.llave;
    // The earlier components under this id are removed first, so the received set replaces them.
    fb::Statement& borra = sentencia(m_, {"delete from " + tabla, "where " + llave + "=:id"});
    borra.param("id").setInt(id);
    borra.exec();
    fb::Statement& q = sentencia(m_, {"INSERT INTO " + tabla,
                                      "(" + llave + ", partida, juego_id, articulo_id, clave, unidades, orden, costo)",
                                      "VALUES (:orb_tra_id, :par, :jue_id, :art_id, :cve, :und, :ord, :cos)"});
    for (jgo.primero(); !jgo.eof(); jgo.siguiente()) {
        q.param("orb_tra_id").setInt(id);
        asigna(q.param("par"), jgo, 0);
        q.param("jue_id").setInt(articulo(jgo, 1, true));
        q.param("art_id").setInt(articulo(jgo, 2, true));
        asigna(q.param("cve"), jgo, 3);
        asignaCantidad(q.param("und"), jgo, 4);
        asigna(q.param("ord"), jgo, 5);
        asigna(q.param("cos"), jgo, 6);
        q.exec();
    }
}

// Only the first row is used. cer columns: 0 xml, 1 uuid, 2 folio of the doctos_tr document, 3
// cancelled flag.
void EscrituraTraspaso::certificado(int id, TRTabla& cer) {
    cer.primero();
    // Skipped when there is no certificate row or the table DOCTOS_TR does not exist here.
    if (cer.eof() || !m_.ExisteTabla("DOCTOS_TR")) return;
    fb::Statement& doc = sentencia(m_, {"select docto_tr_id", "from doctos_tr", "where folio=:f"});
    asigna(doc.param("f"), cer, 2);
    const int docTr = primerId(doc);
    // Without a doctos_tr row matching that folio, no certificate is written.
    if (docTr < 1) return;
    fb::Statement& q = sentencia(m_, {"INSERT INTO vx_certificados",
                                      "(certificado_id, orb_trasp_id, xml, uuid, docto_tr_id, cancelado)",
                                      "VALUES (gen_id(gen_vx_certificados, 1), :orb_tra_id, :xml, :uui, :doc_tr_id, :can)"});
    q.param("orb_tra_id").setInt(id);
    asigna(q.param("xml"), cer, 0);
    asigna(q.param("uui"), cer, 1);
    q.param("doc_tr_id").setInt(docTr);
    asigna(q.param("can"), cer, 3);
    q.exec();
}

// req columns: 0 requisition folio, 2 link date.
void EscrituraTraspaso::ligasRequerimientos(int id, TRTabla& req) {
    fb::Statement& busca = sentencia(m_, {"select r.orb_req_id", "from orb_requerimientos r", "WHERE r.folio = :TR"});
    fb::Statement& borra =
        sentencia(m_, {"DELETE FROM orb_req_transp", "WHERE orb_trasp_id = :orb_trasp_id and orb_req_id = :orb_req_id"});
    fb::Statement& liga = sentencia(m_, {"INSERT INTO orb_req_transp", "(orb_req_id, orb_trasp_id,fecha)",
                                         "VALUES (:orb_req_id, :orb_trasp_id, :fecha)"});
    for (req.primero(); !req.eof(); req.siguiente()) {
        asigna(busca.param("TR"), req, 0);
        const int requerimiento = primerId(busca);
        // A requisition this database does not have: the link waits for it.
        if (requerimiento < 1) continue;
        // Deleting the pair before inserting it keeps a link received again from being stored
        // twice.
        borra.param("orb_trasp_id").setInt(id);
        borra.param("orb_req_id").setInt(requerimiento);
        borra.exec();
        liga.param("orb_req_id").setInt(requerimiento);
        liga.param("orb_trasp_id").setInt(id);
        asigna(liga.param("fecha"), req, 2);
        liga.exec();
    }
}

// `almacenDestino` 0 skips the lots and serials and only cancels the document.
void EscrituraTraspaso::cancelaInventario(int id, int doctoIn, int almacenDestino) {
    if (almacenDestino != 0) {
        // Only discrete items of this transfer with positive stock are taken out.
        fb::Statement& dis = sentencia(m_, {"SELECT t.art_discreto_id,d.existencia", "FROM orb_trasp_discretos t",
                                            "  JOIN exis_discretos d on d.art_discreto_id = t.art_discreto_id",
                                            "WHERE orb_trasp_id = :orb_trasp_id", "  and d.existencia > 0"});
        fb::Statement& sale = sentencia(m_, {"EXECUTE PROCEDURE afecta_exis_discretos(:art,:alm,1,-1)"});
        dis.param("orb_trasp_id").setInt(id);
        std::vector<int> discretos;
        for (dis.exec(); !dis.eof(); dis.next()) discretos.push_back(dis.field(0u).asInt());
        // The ids are gathered and the cursor closed before the procedure changes stock, so the
        // changes do not run while the read cursor is open.
        dis.close();
        for (const int d : discretos) {
            sale.param("art").setInt(d);
            sale.param("alm").setInt(almacenDestino);
            sale.exec();
        }
    }
    // The cancelado = 'N' condition makes this change the document only once. A second call
    // returns no row and ends at the check below.
    fb::Statement& q = sentencia(m_, {"UPDATE doctos_in", "SET cancelado = 'S'", "WHERE docto_in_id = :id and cancelado = 'N'",
                                      "RETURNING naturaleza_concepto, folio"});
    q.param("id").setInt(doctoIn);
    q.exec();
    // A change counts only when a row came back with a folio.
    const bool cambio = !q.eof() && !q.field(1u).isNull();
    const std::string naturaleza = cambio ? recorta(q.field(0u).asString()) : "", folio = cambio ? q.field(1u).asString() : "";
    q.close();
    if (!cambio) return;
    m_.Log(" -> Se canceló el traspaso de Microsip: (" + naturaleza + ") " + FolioVisible(folio));
    // The cancelled inventory document is queued under table 1012 with change type 'E'.
    fb::Statement& cola = sentencia(m_, {"insert into orb_sync_id", "(tabla_id,id,d_tipo)", "values(1012,:id,'E')"});
    cola.param("id").setInt(doctoIn);
    cola.exec();
}

}  // namespace vx::traspasos
