// Inventory documents and physical counts between two company databases made
// by the stand-in ERP with different seeds (so ids differ), over a real TCP
// pair: one engine sends (EnviaIN, EnviaIN_fis) and answers "DOCDET2" and
// "TINV_CTO" on a thread, the other receives (RecibeIN, RecibeIN_fis).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/Texto.h"
#include "engine/EmisorDocumentos.h"
#include "engine/MotorPrueba.h"
#include "link/Transport.h"
#include "support/InventarioPrueba.h"

namespace vx::pruebas {
namespace {

using namespace std::chrono_literals;

const std::string kArticulo = "INV ARTICULO UNO", kSerial = "INV ARTICULO SERIE", kOtro = "INV ARTICULO DOS";

// A document as business keys: the same at both ends when it arrived whole.
std::vector<std::string> retrato(MotorPrueba& m, const std::string& folio) {
    std::vector<std::string> r;
    auto agrega = [&](const std::string& que, const std::string& sql) {
        for (const auto& f : m.filas(sql, {folio})) {
            std::string linea = que;
            for (const auto& [c, v] : f) linea += " " + c + "=" + v;
            r.push_back(linea);
        }
    };
    agrega("maestro", "select c.nombre concepto, d.naturaleza_concepto, d.cancelado, d.aplicado, a.nombre almacen"
                      " from doctos_in d join conceptos_in c on c.concepto_in_id=d.concepto_in_id"
                      " join almacenes a on a.almacen_id=d.almacen_id where d.folio=?");
    agrega("linea", "select a.nombre, l.tipo_movto, l.unidades, l.costo_unitario, l.costo_total, l.cancelado"
                    " from doctos_in_det l join articulos a on a.articulo_id=l.articulo_id"
                    " join doctos_in d on d.docto_in_id=l.docto_in_id where d.folio=? order by a.nombre");
    agrega("serie", "select s.clave, p.unidades from desglose_en_discretos p"
                    " join articulos_discretos s on s.art_discreto_id=p.art_discreto_id"
                    " join doctos_in_det l on l.docto_in_det_id=p.docto_in_det_id"
                    " join doctos_in d on d.docto_in_id=l.docto_in_id where d.folio=?");
    return r;
}

// Stock of the article and of its serial units, as both ends must agree on.
std::vector<std::string> existencias(MotorPrueba& m) {
    std::vector<std::string> r;
    for (const auto& a : {kArticulo, kSerial}) r.push_back(a + "=" + std::to_string(existencia(m.empresa.db(), a)));
    for (const auto& f : m.filas("select s.clave, sum(e.existencia) n from exis_discretos e"
                                 " join articulos_discretos s on s.art_discreto_id=e.art_discreto_id"
                                 " group by s.clave"))
        r.push_back(f.at("CLAVE") + "=" + f.at("N"));
    return r;
}

class DocumentosIN : public ::testing::Test {
protected:
    DocumentosIN() {
        for (MotorPrueba* m : {&a, &b}) {
            m->sql->iSucursalMsp = 1;
            preparaCatalogosInventario(m->empresa.db(), {{kArticulo, 1, 12.5, ""}, {kSerial, 1, 100, "SER-0001"}, {kOtro, 1, 30, ""}});
        }
    }

