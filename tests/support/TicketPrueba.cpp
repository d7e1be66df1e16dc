/*
 * Writes point-of-sale tickets and sales documents for tests directly into the ERP tables of a
 * company, runs the ERP's own apply procedures on them, and reads sales documents back as text.
 * haceTicket and haceDocumentoVenta each open one write transaction. In it they ensure the
 * catalogue rows the document refers to, let EscritorTicket or EscritorVenta insert the header,
 * lines, taxes and links, apply the document and commit. Amounts stay in integer cents and are
 * formatted only when bound; IVA is 16% rounded to the cent.
 */
#include "support/TicketPrueba.h"

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <utility>
#include <variant>

#include "db/fb/Sentencia.h"
#include "support/Consultas.h"

namespace vx::pruebas {
namespace {

using Valor = std::variant<std::int64_t, std::string>;
using Parametros = std::initializer_list<std::pair<const char*, Valor>>;

// Every tax row below hard-codes 16 and the 'IVA 16%' tax, matching this rate.
constexpr std::int64_t kIvaPorCiento = 16;
constexpr const char* kFecha = "2024-03-01";
constexpr const char* kFechaHora = "2024-03-01 10:30:00";

// Runs a statement with the parameters it names bound (the others are left
// out, so one list serves a look-up and its insert); returns the first column
// of its first row (0 when it returns none).
std::int64_t ejecutaCon(fb::Transaction& t, const std::string& sql, Parametros parametros = {}) {
    // Integers are bound with setInt64 and strings with setString; amounts arrive as decimal text
    // from importe.
    fb::Statement q(t);
    q.setSQL(sql);
    for (const auto& [nombre, valor] : parametros) {
        auto* p = q.findParam(nombre);
        if (!p) continue;
        if (const auto* n = std::get_if<std::int64_t>(&valor))
            p->setInt64(*n);
        else
            p->setString(std::get<std::string>(valor));
    }
    q.exec();
    // An insert with returning yields the new key. A statement without a result row returns 0,
    // which asegura also reads as not found.
    return q.open() && !q.eof() ? q.field(0u).asInt64() : 0;
}

// Formats cents as a decimal with two places: 15050 gives "150.50", 7 gives "0.07" and -1505 gives
// "-15.05".
std::string importe(std::int64_t centavos) {
    const char* signo = centavos < 0 ? "-" : "";
    if (centavos < 0) centavos = -centavos;
    const auto resto = centavos % 100;
    return signo + std::to_string(centavos / 100) + (resto < 10 ? ".0" : ".") + std::to_string(resto);
}

// Rounds half up: 30100 cents gives (481600 + 50) / 100 = 4816, 3 cents gives 0 and 4 cents gives
// 1.
std::int64_t ivaDe(std::int64_t centavos) { return (centavos * kIvaPorCiento + 50) / 100; }

// The key of a catalogue row found by `busca`, inserted by `alta` when missing.
std::int64_t asegura(fb::Transaction& t, const std::string& busca, const std::string& alta, Parametros p) {
    // A key of 0 counts as missing. The insert adds nothing when its select finds no source rows,
    // and the second look-up then returns 0 for the caller to detect.
    if (const auto id = ejecutaCon(t, busca, p)) return id;
    ejecutaCon(t, alta, p);
    return ejecutaCon(t, busca, p);
}

// Serial tracking is 'S' only for lines with a serial. The last-purchase cost is half the price,
// so 15050 gives "75.25". The name alone finds the article, so a later line with another price
// reuses the first row.
std::int64_t aseguraArticulo(fb::Transaction& t, const LineaTicket& l) {
    return asegura(t, "select articulo_id from articulos where nombre = :n",
                   "insert into articulos (articulo_id, nombre, es_almacenable, seguimiento, unidad_venta,"
                   " costo_ultima_compra) values (-1, :n, 'S', :s, 'Pieza', :c)",
                   {{"n", l.articulo}, {"s", std::string(l.serie.empty() ? "N" : "S")},
                    {"c", importe(l.precioCentavos / 2)}});
}

// A serial is keyed by article and code, so the same code under two articles makes two rows.
std::int64_t aseguraSerie(fb::Transaction& t, std::int64_t articulo, const std::string& serie) {
    return asegura(t, "select art_discreto_id from articulos_discretos where articulo_id = :a and clave = :s",
                   "insert into articulos_discretos (art_discreto_id, articulo_id, clave, tipo, fecha)"
                   " values (-1, :a, :s, 'S', '2024-01-02')",
                   {{"a", articulo}, {"s", serie}});
}

void aseguraCatalogos(fb::Transaction& t, const TicketPrueba& ticket) {
    // The client insert takes the local currency, the 'Contado' terms and the 'Mostrador' type
    // from existing rows. Without them nothing is inserted, and the ticket header later finds no
    // client.
    asegura(t, "select cliente_id from clientes where nombre = :n",
            "insert into clientes (cliente_id, nombre, estatus, moneda_id, cond_pago_id, tipo_cliente_id)"
            " select -1, :n, 'A', m.moneda_id, c.cond_pago_id, p.tipo_cliente_id"
            " from monedas m, condiciones_pago c, tipos_clientes p"
            " where m.es_moneda_local = 'S' and c.nombre = 'Contado' and p.nombre = 'Mostrador'",
            {{"n", ticket.cliente}});
    // The cash box sits in the default warehouse, and the ticket header takes its warehouse from
    // the cash box.
    asegura(t, "select caja_id from cajas where nombre = :n",
            "insert into cajas (caja_id, nombre, almacen_id)"
            " select -1, :n, almacen_id from almacenes where es_predet = 'S'",
            {{"n", std::string(kCajaTicket)}});
    asegura(t, "select cajero_id from cajeros where usuario = :u",
            "insert into cajeros (cajero_id, nombre, usuario) values (-1, 'Cajero de pruebas', :u)",
            {{"u", std::string(kCajeroTicket)}});
    // The fiscal series covers folios 1 to 999999, and escribeUsoFiscal's insert-select depends on
    // it.
    asegura(t, "select folios_fiscales_id from folios_fiscales where serie = :s",
            "insert into folios_fiscales (folios_fiscales_id, serie, folio_ini, folio_fin) values (-1, :s, 1, 999999)",
            {{"s", std::string(kSerieFolioFiscal)}});
    // Every line's article, and its serial when it has one, exists before any line is written.
    for (const auto& l : ticket.lineas) {
        const auto articulo = aseguraArticulo(t, l);
        if (!l.serie.empty()) aseguraSerie(t, articulo, l.serie);
    }
}

// Reads a value of the root-level 'PreferenciasEmpresa' folder in the registry table; returns
// empty when the value is absent.
std::string preferencia(fb::Transaction& t, const char* nombre) {
    fb::Statement q(t);
    q.setSQL(
        "select r.valor from registry r join registry p on p.elemento_id = r.padre_id"
        " where p.padre_id = 0 and p.nombre = 'PreferenciasEmpresa' and r.nombre = :n");
    q.param("n").setString(nombre);
    q.exec();
    return q.eof() ? std::string() : q.field(0u).asString();
}

// The ERP's apply procedure of the kind, with the company's preferences.
void aplica(fb::Transaction& t, std::int64_t docto, char tipo) {
    const std::string in = preferencia(t, "INTEG_IN_PV"), cc = preferencia(t, "INTEG_CC_PV");
    const std::string metodo = preferencia(t, "METODO_COSTEO");
    // atoll of an empty or non-numeric preference gives 0.
    const std::int64_t eventual = std::atoll(preferencia(t, "CLIENTE_EVENTUAL_PV_ID").c_str());
    // Keys are case-sensitive: 'V' and 'v' run different procedures, while 'F', 'C' and 'p' share
    // one.
    static const std::map<char, std::string> kProcedimientos = {
        {'V', "execute procedure aplica_vta_pv :id, :in, :ct, :cc, :cs"},
        {'D', "execute procedure aplica_devvta_pv :id, :in, :ct, :cc, :cs"},
        {'P', "execute procedure aplica_cobro_cc_pv :id"},
        {'O', "execute procedure aplica_ovta_pv :id"},
        {'v', "execute procedure aplica_vtaret_pv :id"},
        {'F', "execute procedure aplica_fac_pv :id, :cc"},
        {'C', "execute procedure aplica_fac_pv :id, :cc"},
        {'p', "execute procedure aplica_fac_pv :id, :cc"},
    };
    const auto p = kProcedimientos.find(tipo);
    if (p == kProcedimientos.end()) return;  // cash movements and quotes move nothing
    fb::Statement q(t);
    q.setSQL(p->second);
    q.param("id").setInt64(docto);
    // Only the sale and return procedures take the inventory, costing and walk-in client
    // arguments.
    if (tipo == 'V' || tipo == 'D') {
        q.param("in").setString(in);
        q.param("ct").setString(metodo);
        q.param("cs").setInt64(eventual);
    }
    // The accounts preference is bound for every procedure whose text names :cc.
    if (p->second.find(":cc") != std::string::npos) q.param("cc").setString(cc);
    q.exec();
}

// The certified invoice goes to the fiscal repository (its UUID "UUID-" +
// `folio`); the folio usage of module `sistema` points to it.
void escribeUsoFiscal(fb::Transaction& t, const char* sistema, std::int64_t docto, const std::string& folio,
                      std::int64_t folioFiscal) {
    // The same minimal XML goes into both the repository row and the folio usage row.
    const std::string xml = "<cfdi:Comprobante Folio=\"" + folio + "\"/>";
    // returning gives the repository row's key, which the usage row stores as cfdi_id.
    const auto cfdi = ejecutaCon(t,
                                 "insert into repositorio_cfdi (cfdi_id, uuid, fecha, naturaleza, xml)"
                                 " values (-1, :uuid, :fh, 'E', :xml) returning cfdi_id",
                                 {{"uuid", "UUID-" + folio}, {"fh", std::string(kFechaHora)}, {"xml", xml}});
    // The usage row gets its series key by selecting kSerieFolioFiscal, so it is inserted only
    // when that series exists.
    ejecutaCon(t,
               "insert into usos_folios_fiscales (uso_folio_id, folios_fiscales_id, folio, fecha, sistema, docto_id,"
               " xml, prov_cert, fecha_hora_timbrado, uuid, cfdi_id)"
               " select -1, folios_fiscales_id, :folio, :d, :sis, :doc, :xml, 'PAC PRUEBAS', :fh, :uuid, :cfdi"
               " from folios_fiscales where serie = :s",
               {{"folio", folioFiscal}, {"d", std::string(kFecha)}, {"sis", std::string(sistema)}, {"doc", docto},
                {"xml", xml}, {"fh", std::string(kFechaHora)}, {"uuid", "UUID-" + folio},
                {"cfdi", cfdi}, {"s", std::string(kSerieFolioFiscal)}});
}

// escribe sets docto_ from the header insert, and every later insert refers to it, so the header
// must be written first.
class EscritorTicket {
public:
    EscritorTicket(fb::Transaction& t, const TicketPrueba& ticket) : t_(t), ticket_(ticket) {}

