// Point-of-sale documents between two company databases made by the stand-in
// ERP with different seeds (so ids differ), over a real TCP pair: one
// engine sends (EnviaPV) and answers "DOCDET2" and document requests on a
// thread, the other receives (RecibePV).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/Texto.h"
#include "engine/EmisorDocumentos.h"
#include "engine/MotorPrueba.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "link/Transport.h"
#include "support/Consultas.h"
#include "support/TicketPrueba.h"

namespace vx::pruebas {
namespace {

using namespace std::chrono_literals;

// A document as business keys: the same at both ends when it arrived whole.
std::vector<std::string> retrato(MotorPrueba& m, const std::string& tipo, const std::string& folio) {
    std::vector<std::string> r;
    auto agrega = [&](const std::string& que, const std::string& sql) {
        for (const auto& f : m.filas(sql, {tipo, folio})) {
            std::string linea = que;
            for (const auto& [c, v] : f) linea += " " + c + "=" + v;
            r.push_back(linea);
        }
    };
    const std::string doc = " from doctos_pv v where v.tipo_docto=? and v.folio=?";
    agrega("maestro", "select v.estatus, v.importe_neto, v.total_impuestos, v.aplicado, c.nombre cliente from doctos_pv v"
                      " left join clientes c on c.cliente_id=v.cliente_id where v.tipo_docto=? and v.folio=?");
    agrega("linea", "select a.nombre, d.unidades, d.precio_total_neto, d.posicion from doctos_pv_det d"
                    " join articulos a on a.articulo_id=d.articulo_id join doctos_pv v on v.docto_pv_id=d.docto_pv_id"
                    " where v.tipo_docto=? and v.folio=? order by d.posicion");
    agrega("impuesto", "select i.importe_impuesto, i.venta_neta from impuestos_doctos_pv i"
                       " join doctos_pv v on v.docto_pv_id=i.docto_pv_id where v.tipo_docto=? and v.folio=?");
    agrega("impuesto_linea", "select d.posicion, i.importe_impuesto from impuestos_doctos_pv_det i"
                             " join doctos_pv_det d on d.docto_pv_det_id=i.docto_pv_det_id"
                             " join doctos_pv v on v.docto_pv_id=i.docto_pv_id where v.tipo_docto=? and v.folio=?"
                             " order by d.posicion");
    agrega("cobro", "select f.nombre, c.importe from doctos_pv_cobros c join formas_cobro f on f.forma_cobro_id=c.forma_cobro_id"
                    " join doctos_pv v on v.docto_pv_id=c.docto_pv_id where v.tipo_docto=? and v.folio=? order by f.nombre");
    agrega("referencia", "select r.referencia from doctos_pv_cobros_refer r join doctos_pv_cobros c"
                         " on c.docto_pv_cobro_id=r.docto_pv_cobro_id join doctos_pv v on v.docto_pv_id=c.docto_pv_id"
                         " where v.tipo_docto=? and v.folio=?");
    agrega("serie", "select s.clave, p.unidades from desglose_en_discretos_pv p"
                    " join articulos_discretos s on s.art_discreto_id=p.art_discreto_id"
                    " join doctos_pv_det d on d.docto_pv_det_id=p.docto_pv_det_id"
                    " join doctos_pv v on v.docto_pv_id=d.docto_pv_id where v.tipo_docto=? and v.folio=?");
    agrega("fiscal", "select u.uuid, u.folio, f.serie from usos_folios_fiscales u"
                     " join folios_fiscales f on f.folios_fiscales_id=u.folios_fiscales_id"
                     " join doctos_pv v on v.docto_pv_id=u.docto_id and u.sistema='PV' where v.tipo_docto=? and v.folio=?");
    agrega("producido", "select s.clave_sis_dest, s.tipo_docto, coalesce(ci.id_interno, cc.id_interno) concepto,"
                        " coalesce(i.folio, c.folio) folio from doctos_entre_sis s"
                        " join doctos_pv v on v.docto_pv_id=s.docto_fte_id and s.clave_sis_fte='PV'"
                        " left join doctos_in i on i.docto_in_id=s.docto_dest_id and s.clave_sis_dest='IN'"
                        " left join conceptos_in ci on ci.concepto_in_id=i.concepto_in_id"
                        " left join doctos_cc c on c.docto_cc_id=s.docto_dest_id and s.clave_sis_dest='CC'"
                        " left join conceptos_cc cc on cc.concepto_cc_id=c.concepto_cc_id"
                        " where v.tipo_docto=? and v.folio=? order by 1");
    (void)doc;
    return r;
}

// How many inventory and receivables documents carry a folio.
std::int64_t producidos(MotorPrueba& m, const std::string& folio) {
    return std::stoll(m.filas("select (select count(*) from doctos_in where folio=?) +"
                              " (select count(*) from doctos_cc where folio=?) n from rdb$database",
                              {folio, folio})
                          .at(0)
                          .at("N"));
}

class DocumentosPV : public ::testing::Test {
protected:
    DocumentosPV() {
        for (MotorPrueba* m : {&a, &b}) {
            m->sql->iSucursalMsp = 1;
            preparaCatalogosTicket(m->empresa.db());
        }
    }

