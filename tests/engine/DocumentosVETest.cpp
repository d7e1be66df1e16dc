// Sales documents between two company databases made by the stand-in ERP
// with different seeds (so ids differ), over a real TCP pair: one engine
// sends (EnviaVE, EnviaPV) and answers "DOCDET2", the other receives.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Texto.h"
#include "engine/EmisorDocumentos.h"
#include "engine/MotorPrueba.h"
#include "link/Transport.h"
#include "support/TicketPrueba.h"

namespace vx::pruebas {
namespace {

// Tests compare these snapshots line by line between the two databases, so equal vectors mean the
// document arrived the same in every line the snapshot holds, even though its ids differ.
std::vector<std::string> retratoVE(MotorPrueba& m, const std::string& tipo, const std::string& folio) {
    return retratoVenta(m.empresa.db(), tipo, folio);
}

// How many inventory and receivables documents carry a folio.
std::int64_t producidos(MotorPrueba& m, const std::string& folio) {
    // Each subquery counts one table and selecting from rdb$database gives exactly one row, so the
    // sum always comes back in column N. The sum cannot tell the tables apart: 2 is one of each,
    // but also two of either.
    return std::stoll(m.filas("select (select count(*) from doctos_in where folio=?) +"
                              " (select count(*) from doctos_cc where folio=?) n from rdb$database",
                              {folio, folio})
                          .at(0)
                          .at("N"));
}

// Ids differ between the databases, so documents are found by type and folio. -1 stands for "no
// such document here", which the tests check after a deletion or a refusal.
int idVE(MotorPrueba& m, const std::string& tipo, const std::string& folio) {
    const auto f = m.filas("select docto_ve_id from doctos_ve where tipo_docto=? and folio=?", {tipo, folio});
    return f.empty() ? -1 : std::stoi(f.at(0).at("DOCTO_VE_ID"));
}

// The memory log keeps growing over a test, so callers take a count before a pass and compare it
// with the count after.
std::size_t veces(const BitacoraMemoria& log, const std::string& parte) {
    const auto l = log.lineas();
    return static_cast<std::size_t>(
        std::count_if(l.begin(), l.end(), [&](const std::string& x) { return x.find(parte) != std::string::npos; }));
}

// The highest mark queued for the document in family 1014, over all its queued changes. Handing it
// to acusa makes later passes carry only what is queued after it.
int marcaDe(MotorPrueba& m, std::int64_t id) {
    return static_cast<int>(m.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1014 and id=" + std::to_string(id)));
}

// Engine `a` is always the sender and `b` the receiver. Each test builds a fresh pair, so no queue
// or log carries over between tests.
class DocumentosVE : public ::testing::Test {
protected:
    // Both databases get the same branch number and the same ticket catalogues before any test
    // body creates a document.
    DocumentosVE() {
        for (MotorPrueba* m : {&a, &b}) {
            m->sql->iSucursalMsp = 1;
            preparaCatalogosTicket(m->empresa.db());
        }
    }

    // Only an invoice gets a fiscal folio: the folio's digits after its first character. For
    // example "F00000101" gives substr "00000101", which is 101. Every other type gets 0. An 'F'
    // folio must be non-empty and numeric after its first character, or stoll throws.
    static DocumentoVentaPrueba factura(const std::string& folio, char tipo = 'F') {
        DocumentoVentaPrueba d;
        d.tipo = tipo;
        d.folio = folio;
        d.folioFiscal = tipo == 'F' ? std::stoll(folio.substr(1)) : 0;
        return d;
    }

    // The sender's pending changes of a family, received and applied.
    void pasa(int familia = 1014) {
        // Constructing the sender starts its answering thread on engine `a`.
        EmisorDocumentos emisor(a);
        TTransport& t = emisor.receptor();
        // While applying, the receiver talks back over the same link. It is reset at the end
        // because the transport belongs to `emisor`, which dies when pasa returns.
        b.sql->eTsp = &t;
        // Any family other than 1014 is taken as point of sale; the tests use 1005 for tickets.
        const std::string tabla = familia == 1014 ? "DOCTOS_VE" : "DOCTOS_PV";
        // An empty third parameter is not an integer, so the sender takes MarcaSegura and sends
        // the whole pending queue, not one document by id.
        std::vector<std::string> prm{std::to_string(familia), tabla, ""};
        t.enviaStr("ENVIA", prm);
        TablaMemoria maestro(tabla);
        t.recibeDataSet(maestro, true, false);
        // During the apply the receiver may send further words such as "DOCDET2", "MAX" or
        // "ERROR". The sender thread records them.
        if (familia == 1014) b.sql->RecibeVE(kSucursalPrueba, maestro, true);
        else b.sql->RecibePV(kSucursalPrueba, maestro, true);
        // termina must come before marcas and ordenes are read. "FIN" travels after everything the
        // receiver said, and the join guarantees the thread has recorded all of it.
        emisor.termina();
        marcas = emisor.marcas();
        // Each "ERROR" word the receiver sent counts once; tests use this to see that the sender
        // was told of a refusal.
        errores = emisor.ordenes("ERROR").size();
        b.sql->eTsp = nullptr;
    }

    MotorPrueba a{NivelEmpresa::Captura, 1}, b{NivelEmpresa::Captura, 2};
    std::vector<long long> marcas;
    std::size_t errores = 0;
};

// An invoice made from a point-of-sale ticket arrives whole: lines, taxes,
// due date, free field, serial, fiscal usage, the link to the ticket and the
// inventory and receivables documents the apply regenerates.
TEST_F(DocumentosVE, UnaFacturaDeUnTicketLlegaCompletaConSusLigas) {
    // The ticket's fiscal folio is 0 so it does not claim the invoice's fiscal folio 101. The
    // duplicate test below shows that such a clash blocks the invoice.
    TicketPrueba venta;
    venta.folio = "Q00000101";
    venta.folioFiscal = 0;
    DocumentoVentaPrueba f = factura("F00000101");
    f.ticket = haceTicket(a.empresa.db(), venta);
    haceDocumentoVenta(a.empresa.db(), f);
    // The point-of-sale family goes first, so the ticket already exists on `b` when the invoice's
    // link to it is applied.
    pasa(1005);
    pasa();
    const auto enA = retratoVE(a, "F", f.folio), enB = retratoVE(b, "F", f.folio);
    EXPECT_EQ(enA, enB) << testing::PrintToString(b.log.lineas());
    // Each prefix must begin at least one snapshot line on `b`.
    for (const char* que : {"linea", "ticket TIPO_DOCTO=V FOLIO=Q00000101", "producido CLAVE_SIS_DEST=CC", "producido CLAVE_SIS_DEST=IN", "fiscal",
                            "serie", "libre", "vencimiento"})
        EXPECT_TRUE(std::any_of(enB.begin(), enB.end(), [&](const std::string& l) { return empiezaCon(l, que); })) << que;
    EXPECT_EQ(marcas.size(), 1u);
    // Messages show the folio without its leading zeros: "F00000101" appears as F101.
    EXPECT_TRUE(b.log.contiene("Factura: F101"));
    EXPECT_EQ(b.entero("select count(*) from orb_sync_id where tabla_id=1014 and d_tipo='D'"), 0)
        << "a new document is never deleted on its way in (the deletion would travel on)";
}

// A return and a delivery note with its return: each linked to its source
// document and line by line; each producing what its kind produces.
TEST_F(DocumentosVE, DevolucionRemisionYSusLigas) {
    // The invoice's id on `a` is the return's source. The receiver must turn it into its own id,
    // since the seeds differ.
    const auto idFactura = haceDocumentoVenta(a.empresa.db(), factura("F00000201"));
    DocumentoVentaPrueba devolucion = factura("D00000201", 'D');
    devolucion.viene = idFactura;
    // With two lines, each linked to its source line, the check below expects exactly two
    // liga_linea lines.
    devolucion.lineas.resize(2);
    haceDocumentoVenta(a.empresa.db(), devolucion);
    const auto idRemision = haceDocumentoVenta(a.empresa.db(), factura("R00000201", 'R'));
    // The lowercase type is the return of a delivery note; factura gives it fiscal folio 0 like
    // every non-'F' type.
    DocumentoVentaPrueba devRemision = factura("r00000201", 'r');
    devRemision.viene = idRemision;
    haceDocumentoVenta(a.empresa.db(), devRemision);
    pasa();
    for (const auto& [tipo, folio] : std::vector<std::pair<std::string, std::string>>{
             {"F", "F00000201"}, {"D", "D00000201"}, {"R", "R00000201"}, {"r", "r00000201"}})
        EXPECT_EQ(retratoVE(a, tipo, folio), retratoVE(b, tipo, folio)) << tipo << testing::PrintToString(b.log.lineas());
    const auto dev = retratoVE(b, "D", "D00000201");
    EXPECT_EQ(std::count_if(dev.begin(), dev.end(), [](const std::string& l) { return empiezaCon(l, "liga_linea"); }), 2);
    ASSERT_FALSE(marcas.empty());
    // The last reported mark equals the highest mark queued on `a`, so the pass reported all the
    // way to the end of the queue.
    EXPECT_EQ(marcas.back(), a.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1014"));
}

// Changed, status only, cancelled, deleted: the receiver follows each, each
// committed with its mark.
TEST_F(DocumentosVE, ElReceptorSigueCadaCambio) {
    const DocumentoVentaPrueba f = factura("F00000301");
    const auto id = haceDocumentoVenta(a.empresa.db(), f);
    pasa();
    // ASSERT, because every later step assumes the first copy is already on `b`.
    ASSERT_EQ(retratoVE(a, "F", f.folio), retratoVE(b, "F", f.folio)) << testing::PrintToString(b.log.lineas());
    // Acknowledging here makes the next pass carry only the change queued below.
    a.acusa(1014, marcaDe(a, id));

    a.ejecuta("update doctos_ve_det set unidades=3, precio_total_neto=451.50 where docto_ve_id=" + std::to_string(id) +
              " and posicion=1");
    // The header's 'U' entry is queued by hand with type and folio as names, so the pass carries
    // the document whose detail changed.
    a.encola(1014, static_cast<int>(id), 'U', {.nombre1 = "F", .nombre2 = f.folio});
    pasa();
    EXPECT_EQ(retratoVE(a, "F", f.folio), retratoVE(b, "F", f.folio));
    // Re-applying replaces the produced documents rather than adding to them; otherwise the count
    // would grow past 2.
    EXPECT_EQ(producidos(b, f.folio), 2) << "the old inventory and receivables documents are replaced";
    a.acusa(1014, marcaDe(a, id));

    // Nothing is queued by hand here, so this pass depends on what the capture level queues for
    // the doctos_ve update.
    a.ejecuta("update doctos_ve set enviado='S' where docto_ve_id=" + std::to_string(id));
    pasa();
    EXPECT_EQ(b.filas("select enviado from doctos_ve where folio=?", {f.folio}).at(0).at("ENVIADO"), "S");
    a.acusa(1014, marcaDe(a, id));

    a.ejecuta("update doctos_ve set estatus='C' where docto_ve_id=" + std::to_string(id));
    pasa();
    EXPECT_EQ(b.filas("select estatus from doctos_ve where folio=?", {f.folio}).at(0).at("ESTATUS"), "C");
    // A cancelled document keeps its row but loses every inventory and receivables document it
    // produced.
    EXPECT_EQ(producidos(b, f.folio), 0);

    const auto idOtra = haceDocumentoVenta(a.empresa.db(), factura("F00000302"));
    pasa();
    // The second invoice must exist on `b` first, or the deletion check below would pass
    // trivially.
    ASSERT_GT(idVE(b, "F", "F00000302"), 0);
    // Its insert is acknowledged before the delete, so the next pass carries only the deletion.
    a.acusa(1014, marcaDe(a, idOtra));
    a.ejecuta("delete from doctos_ve where docto_ve_id=" + std::to_string(idOtra));
    pasa();
    EXPECT_EQ(idVE(b, "F", "F00000302"), -1);
    EXPECT_EQ(producidos(b, "F00000302"), 0);
    ASSERT_FALSE(marcas.empty());
    EXPECT_EQ(marcas.back(), a.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1014"));
}

// A certified local invoice: an uncertified change and a deletion leave it
// as it is (the log and the peer say why) and the walk goes on; a
// cancellation is applied.
TEST_F(DocumentosVE, UnaFacturaTimbradaNoSeSobrescribe) {
    DocumentoVentaPrueba timbrada = factura("F00000401"), otra = factura("F00000402");
    timbrada.timbrado = true;
    // The certified invoice exists only on `b`. `a` makes a document with the same folio,
    // uncertified and with one line, so its snapshot would differ if it were applied.
    haceDocumentoVenta(b.empresa.db(), timbrada);
    const auto antes = retratoVE(b, "F", timbrada.folio);
    DocumentoVentaPrueba cambio = timbrada;
    cambio.timbrado = false;
    cambio.lineas.resize(1);
    const auto id = haceDocumentoVenta(a.empresa.db(), cambio);
    haceDocumentoVenta(a.empresa.db(), otra);
    pasa();
    EXPECT_TRUE(b.log.contiene("  <> El documento [Factura: F401] está timbrado, se ignoran los cambios."));
    EXPECT_EQ(retratoVE(b, "F", timbrada.folio), antes);
    EXPECT_EQ(retratoVE(a, "F", otra.folio), retratoVE(b, "F", otra.folio)) << "the walk goes on";
    // The refusal is reported back as an "ERROR" word while the same pass still delivers the other
    // invoice.
    EXPECT_GE(errores, 1u) << "the sender is told";

    a.acusa(1014, a.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1014"));
    // The row on `a` still exists; only the queued 'D' entry, with type and folio as names, asks
    // for the deletion.
    a.encola(1014, static_cast<int>(id), 'D', {.nombre1 = "F", .nombre2 = timbrada.folio});
    pasa();
    EXPECT_TRUE(b.log.contiene("  <> El documento [Factura: F401] está timbrado, no se puede eliminar."));
    EXPECT_EQ(retratoVE(b, "F", timbrada.folio), antes);

    a.acusa(1014, a.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1014"));
    // Unlike a change or a deletion, a cancellation of the certified invoice is applied, and its
    // produced documents go.
    a.ejecuta("update doctos_ve set estatus='C' where docto_ve_id=" + std::to_string(id));
    pasa();
    EXPECT_EQ(b.filas("select estatus from doctos_ve where folio=?", {timbrada.folio}).at(0).at("ESTATUS"), "C");
    EXPECT_EQ(producidos(b, timbrada.folio), 0);
}

// A fiscal folio or an invoice folio already used by the point of sale at
// the receiver: the message says so and both documents stay as they were.
TEST_F(DocumentosVE, UnFolioFiscalDuplicadoConPuntoDeVentaNoCambiaNada) {
    struct Caso {
        const char* que;
        TicketPrueba ticket;
        DocumentoVentaPrueba factura;
    };
    // The first ticket takes fiscal folio 501, which factura also derives for "F00000501". The
    // second is a point-of-sale invoice with folio "F00000502" and no fiscal folio, sharing only
    // the invoice folio.
    TicketPrueba usaFolioFiscal, facturaPV;
    usaFolioFiscal.folio = "Q00000501";
    usaFolioFiscal.folioFiscal = 501;
    facturaPV.tipo = 'F';
    facturaPV.folio = "F00000502";
    facturaPV.folioFiscal = 0;
    const std::vector<Caso> casos = {{"folio fiscal", usaFolioFiscal, factura("F00000501")},
                                     {"folio de factura", facturaPV, factura("F00000502")}};
    for (const auto& c : casos) {
        // The conflicting ticket is made on the receiver only, before the invoice is sent.
        haceTicket(b.empresa.db(), c.ticket);
        // The ticket's fiscal usages before the pass; they must come out the same after the
        // refused invoice.
        const auto ticketAntes = b.filas("select count(*) n from usos_folios_fiscales u join doctos_pv p on"
                                         " p.docto_pv_id=u.docto_id and u.sistema='PV' where p.folio=?",
                                         {c.ticket.folio});
        const auto producidosAntes = producidos(b, c.factura.folio);
        const std::string aviso = "No se deben repetir los documentos fiscales de Ventas y Punto de Venta";
        // The log accumulates over the loop, so the warning is counted before the pass and must
        // grow by at least one.
        const auto avisos = veces(b.log, aviso);
        haceDocumentoVenta(a.empresa.db(), c.factura);
        pasa();
        EXPECT_GT(veces(b.log, aviso), avisos) << c.que;
        EXPECT_EQ(idVE(b, "F", c.factura.folio), -1) << c.que;
        EXPECT_EQ(producidos(b, c.factura.folio), producidosAntes) << c.que;
        EXPECT_EQ(b.filas("select count(*) n from usos_folios_fiscales u join doctos_pv p on"
                          " p.docto_pv_id=u.docto_id and u.sistema='PV' where p.folio=?",
                          {c.ticket.folio}),
                  ticketAntes)
            << c.que;
        // Nothing was committed, so no "MAX" was reported.
        EXPECT_TRUE(marcas.empty()) << c.que;
        // Acknowledging on `a` keeps this refused invoice out of the next case's pass.
        a.acusa(1014, a.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1014"));
    }
}

}  // namespace
}  // namespace vx::pruebas