    std::int64_t escribe() {
        // The header's tax is computed on the net total, not by summing the line taxes. With the
        // default lines both give 35400 (4816 + 30384 + 200).
        const auto neto = netoCentavos(), iva = ivaDe(neto);
        // The cash box, cashier, client and currency come from a cross join filtered by name. If
        // any is missing, the select yields no row, nothing is inserted and docto_ stays 0. The
        // branch is the lowest sucursal_id.
        docto_ = ejecutaCon(
            t_,
            "insert into doctos_pv (docto_pv_id, caja_id, cajero_id, tipo_docto, folio, fecha, hora, cliente_id,"
            " almacen_id, moneda_id, tipo_cambio, importe_neto, total_impuestos, estatus, aplicado, sucursal_id,"
            " usuario_creador, fecha_hora_creacion)"
            " select -1, c.caja_id, j.cajero_id, :t, :f, :d, '10:30:00', l.cliente_id, c.almacen_id, m.moneda_id, 1,"
            " :neto, :iva, 'N', 'N', (select min(sucursal_id) from sucursales), :u, :fh"
            " from cajas c, cajeros j, clientes l, monedas m"
            " where c.nombre = :caja and j.usuario = :u and l.nombre = :cli and m.es_moneda_local = 'S'"
            " returning docto_pv_id",
            {{"t", std::string(1, ticket_.tipo)}, {"f", ticket_.folio}, {"d", std::string(kFecha)},
             {"neto", importe(neto)}, {"iva", importe(iva)}, {"fh", std::string(kFechaHora)},
             {"caja", std::string(kCajaTicket)}, {"u", std::string(kCajeroTicket)}, {"cli", ticket_.cliente}});
        if (!docto_) throw std::runtime_error("el ticket no encontró sus catálogos");
        std::vector<std::int64_t> partidas;
        // Positions start at 1, and the line keys are kept in order for ligaConVenta.
        for (std::size_t i = 0; i < ticket_.lineas.size(); ++i) partidas.push_back(escribeLinea(ticket_.lineas[i], i + 1));
        escribeImpuesto(neto, iva);
        escribeCobros(neto + iva);
        // Fiscal records are written only for a positive folioFiscal, and the sale link only for a
        // positive devuelve.
        if (ticket_.folioFiscal > 0) escribeUsoFiscal(t_, "PV", docto_, ticket_.folio, ticket_.folioFiscal);
        if (ticket_.devuelve > 0) ligaConVenta(partidas);
        return docto_;
    }

private:
    std::int64_t netoCentavos() const {
        std::int64_t neto = 0;
        for (const auto& l : ticket_.lineas) neto += l.precioCentavos * l.unidades;
        return neto;
    }

