// Head office passes on what a branch sends: a document made, changed and
// deleted at Norte reaches Sur the same, for every family Sur's tree
// receives, and Norte never gets its own document back.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "db/Util.h"
#include "servidor/Hub.h"
#include "support/CompraPrueba.h"
#include "support/Consultas.h"
#include "support/DocumentoCCPrueba.h"
#include "support/InventarioPrueba.h"
#include "support/TicketPrueba.h"

using namespace vx;
using namespace vx::pruebas;

namespace {

// The inventory document's line names this article, and SetUp creates it in every company, so both
// names must stay equal.
const std::string kArticuloIN = "REENVIO IN";

// A family's document at a company by business keys, and the three steps
// the ERP takes on it at the origin.
struct CasoFamilia {
    // Also becomes the test's name through the instantiation's lambda and PrintTo, so it must stay
    // a valid gtest name (letters and digits).
    std::string familia;  // the test's name
    std::string folio;
    // A text snapshot of the document made from business keys, not ids, so two companies' copies
    // compare equal only when the document matches.
    std::function<std::string(EmpresaPrueba&, const std::string&)> retrato;
    // The test runs these on Norte in this order: crea, then cambia, then elimina; each takes the
    // folio given in the case.
    std::function<void(fb::Database&, const std::string&)> crea, cambia, elimina;
};

// Lets gtest show a failing case by its family name instead of the bytes of the struct.
void PrintTo(const CasoFamilia& c, std::ostream* os) { *os << c.familia; }

// Returns the key as text for splicing into SQL; filas gives text, which is empty when no row has
// that folio.
std::string id(fb::Database& db, const std::string& tabla, const std::string& llave, const std::string& folio) {
    return filas(db, "select " + llave + " from " + tabla + " where folio = '" + folio + "'");
}

// Written again and applied anew by the ERP, with five units on its first line.
void reaplica(fb::Database& db, const std::string& tabla, const std::string& llave, const std::string& folio) {
    // The id is read once and used for all three updates, so each statement touches the same
    // document.
    const std::string d = id(db, tabla, llave, folio);
    // The detail change comes first, so the last write to the master row is aplicado = 'S'.
    ejecuta(db, "update " + tabla + "_det set unidades = 5 where posicion = 1 and " + llave + " = " + d);
    ejecuta(db, "update " + tabla + " set aplicado = 'N' where " + llave + " = " + d);
    ejecuta(db, "update " + tabla + " set aplicado = 'S' where " + llave + " = " + d);
}

// Master row, a newline, then the detail lines by position from the table named tabla + "_det";
// the subquery text d is reused in both queries.
std::string maestroYPartidas(EmpresaPrueba& e, const std::string& tabla, const std::string& llave,
                             const std::string& columnasEstatus, const std::string& folio) {
    const std::string d = "(select " + llave + " from " + tabla + " where folio = '" + folio + "')";
    return en(e, "select tipo_docto, folio, " + columnasEstatus + ", aplicado, importe_neto from " + tabla + " where " + llave +
                     " = " + d) +
           "\n" +
           en(e, "select a.nombre, x.unidades from " + tabla + "_det x join articulos a on a.articulo_id = x.articulo_id"
                 " where x." + llave + " = " + d + " order by x.posicion");
}

CasoFamilia puntoDeVenta() {
    return {"PuntoDeVenta", "NV0000001",
            [](EmpresaPrueba& e, const std::string& f) { return maestroYPartidas(e, "doctos_pv", "docto_pv_id", "estatus", f); },
            [](fb::Database& db, const std::string& f) {
                TicketPrueba t;
                t.folio = f;
                t.folioFiscal = 0;
                haceTicket(db, t);
            },
            [](fb::Database& db, const std::string& f) { reaplica(db, "doctos_pv", "docto_pv_id", f); },
            [](fb::Database& db, const std::string& f) {
                // The ERP queues no deletion of a ticket: the branch's own program does.
                const std::string d = id(db, "doctos_pv", "docto_pv_id", f);
                // This deletion is queued by hand: the row with the deleted id and the 'V' type
                // and folio as business keys stands in for the row that is now gone.
                ejecuta(db, "delete from doctos_pv where docto_pv_id = " + d);
                ejecuta(db, "insert into orb_sync_id (tabla_id, id, d_nombre1, d_nombre2, d_tipo) values (1005, " + d +
                                ", 'V', '" + f + "', 'D')");
            }};
}

CasoFamilia ventas() {
    return {"Ventas", "NF0000001",
            [](EmpresaPrueba& e, const std::string& f) { return maestroYPartidas(e, "doctos_ve", "docto_ve_id", "estatus", f); },
            [](fb::Database& db, const std::string& f) {
                DocumentoVentaPrueba v;
                v.folio = f;
                haceDocumentoVenta(db, v);
            },
            [](fb::Database& db, const std::string& f) { reaplica(db, "doctos_ve", "docto_ve_id", f); },
            [](fb::Database& db, const std::string& f) { ejecuta(db, "delete from doctos_ve where folio = '" + f + "'"); }};
}

// cambia only sets enviado, which the snapshot shows because "estatus, enviado" are passed as its
// status columns.
CasoFamilia compras() {
    return {"Compras", "NC0000001",
            [](EmpresaPrueba& e, const std::string& f) {
                return maestroYPartidas(e, "doctos_cm", "docto_cm_id", "estatus, enviado", f);
            },
            [](fb::Database& db, const std::string& f) {
                CompraPrueba c;
                c.folio = f;
                c.folioProveedor = "FPREENVIO";
                haceCompra(db, c);
            },
            [](fb::Database& db, const std::string& f) {
                ejecuta(db, "update doctos_cm set enviado = 'S' where folio = '" + f + "'");
            },
            [](fb::Database& db, const std::string& f) { ejecuta(db, "delete from doctos_cm where folio = '" + f + "'"); }};
}

// A payment of the supplier's charge that a purchase left.
CasoFamilia cuentasPorPagar() {
    // Copied into crea's lambda by value, so the purchase's folio outlives this function.
    const std::string cargo = "NP0000001";
    return {"CuentasPorPagar", "PG0000001",
            [](EmpresaPrueba& e, const std::string& f) {
                return en(e, "select p.folio, p.cancelado, i.importe, i.cancelado, c.folio from doctos_cp p"
                             " join importes_doctos_cp i on i.docto_cp_id = p.docto_cp_id"
                             " join doctos_cp c on c.docto_cp_id = i.docto_cp_acr_id where p.folio = '" + f + "'");
            },
            [cargo](fb::Database& db, const std::string& f) {
                CompraPrueba c;
                c.folio = cargo;
                haceCompra(db, c);
                // Pays 4000 against the charge the purchase left; the snapshot follows the
                // payment's amount line to that charge's folio.
                pagaCargo(db, cargo, f, 4000);
            },
            [](fb::Database& db, const std::string& f) {
                // Cancelling shows in p.cancelado, one of the columns the snapshot reads.
                ejecuta(db, "update doctos_cp set cancelado = 'S' where folio = '" + f + "'");
            },
            [](fb::Database& db, const std::string& f) { ejecuta(db, "delete from doctos_cp where folio = '" + f + "'"); }};
}

CasoFamilia cuentasPorCobrar() {
    return {"CuentasPorCobrar", "NR0000001",
            [](EmpresaPrueba& e, const std::string& f) {
                return en(e, "select n.nombre, c.folio, c.descripcion, i.importe from doctos_cc c"
                             " join conceptos_cc n on n.concepto_cc_id = c.concepto_cc_id"
                             " join importes_doctos_cc i on i.docto_cc_id = c.docto_cc_id where c.folio = '" + f + "'");
            },
            [](fb::Database& db, const std::string& f) {
                DocumentoCCPrueba d;
                d.folio = f;
                haceDocumentoCC(db, d);
            },
            [](fb::Database& db, const std::string& f) {
                // descripcion is part of the snapshot, so this change must reach Sur for
                // llegaAlSur to pass.
                ejecuta(db, "update doctos_cc set descripcion = 'Cargo cambiado' where folio = '" + f + "'");
            },
            [](fb::Database& db, const std::string& f) { ejecuta(db, "delete from doctos_cc where folio = '" + f + "'"); }};
}

CasoFamilia inventarios() {
    return {"Inventarios", "NI0000001",
            [](EmpresaPrueba& e, const std::string& f) {
                return en(e, "select c.nombre, d.folio, d.forma_emitida, a.nombre, l.unidades from doctos_in d"
                             " join conceptos_in c on c.concepto_in_id = d.concepto_in_id"
                             " join doctos_in_det l on l.docto_in_id = d.docto_in_id"
                             " join articulos a on a.articulo_id = l.articulo_id where d.folio = '" + f + "'");
            },
            [](fb::Database& db, const std::string& f) {
                DocumentoInventario d;
                d.folio = f;
                // One line of 3 units of kArticuloIN.
                d.lineas = {{kArticuloIN, 3, 20, ""}};
                haceDocumentoIN(db, d);
            },
            [](fb::Database& db, const std::string& f) {
                // forma_emitida appears in the snapshot, so this change is visible at Sur.
                ejecuta(db, "update doctos_in set forma_emitida = 'S' where folio = '" + f + "'");
            },
            [](fb::Database& db, const std::string& f) { ejecuta(db, "delete from doctos_in where folio = '" + f + "'"); }};
}

class ReenvioDocumentos : public ::testing::TestWithParam<CasoFamilia> {
protected:
    // Every company gets the same catalogues by name, so documents from Norte find their articles
    // and concepts at head office and at Sur.
    void SetUp() override {
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) {
            preparaCatalogosTicket(e->db());
            preparaCatalogosCompra(e->db());
            preparaCatalogosInventario(e->db(), {{kArticuloIN, 1, 20, ""}});
        }
    }

