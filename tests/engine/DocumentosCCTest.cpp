// Receivables documents between two company databases made by the stand-in
// ERP with different seeds (so ids differ), over a real TCP pair: one engine
// sends (EnviaCC) and answers "DOCDET2" and document requests on a thread,
// the other receives (RecibeCC).
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Texto.h"
#include "engine/EmisorDocumentos.h"
#include "engine/MotorPrueba.h"
#include "support/DocumentoCCPrueba.h"
#include "support/TicketPrueba.h"

namespace vx::pruebas {
namespace {

// A receivables document by business keys: master, import rows naming the
// documents they join, their tax lines, and its balance.
std::vector<std::string> retrato(MotorPrueba& m, const std::string& folio) {
    std::vector<std::string> r;
    auto agrega = [&](const std::string& que, const std::string& sql) {
        for (const auto& f : m.filas(sql, {folio})) {
            std::string linea = que;
            for (const auto& [c, v] : f) linea += " " + c + "=" + v;
            r.push_back(linea);
        }
    };
    agrega("maestro", "select n.nombre, d.naturaleza_concepto, d.cancelado, d.aplicado, c.nombre cliente from doctos_cc d"
                      " join conceptos_cc n on n.concepto_cc_id=d.concepto_cc_id"
                      " join clientes c on c.cliente_id=d.cliente_id where d.folio=?");
    agrega("importe", "select i.tipo_impte, i.importe, i.impuesto, i.cancelado, a.folio paga from importes_doctos_cc i"
                      " join doctos_cc d on d.docto_cc_id=i.docto_cc_id"
                      " left join doctos_cc a on a.docto_cc_id=i.docto_cc_acr_id where d.folio=? order by 1, 2");
    agrega("impuesto", "select t.importe, t.pctje_impuesto, t.impuesto, p.nombre from importes_doctos_cc_imptos t"
                       " join importes_doctos_cc i on i.impte_docto_cc_id=t.impte_docto_cc_id"
                       " join impuestos p on p.impuesto_id=t.impuesto_id"
                       " join doctos_cc d on d.docto_cc_id=i.docto_cc_id where d.folio=?");
    agrega("saldo", "select sum(case when i.tipo_impte='C' then i.importe+i.impuesto else -(i.importe+i.impuesto) end) s"
                    " from importes_doctos_cc i join doctos_cc d on d.docto_cc_id=i.docto_cc_acr_id"
                    " where d.folio=? and i.cancelado='N'");
    return r;
}

class DocumentosCC : public ::testing::Test {
protected:
    DocumentosCC() {
        for (MotorPrueba* m : {&a, &b}) {
            m->sql->iSucursalMsp = 1;
            preparaCatalogosTicket(m->empresa.db());
        }
    }

    static DocumentoCCPrueba cargo(const std::string& folio, double importe = 1000) {
        DocumentoCCPrueba d;
        d.folio = folio;
        d.importe = importe;
        d.impuesto = importe * 0.16;
        return d;
    }
    static DocumentoCCPrueba cobro(const std::string& folio, const std::string& paga, double importe) {
        DocumentoCCPrueba d = cargo(folio, importe);
        d.concepto = "Cobro";
        d.cargoFolio = paga;
        return d;
    }