    std::int64_t escribeLinea(const LineaTicket& l, std::size_t posicion) {
        const auto articulo = aseguraArticulo(t_, l);
        // Each line's tax is computed on the line's own total, so 2 × 15050 = 30100 gives 4816.
        const auto total = l.precioCentavos * l.unidades;
        const auto partida = ejecutaCon(
            t_,
            "insert into doctos_pv_det (docto_pv_det_id, docto_pv_id, clave_articulo, articulo_id, unidades,"
            " precio_unitario, precio_total_neto, posicion) values (-1, :doc, :clave, :art, :u, :p, :total, :pos)"
            " returning docto_pv_det_id",
            {{"doc", docto_}, {"clave", "C" + std::to_string(articulo)}, {"art", articulo},
             {"u", std::int64_t{l.unidades}}, {"p", importe(l.precioCentavos)}, {"total", importe(total)},
             {"pos", static_cast<std::int64_t>(posicion)}});
        ejecutaCon(t_,
                   "insert into impuestos_doctos_pv_det (docto_pv_det_id, impuesto_id, docto_pv_id, pctje_impuesto,"
                   " importe_impuesto) select :det, impuesto_id, :doc, 16, :imp from impuestos where nombre = 'IVA 16%'",
                   {{"det", partida}, {"doc", docto_}, {"imp", importe(ivaDe(total))}});
        // A serial line gets one breakdown row that puts the line's full units against its serial.
        if (!l.serie.empty())
            ejecutaCon(t_,
                       "insert into desglose_en_discretos_pv (desglose_discreto_pv_id, docto_pv_det_id,"
                       " art_discreto_id, unidades) values (-1, :det, :d, :u)",
                       {{"det", partida}, {"d", aseguraSerie(t_, articulo, l.serie)}, {"u", std::int64_t{l.unidades}}});
        return partida;
    }