    // A ticket made at the sender.
    std::int64_t hazTicket(TicketPrueba t) {
        t.folioFiscal = folioFiscal(t.folio);
        return haceTicket(a.empresa.db(), t);
    }
    // A ticket made at the receiver itself.
    void ticketLocal(TicketPrueba t) {
        t.folioFiscal = folioFiscal(t.folio);
        haceTicket(b.empresa.db(), t);
    }
    // Each ticket uses the fiscal folio of its own number.
    static std::int64_t folioFiscal(const std::string& folio) { return std::stoll(folio.substr(1)); }

    // The sender's pending point-of-sale changes, received and applied.
    void pasa() {
        const Pasada p = pasaFamilia(a, b, 1005, "DOCTOS_PV");
        marcas = p.marcas;
        pings = p.pings;
        detalles = p.detalles;
    }

    MotorPrueba a{NivelEmpresa::Captura, 1}, b{NivelEmpresa::Captura, 2};
    std::vector<long long> marcas;
    std::size_t pings = 0;
    std::vector<std::vector<std::string>> detalles;
};

TEST_F(DocumentosPV, UnTicketLlegaCompletoConLoQueProduce) {
    TicketPrueba ticket;
    ticket.folio = "Q00000101";
    hazTicket(ticket);
    pasa();
    const auto enA = retrato(a, "V", ticket.folio), enB = retrato(b, "V", ticket.folio);
    EXPECT_EQ(enA, enB) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(std::count_if(enB.begin(), enB.end(), [](const std::string& l) { return empiezaCon(l, "linea"); }), 3);
    EXPECT_EQ(marcas.size(), 1u);
    EXPECT_TRUE(b.log.contiene("Venta de mostrador: Q101"));
}

// The queue mark of a ticket's latest change at the sender.
int marcaDe(MotorPrueba& m, std::int64_t id) {
    return static_cast<int>(m.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1005 and id=" + std::to_string(id)));
}

int idDe(MotorPrueba& m, const std::string& tipo, const std::string& folio) {
    const auto f = m.filas("select docto_pv_id from doctos_pv where tipo_docto=? and folio=?", {tipo, folio});
    return f.empty() ? -1 : std::stoi(f.at(0).at("DOCTO_PV_ID"));
}

// A change, a status change, a cancellation and a deletion at the sender:
// the receiver follows each, and each is committed with its mark.
TEST_F(DocumentosPV, ElReceptorSigueCadaCambioDelTicket) {
    TicketPrueba ticket;
    ticket.folio = "Q00000201";
    const auto id = hazTicket(ticket);
    pasa();
    ASSERT_EQ(retrato(a, "V", ticket.folio), retrato(b, "V", ticket.folio));
    a.acusa(1005, marcaDe(a, id));

    // U: a line changed and the ticket sent again.
    a.ejecuta("update doctos_pv_det set unidades=3, precio_total_neto=451.50 where docto_pv_id=" + std::to_string(id) +
              " and posicion=1");
    a.encola(1005, static_cast<int>(id), 'U', {.nombre1 = "V", .nombre2 = ticket.folio});
    pasa();
    EXPECT_EQ(retrato(a, "V", ticket.folio), retrato(b, "V", ticket.folio));
    EXPECT_EQ(producidos(b, ticket.folio), 2) << "the old inventory and receivables documents are replaced";
    a.acusa(1005, marcaDe(a, id));

    // E: status only, no detail asked.
    a.ejecuta("update doctos_pv set enviado='S' where docto_pv_id=" + std::to_string(id));
    pasa();
    EXPECT_TRUE(detalles.empty());
    EXPECT_EQ(b.filas("select enviado from doctos_pv where folio=?", {ticket.folio}).at(0).at("ENVIADO"), "S");
    a.acusa(1005, marcaDe(a, id));

    // Cancelled: what it produced goes.
    a.ejecuta("update doctos_pv set estatus='C' where docto_pv_id=" + std::to_string(id));
    pasa();
    EXPECT_EQ(b.filas("select estatus from doctos_pv where folio=?", {ticket.folio}).at(0).at("ESTATUS"), "C");
    EXPECT_EQ(producidos(b, ticket.folio), 0);

    // D: deleted, and committed with its mark.
    TicketPrueba otro;
    otro.folio = "Q00000202";
    const auto idOtro = hazTicket(otro);
    pasa();
    ASSERT_GT(idDe(b, "V", otro.folio), 0);
    a.acusa(1005, marcaDe(a, idOtro));
    a.ejecuta("delete from doctos_pv where docto_pv_id=" + std::to_string(idOtro));
    a.encola(1005, static_cast<int>(idOtro), 'D', {.nombre1 = "V", .nombre2 = otro.folio});
    pasa();
    EXPECT_EQ(idDe(b, "V", otro.folio), -1);
    EXPECT_EQ(producidos(b, otro.folio), 0);
    ASSERT_FALSE(marcas.empty());
    EXPECT_EQ(marcas.back(), marcaDe(a, idOtro));
}

// A locally cancelled copy is never changed; with no-replace set, a ticket
// of the same folio made elsewhere is skipped; either way the walk goes on
// and their marks are reported.
TEST_F(DocumentosPV, CopiasQueNoSeTocanYElRecorridoSigue) {
    TicketPrueba cancelado, ajeno, normal;
    cancelado.folio = "Q00000301";
    ajeno.folio = "Q00000302";
    normal.folio = "Q00000303";
    ticketLocal(cancelado);
    b.ejecuta("update doctos_pv set estatus='C' where folio='Q00000301'");
    ticketLocal(ajeno);
    b.ejecuta("update doctos_pv set fecha_hora_creacion='2024-03-02 08:00:00' where folio='Q00000302'");
    const auto antes = retrato(b, "V", ajeno.folio);
    for (const auto* t : {&cancelado, &ajeno, &normal}) hazTicket(*t);
    b.sql->fNoReemplazarDoctos = true;
    pasa();
    EXPECT_TRUE(b.log.contiene("  <> El documento [Venta de mostrador: Q301] está cancelado, se ignoran los cambios."));
    EXPECT_TRUE(b.log.contiene("  <> [Venta de mostrador: Q302] Ya existe otro documento con el mismo folio creado en otra sucursal."));
    EXPECT_EQ(retrato(b, "V", ajeno.folio), antes);
    EXPECT_EQ(b.filas("select estatus from doctos_pv where folio=?", {cancelado.folio}).at(0).at("ESTATUS"), "C");
    EXPECT_EQ(retrato(a, "V", normal.folio), retrato(b, "V", normal.folio));
    // The two left alone are acknowledged too, or they would come every pass.
    EXPECT_EQ(marcas.size(), 3u);
}

// The second of three tickets fails at the receiver: the first is
// committed and acknowledged, nothing of the second is left, the third waits.
TEST_F(DocumentosPV, UnDocumentoQueFallaDetieneLasMarcas) {
    TicketPrueba t1, t2, t3;
    t1.folio = "Q00000401";
    t2.folio = "Q00000402";
    t3.folio = "Q00000403";
    std::vector<std::int64_t> ids;
    for (const auto* t : {&t1, &t2, &t3}) ids.push_back(hazTicket(*t));
    b.ejecuta("create exception ex_prueba 'rechazado por la prueba'");
    b.ejecuta("create trigger tr_prueba_rechaza for doctos_pv_cobros before insert as begin"
              " if (exists(select 1 from doctos_pv where docto_pv_id=new.docto_pv_id and folio='Q00000402'))"
              " then exception ex_prueba; end");
    pasa();
    EXPECT_EQ(marcas, std::vector<long long>{marcaDe(a, ids[0])});
    EXPECT_EQ(retrato(a, "V", t1.folio), retrato(b, "V", t1.folio));
    EXPECT_EQ(idDe(b, "V", t2.folio), -1);
    EXPECT_EQ(producidos(b, t2.folio), 0);
    EXPECT_EQ(idDe(b, "V", t3.folio), -1);
}

// A return whose sale the receiver lacks asks for the sale, which is
// applied in a transaction of its own; the return arrives whole, linked.
TEST_F(DocumentosPV, UnaDevolucionPideLaVentaQueFalta) {
    TicketPrueba venta;
    venta.folio = "Q00000501";
    const auto idVenta = hazTicket(venta);
    a.acusa(1005, marcaDe(a, idVenta));
    TicketPrueba devolucion;
    devolucion.tipo = 'D';
    devolucion.folio = "Q00000502";
    devolucion.devuelve = idVenta;
    hazTicket(devolucion);
    pasa();
    EXPECT_TRUE(b.log.contiene("   Solicitando Venta de mostrador: Q501"));
    EXPECT_EQ(retrato(a, "V", venta.folio), retrato(b, "V", venta.folio)) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(retrato(a, "D", devolucion.folio), retrato(b, "D", devolucion.folio)) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(b.filas("select l.docto_pv_liga_id from doctos_pv_ligas l join doctos_pv v on v.docto_pv_id=l.docto_pv_fte_id"
                      " join doctos_pv d on d.docto_pv_id=l.docto_pv_dest_id where v.folio=? and d.folio=?",
                      {venta.folio, devolucion.folio})
                  .size(),
              1u);
    ASSERT_FALSE(marcas.empty());
    EXPECT_EQ(marcas.back(), a.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1005"));
}

// "DOCDET2" answers the registered sub-tables whose names occur in the list.
TEST_F(DocumentosPV, ElDetalleSeFiltraPorNombre) {
    TicketPrueba ticket;
    ticket.folio = "Q00000601";
    const auto id = hazTicket(ticket);
    struct Caso {
        std::vector<std::string> prm;
        std::vector<std::string> esperadas;  // empty: every registered one
    };
    const std::vector<Caso> casos = {
        {{std::to_string(id), "", ""}, {}},
        {{std::to_string(id), "", "XML;MOTCAN"}, {"MOTCAN", "XML"}},
        {{"12x", "", ""}, {"-"}},
    };
    ParConexion par;
    TTransport envia(*par.servidor), recibe(par.cliente);
    envia.fThisLog = recibe.fThisLog = &a.log;
    recibe.tiempos.recepcion = 20s;
    a.sql->eTsp = &envia;
    for (const auto& c : casos) {
        std::thread emisor([&] {
            a.sql->EnviaPV(kSucursalPrueba, static_cast<int>(id));
            a.sql->EnviaRDetalle(c.prm);
        });
        TablaMemoria maestro;
        recibe.recibeDataSet(maestro, true, false);
        recibe.RTablasRecibeDinamico();
        emisor.join();
        std::vector<std::string> nombres;
        for (const auto& t : recibe.RTablasDyn) nombres.push_back(t->nombre());
        std::vector<std::string> esperadas = c.esperadas;
        if (esperadas.empty())
            for (const auto& [nombre, q] : a.sql->listaRDet) esperadas.push_back(nombre);
        if (esperadas == std::vector<std::string>{"-"}) esperadas.clear();
        EXPECT_EQ(nombres, esperadas) << c.prm.at(2);
        EXPECT_EQ(recibe.leeString(200), "") << "nothing left after <fin>";
    }
    a.sql->eTsp = nullptr;
}

// An apply that outlasts the limit keeps the link alive meanwhile, is
// cancelled on the server and leaves nothing of the document.
TEST_F(DocumentosPV, UnaAplicacionLentaFallaLimpiamente) {
    TicketPrueba ticket;
    ticket.folio = "Q00000701";
    hazTicket(ticket);
    b.ejecuta("create or alter procedure aplica_vta_pv (v_docto_pv_id integer, v_integ_in char(1),"
              " v_metodo_costeo char(1), v_integ_cc char(1), v_cliente_eventual_id integer) as"
              " declare variable fin timestamp; begin fin = dateadd(60 second to cast('NOW' as timestamp));"
              " while (cast('NOW' as timestamp) < fin) do begin end end");
    b.sql->limiteAplicacion = 1500ms;
    b.sql->latidoAplicacion = 200ms;
    pasa();
    EXPECT_TRUE(b.log.contiene("  <> No fue posible aplicar el documento (time out)"));
    EXPECT_TRUE(b.log.contiene("    Aplicando el documento de PV - "));
    EXPECT_GE(pings, 1u);
    EXPECT_TRUE(marcas.empty());
    EXPECT_EQ(idDe(b, "V", ticket.folio), -1);
    EXPECT_EQ(producidos(b, ticket.folio), 0);
}

// A user at the receiver holds the stock balances the ticket's apply posts
// to: the ticket fails with the balance message (the database's own text is
// lower case), nothing of it is left, and it arrives once the lock is gone.
TEST_F(DocumentosPV, UnSaldoBloqueadoLoDiceYElTicketEspera) {
    TicketPrueba local, ticket;
    local.folio = "Q00000801";
    ticket.folio = "Q00000802";
    ticketLocal(local);
    hazTicket(ticket);
    {
        fb::Transaction usuario(b.empresa.db(), kEscritura);
        filas(usuario, "update saldos_in set ultimo_dia = ultimo_dia");
        pasa();
        usuario.rollback();
    }
    EXPECT_TRUE(b.log.contiene("  <> No fue posible actualizar el saldo del cliente ["));
    EXPECT_TRUE(marcas.empty());
    EXPECT_EQ(idDe(b, "V", ticket.folio), -1);
    EXPECT_EQ(producidos(b, ticket.folio), 0);
    pasa();
    EXPECT_EQ(retrato(a, "V", ticket.folio), retrato(b, "V", ticket.folio));
}

// A document's local copy by business identity, in every module a ticket
// touches: found, absent, cancelled; an unknown inventory concept is an error.
TEST_F(DocumentosPV, IdentidadPorTipoYFolio) {
    TicketPrueba ticket;
    ticket.folio = "Q00000801";
    ticketLocal(ticket);
    b.ejecuta("update doctos_in set cancelado='S' where folio='Q00000801'");
    b.ejecuta("insert into doctos_ve (docto_ve_id, tipo_docto, folio, fecha, cliente_id, estatus, cfdi_certificado,"
              " fecha_hora_creacion) select -1, 'F', 'Q00000801', '2024-03-01', cliente_id, 'N', 'S',"
              " '2024-03-01 11:00:00' from clientes where nombre='CLIENTE DE MOSTRADOR PRUEBA'");
    IdentidadDocumentos id(*b.sql);
    b.sql->TStart();
    struct Caso {
        const char* que;
        CopiaLocal copia;
        bool existe, cancelado;
        std::string extra;  // what the module adds (kind, status)
    };
    const std::vector<Caso> casos = {
        {"pv", id.pv("V", "Q00000801"), true, false, ""},
        {"pv ausente", id.pv("D", "Q00000801"), false, false, ""},
        {"in", id.in("Venta de mostrador", "Q00000801"), true, true, "M"},
        {"in ausente", id.in("Devolución de mostrador", "Q00000801"), false, false, "m"},
        {"cc", id.cc("Venta de mostrador", "Q00000801"), true, false, ""},
        {"ve timbrada", id.ve("F", "Q00000801"), true, false, "T"},
        {"cm ausente", id.cm("C", "Q00000801"), false, false, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(c.copia.existe(), c.existe) << c.que;
        EXPECT_EQ(c.copia.cancelado, c.cancelado) << c.que;
        if (c.existe) {
            EXPECT_GT(c.copia.creacion, 0) << c.que;
        }
    }
    EXPECT_EQ(casos[2].copia.tipo, "M");
    EXPECT_EQ(casos[3].copia.tipo, "m");
    EXPECT_EQ(casos[5].copia.estatus, "T");
    EXPECT_GT(b.sql->iConcepto, 0);
    EXPECT_THROW(id.in("Sin tal concepto", "Q00000801"), std::runtime_error);
    b.sql->TRollback();
}

}  // namespace
}  // namespace vx::pruebas