    // An advance document and the advance it registers for its client.
    static std::int64_t anticipo(MotorPrueba& m, const std::string& folio, double importe) {
        DocumentoCCPrueba d = cargo(folio, importe);
        d.concepto = "Anticipo";
        d.impuesto = 0;
        const auto id = haceDocumentoCC(m.empresa.db(), d);
        const std::string cliente = "(select cliente_id from doctos_cc where docto_cc_id=" + std::to_string(id) + ")";
        m.ejecuta("insert into anticipos_cc (anticipo_cc_id, cliente_id, fecha, descripcion, estatus, folio,"
                  " tiene_impuesto, por_depositar) values (-1, " + cliente + ", current_date, 'Anticipo " + folio +
                  "', 'N', '" + folio + "', 'N', 'S')");
        usaAnticipo(m, folio, id, 'A', importe);
        return id;
    }
    // A use of the advance `folio` by the document `id`.
    static void usaAnticipo(MotorPrueba& m, const std::string& folio, std::int64_t id, char tipo, double importe) {
        m.ejecuta("insert into usos_anticipos_cc (uso_anticipo_cc_id, anticipo_cc_id, docto_cc_id, tipo_uso, fecha,"
                  " importe, impuesto, por_depositar, docto_cc_acr_id) select -1, a.anticipo_cc_id, " +
                  std::to_string(id) + ", '" + tipo + "', current_date, " + std::to_string(importe) +
                  ", 0, 'N', d.docto_cc_id from anticipos_cc a join doctos_cc d on d.folio=a.folio where a.folio='" +
                  folio + "'");
    }
    // Every use of the advances, by business keys.
    static std::vector<std::string> usosAnticipos(MotorPrueba& m) {
        std::vector<std::string> r;
        for (const auto& f : m.filas("select a.folio, a.descripcion, a.estatus, a.tiene_impuesto, a.por_depositar,"
                                     " c.nombre cliente, u.tipo_uso, u.importe, u.por_depositar, d.folio docto,"
                                     " p.folio pagado from usos_anticipos_cc u"
                                     " join anticipos_cc a on a.anticipo_cc_id=u.anticipo_cc_id"
                                     " join clientes c on c.cliente_id=a.cliente_id"
                                     " join doctos_cc d on d.docto_cc_id=u.docto_cc_id"
                                     " left join doctos_cc p on p.docto_cc_id=u.docto_cc_acr_id"
                                     " order by a.folio, d.folio, u.tipo_uso")) {
            std::string linea;
            for (const auto& [c, v] : f) linea += " " + c + "=" + v;
            r.push_back(linea);
        }
        return r;
    }

    // The sender's pending receivables, received and applied.
    void pasa() {
        Pasada p = pasaFamilia(a, b, 1015, "DOCTOS_CC");
        resultado = b.sql->sinError;
        marcas = std::move(p.marcas);
        envios = std::move(p.envios);
        detalles = std::move(p.detalles);
    }