    // Norte's step reaches head office and then Sur, where the document is as at Norte.
    void llegaAlSur(const CasoFamilia& c, const std::string& paso) {
        // Norte's snapshot is the target; an empty one after elimina means head office and Sur
        // must also end with nothing.
        const std::string enNorte = c.retrato(hub.norte, c.folio);
        ASSERT_TRUE(hub.replica(hub.norte, [&] { return c.retrato(hub.oficina, c.folio) == enNorte; }))
            << paso;
        ASSERT_TRUE(hub.replica(hub.sur, [&] { return c.retrato(hub.sur, c.folio) == enNorte; }))
            << paso;
    }

    // Norte's next passes bring nothing of its own back: its queue and its copy stay as they were.
    void sinEco(const CasoFamilia& c, const std::string& paso) {
        // The count and the highest id of Norte's queue; any row queued by what came back would
        // change one of them.
        const std::string cola = "select count(*), max(orb_sync_id) from orb_sync_id";
        const std::string antes = c.retrato(hub.norte, c.folio), colaAntes = en(hub.norte, cola);
        BitacoraMemoria log;
        // Two passes with a log of their own, so the lines read below belong only to these passes.
        hub.pasada(hub.norte, 2, {}, &log);
        EXPECT_EQ(c.retrato(hub.norte, c.folio), antes) << paso;
        EXPECT_EQ(en(hub.norte, cola), colaAntes) << paso;
        // Each family head office lists for Norte comes empty.
        const auto lineas = log.lineas();
        // i + 1 < size keeps the next line in range; a "Recibiendo: " on the log's last line is
        // not checked.
        for (std::size_t i = 0; i + 1 < lineas.size(); ++i)
            if (lineas[i].rfind("Recibiendo: ", 0) == 0)
                EXPECT_NE(lineas[i + 1].find("No hay datos"), std::string::npos)
                    << paso << ": " << lineas[i] << " / " << lineas[i + 1];
    }

