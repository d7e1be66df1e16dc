/*
 * Sends and receives physical inventory counts and, when a count arrives marked "R", applies it by
 * writing its adjustment documents here. envioINFis describes what is sent, and EnviaCostosTomaInv
 * answers the origin-cost request. The receive skeleton drives FamiliaINFis: prepara reads the
 * costing method, and identifica finds the local count by folio and records whether it is applied,
 * cancelled and linked to adjustments. antesDelMaestro decides whether the changes are taken, and
 * reemplaza and guardaDetalle rewrite the lines and then link them or call aplicaAqui. The members
 * set by identifica and antesDelMaestro carry state into the later calls, so those calls must come
 * in that order for each document.
 */
#include "engine/documentos/TomasInventario.h"

#include <cmath>
#include <stdexcept>

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/Inventarios.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/RComps.h"
#include "link/Transport.h"

namespace vx {
namespace {

// Counted lines between progress lines.
constexpr int kLineasAvance = 350;

// Rounds half away from zero at `decimales` digits, e.g. 12.34567 with 4 gives round(123456.7) =
// 123457, then 12.3457.
double redondea(double v, int decimales) {
    const double f = std::pow(10.0, decimales);
    return std::round(v * f) / f;
}

std::string articulos(int n) { return "   " + std::to_string(n) + " artículos"; }

}  // namespace

EnvioFamilia envioINFis(TorbSQL&) {
    EnvioFamilia f;
    f.idTabla = 1013;
    f.tablaMaestra = "DOCTOS_INVFIS";
    f.llaveMaestra = "DOCTO_INVFIS_ID";
    f.tituloEnvio = "Enviando: Tomas de Inventario";
    f.estatusEnvio = "Enviando Tomas de Inventario";
    f.consultaIdentidad = {"select 'Toma de inventario', folio", "from doctos_invfis", "where docto_invfis_id=:id"};
    f.nombreTipo = [](const std::string& tipo) { return tipo; };
    // DET carries the count's lines with the article name; DIS carries the discrete breakdowns of
    // every line of the count, found through the parent lines' ids.
    f.detalles = {
        {"DET", uneLineas({"SELECT d.docto_invfis_det_id, d.docto_invfis_id, d.clave_articulo, a.nombre articulo_id_1,",
                           "  d.unidades", "FROM doctos_invfis_det d", "  join articulos a on a.articulo_id=d.articulo_id",
                           "WHERE d.docto_invfis_id=:ID", "ORDER BY d.docto_invfis_det_id"})},
        {"DIS", uneLineas({"SELECT p.desglose_discreto_invfis_id, p.docto_invfis_det_id, a.nombre art_discreto_id_1,",
                           "  s.clave art_discreto_id_2, p.unidades", "FROM desglose_en_discretos_invfis p",
                           "  join articulos_discretos s on s.art_discreto_id=p.art_discreto_id",
                           "  join articulos a on a.articulo_id=s.articulo_id",
                           "WHERE p.docto_invfis_det_id in (select docto_invfis_det_id from doctos_invfis_det",
                           "  where docto_invfis_id=:ID)"})},
    };
    return f;
}

void EnviaCostosTomaInv(TorbSQL& m, int ID) {
    // Without a transport there is nothing to answer to, and the function returns without sending.
    if (!m.eTsp) return;
    m.TStart();
    // Two datasets in this order: the lines joined through their entry detail id, then through
    // their exit detail id; costosOrigen reads at most two.
    for (const char* linea : {"  JOIN doctos_in_det d on d.docto_in_det_id=m.docto_in_det_id_ent",
                              "  JOIN doctos_in_det d on d.docto_in_det_id=m.docto_in_det_id_sal"}) {
        auto q = m.creaQueryTemporal(false, "qCostosToma");
        q->setSQL({"SELECT a.nombre, d.unidades, d.costo_unitario", "FROM doctos_invfis_det m", linea,
                   "  JOIN articulos a on a.articulo_id=d.articulo_id", "WHERE m.docto_invfis_id=:id"});
        q->param("id").setInt(ID);
        m.eTsp->OpenQuery(*q, true);
        m.eTsp->enviaQuery(q.get(), 0, 0, false);
    }
}

void AplicaLigasInvFisDet(TorbSQL& m, int invfisId, int ient, int isal) {
    // For each side with a positive adjustment document id, each count line is set to the first
    // adjustment line of the same article; the exists guard keeps lines with no matching article
    // from being set to null.
    for (const auto& [columna, idIn] : {std::pair{"docto_in_det_id_ent", ient}, std::pair{"docto_in_det_id_sal", isal}}) {
        if (idIn <= 0) continue;
        const std::string linea = "   where d.docto_in_id=:in_id and d.articulo_id=f.articulo_id";
        fb::Statement& q = sentencia(m, {"update doctos_invfis_det f", std::string("set ") + columna + "=",
                                         "  (select first 1 d.docto_in_det_id", "   from doctos_in_det d", linea + ")",
                                         "where docto_invfis_id=:fis_id",
                                         "  and exists (select 1 from doctos_in_det d" + linea + ")"});
        q.param("in_id").setInt(idIn);
        q.param("fis_id").setInt(invfisId);
        q.exec();
    }
}

// The folio returned is the concept's current one and the stored one is advanced with
// SiguienteFolio, so each successful call consumes a folio; a missing concept throws before
// anything is written.
int ConceptoIN_interno(TorbSQL& m, const std::string& idInterno, std::string& sigFolio) {
    fb::Statement& q = sentencia(m, {"SELECT concepto_in_id, folio_autom, sig_folio", "FROM conceptos_in", "WHERE id_interno = :id"});
    q.param("id").setString(idInterno);
    q.exec();
    if (q.eof()) {
        q.close();
        throw std::runtime_error("<> No se puede generar el documento para aplicar la Toma de Inventarios porque no hay "
                                 "un concepto de Toma de Inventarios.");
    }
    const int id = q.field(0u).asInt();
    const bool automaticos = recorta(q.field(1u).asString()) == "S";
    sigFolio = recorta(q.field(2u).asString());
    q.close();
    // This check comes after the read, so `sigFolio` is already filled when it throws, and the
    // folio is not advanced.
    if (!automaticos)
        throw std::runtime_error("<> No se puede generar el documento para aplicar la Toma de Inventarios porque el "
                                 "concepto no tiene folios automáticos.");
    fb::Statement& u = sentencia(m, {"UPDATE conceptos_in", "SET sig_folio = :sig_folio", "WHERE concepto_in_id = :con_id"});
    u.param("sig_folio").setString(SiguienteFolio(sigFolio));
    u.param("con_id").setInt(id);
    u.exec();
    return id;
}

// ---- receiving ------------------------------------------------------------------------------

const TextosFamilia& FamiliaINFis::textos() const {
    static const TextosFamilia t{"Recibiendo Tomas de Inventario", "Recibiendo: Tomas de Inventario", "<> infE:"};
    return t;
}

std::vector<SubTablaRecibida> FamiliaINFis::subtablas() const { return {{"DET", 2}, {"DIS", 0}}; }

void FamiliaINFis::prepara(RecepcionDocumentos& r) {
    // METODO_COSTEO sits under the top-level PreferenciasEmpresa registry node; when it is absent
    // the method stays empty and aplicaAqui later refuses to apply.
    fb::Statement& q = r.sentencia({"select r.valor", "from registry r", "  join registry p on p.elemento_id=r.padre_id",
                                    "where p.padre_id=0", "  and p.nombre='PreferenciasEmpresa'",
                                    "  and r.nombre='METODO_COSTEO'"});
    q.exec();
    metodoCosteo_ = q.eof() ? std::string() : recorta(q.field(0u).asString());
    q.close();
}

void FamiliaINFis::identifica(RecepcionDocumentos& r, DocumentoRecibido& d) {
    TablaMemoria& M = *d.maestro;
    d.tipo = "Toma";
    d.folio = textoCampo(M, "FOLIO");
    if (d.folio.empty()) d.folio = textoCampo(M, "D_NOMBRE1");
    d.nombre = "Folio: " + FolioVisible(d.folio);
    d.canceladoEntrante = textoCampo(M, "CANCELADO") == "S";
    // The local count is matched by folio, not by id; when none is found idLocal is -1 and every
    // local flag and adjustment id falls back to false or 0.
    fb::Statement& q = r.sentencia({"SELECT docto_invfis_id, cancelado, aplicado, fecha_hora_creacion,",
                                    "  docto_in_id_ent, docto_in_id_sal", "FROM doctos_invfis", "WHERE folio = :folio"});
    q.param("folio").setString(d.folio);
    q.exec();
    const bool existe = !q.eof() && q.field(0u).asInt() > 0;
    d.idLocal = existe ? q.field(0u).asInt() : -1;
    d.canceladoLocal = existe && recorta(q.field(1u).asString()) == "S";
    aplicadoLocal_ = existe && recorta(q.field(2u).asString()) == "S";
    d.creacionLocal = existe && !q.field(3u).isNull() ? q.field(3u).asDouble() : 0;
    entradaLocal_ = existe && !q.field(4u).isNull() ? q.field(4u).asInt() : 0;
    salidaLocal_ = existe && !q.field(5u).isNull() ? q.field(5u).asInt() : 0;
    q.close();
}

bool FamiliaINFis::elimina(RecepcionDocumentos& r, DocumentoRecibido& d) {
    m_.Log("  Eliminando: " + FolioVisible(d.folio));
    // Without a local copy nothing is deleted; only the count's lines are removed here, and the
    // master row is left to the caller.
    if (d.idLocal <= 0) return true;
    fb::Statement& q = r.sentencia({"DELETE FROM doctos_invfis_det", "WHERE docto_invfis_id = :id"});
    q.param("id").setInt(d.idLocal);
    q.exec();
    return true;
}

// The count's references to adjustment documents are this database's own:
// the sender's ids never land here.
void FamiliaINFis::fijaLocal(DocumentoRecibido& d, const char* campo, int valor) {
    // Skips when the incoming master lacks the column; a value of 0 or less clears the field, so
    // the sender's ids never remain.
    if (d.maestro->indiceCampo(campo) < 0) return;
    d.maestro->edita();
    if (valor > 0) d.maestro->campo(campo).setInt64(valor);
    else d.maestro->campo(campo).clear();
    d.maestro->graba();
}

void FamiliaINFis::antesDelMaestro(RecepcionDocumentos&, DocumentoRecibido& d) {
    // An applied or cancelled local count resolves the document without writing anything.
    if (aplicadoLocal_ || d.canceladoLocal) {
        m_.Log(aplicadoLocal_ ? "<> La toma de inventarios ya está aplicada, se ignoran los cambios"
                              : "<> La toma de inventarios está cancelada, se ignoran los cambios");
        d.resuelto = true;
        return;
    }
    // "R" is stored as "U" both in the document and in the master's D_TIPO, so the rest of the
    // receive treats it as a replacement.
    aplicarAqui_ = d.cambio == "R";
    if (aplicarAqui_) {
        // Stored as any replaced count, then applied.
        d.cambio = "U";
        d.maestro->edita();
        d.maestro->campo("D_TIPO").setTexto("U");
        d.maestro->graba();
    }
    // Only "U" (which includes "R") and "E" go on; any other change is resolved here with nothing
    // written.
    if (d.cambio != "U" && d.cambio != "E") {
        d.resuelto = true;
        return;
    }
    // An incoming cancelled count is never applied: aplicadoEntrante_ stays false and APLICADO is
    // stored as "N".
    aplicadoEntrante_ = textoCampo(*d.maestro, "APLICADO") == "S" && !d.canceladoEntrante;
    if (d.canceladoEntrante && d.maestro->indiceCampo("APLICADO") >= 0) {
        d.maestro->edita();
        d.maestro->campo("APLICADO").setTexto("N");
        d.maestro->graba();
    }
    // The local adjustment ids read by identifica overwrite the incoming ones, so the links this
    // database made survive the replace.
    fijaLocal(d, "DOCTO_IN_ID_ENT", entradaLocal_);
    fijaLocal(d, "DOCTO_IN_ID_SAL", salidaLocal_);
}

bool FamiliaINFis::reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (d.idLocal <= 0) return true;
    try {
        fb::Statement& q = r.sentencia({"DELETE FROM doctos_invfis_det", "WHERE docto_invfis_id = :id"});
        q.param("id").setInt(d.idLocal);
        q.exec();
        return true;
    } catch (const fb::Error& e) {
        // Only a foreign-key violation becomes "ignore the changes" with false; any other database
        // error propagates.
        if (!e.tiene(fb::codigo::kLlaveForanea)) throw;
        m_.Log(" <> No se reemplaza el documento porque tiene referencias a otros datos");
        m_.Log(" <> Se ignoran los cambios");
        return false;
    }
}