    int marcaDe(MotorPrueba& m, std::int64_t id) {
        return static_cast<int>(m.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1015 and id=" +
                                         std::to_string(id)));
    }
    int ultimaMarca(MotorPrueba& m) {
        return static_cast<int>(m.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1015"));
    }
    int cuenta(MotorPrueba& m, const std::string& sql) { return static_cast<int>(m.entero(sql)); }

    MotorPrueba a{NivelEmpresa::Captura, 1}, b{NivelEmpresa::Captura, 2};
    bool resultado = false;
    std::vector<long long> marcas;
    std::vector<std::vector<std::string>> envios, detalles;
    // How many times the receiver asked for the sender's document `id`.
    long solicitudesDe(std::int64_t id) const {
        return std::count_if(envios.begin(), envios.end(),
                             [&](const auto& prm) { return prm.size() > 2 && prm[2] == std::to_string(id); });
    }
};

// A charge and a payment against it arrive whole: the payment's import row
// points at the charge found by concept and folio, tax lines included, and
// the balances agree; each document is committed with its mark.
TEST_F(DocumentosCC, CargoYCobroLleganConSusImportes) {
    haceDocumentoCC(a.empresa.db(), cargo("CG0000101"));
    haceDocumentoCC(a.empresa.db(), cobro("CB0000101", "CG0000101", 400));
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    for (const char* folio : {"CG0000101", "CB0000101"}) EXPECT_EQ(retrato(a, folio), retrato(b, folio)) << folio;
    EXPECT_EQ(retrato(b, "CG0000101").back(), "saldo S=696");
    EXPECT_EQ(marcas.back(), ultimaMarca(a));
}

// Only the payment is pending: the charge it pays is asked for by the
// sender's id, once, and both arrive.
TEST_F(DocumentosCC, ElCargoQueFaltaSePideUnaVez) {
    const auto idCargo = haceDocumentoCC(a.empresa.db(), cargo("CG0000201"));
    a.acusa(1015, marcaDe(a, idCargo));
    haceDocumentoCC(a.empresa.db(), cobro("CB0000201", "CG0000201", 100));
    haceDocumentoCC(a.empresa.db(), cobro("CB0000202", "CG0000201", 200));
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(solicitudesDe(idCargo), 1);
    for (const char* folio : {"CG0000201", "CB0000201", "CB0000202"}) EXPECT_EQ(retrato(a, folio), retrato(b, folio)) << folio;
}

// The charge is sent again after the receiver applied a payment of its own
// to it: the charge is rebuilt and the payment comes back with its tax line.
TEST_F(DocumentosCC, ElCargoReconstruidoConservaLosCobrosAjenosConSusImpuestos) {
    const auto id = haceDocumentoCC(a.empresa.db(), cargo("CG0000301"));
    pasa();
    a.acusa(1015, marcaDe(a, id));
    haceDocumentoCC(b.empresa.db(), cobro("CB0000301", "CG0000301", 300));
    const auto antes = retrato(b, "CB0000301");
    a.ejecuta("update doctos_cc set aplicado='N' where docto_cc_id=" + std::to_string(id));
    a.ejecuta("update doctos_cc set aplicado='S' where docto_cc_id=" + std::to_string(id));
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(retrato(b, "CB0000301"), antes);
    EXPECT_EQ(retrato(b, "CG0000301").back(), "saldo S=812");
}

// A charge deleted at the sender while the receiver has a live payment on
// it: the deletion is refused, the charge stays as it was, the log says why,
// the next document is still applied and both marks are reported.
TEST_F(DocumentosCC, UnaEliminacionRechazadaDejaTodoComoEstaba) {
    const auto id = haceDocumentoCC(a.empresa.db(), cargo("CG0000401"));
    pasa();
    a.acusa(1015, marcaDe(a, id));
    haceDocumentoCC(b.empresa.db(), cobro("CB0000401", "CG0000401", 100));
    const auto cargoAntes = retrato(b, "CG0000401"), cobroAntes = retrato(b, "CB0000401");
    a.ejecuta("delete from importes_doctos_cc where docto_cc_id=" + std::to_string(id));
    a.ejecuta("delete from doctos_cc where docto_cc_id=" + std::to_string(id));
    haceDocumentoCC(a.empresa.db(), cargo("CG0000402"));
    pasa();
    EXPECT_TRUE(b.log.contiene("  <> No se elimina porque tiene créditos aplicados en CxC."));
    EXPECT_EQ(retrato(b, "CG0000401"), cargoAntes);
    EXPECT_EQ(retrato(b, "CB0000401"), cobroAntes);
    EXPECT_EQ(retrato(a, "CG0000402"), retrato(b, "CG0000402"));
    EXPECT_EQ(marcas.back(), ultimaMarca(a)) << "the refused deletion is acknowledged too";
}

// Cancelled at the sender: the receiver's copy and its import rows follow,
// so the charge's balance is whole again; re-applied, it pays again.
TEST_F(DocumentosCC, UnCobroCanceladoYReaplicado) {
    haceDocumentoCC(a.empresa.db(), cargo("CG0000501"));
    const auto id = haceDocumentoCC(a.empresa.db(), cobro("CB0000501", "CG0000501", 500));
    pasa();
    a.ejecuta("update doctos_cc set cancelado='S' where docto_cc_id=" + std::to_string(id));
    a.ejecuta("update importes_doctos_cc set cancelado='S' where docto_cc_id=" + std::to_string(id));
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(retrato(a, "CB0000501"), retrato(b, "CB0000501"));
    EXPECT_EQ(retrato(b, "CG0000501").back(), "saldo S=1160");

    // A new payment for the same amount once the other is cancelled.
    haceDocumentoCC(a.empresa.db(), cobro("CB0000502", "CG0000501", 500));
    pasa();
    EXPECT_EQ(retrato(a, "CG0000501"), retrato(b, "CG0000501"));
    EXPECT_EQ(retrato(b, "CG0000501").back(), "saldo S=580");
}

// An internal document (lower-case folio) is left alone in an ordinary
// receive; its mark is reported so it does not come every pass.
TEST_F(DocumentosCC, LosDocumentosInternosSeIgnoranYSeAcusan) {
    const auto id = haceDocumentoCC(a.empresa.db(), cargo("cg0000601"));
    a.encola(1015, static_cast<int>(id), 'U');
    pasa();
    EXPECT_TRUE(b.log.contiene("  <> Se ignoran los documentos internos de Microsip."));
    EXPECT_EQ(cuenta(b, "select count(*) from doctos_cc where folio='cg0000601'"), 0);
    ASSERT_FALSE(marcas.empty());
    EXPECT_EQ(marcas.back(), ultimaMarca(a));
}

// An advance, then a payment that applies it to a charge and a credit note
// on the same charge: the advance arrives with its registration, the
// payment with its use, each credit pays the charge found by concept and
// folio; sent again, nothing doubles.
TEST_F(DocumentosCC, UnAnticipoSuAplicacionYUnaNotaDeCredito) {
    haceDocumentoCC(a.empresa.db(), cargo("CG0000801"));
    anticipo(a, "AN0000801", 500);
    pasa();
    a.acusa(1015, ultimaMarca(a));
    const auto idCobro = haceDocumentoCC(a.empresa.db(), cobro("CB0000801", "CG0000801", 200));
    usaAnticipo(a, "AN0000801", idCobro, 'C', 200);
    DocumentoCCPrueba nota = cobro("NC0000801", "CG0000801", 100);
    nota.concepto = "Nota de crédito";
    haceDocumentoCC(a.empresa.db(), nota);
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    ASSERT_EQ(usosAnticipos(a).size(), 2u);
    EXPECT_EQ(usosAnticipos(b), usosAnticipos(a));
    for (const char* folio : {"CG0000801", "AN0000801", "CB0000801", "NC0000801"})
        EXPECT_EQ(retrato(a, folio), retrato(b, folio)) << folio;
    EXPECT_TRUE(b.log.contiene("  Anticipo: [Anticipo AN0000801]"));

    a.acusa(1015, ultimaMarca(a));
    a.ejecuta("update doctos_cc set descripcion='otra' where docto_cc_id=" + std::to_string(idCobro));
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(usosAnticipos(b), usosAnticipos(a));
    EXPECT_EQ(retrato(b, "CG0000801").back(), "saldo S=812");
}

// Only the payment that applies an advance is pending: the advance has no
// balance here yet, so its document is asked for, once, and the use is
// written on the second try.
TEST_F(DocumentosCC, ElAnticipoQueFaltaSePideYSeReintenta) {
    haceDocumentoCC(a.empresa.db(), cargo("CG0000901"));
    const auto idAnticipo = anticipo(a, "AN0000901", 500);
    a.acusa(1015, ultimaMarca(a));
    const auto idCobro = haceDocumentoCC(a.empresa.db(), cobro("CB0000901", "CG0000901", 300));
    usaAnticipo(a, "AN0000901", idCobro, 'C', 300);
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(solicitudesDe(idAnticipo), 1);
    EXPECT_TRUE(b.log.contiene("   Solicitando el anticipo: Anticipo: AN901"));
    EXPECT_EQ(usosAnticipos(b), usosAnticipos(a));
    EXPECT_EQ(retrato(a, "CB0000901"), retrato(b, "CB0000901"));
}

// A payment of a charge that has no import rows here: the balance check
// refuses it, the charge is asked for (it comes with its rows) and the
// payment goes on the second try. A payment above what is really left
// fails the document, or with fOmitir_saldos_excedidos_CxC is logged and
// left out.
TEST_F(DocumentosCC, UnCobroSobreSaldoExcedido) {
    const auto idCargo = haceDocumentoCC(a.empresa.db(), cargo("CG0001001"));
    pasa();
    a.acusa(1015, ultimaMarca(a));
    b.ejecuta("delete from importes_doctos_cc where docto_cc_id=(select docto_cc_id from doctos_cc where folio='CG0001001')");
    haceDocumentoCC(a.empresa.db(), cobro("CB0001001", "CG0001001", 400));
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(solicitudesDe(idCargo), 1);
    for (const char* folio : {"CG0001001", "CB0001001"}) EXPECT_EQ(retrato(a, folio), retrato(b, folio)) << folio;

    a.acusa(1015, ultimaMarca(a));
    haceDocumentoCC(b.empresa.db(), cobro("CB0001002", "CG0001001", 600));
    haceDocumentoCC(a.empresa.db(), cobro("CB0001003", "CG0001001", 100));
    pasa();
    EXPECT_FALSE(resultado);
    EXPECT_TRUE(b.log.contiene("      <> El importe del crédito excede al saldo de [Cargo: CG1001]\r\n"
                               "         Importe a aplicar: 116.00 Saldo del cargo: 0.00"))
        << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(cuenta(b, "select count(*) from doctos_cc where folio='CB0001003'"), 0);

    b.sql->fOmitir_saldos_excedidos_CxC = true;
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    EXPECT_TRUE(b.log.contiene("      <> Se ignora."));
    EXPECT_EQ(cuenta(b, "select count(*) from doctos_cc where folio='CB0001003'"), 1);
    EXPECT_EQ(retrato(b, "CG0001001").back(), "saldo S=0");
}

// Each change of a document or of its detail queues a row, and every row
// carries the document as it stands: one received row applies the earlier
// ones that name nothing the later one lacks (one detail request, the last
// mark reported); a row with a name the later one lacks is applied itself.
TEST_F(DocumentosCC, LasFilasRepetidasDeUnDocumentoSeAplicanUnaVez) {
    const auto id = haceDocumentoCC(a.empresa.db(), cargo("CG0001301"));
    const std::string filas = "select count(*) from orb_sync_id where tabla_id=1015 and id=" + std::to_string(id);
    ASSERT_GE(cuenta(a, filas), 2) << "the charge queues a row per change";
    struct Caso {
        const char* nombre;
        bool filaSinNombreAlFinal;  // a tax line changed after the charge was applied
        long solicitudes;
    };
    for (const Caso& c : {Caso{"rows folded into the last", false, 1}, Caso{"a named row before a nameless one", true, 2}}) {
        SCOPED_TRACE(c.nombre);
        if (c.filaSinNombreAlFinal)
            a.ejecuta("update importes_doctos_cc_imptos set pctje_impuesto=pctje_impuesto where impte_docto_cc_id in"
                      " (select impte_docto_cc_id from importes_doctos_cc where docto_cc_id=" + std::to_string(id) + ")");
        pasa();
        EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
        EXPECT_EQ(std::count_if(detalles.begin(), detalles.end(),
                                [&](const auto& prm) { return !prm.empty() && prm[0] == std::to_string(id); }),
                  c.solicitudes);
        ASSERT_FALSE(marcas.empty());
        EXPECT_EQ(marcas.back(), ultimaMarca(a));
        EXPECT_EQ(retrato(a, "CG0001301"), retrato(b, "CG0001301"));
    }
}

// A pending document (folio beginning with Z) made final under a new folio
// arrives under its old name: the copy there goes, none is left behind.
TEST_F(DocumentosCC, UnPendienteConFolioNuevoReemplazaAlAnterior) {
    const auto id = haceDocumentoCC(a.empresa.db(), cargo("Z00001101"));
    pasa();
    ASSERT_EQ(cuenta(b, "select count(*) from doctos_cc where folio='Z00001101'"), 1);
    a.ejecuta("update doctos_cc set estatus='P' where docto_cc_id=" + std::to_string(id));
    a.acusa(1015, ultimaMarca(a));
    a.ejecuta("update doctos_cc set folio='CG0001101', estatus='N', estatus_ant='P' where docto_cc_id=" +
              std::to_string(id));
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(cuenta(b, "select count(*) from doctos_cc where folio='Z00001101'"), 0);
    EXPECT_EQ(retrato(a, "CG0001101"), retrato(b, "CG0001101"));
}

// A charge the sender queues to be rebuilt ("Z") comes with every credit
// that pays it ("DETZ"): a payment whose import row was lost here pays it
// again, and the balances agree.
TEST_F(DocumentosCC, UnCargoReconstruidoPideSusCreditos) {
    const auto idCargo = haceDocumentoCC(a.empresa.db(), cargo("CG0001201"));
    haceDocumentoCC(a.empresa.db(), cobro("CB0001201", "CG0001201", 300));
    pasa();
    a.acusa(1015, ultimaMarca(a));
    b.ejecuta("delete from importes_doctos_cc where docto_cc_id=(select docto_cc_id from doctos_cc where folio='CB0001201')");
    ASSERT_NE(retrato(a, "CG0001201"), retrato(b, "CG0001201"));
    a.encola(1015, static_cast<int>(idCargo), 'Z');
    pasa();
    EXPECT_TRUE(resultado) << testing::PrintToString(b.log.lineas());
    EXPECT_TRUE(b.log.contiene("   Solicitando los créditos."));
    EXPECT_TRUE(a.log.contiene(" - [Cobro: CB0001201]")) << testing::PrintToString(a.log.lineas());
    EXPECT_EQ(solicitudesDe(idCargo), 1);
    for (const char* folio : {"CG0001201", "CB0001201"}) EXPECT_EQ(retrato(a, folio), retrato(b, folio)) << folio;
}

// The balances the server reconciles, and the re-queue of a charge's credits.
TEST_F(DocumentosCC, SaldosYCuadreDeCxC) {
    auto vacios = b.sql->SaldosCC();
    EXPECT_EQ(vacios->numFilas(), 0u);
    EXPECT_TRUE(b.log.contiene("  0 registros"));

    const auto idCargo = haceDocumentoCC(a.empresa.db(), cargo("CG0000701"));
    const auto idCobro = haceDocumentoCC(a.empresa.db(), cobro("CB0000701", "CG0000701", 250));
    auto saldos = a.sql->SaldosCC();
    ASSERT_EQ(saldos->numFilas(), 1u);
    saldos->primero();
    EXPECT_EQ(saldos->campo("ID").asInt64(), idCargo);
    EXPECT_EQ(saldos->campo("FOLIO").asString(), "Cargo_CG0000701");
    EXPECT_DOUBLE_EQ(saldos->campo("SALDO").asDouble(), 870);
    EXPECT_EQ(saldos->campo("TIPO").asString(), "C");

    const auto antes = a.entero("select count(*) from orb_sync_id where tabla_id=1015 and id=" + std::to_string(idCobro));
    a.sql->CuadrarCxC({std::to_string(idCargo), "1 or 1=1", "x"});
    EXPECT_EQ(a.entero("select count(*) from orb_sync_id where tabla_id=1015 and id=" + std::to_string(idCobro)), antes + 1);
    EXPECT_TRUE(a.log.contiene("  <> Id de cargo inválido del servidor: 1 or 1=1"));
}

}  // namespace
}  // namespace vx::pruebas