    void escribeImpuesto(std::int64_t neto, std::int64_t iva) {
        ejecutaCon(t_,
                   "insert into impuestos_doctos_pv (docto_pv_id, impuesto_id, venta_neta, pctje_impuesto,"
                   " importe_impuesto) select :doc, impuesto_id, :neto, 16, :iva from impuestos where nombre = 'IVA 16%'",
                   {{"doc", docto_}, {"neto", importe(neto)}, {"iva", importe(iva)}});
    }

    // Half by card (with its authorisation number), the rest in cash.
    void escribeCobros(std::int64_t total) {
        // Card gets the lower half and cash the rest: a total of 7 cents gives 3 by card and 4 in
        // cash, while the default 256650 splits into 128325 each.
        const auto tarjeta = total / 2;
        escribeCobro("Efectivo", total - tarjeta);
        const auto cobro = escribeCobro("Tarjeta de crédito", tarjeta);
        // The authorisation "AUT-" + folio attaches to the card payment once for each reference
        // kind defined for that payment form.
        ejecutaCon(t_,
                   "insert into doctos_pv_cobros_refer (docto_pv_cobro_id, forma_cobro_refer_id, referencia)"
                   " select :c, r.forma_cobro_refer_id, :ref from formas_cobro_refer r"
                   " join formas_cobro f on f.forma_cobro_id = r.forma_cobro_id where f.nombre = 'Tarjeta de crédito'",
                   {{"c", cobro}, {"ref", "AUT-" + ticket_.folio}});
    }