    Hub hub;
};

}  // namespace

// Made, changed and deleted at Norte: each step reaches Sur through head
// office, and Norte's next passes bring nothing of it back.
TEST_P(ReenvioDocumentos, LoQueHaceElNorteLlegaAlSurYNoRegresa) {
    // Each step needs the one before it, so a fatal failure stops the test rather than checking
    // later steps against a missing document.
    const CasoFamilia& c = GetParam();
    c.crea(hub.norte.db(), c.folio);
    ASSERT_NO_FATAL_FAILURE(llegaAlSur(c, "creado"));
    // Guards the comparisons: after creation an empty snapshot at Sur would match a missing
    // document.
    ASSERT_FALSE(c.retrato(hub.sur, c.folio).empty());
    sinEco(c, "creado");
    c.cambia(hub.norte.db(), c.folio);
    ASSERT_NO_FATAL_FAILURE(llegaAlSur(c, "cambiado"));
    sinEco(c, "cambiado");
    c.elimina(hub.norte.db(), c.folio);
    // There is no sinEco after deletion; only the removal reaching head office and Sur is checked.
    llegaAlSur(c, "eliminado");
}

// Each family runs as its own test, named from familia.
INSTANTIATE_TEST_SUITE_P(Familias, ReenvioDocumentos,
                         ::testing::Values(puntoDeVenta(), ventas(), compras(), cuentasPorPagar(), cuentasPorCobrar(),
                                           inventarios()),
                         [](const ::testing::TestParamInfo<CasoFamilia>& i) { return i.param.familia; });