void FamiliaINFis::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // DIS is stored after DET because its rows hang from DET's key.
    r.aplicaDetalle("DET", 10131, "DOCTOS_INVFIS_DET", "DOCTO_INVFIS_ID");
    r.aplicaDetalle("DIS", 10133, "DESGLOSE_EN_DISCRETOS_INVFIS", "DOCTO_INVFIS_DET_ID", "DET");
    // Nothing more happens unless the lines were stored without error and the incoming count is
    // applied. A count that came as "R" is applied here; otherwise the existing local adjustments
    // are linked to the new lines.
    if (!m_.sinError || !aplicadoEntrante_) return;
    if (aplicarAqui_) aplicaAqui(r, d);
    else AplicaLigasInvFisDet(m_, d.idLocal, entradaLocal_, salidaLocal_);
}

// The origin's unit costs by article name, asked with "TINV_CTO".
std::map<std::string, double> FamiliaINFis::costosOrigen(const DocumentoRecibido& d) {
    std::map<std::string, double> costos;
    // Up to two datasets are read while the connection lasts, and a dataset with fewer than three
    // columns is skipped. Null costs are skipped. emplace keeps the first cost for a name, so an
    // entry-line cost wins over an exit-line cost for the same article.
    std::vector<std::string> prm{std::to_string(d.idRemoto)};
    m_.eTsp->enviaStr("TINV_CTO", prm);
    for (int conjunto = 0; conjunto < 2 && m_.eTsp->fConectado; ++conjunto) {
        TablaMemoria cto("CTO");
        m_.eTsp->recibeDataSet(cto, true, false);
        if (!cto.activa() || cto.numCampos() < 3) continue;
        for (cto.primero(); !cto.eof(); cto.siguiente())
            if (!cto.campo(2u).isNull()) costos.emplace(recorta(cto.campo(0u).asString()), cto.campo(2u).asDouble());
    }
    // A connection lost during the exchange fails the document.
    m_.sinError = m_.sinError && m_.eTsp->fConectado;
    return costos;
}