    // Payment forms are found by name; an unknown name inserts nothing and returns 0.
    std::int64_t escribeCobro(const char* forma, std::int64_t centavos) {
        return ejecutaCon(t_,
                          "insert into doctos_pv_cobros (docto_pv_cobro_id, docto_pv_id, tipo, forma_cobro_id, importe,"
                          " tipo_cambio, importe_mn) select -1, :doc, 'C', forma_cobro_id, :i, 1, :i"
                          " from formas_cobro where nombre = :forma returning docto_pv_cobro_id",
                          {{"doc", docto_}, {"i", importe(centavos)}, {"forma", std::string(forma)}});
    }

    // A return links to the sale it returns, each line to the sale's line in
    // the same position.
    void ligaConVenta(const std::vector<std::int64_t>& partidas) {
        // The link runs from the returned sale as source to this return as destination.
        const auto liga = ejecutaCon(t_,
                                     "insert into doctos_pv_ligas (docto_pv_liga_id, docto_pv_fte_id, docto_pv_dest_id)"
                                     " values (-1, :v, :d) returning docto_pv_liga_id",
                                     {{"v", ticket_.devuelve}, {"d", docto_}});
        // Line i of the return pairs with the sale's line at position i + 1 and carries the return
        // line's units. Return lines beyond the sale's last position get no pair.
        for (std::size_t i = 0; i < partidas.size(); ++i)
            ejecutaCon(t_,
                       "insert into doctos_pv_ligas_det (docto_pv_liga_id, docto_pv_det_fte_id, docto_pv_det_dest_id,"
                       " unidades) select :l, docto_pv_det_id, :d, :u from doctos_pv_det"
                       " where docto_pv_id = :v and posicion = :pos",
                       {{"l", liga}, {"d", partidas[i]}, {"u", std::int64_t{ticket_.lineas[i].unidades}},
                        {"v", ticket_.devuelve}, {"pos", static_cast<std::int64_t>(i + 1)}});
    }

    // These are references, so the transaction and the ticket must outlive the writer; haceTicket
    // uses the writer only as a temporary.
    fb::Transaction& t_;
    const TicketPrueba& ticket_;
    std::int64_t docto_ = 0;
};

// Writes a sales-module document in the caller's transaction: the header, lines with their taxes
// and serials, the document tax, one due date, a free field, and optional fiscal, origin and
// ticket links.
class EscritorVenta {
public:
    EscritorVenta(fb::Transaction& t, const DocumentoVentaPrueba& doc) : t_(t), doc_(doc) {}