    Pasada pasa(int familia) {
        const Pasada p = pasaFamilia(a, b, familia, familia == 1012 ? "DOCTOS_IN" : "DOCTOS_INVFIS");
        // Head office acknowledged what the receiver reported.
        if (!p.marcas.empty()) a.acusa(familia, static_cast<int>(p.marcas.back()));
        return p;
    }
    int ultimaMarca(int familia) {
        return static_cast<int>(a.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=" + std::to_string(familia)));
    }
    int concepto(const std::string& nombre) {
        return static_cast<int>(a.entero("select concepto_in_id from conceptos_in where nombre='" + nombre + "'"));
    }

    MotorPrueba a{NivelEmpresa::Captura, 1}, b{NivelEmpresa::Captura, 2};
};

const DocumentoInventario kEntrada{"Entrada por ajuste", "EA0000101", {{kArticulo, 5, 12.5, ""}, {kSerial, 1, 100, "SER-0001"}}};
const DocumentoInventario kSalida{"Salida por ajuste", "SA0000101", {{kArticulo, 2, 12.5, ""}, {kSerial, 1, 100, "SER-0001"}}};

// An entry and an exit with a serial unit arrive whole: lines, serial
// breakdown, stock; each document is asked once and the last mark reported.
TEST_F(DocumentosIN, EntradaYSalidaConSeriesLleganCompletas) {
    haceDocumentoIN(a.empresa.db(), kEntrada);
    haceDocumentoIN(a.empresa.db(), kSalida);
    const Pasada p = pasa(1012);
    for (const auto& folio : {kEntrada.folio, kSalida.folio})
        EXPECT_EQ(retrato(a, folio), retrato(b, folio)) << folio << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(retrato(b, kEntrada.folio).size(), 4u);
    EXPECT_EQ(existencias(a), existencias(b));
    EXPECT_DOUBLE_EQ(existencia(b.empresa.db(), kArticulo), 3);
    EXPECT_EQ(p.detalles.size(), 2u) << "a document queued twice is received once";
    ASSERT_FALSE(p.marcas.empty());
    EXPECT_EQ(p.marcas.back(), ultimaMarca(1012));
}

// A change, a cancellation and a deletion at the sender: the receiver
// follows each, and its stock with it.
TEST_F(DocumentosIN, ElReceptorSigueCambiosCancelacionYBorrado) {
    const DocumentoInventario kEntrada{"Entrada por ajuste", "EA0000111", {{kArticulo, 5, 12.5, ""}, {kOtro, 3, 30, ""}}};
    const DocumentoInventario kSalida{"Salida por ajuste", "SA0000111", {{kArticulo, 2, 12.5, ""}, {kOtro, 1, 30, ""}}};
    const auto entrada = haceDocumentoIN(a.empresa.db(), kEntrada);
    const auto salida = haceDocumentoIN(a.empresa.db(), kSalida);
    pasa(1012);

    a.ejecuta("update doctos_in_det set unidades=7, costo_total=87.5 where docto_in_id=" + std::to_string(entrada) +
              " and clave_articulo='" + kArticulo + "'");
    a.encola(1012, static_cast<int>(entrada), 'U', {.nombre1 = kEntrada.folio, .dId1 = concepto(kEntrada.concepto)});
    pasa(1012);
    EXPECT_EQ(retrato(a, kEntrada.folio), retrato(b, kEntrada.folio)) << testing::PrintToString(b.log.lineas());
    EXPECT_DOUBLE_EQ(existencia(b.empresa.db(), kArticulo), 5);

    a.ejecuta("update doctos_in set cancelado='S' where docto_in_id=" + std::to_string(salida));
    const Pasada cancelada = pasa(1012);
    EXPECT_TRUE(cancelada.detalles.empty()) << "a status change asks no detail";
    EXPECT_EQ(b.filas("select count(*) n from doctos_in_det l join doctos_in d on d.docto_in_id=l.docto_in_id"
                      " where d.folio=? and l.cancelado='S'", {kSalida.folio}).at(0).at("N"), "2");
    EXPECT_EQ(existencias(a), existencias(b));

    a.ejecuta("delete from doctos_in where docto_in_id=" + std::to_string(entrada));
    pasa(1012);
    EXPECT_TRUE(retrato(b, kEntrada.folio).empty()) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(existencias(a), existencias(b));
}

// A count marked at the sender to be applied here gets its adjustments made
// here from this database's stock, costed with the origin's costs where it
// has them; a resend of the mark, or a change after, never makes them again.
TEST_F(DocumentosIN, UnaTomaMarcadaSeAplicaAquiUnaSolaVez) {
    const std::string& otro = kOtro;
    haceDocumentoIN(b.empresa.db(), {"Entrada por ajuste", "EA0000201", {{kArticulo, 10, 12.5, ""}}});
    TomaInventario toma{"TF0000201", {{kArticulo, 7, 0, ""}, {otro, 4, 0, ""}}};
    const auto idToma = haceToma(a.empresa.db(), toma);
    // The origin's cost of the second article: its own adjustment line.
    const auto ajuste = haceDocumentoIN(a.empresa.db(), {"Entrada por ajuste", "EA0000202", {{otro, 4, 77.5, ""}}});
    a.ejecuta("update doctos_invfis_det f set docto_in_det_id_ent=(select docto_in_det_id from doctos_in_det"
              " where docto_in_id=" + std::to_string(ajuste) + ") where docto_invfis_id=" + std::to_string(idToma) +
              " and clave_articulo='" + otro + "'");
    a.ejecuta("update doctos_invfis set aplicado='S' where docto_invfis_id=" + std::to_string(idToma));
    // What marks a count to be applied elsewhere queues that mark in place of its changes.
    a.ejecuta("delete from orb_sync_id where tabla_id=1013");
    auto marcaParaAplicar = [&] { a.encola(1013, static_cast<int>(idToma), 'R', {.nombre1 = toma.folio}); };
    marcaParaAplicar();
    const Pasada p = pasa(1013);
    EXPECT_EQ(p.costos, std::vector<std::vector<std::string>>{{std::to_string(idToma)}});
    EXPECT_DOUBLE_EQ(existencia(b.empresa.db(), kArticulo), 7) << testing::PrintToString(b.log.lineas());
    EXPECT_DOUBLE_EQ(existencia(b.empresa.db(), otro), 4);
    const std::string ajustes = "select count(*) n from doctos_in where sistema_origen='IF' and aplicado='S'";
    EXPECT_EQ(b.filas(ajustes).at(0).at("N"), "2");
    EXPECT_EQ(b.filas("select l.costo_unitario from doctos_in_det l join articulos a on a.articulo_id=l.articulo_id"
                      " where a.nombre=? and l.tipo_movto='E' and l.docto_in_id<>(select docto_in_id from doctos_in"
                      " where folio='EA0000201')", {otro}).at(0).at("COSTO_UNITARIO"), "77.5");
    EXPECT_EQ(b.filas("select count(*) n from doctos_invfis_det f join doctos_invfis m on m.docto_invfis_id=f.docto_invfis_id"
                      " where m.folio=? and coalesce(f.docto_in_det_id_ent, f.docto_in_det_id_sal) is not null",
                      {toma.folio}).at(0).at("N"), "2");

    marcaParaAplicar();
    pasa(1013);
    a.ejecuta("update doctos_invfis set descripcion='cambio' where docto_invfis_id=" + std::to_string(idToma));
    const Pasada despues = pasa(1013);
    EXPECT_TRUE(b.log.contiene("<> La toma de inventarios ya está aplicada, se ignoran los cambios"));
    EXPECT_EQ(b.filas(ajustes).at(0).at("N"), "2");
    EXPECT_DOUBLE_EQ(existencia(b.empresa.db(), kArticulo), 7);
    ASSERT_FALSE(despues.marcas.empty()) << "a count left alone is acknowledged all the same";
    EXPECT_EQ(despues.marcas.back(), ultimaMarca(1013));
}

// "TINV_CTO" answers two datasets whatever it is asked; an id that is not
// a whole number is refused with a log line.
TEST_F(DocumentosIN, CostosDeTomaConIdsNoValidos) {
    struct Caso {
        std::string id;
        bool valido;
    };
    const std::vector<Caso> casos = {{"5", true}, {"12x", false}, {"1; drop table articulos", false}, {"", false}};
    ParConexion par;
    TTransport envia(*par.servidor), recibe(par.cliente);
    envia.fThisLog = recibe.fThisLog = &a.log;
    recibe.tiempos.recepcion = 20s;
    a.sql->eTsp = &envia;
    for (const auto& c : casos) {
        std::thread emisor([&] { a.sql->EnviaCostosTomaInv(std::vector<std::string>{c.id}); });
        for (int i = 0; i < 2; ++i) {
            TablaMemoria t;
            recibe.recibeDataSet(t, true, false);
            EXPECT_EQ(t.activa() ? t.numFilas() : 0u, 0u) << c.id;
        }
        emisor.join();
        EXPECT_EQ(recibe.leeString(200), "") << "nothing left after the two datasets";
        EXPECT_EQ(a.log.contiene("<> Solicitud de detalle con un id no válido: [" + c.id + "]"), !c.valido) << c.id;
    }
    a.sql->eTsp = nullptr;
}

}  // namespace
}  // namespace vx::pruebas
