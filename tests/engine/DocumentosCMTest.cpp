// Purchase and payables documents between two company databases made by the stand-in ERP
// with different seeds (so ids differ), over a real TCP pair: one engine
// sends (EnviaCM, EnviaCP) and answers "DOCDET2", the other receives
// (RecibeCM, RecibeCP).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "engine/EmisorDocumentos.h"
#include "engine/MotorPrueba.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "support/CompraPrueba.h"

namespace vx::pruebas {
namespace {

using namespace std::chrono_literals;

// A purchase as business keys: the same at both ends when it arrived whole.
std::vector<std::string> retrato(MotorPrueba& m, const std::string& tipo, const std::string& folio) {
    std::vector<std::string> r;
    auto agrega = [&](const std::string& que, const std::string& desde, const std::string& columnas,
                      const std::string& orden = "1") {
        for (const auto& f : m.filas("select " + columnas + " from doctos_cm v " + desde +
                                         " where v.tipo_docto=? and v.folio=? order by " + orden,
                                     {tipo, folio})) {
            std::string linea = que;
            for (const auto& [c, v] : f) linea += " " + c + "=" + v;
            r.push_back(linea);
        }
    };
    agrega("maestro", "join proveedores p on p.proveedor_id=v.proveedor_id",
           "v.estatus, v.importe_neto, v.total_impuestos, v.aplicado, v.folio_prov, p.nombre proveedor");
    agrega("linea", "join doctos_cm_det d on d.docto_cm_id=v.docto_cm_id join articulos a on a.articulo_id=d.articulo_id",
           "d.posicion, a.nombre, d.unidades, d.precio_total_neto");
    agrega("proveedor", "join doctos_cm_proeve d on d.docto_cm_id=v.docto_cm_id", "d.nombre, d.calle");
    agrega("impuesto", "join impuestos_doctos_cm i on i.docto_cm_id=v.docto_cm_id", "i.compra_neta, i.importe_impuesto");
    agrega("vencimiento", "join vencimientos_cargos_cm c on c.docto_cm_id=v.docto_cm_id", "c.fecha_vencimiento, c.pctje_ven");
    agrega("factura", "join cfd_recibidos c on c.docto_id=v.docto_cm_id and c.clave_sistema='CM'", "c.fecha, c.xml");
    agrega("adjunto", "join archivos_adjuntos a on a.elem_id=v.docto_cm_id and a.nom_tabla='DOCTOS_CM'",
           "a.file_name, a.file_size, a.file_stream");
    agrega("liga", "join doctos_cm_ligas l on l.docto_cm_dest_id=v.docto_cm_id join doctos_cm f on f.docto_cm_id=l.docto_cm_fte_id",
           "f.tipo_docto, f.folio");
    agrega("liga_partida",
           "join doctos_cm_det d on d.docto_cm_id=v.docto_cm_id join doctos_cm_ligas_det l on l.docto_cm_det_dest_id=d.docto_cm_det_id"
           " join doctos_cm_det f on f.docto_cm_det_id=l.docto_cm_det_fte_id",
           "d.posicion, f.posicion fuente");
    agrega("producido",
           "join doctos_entre_sis s on s.docto_fte_id=v.docto_cm_id and s.clave_sis_fte='CM'"
           " left join doctos_in i on i.docto_in_id=s.docto_dest_id and s.clave_sis_dest='IN'"
           " left join conceptos_in ci on ci.concepto_in_id=i.concepto_in_id"
           " left join doctos_cp c on c.docto_cp_id=s.docto_dest_id and s.clave_sis_dest='CP'"
           " left join conceptos_cp cc on cc.concepto_cp_id=c.concepto_cp_id"
           " left join importes_doctos_cp ic on ic.docto_cp_id=c.docto_cp_id",
           "s.clave_sis_dest, s.tipo_docto, coalesce(ci.id_interno, cc.id_interno) concepto,"
           " coalesce(i.folio, c.folio) folio, ic.importe, ic.tipo_impte");
    return r;
}

// How many payables and inventory documents carry a folio.
std::int64_t producidos(MotorPrueba& m, const std::string& folio) {
    return std::stoll(m.filas("select (select count(*) from doctos_in where folio=?) +"
                              " (select count(*) from doctos_cp where folio=?) n from rdb$database",
                              {folio, folio})
                          .at(0)
                          .at("N"));
}

int idDe(MotorPrueba& m, const std::string& tipo, const std::string& folio) {
    const auto f = m.filas("select docto_cm_id from doctos_cm where tipo_docto=? and folio=?", {tipo, folio});
    return f.empty() ? -1 : std::stoi(f.at(0).at("DOCTO_CM_ID"));
}

int marcaDe(MotorPrueba& m, std::int64_t id) {
    return static_cast<int>(m.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1009 and id=" + std::to_string(id)));
}

class DocumentosCM : public ::testing::Test {
protected:
    DocumentosCM() {
        for (MotorPrueba* m : {&a, &b}) {
            m->sql->iSucursalMsp = 1;
            preparaCatalogosCompra(m->empresa.db());
        }
    }

    std::int64_t compra(char tipo, const std::string& folio, std::int64_t fuente = 0) {
        CompraPrueba c;
        c.tipo = tipo;
        c.folio = folio;
        c.folioProveedor = "FP-" + folio.substr(5);
        c.fuente = fuente;
        return haceCompra(a.empresa.db(), c);
    }
    // The sender's pending purchase changes, received and applied.
    void pasa() { paso = pasaFamilia(a, b, 1009, "DOCTOS_CM"); }
    // The sender's purchase changed and queued again.
    void cambia(std::int64_t id, char tipo, const std::string& folio, const std::string& sql) {
        a.acusa(1009, marcaDe(a, id));
        if (!sql.empty()) a.ejecuta(sql);
        a.encola(1009, static_cast<int>(id), 'U', {.nombre1 = std::string(1, tipo), .nombre2 = folio});
    }

    MotorPrueba a{NivelEmpresa::Captura, 1}, b{NivelEmpresa::Captura, 2};
    Pasada paso;
};

// A purchase with its lines, taxes, supplier invoice and attachment arrives
// whole; the receiver's apply leaves the same payables charge and inventory entry.
TEST_F(DocumentosCM, UnaCompraLlegaCompletaConLoQueProduce) {
    const auto id = compra('C', "C00000101");
    pasa();
    const auto enA = retrato(a, "C", "C00000101"), enB = retrato(b, "C", "C00000101");
    EXPECT_EQ(enA, enB) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(std::count_if(enB.begin(), enB.end(), [](const std::string& l) { return l.rfind("linea", 0) == 0; }), 3);
    EXPECT_EQ(std::count_if(enB.begin(), enB.end(), [](const std::string& l) { return l.rfind("producido", 0) == 0; }), 2);
    EXPECT_EQ(paso.marcas, std::vector<long long>{marcaDe(a, id)});
    EXPECT_TRUE(b.log.contiene("Compra: C101 Doc. Prov.: FP-0101"));
}

// A change, a cancellation and a deletion at the sender: the receiver
// follows each, replacing what the purchase produced.
TEST_F(DocumentosCM, ElReceptorSigueCadaCambioDeLaCompra) {
    const std::string folio = "C00000201";
    const auto id = compra('C', folio);
    pasa();
    ASSERT_EQ(retrato(a, "C", folio), retrato(b, "C", folio));

    cambia(id, 'C', folio, "update doctos_cm_det set unidades=7, precio_total_neto=175 where posicion=1 and docto_cm_id=" +
                              std::to_string(id));
    pasa();
    EXPECT_EQ(retrato(a, "C", folio), retrato(b, "C", folio)) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(producidos(b, folio), 2) << "the old payables and inventory documents are replaced";

    a.acusa(1009, marcaDe(a, id));
    a.ejecuta("update doctos_cm set estatus='C' where docto_cm_id=" + std::to_string(id));
    pasa();
    EXPECT_EQ(b.filas("select estatus from doctos_cm where folio=?", {folio}).at(0).at("ESTATUS"), "C");
    EXPECT_EQ(producidos(b, folio), 0) << testing::PrintToString(b.log.lineas());

    const std::string otro = "C00000202";
    const auto idOtro = compra('C', otro);
    pasa();
    ASSERT_GT(idDe(b, "C", otro), 0);
    a.acusa(1009, marcaDe(a, idOtro));
    a.ejecuta("delete from doctos_cm where docto_cm_id=" + std::to_string(idOtro));
    pasa();
    EXPECT_EQ(idDe(b, "C", otro), -1);
    EXPECT_EQ(producidos(b, otro), 0);
    ASSERT_FALSE(paso.marcas.empty());
    EXPECT_EQ(paso.marcas.back(), marcaDe(a, idOtro));
}

// A reception and the purchase made from it arrive linked, document and
// lines; the reception, once converted, and a purchase whose charge has a
// payment are never replaced, and the walk goes on.
TEST_F(DocumentosCM, LigasYDocumentosQueNoSeReemplazan) {
    const auto recepcion = compra('R', "C00000301");
    const auto desdeRecepcion = compra('C', "C00000302", recepcion);
    pasa();
    for (const auto& [tipo, folio] : {std::pair{"R", "C00000301"}, std::pair{"C", "C00000302"}})
        EXPECT_EQ(retrato(a, tipo, folio), retrato(b, tipo, folio)) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(b.filas("select estatus from doctos_cm where folio='C00000301'").at(0).at("ESTATUS"), "S");

    const auto pagada = compra('C', "C00000303");
    pasa();
    pagaCargo(b.empresa.db(), "C00000303", "PG0000099", 1000);
    const auto recepcionAntes = retrato(b, "R", "C00000301"), pagadaAntes = retrato(b, "C", "C00000303");
    cambia(recepcion, 'R', "C00000301", "update doctos_cm set folio_prov='NUEVO' where docto_cm_id=" + std::to_string(recepcion));
    cambia(pagada, 'C', "C00000303", "update doctos_cm set folio_prov='NUEVO' where docto_cm_id=" + std::to_string(pagada));
    pasa();
    EXPECT_TRUE(b.log.contiene("<> La [Recepción: C301 Doc. Prov.: NUEVO] ya fue convertida en compra, se ignoran los cambios."));
    EXPECT_TRUE(b.log.contiene("<> La [Compra: C303 Doc. Prov.: NUEVO] tiene créditos aplicados, se ignoran los cambios"));
    EXPECT_EQ(retrato(b, "R", "C00000301"), recepcionAntes);
    EXPECT_EQ(retrato(b, "C", "C00000303"), pagadaAntes);
    (void)desdeRecepcion;
}

// An apply that outlasts the limit keeps the link alive meanwhile, is
// cancelled on the server and leaves nothing of the purchase.
TEST_F(DocumentosCM, UnaAplicacionLentaFallaLimpiamente) {
    compra('C', "C00000401");
    b.ejecuta("create or alter procedure aplica_docto_cm (v_docto_cm_id integer) as"
              " declare variable fin timestamp; begin fin = dateadd(60 second to cast('NOW' as timestamp));"
              " while (cast('NOW' as timestamp) < fin) do begin end end");
    b.sql->limiteAplicacion = 1500ms;
    b.sql->latidoAplicacion = 200ms;
    pasa();
    EXPECT_TRUE(b.log.contiene("  <> No fue posible aplicar el documento (time out)"));
    EXPECT_TRUE(b.log.contiene("    Aplicando el documento de Compras - "));
    EXPECT_GE(paso.pings, 1u);
    EXPECT_TRUE(paso.marcas.empty());
    EXPECT_EQ(idDe(b, "C", "C00000401"), -1);
    EXPECT_EQ(producidos(b, "C00000401"), 0);
}

// The ERP refusing the apply fails the purchase (reported to the sender);
// an exceeded supplier balance does not, outside returns.
TEST_F(DocumentosCM, ErroresDeLaAplicacion) {
    compra('C', "C00000501");
    compra('C', "C00000502");
    b.ejecuta("create exception ex_prueba_cm 'rechazado por la prueba'");
    // The ERP's apply writes the payables charge; the test refuses it.
    b.ejecuta("create trigger tr_prueba_cm for doctos_cp before insert as begin"
              " if (new.folio='C00000501') then exception ex_prueba_cm 'EX_SALDO_CARGO_EXCEDIDO';"
              " if (new.folio='C00000502') then exception ex_prueba_cm; end");
    pasa();
    EXPECT_TRUE(b.log.contiene("  Se aplicará solo en Inventarios")) << testing::PrintToString(b.log.lineas());
    EXPECT_GT(idDe(b, "C", "C00000501"), 0);
    EXPECT_EQ(idDe(b, "C", "C00000502"), -1);
    EXPECT_EQ(paso.marcas.size(), 1u);
    EXPECT_EQ(paso.errores.size(), 2u);
}

// The supplier's payment of a purchase's charge, as business keys.
std::vector<std::string> pagos(MotorPrueba& m, const std::string& folioCargo) {
    std::vector<std::string> r;
    for (const auto& f : m.filas("select p.folio, p.cancelado, i.importe, i.tipo_impte from importes_doctos_cp i"
                                 " join doctos_cp p on p.docto_cp_id=i.docto_cp_id"
                                 " join doctos_cp c on c.docto_cp_id=i.docto_cp_acr_id"
                                 " where c.folio=? and i.docto_cp_id<>i.docto_cp_acr_id order by 1",
                                 {folioCargo})) {
        std::string linea;
        for (const auto& [c, v] : f) linea += " " + c + "=" + v;
        r.push_back(linea);
    }
    return r;
}

int marcaCP(MotorPrueba& m, std::int64_t id) {
    return static_cast<int>(m.entero("select max(vexlor_orden) from orb_sync_id where tabla_id=1011 and id=" + std::to_string(id)));
}

// A payment of a purchase's charge arrives paying the receiver's own charge;
// its cancellation and its deletion follow; a charge with a live payment is
// never replaced.
TEST_F(DocumentosCM, UnPagoDelCargoDeLaCompra) {
    const std::string folio = "C00000601";
    compra('C', folio);
    pasa();
    const auto pago = pagaCargo(a.empresa.db(), folio, "PG0000601", 5000);
    paso = pasaFamilia(a, b, 1011, "DOCTOS_CP");
    EXPECT_EQ(pagos(b, folio), pagos(a, folio)) << testing::PrintToString(b.log.lineas());
    ASSERT_EQ(pagos(b, folio).size(), 1u);
    EXPECT_EQ(paso.marcas, std::vector<long long>{marcaCP(a, pago)});

    // The charge sent again: the receiver keeps it, its payment stands.
    const auto cargo = a.entero("select docto_cp_id from doctos_cp where folio='" + folio + "'");
    a.acusa(1011, marcaCP(a, pago));
    a.encola(1011, static_cast<int>(cargo), 'U');
    paso = pasaFamilia(a, b, 1011, "DOCTOS_CP");
    EXPECT_TRUE(b.log.contiene(" <> No se reemplaza porque tiene créditos aplicados en CxP."));
    EXPECT_EQ(pagos(b, folio).size(), 1u);

    a.acusa(1011, marcaCP(a, cargo));
    a.ejecuta("update doctos_cp set cancelado='S' where docto_cp_id=" + std::to_string(pago));
    paso = pasaFamilia(a, b, 1011, "DOCTOS_CP");
    EXPECT_EQ(b.filas("select cancelado from doctos_cp where folio='PG0000601'").at(0).at("CANCELADO"), "S")
        << testing::PrintToString(b.log.lineas());

    a.acusa(1011, marcaCP(a, pago));
    a.ejecuta("delete from doctos_cp where docto_cp_id=" + std::to_string(pago));
    paso = pasaFamilia(a, b, 1011, "DOCTOS_CP");
    EXPECT_TRUE(b.filas("select docto_cp_id from doctos_cp where folio='PG0000601'").empty())
        << testing::PrintToString(b.log.lineas());
    EXPECT_TRUE(pagos(b, folio).empty());
}

// A payment whose charge the receiver lacks asks the sender for it.
TEST_F(DocumentosCM, UnPagoPideElCargoQueFalta) {
    const std::string folio = "C00000701";
    const auto id = compra('C', folio);
    a.acusa(1009, marcaDe(a, id));
    const auto cargo = a.entero("select docto_cp_id from doctos_cp where folio='" + folio + "'");
    a.encola(1011, static_cast<int>(cargo), 'U');
    a.acusa(1011, marcaCP(a, cargo));
    pagaCargo(a.empresa.db(), folio, "PG0000701", 2500);
    paso = pasaFamilia(a, b, 1011, "DOCTOS_CP");
    EXPECT_TRUE(b.log.contiene("   Solicitando Compra: C701")) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(pagos(b, folio), pagos(a, folio));
}

// What is left to pay of a payables charge, in cents.
std::int64_t saldoCP(MotorPrueba& m, const std::string& folioCargo) {
    return m.entero("select cast(coalesce(sum(case when i.tipo_impte='C' then 1 else -1 end *"
                    " (i.importe + i.impuesto - i.iva_retenido - i.isr_retenido)), 0) * 100 as bigint)"
                    " from importes_doctos_cp i join doctos_cp c on c.docto_cp_id=i.docto_cp_acr_id"
                    " where c.folio='" + folioCargo + "' and i.cancelado='N'");
}

// A payment of a charge that has no import rows here: the balance check
// refuses it, the charge is asked for (it comes with its rows) and the
// payment goes on the second try, the charges and credits summed in the
// log. A payment above what is really left fails the document, or with
// fOmitir_saldos_excedidos_CxP is logged and left out.
TEST_F(DocumentosCM, UnPagoSobreSaldoExcedido) {
    const std::string folio = "C00000801";
    compra('C', folio);
    pasa();
    const auto cargo = a.entero("select docto_cp_id from doctos_cp where folio='" + folio + "'");
    a.acusa(1011, static_cast<int>(a.entero("select coalesce(max(vexlor_orden), 0) from orb_sync_id where tabla_id=1011")));
    b.ejecuta("delete from importes_doctos_cp where docto_cp_id=(select docto_cp_id from doctos_cp where folio='" + folio + "')");
    const auto pago = pagaCargo(a.empresa.db(), folio, "PG0000801", 5000);
    paso = pasaFamilia(a, b, 1011, "DOCTOS_CP");
    EXPECT_TRUE(b.sql->sinError) << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(std::count_if(paso.envios.begin(), paso.envios.end(),
                            [&](const auto& prm) { return prm.size() > 2 && prm[2] == std::to_string(cargo); }),
              1);
    EXPECT_EQ(pagos(b, folio), pagos(a, folio));
    EXPECT_EQ(saldoCP(b, folio), saldoCP(a, folio));
    EXPECT_TRUE(b.log.contiene("  - Créditos: 50.00"));
    EXPECT_TRUE(b.log.contiene("    + Cargos: " + importeTexto(static_cast<double>(saldoCP(a, folio) + 5000) / 100)));

    // What is left is paid here; the sender's next payment no longer fits.
    a.acusa(1011, marcaCP(a, pago));
    pagaCargo(b.empresa.db(), folio, "PG0000802", saldoCP(b, folio));
    pagaCargo(a.empresa.db(), folio, "PG0000803", 100);
    paso = pasaFamilia(a, b, 1011, "DOCTOS_CP");
    EXPECT_FALSE(b.sql->sinError);
    EXPECT_TRUE(b.log.contiene("      <> El importe del crédito excede al saldo de [Compra: C801]\r\n"
                               "         Importe a aplicar: 1.00 Saldo del cargo: 0.00"))
        << testing::PrintToString(b.log.lineas());
    EXPECT_EQ(b.entero("select count(*) from doctos_cp where folio='PG0000803'"), 0);

    b.sql->fOmitir_saldos_excedidos_CxP = true;
    paso = pasaFamilia(a, b, 1011, "DOCTOS_CP");
    EXPECT_TRUE(b.sql->sinError) << testing::PrintToString(b.log.lineas());
    EXPECT_TRUE(b.log.contiene("      <> Se ignora"));
    EXPECT_EQ(b.entero("select count(*) from doctos_cp where folio='PG0000803'"), 1);
    EXPECT_EQ(saldoCP(b, folio), 0);
}

}  // namespace
}  // namespace vx::pruebas