    std::int64_t escribe() {
        std::int64_t neto = 0;
        for (const auto& l : doc_.lineas) neto += l.precioCentavos * l.unidades;
        const auto iva = ivaDe(neto);
        // The client is found by name and the warehouse is the default one. The creating user is
        // fixed, and cfdi_certificado follows timbrado. With no matching client docto_ stays 0 and
        // escribe throws.
        docto_ = ejecutaCon(
            t_,
            "insert into doctos_ve (docto_ve_id, tipo_docto, folio, fecha, cliente_id, almacen_id, moneda_id,"
            " tipo_cambio, importe_neto, total_impuestos, estatus, aplicado, cfdi_certificado, usuario_creador,"
            " fecha_hora_creacion)"
            " select -1, :t, :f, :d, l.cliente_id, a.almacen_id, m.moneda_id, 1, :neto, :iva, 'N', 'N', :cert, 'VENDEDOR1', :fh"
            " from clientes l, monedas m, almacenes a"
            " where l.nombre = :cli and m.es_moneda_local = 'S' and a.es_predet = 'S'"
            " returning docto_ve_id",
            {{"t", std::string(1, doc_.tipo)}, {"f", doc_.folio}, {"d", std::string(kFecha)}, {"neto", importe(neto)},
             {"iva", importe(iva)}, {"cert", std::string(doc_.timbrado ? "S" : "N")}, {"fh", std::string(kFechaHora)},
             {"cli", doc_.cliente}});
        if (!docto_) throw std::runtime_error("el documento de ventas no encontró sus catálogos");
        std::vector<std::int64_t> partidas;
        for (std::size_t i = 0; i < doc_.lineas.size(); ++i) partidas.push_back(escribeLinea(doc_.lineas[i], i + 1));
        ejecutaCon(t_,
                   "insert into impuestos_doctos_ve (docto_ve_id, impuesto_id, venta_neta, pctje_impuesto, importe_impuesto)"
                   " select :doc, impuesto_id, :neto, 16, :iva from impuestos where nombre = 'IVA 16%'",
                   {{"doc", docto_}, {"neto", importe(neto)}, {"iva", importe(iva)}});
        // A single due date carries 100% of the charge.
        ejecutaCon(t_, "insert into vencimientos_cargos_ve (docto_ve_id, fecha_vencimiento, pctje_ven) values (:doc, :d, 100)",
                   {{"doc", docto_}, {"d", std::string("2024-03-31")}});
        // The free field's purchase order is "OC-" + folio.
        ejecutaCon(t_, "insert into libres_fac_ve (docto_ve_id, orden_compra) values (:doc, :oc)",
                   {{"doc", docto_}, {"oc", "OC-" + doc_.folio}});
        if (doc_.folioFiscal > 0) escribeUsoFiscal(t_, "VE", docto_, doc_.folio, doc_.folioFiscal);
        // Origin and ticket links are made only for positive keys. The ticket link goes through
        // the ERP's own procedure with 'F'.
        if (doc_.viene > 0) ligaConOrigen(partidas);
        if (doc_.ticket > 0)
            ejecutaCon(t_, "execute procedure liga_doctos_entre_sis :pv, 'PV', :ve, 'VE', 'F'",
                       {{"pv", doc_.ticket}, {"ve", docto_}});
        return docto_;
    }

private:
    std::int64_t escribeLinea(const LineaTicket& l, std::size_t posicion) {
        const auto articulo = aseguraArticulo(t_, l);
        const auto total = l.precioCentavos * l.unidades;
        const auto partida = ejecutaCon(
            t_,
            "insert into doctos_ve_det (docto_ve_det_id, docto_ve_id, clave_articulo, articulo_id, unidades,"
            " precio_unitario, precio_total_neto, posicion) values (-1, :doc, :clave, :art, :u, :p, :total, :pos)"
            " returning docto_ve_det_id",
            {{"doc", docto_}, {"clave", "C" + std::to_string(articulo)}, {"art", articulo},
             {"u", std::int64_t{l.unidades}}, {"p", importe(l.precioCentavos)}, {"total", importe(total)},
             {"pos", static_cast<std::int64_t>(posicion)}});
        ejecutaCon(t_,
                   "insert into impuestos_doctos_ve_det (docto_ve_det_id, impuesto_id, docto_ve_id, pctje_impuesto,"
                   " importe_impuesto) select :det, impuesto_id, :doc, 16, :imp from impuestos where nombre = 'IVA 16%'",
                   {{"det", partida}, {"doc", docto_}, {"imp", importe(ivaDe(total))}});
        if (!l.serie.empty())
            ejecutaCon(t_,
                       "insert into desglose_en_discretos_ve (desglose_discreto_ve_id, docto_ve_det_id,"
                       " art_discreto_id, unidades) values (-1, :det, :d, :u)",
                       {{"det", partida}, {"d", aseguraSerie(t_, articulo, l.serie)}, {"u", std::int64_t{l.unidades}}});
        return partida;
    }

    // The document it comes from is the link's source, line by line.
    void ligaConOrigen(const std::vector<std::int64_t>& partidas) {
        const auto liga = ejecutaCon(t_,
                                     "insert into doctos_ve_ligas (docto_ve_liga_id, docto_ve_fte_id, docto_ve_dest_id)"
                                     " values (-1, :v, :d) returning docto_ve_liga_id",
                                     {{"v", doc_.viene}, {"d", docto_}});
        // Lines pair by position as in the ticket writer, but without units.
        for (std::size_t i = 0; i < partidas.size(); ++i)
            ejecutaCon(t_,
                       "insert into doctos_ve_ligas_det (docto_ve_liga_id, docto_ve_det_fte_id, docto_ve_det_dest_id)"
                       " select :l, docto_ve_det_id, :d from doctos_ve_det where docto_ve_id = :v and posicion = :pos",
                       {{"l", liga}, {"d", partidas[i]}, {"v", doc_.viene}, {"pos", static_cast<std::int64_t>(i + 1)}});
    }