void FamiliaINFis::aplicaAqui(RecepcionDocumentos& r, DocumentoRecibido& d) {
    m_.Log("  Aplicando la toma de inventario");
    const auto costos = costosOrigen(d);
    // An existing entry adjustment returns silently, while an existing exit adjustment logs that
    // the count is already applied; either way no new adjustments are made.
    if (!m_.sinError || entradaLocal_ > 0) return;
    if (salidaLocal_ > 0) {
        m_.Log(" <> La toma de inventarios ya está aplicada.");
        return;
    }
    // Without a costing method the adjustment lines cannot be written, so the document fails.
    if (metodoCosteo_.empty()) {
        m_.Log("  <> No se puede aplicar la toma de Inventarios porque no está definido el método de costo en Inventarios.");
        m_.sinError = false;
        return;
    }
    fb::Statement& lineas = r.sentencia(
        {"select docto_invfis_det_id, m.almacen_id, d.articulo_id, m.fecha,", "  d.clave_articulo, folio, a.nombre, a.costo_ultima_compra, ",
         "  d.unidades-(select EXISTENCIA from EXIVAL_ART(d.articulo_id,m.almacen_id,m.fecha,'N')) ajuste",
         "from doctos_invfis_det d", "  join doctos_invfis m on m.docto_invfis_id=d.docto_invfis_id",
         "  join articulos a on a.articulo_id=d.articulo_id", "where d.docto_invfis_id=:id", "order by docto_invfis_det_id"});
    lineas.param("id").setInt(d.idLocal);
    fb::Statement& nuevoId = r.sentencia({"select gen_id(id_doctos, 1) from rdb$database"});
    fb::Statement& inserta = r.sentencia(
        {"INSERT INTO doctos_in_det", "(docto_in_det_id, docto_in_id, almacen_id, concepto_in_id, clave_articulo, articulo_id,",
         "  tipo_movto, unidades, costo_unitario, costo_total, metodo_costeo, cancelado, aplicado, rol, fecha)",
         "VALUES (:docto_in_det_id, :docto_in_id, :almacen_id, :concepto_in_id, :clave_articulo, :articulo_id,",
         "  :tipo_movto, :unidades, :costo_unitario, :costo_total, :metodo_costeo, 'N', 'N', 'N', current_date)"});
    fb::Statement& liga = r.sentencia({"UPDATE doctos_invfis_det",
                                       "SET docto_in_det_id_ent = :docto_in_det_id_ent, docto_in_det_id_sal = :docto_in_det_id_sal",
                                       "WHERE docto_invfis_det_id = :docto_invfis_det_id"});
    Ajuste entrada, salida;
    int concepto = 0, n = 0;
    std::string folioConcepto;
    for (lineas.exec(); !lineas.eof(); lineas.next()) {
        const double ajuste = lineas.field(8u).isNull() ? 0 : lineas.field(8u).asDouble();
        const bool esEntrada = ajuste > 0;
        Ajuste& doc = esEntrada ? entrada : salida;
        const int almacen = lineas.field(1u).asInt();
        // Each header is made at the first line of its kind, takes its warehouse from that line
        // and consumes a folio of the "F" concept.
        if (doc.id == 0) {
            concepto = ConceptoIN_interno(m_, "F", folioConcepto);
            doc.id = primerId(nuevoId);
            fb::Statement& cab = r.sentencia(
                {"INSERT INTO doctos_in", "(docto_in_id, almacen_id, concepto_in_id, folio, naturaleza_concepto,",
                 "  fecha, cancelado, aplicado, descripcion, sistema_origen, usuario_creador)",
                 "VALUES (:docto_in_id, :almacen_id, :concepto_in_id, :folio, :naturaleza_concepto,",
                 "  current_date, :cancelado, :aplicado, :descripcion, :sistema_origen, :usuario_creador)"});
            cab.param("docto_in_id").setInt(doc.id);
            cab.param("almacen_id").setInt(almacen);
            cab.param("concepto_in_id").setInt(concepto);
            cab.param("folio").setString(folioConcepto);
            cab.param("naturaleza_concepto").setString(esEntrada ? "E" : "S");
            cab.param("cancelado").setString("N");
            cab.param("aplicado").setString("N");
            cab.param("descripcion").setString("Creado por Vexlor\r\nDe la toma de inventarios: " + d.folio);
            cab.param("sistema_origen").setString("IF");
            cab.param("usuario_creador").setString("VEXLOR");
            cab.exec();
            doc.concepto = concepto;
        }
        const std::string nombre = recorta(lineas.field(6u).asString());
        const auto costo = costos.find(nombre);
        // Example: an ajuste of -2.5 with a unit cost of 12.3 gives 2.5 units and a costo_total of
        // 30.75.
        const double unidades = redondea(std::fabs(ajuste), 4);
        // The unit cost is the origin's cost for the article name, else the article's last
        // purchase cost, else 0.
        const double unitario = costo != costos.end() ? costo->second
                                : lineas.field(7u).isNull() ? 0 : lineas.field(7u).asDouble();
        const int linea = primerId(nuevoId);
        inserta.param("docto_in_det_id").setInt(linea);
        inserta.param("docto_in_id").setInt(doc.id);
        inserta.param("almacen_id").setInt(almacen);
        inserta.param("concepto_in_id").setInt(doc.concepto);
        inserta.param("clave_articulo").setString(recorta(lineas.field(4u).asString()));
        inserta.param("articulo_id").setInt(lineas.field(2u).asInt());
        inserta.param("tipo_movto").setString(esEntrada ? "E" : "S");
        inserta.param("unidades").setDouble(unidades);
        inserta.param("costo_unitario").setDouble(unitario);
        inserta.param("costo_total").setDouble(redondea(unitario * unidades, 2));
        inserta.param("metodo_costeo").setString(metodoCosteo_);
        inserta.exec();
        // Each count line links to one side only, and the other side is cleared.
        if (esEntrada) {
            liga.param("docto_in_det_id_ent").setInt(linea);
            liga.param("docto_in_det_id_sal").clear();
        } else {
            liga.param("docto_in_det_id_ent").clear();
            liga.param("docto_in_det_id_sal").setInt(linea);
        }
        liga.param("docto_invfis_det_id").setInt(lineas.field(0u).asInt());
        liga.exec();
        // A progress line is logged every 350 lines, and the final count is always logged after
        // the loop.
        if (++n % kLineasAvance == 0) m_.Log(articulos(n));
    }
    lineas.close();
    m_.Log(articulos(n));
    // The count now names its adjustments: a second "R" leaves it alone.
    fb::Statement& cuenta = r.sentencia({"UPDATE doctos_invfis", "SET docto_in_id_ent = :ent, docto_in_id_sal = :sal",
                                         "WHERE docto_invfis_id = :id"});
    // An adjustment that was never created (id 0) is stored as null.
    for (const auto& [param, doc] : {std::pair{"ent", entrada.id}, std::pair{"sal", salida.id}}) {
        if (doc > 0) cuenta.param(param).setInt(doc);
        else cuenta.param(param).clear();
    }
    cuenta.param("id").setInt(d.idLocal);
    cuenta.exec();
    fb::Statement& aplica = r.sentencia({"UPDATE doctos_in", "SET aplicado = 'S'", "WHERE docto_in_id = :id"});
    // The adjustments are marked applied only after the count is linked, and only while there is
    // no error; any error that reaches the handler is logged in translated form.
    for (const int doc : {entrada.id, salida.id}) {
        if (doc <= 0 || !m_.sinError) continue;
        aplica.param("id").setInt(doc);
        r.aplicaEnHilo("    Aplicando el documento de inventarios - ", kEsperaInventarios, [&aplica] { aplica.exec(); },
                       [&](const std::exception& e) { m_.Log("  <> " + TraduceError(e.what())); });
    }
}

std::size_t FamiliaINFis::partidas(RecepcionDocumentos& r) {
    // The number of received DET rows, or 0 when that table is missing or inactive.
    const TRTabla* det = r.tabla("DET");
    return det && det->activa() ? det->numFilas() : 0;
}

}  // namespace vx