    fb::Transaction& t_;
    const DocumentoVentaPrueba& doc_;
    std::int64_t docto_ = 0;
};

}  // namespace

// Three lines, one with a serial: net 30100 + 189900 + 1250 = 221250 cents, IVA 35400, total
// 256650.
std::vector<LineaTicket> TicketPrueba::lineasPorOmision() {
    return {{"Martillo de pruebas", 2, 15050, ""},
            {"Taladro con serie de pruebas", 1, 189900, "SER-0001"},
            {"Clavos de pruebas", 10, 125, ""}};
}

void preparaCatalogosTicket(fb::Database& db, const TicketPrueba& modelo) {
    // Commits the catalogues on their own, for tests that need them before a ticket or without
    // one.
    fb::Transaction t(db, kEscritura);
    aseguraCatalogos(t, modelo);
    t.commit();
}

std::int64_t haceTicket(fb::Database& db, const TicketPrueba& ticket) {
    fb::Transaction t(db, kEscritura);
    // Catalogues, ticket and application share one transaction, and the commit is reached only
    // after every step returns.
    aseguraCatalogos(t, ticket);
    const auto docto = EscritorTicket(t, ticket).escribe();
    aplica(t, docto, ticket.tipo);
    // When a return names its source sale, that sale's status is recalculated after the return is
    // applied.
    if (ticket.tipo == 'D' && ticket.devuelve > 0)
        ejecutaCon(t, "execute procedure recalc_estatus_docto_pv :v", {{"v", ticket.devuelve}});
    t.commit();
    return docto;
}

std::int64_t haceDocumentoVenta(fb::Database& db, const DocumentoVentaPrueba& doc) {
    fb::Transaction t(db, kEscritura);
    // A TicketPrueba carries only the client and lines here so aseguraCatalogos can be reused. It
    // still ensures the cash box, cashier and fiscal series.
    TicketPrueba catalogos;
    catalogos.cliente = doc.cliente;
    catalogos.lineas = doc.lineas;
    aseguraCatalogos(t, catalogos);
    const auto docto = EscritorVenta(t, doc).escribe();
    // The document is applied with the sales module's procedure, not through aplica's table.
    ejecutaCon(t, "execute procedure aplica_docto_ve :id", {{"id", docto}});
    t.commit();
    return docto;
}

// Each section binds tipo and folio as the first and second positional parameters, so every
// query's WHERE ends in tipo_docto=? and folio=?.
std::vector<std::string> retratoVenta(fb::Database& db, const std::string& tipo, const std::string& folio) {
    std::vector<std::string> r;
    auto agrega = [&](const std::string& que, const std::string& sql) {
        // Each section runs in its own transaction, which is committed after the rows are read.
        fb::Transaction t(db, kEscritura);
        fb::Statement q(t);
        q.setSQL(sql);
        q.param(0u).setString(tipo);
        q.param(1u).setString(folio);
        // Each row becomes the section name followed by column=value for every non-null column. A
        // row with a=1, b null and c=3 in section "x" gives "x a=1 c=3".
        for (q.exec(); !q.eof(); q.next()) {
            std::string linea = que;
            for (unsigned i = 0; i < q.fieldCount(); ++i)
                if (!q.field(i).isNull()) linea += " " + q.column(i).nombre + "=" + q.field(i).asString();
            r.push_back(linea);
        }
        q.close();
        t.commit();
    };
    // This suffix joins a detail table aliased x to its document by type and folio.
    const std::string doc = " join doctos_ve v on v.docto_ve_id=x.docto_ve_id where v.tipo_docto=? and v.folio=?";
    agrega("maestro", "select v.estatus, v.importe_neto, v.total_impuestos, v.aplicado, v.cfdi_certificado, c.nombre cliente"
                      " from doctos_ve v left join clientes c on c.cliente_id=v.cliente_id where v.tipo_docto=? and v.folio=?");
    agrega("linea", "select a.nombre, x.unidades, x.precio_total_neto, x.posicion from doctos_ve_det x"
                    " join articulos a on a.articulo_id=x.articulo_id" + doc + " order by x.posicion");
    agrega("impuesto", "select x.importe_impuesto, x.venta_neta from impuestos_doctos_ve x" + doc);
    agrega("impuesto_linea", "select d.posicion, x.importe_impuesto from impuestos_doctos_ve_det x"
                             " join doctos_ve_det d on d.docto_ve_det_id=x.docto_ve_det_id" + doc + " order by d.posicion");
    agrega("vencimiento", "select x.fecha_vencimiento, x.pctje_ven from vencimientos_cargos_ve x" + doc);
    agrega("libre", "select x.orden_compra from libres_fac_ve x" + doc);
    agrega("serie", "select s.clave, p.unidades from desglose_en_discretos_ve p"
                    " join articulos_discretos s on s.art_discreto_id=p.art_discreto_id"
                    " join doctos_ve_det x on x.docto_ve_det_id=p.docto_ve_det_id" + doc);
    // Fiscal usage rows are matched to the document only under the 'VE' module key.
    agrega("fiscal", "select u.uuid, u.folio, f.serie from usos_folios_fiscales u"
                     " join folios_fiscales f on f.folios_fiscales_id=u.folios_fiscales_id"
                     " join doctos_ve v on v.docto_ve_id=u.docto_id and u.sistema='VE' where v.tipo_docto=? and v.folio=?");
    agrega("liga", "select o.tipo_docto, o.folio from doctos_ve_ligas l join doctos_ve o on o.docto_ve_id=l.docto_ve_fte_id"
                   " join doctos_ve v on v.docto_ve_id=l.docto_ve_dest_id where v.tipo_docto=? and v.folio=?");
    agrega("liga_linea", "select df.posicion fte, dd.posicion dest from doctos_ve_ligas_det ld"
                         " join doctos_ve_det df on df.docto_ve_det_id=ld.docto_ve_det_fte_id"
                         " join doctos_ve_det dd on dd.docto_ve_det_id=ld.docto_ve_det_dest_id"
                         " join doctos_ve v on v.docto_ve_id=dd.docto_ve_id where v.tipo_docto=? and v.folio=?"
                         " order by 1");
    // Tickets linked into this document through the cross-module links table.
    agrega("ticket", "select p.tipo_docto, p.folio, s.tipo_docto liga from doctos_entre_sis s"
                     " join doctos_pv p on p.docto_pv_id=s.docto_fte_id and s.clave_sis_fte='PV'"
                     " join doctos_ve v on v.docto_ve_id=s.docto_dest_id and s.clave_sis_dest='VE'"
                     " where v.tipo_docto=? and v.folio=?");
    // Documents this one produced in inventory or receivables, with their concept's internal id
    // and folio, sorted by module key.
    agrega("producido", "select s.clave_sis_dest, coalesce(ci.id_interno, cc.id_interno) concepto,"
                        " coalesce(i.folio, c.folio) folio from doctos_entre_sis s"
                        " join doctos_ve v on v.docto_ve_id=s.docto_fte_id and s.clave_sis_fte='VE'"
                        " left join doctos_in i on i.docto_in_id=s.docto_dest_id and s.clave_sis_dest='IN'"
                        " left join conceptos_in ci on ci.concepto_in_id=i.concepto_in_id"
                        " left join doctos_cc c on c.docto_cc_id=s.docto_dest_id and s.clave_sis_dest='CC'"
                        " left join conceptos_cc cc on cc.concepto_cc_id=c.concepto_cc_id"
                        " where v.tipo_docto=? and v.folio=? order by 1");
    return r;
}

// Matches the header total, net plus ivaDe(net): 256650 for the default lines.
std::int64_t totalCentavos(const TicketPrueba& ticket) {
    std::int64_t neto = 0;
    for (const auto& l : ticket.lineas) neto += l.precioCentavos * l.unidades;
    return neto + ivaDe(neto);
}

}  // namespace vx::pruebas
