// The smaller document families through head office: receivables deposits
// and cash-register movements made at a branch reach head office and, when
// its replication tree receives them, the other branch; their changes follow.
// Both are identified by their exact creation time, so two made within the
// same second stay two documents and each change lands on its own. The
// loyalty program's cards and benefits reach the companies that have its
// tables; one without them takes their marks and writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "schema/captura/DisparadoresCaptura.h"
#include "servidor/Hub.h"
#include "support/Consultas.h"
#include "support/TicketPrueba.h"
#include "support/UsuarioPrueba.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

const std::string kCuenta = "Cuenta principal";

int cuenta(EmpresaPrueba& e, const std::string& sql) { return std::stoi(en(e, sql)); }

// A receivable of concept "Cargo" with that folio, made the same at every
// company (it does not travel itself).
void cargo(EmpresaPrueba& e, const std::string& folio) {
    ejecuta(e.db(), "insert into doctos_cc (docto_cc_id, concepto_cc_id, folio, naturaleza_concepto, fecha, cliente_id,"
                    " cancelado, aplicado) select -1, c.concepto_cc_id, '" + folio + "', 'C', '2026-12-01',"
                    " l.cliente_id, 'N', 'N' from conceptos_cc c, clientes l where c.nombre = 'Cargo'"
                    " and l.nombre = 'CLIENTE DE MOSTRADOR PRUEBA'");
    ejecuta(e.db(), "delete from orb_sync_id where tabla_id = 1015");
}

// A deposit of the receivables `folios` created at `creacion` (to the tick); its id.
std::string deposito(EmpresaPrueba& e, const std::string& creacion, const std::vector<std::string>& folios) {
    fb::Transaction t(e.db(), kEscritura);
    const std::string id = filas(t, "insert into depositos_cc (deposito_cc_id, cuenta_ban_id, forma_cobro_cc_id, fecha,"
                                    " importe, estatus, aplicado, descripcion, usuario_creador, fecha_hora_creacion,"
                                    " usuario_ult_modif) select -1, b.cuenta_ban_id, f.forma_cobro_cc_id, '2026-12-13',"
                                    " 150, 'N', 'N', 'Depósito de " + creacion + "', 'SYSDBA', '" + creacion +
                                    "', 'SYSDBA' from cuentas_bancarias b, formas_cobro_cc f where b.nombre = '" +
                                    kCuenta + "' and f.nombre = 'Efectivo' returning deposito_cc_id");
    for (const auto& folio : folios)
        filas(t, "insert into depositos_cc_det (deposito_cc_det_id, deposito_cc_id, docto_cc_id) select -1, " + id +
                     ", docto_cc_id from doctos_cc where folio = '" + folio + "'");
    t.commit();
    return id;
}

// A deposit at a company by business key: account, exact creation time,
// amount, status, applied, description and the receivables it holds.
std::string retratoDeposito(EmpresaPrueba& e, const std::string& creacion) {
    return en(e, "select b.nombre, cast(d.fecha_hora_creacion as varchar(30)), d.importe, d.estatus, d.aplicado,"
                 " d.descripcion, (select list(n.nombre || ' ' || c.folio, '|')"
                 " from depositos_cc_det x join doctos_cc c on c.docto_cc_id = x.docto_cc_id"
                 " join conceptos_cc n on n.concepto_cc_id = c.concepto_cc_id where x.deposito_cc_id = d.deposito_cc_id)"
                 " from depositos_cc d join cuentas_bancarias b on b.cuenta_ban_id = d.cuenta_ban_id"
                 " where d.fecha_hora_creacion = '" + creacion + "'");
}

int depositos(EmpresaPrueba& e) { return cuenta(e, "select count(*) from depositos_cc"); }

// An opening of the test register created at `creacion`, with the test
// cashier and a cash fund; its id.
std::string apertura(EmpresaPrueba& e, const std::string& creacion, int fondo) {
    fb::Transaction t(e.db(), kEscritura);
    const std::string id = filas(t, "insert into movtos_cajas (movto_caja_id, caja_id, tipo_movto, fecha, importe,"
                                    " usuario_creador, fecha_hora_creacion) select -1, caja_id, 'A', '2026-12-13', " +
                                    std::to_string(fondo) + ", 'SYSDBA', '" + creacion + "' from cajas where nombre = '" +
                                    kCajaTicket + "' returning movto_caja_id");
    filas(t, "insert into movtos_cajas_cajeros (movto_caja_id, cajero_id) select " + id +
                 ", cajero_id from cajeros where usuario = '" + kCajeroTicket + "'");
    filas(t, "insert into movtos_cajas_fondo (movto_caja_id, forma_cobro_id, importe) select " + id +
                 ", forma_cobro_id, " + std::to_string(fondo) + " from formas_cobro where nombre = 'Efectivo'");
    t.commit();
    return id;
}

// A movement at a company by business key, with its cashiers and funds.
std::string retratoMovimiento(EmpresaPrueba& e, const std::string& creacion) {
    return en(e, "select c.nombre, cast(m.fecha_hora_creacion as varchar(30)), m.tipo_movto, m.importe,"
                 " (select list(j.usuario, '|') from movtos_cajas_cajeros x join cajeros j on j.cajero_id = x.cajero_id"
                 " where x.movto_caja_id = m.movto_caja_id),"
                 " (select list(f.nombre || ' ' || x.importe, '|') from movtos_cajas_fondo x"
                 " join formas_cobro f on f.forma_cobro_id = x.forma_cobro_id where x.movto_caja_id = m.movto_caja_id)"
                 " from movtos_cajas m join cajas c on c.caja_id = m.caja_id"
                 " where m.fecha_hora_creacion = '" + creacion + "'");
}

int movimientos(EmpresaPrueba& e) { return cuenta(e, "select count(*) from movtos_cajas"); }

// The loyalty program's tables as the program that owns them creates them,
// then capture installed again so that they are queued.
void creaTablasLealtad(EmpresaPrueba& e) {
    ejecuta(e.db(), "create table orb_tarjetas (orb_tarjeta_id integer generated by default as identity primary key,"
                    " cliente_id integer, art_discreto_id integer, estatus char(1), f_vigencia date, placas varchar(20),"
                    " marca varchar(30), modelo varchar(30), f_nacimiento date, f_alta date, u_alta varchar(31),"
                    " f_cancela date, u_cancela varchar(31), f_modifica date, u_modifica varchar(31))");
    ejecuta(e.db(), "create table orb_tarjetas_ben (orb_tar_ben_id integer generated by default as identity primary key,"
                    " tarjeta_id integer, articulo_id integer, unidades numeric(18,5))");
    ejecuta(e.db(), "grant all on orb_tarjetas to public");
    ejecuta(e.db(), "grant all on orb_tarjetas_ben to public");
    esquema::creaDisparadoresCaptura(e.db(), {.usuarioReplica = kUsuarioReplicaPruebas, .todasActivas = true, .aviso = {}});
}

std::string retratoTarjetas(EmpresaPrueba& e) {
    return en(e, "select d.clave, c.nombre, t.estatus, t.f_vigencia, t.placas, t.f_alta, t.u_alta, t.f_cancela"
                 " from orb_tarjetas t join clientes c on c.cliente_id = t.cliente_id"
                 " join articulos_discretos d on d.art_discreto_id = t.art_discreto_id order by 1") +
           "\n" +
           en(e, "select a.nombre, b.nombre, t.unidades from orb_tarjetas_ben t join articulos a on a.articulo_id ="
                 " t.tarjeta_id join articulos b on b.articulo_id = t.articulo_id order by 1, 2");
}

class FamiliasDocumentos : public ::testing::Test {
protected:
    void SetUp() override {
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) preparaCatalogosTicket(e->db());
    }

    Hub hub;
};

}  // namespace

// Two deposits of one account made within the same second, their change
// (applied: the receivables marked applied and the bank movement generated),
// a deposit of a receivable head office lacks (skipped, the next one still
// comes), and the other branch.
TEST_F(FamiliasDocumentos, LosDepositosViajanConSuHoraExactaYSusCambiosLleganASuDeposito) {
    const std::string primera = "2026-12-13 10:11:12.1234", segunda = "2026-12-13 10:11:12.5678";
    for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) {
        for (const char* folio : {"CG0000101", "CG0000102", "CG0000103"}) cargo(*e, folio);
    }
    const std::string id = deposito(hub.norte, primera, {"CG0000101"});
    deposito(hub.norte, segunda, {"CG0000102"});
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return depositos(hub.oficina) == 2; }));
    EXPECT_EQ(retratoDeposito(hub.oficina, primera), retratoDeposito(hub.norte, primera));
    EXPECT_EQ(retratoDeposito(hub.oficina, segunda), retratoDeposito(hub.norte, segunda));
    EXPECT_NE(retratoDeposito(hub.oficina, primera), "") << "found by its exact creation time";

    // Applied at the branch: the same deposit changes at head office.
    ejecuta(hub.norte.db(), "update depositos_cc set aplicado = 'S', descripcion = 'Aplicado' where deposito_cc_id = " + id);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.oficina, "select aplicado from depositos_cc where descripcion = 'Aplicado'") == "S";
    }));
    EXPECT_EQ(depositos(hub.oficina), 2);
    EXPECT_EQ(retratoDeposito(hub.oficina, primera), retratoDeposito(hub.norte, primera));
    EXPECT_EQ(retratoDeposito(hub.oficina, segunda), retratoDeposito(hub.norte, segunda)) << "the other one untouched";
    EXPECT_EQ(cuenta(hub.oficina, "select count(*) from doctos_entre_sis s join depositos_cc d on d.deposito_cc_id ="
                                  " s.docto_fte_id where s.clave_sis_fte = 'CC' and s.clave_sis_dest = 'BA'"
                                  " and d.descripcion = 'Aplicado'"),
              1)
        << "the bank movement of the applied deposit";
    EXPECT_EQ(en(hub.oficina, "select aplicado || estatus || integ_ba from doctos_cc where folio = 'CG0000101'"), "SNS");

    // A receivable head office lacks: that deposit is skipped, the next arrives.
    cargo(hub.norte, "CG0000199");
    deposito(hub.norte, "2026-12-13 11:00:00.0001", {"CG0000199"});
    deposito(hub.norte, "2026-12-13 11:00:00.0002", {"CG0000103"});
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return retratoDeposito(hub.oficina, "2026-12-13 11:00:00.0002") != ""; }));
    EXPECT_EQ(retratoDeposito(hub.oficina, "2026-12-13 11:00:00.0001"), "");
    // A whole pass settles the marks: the skipped deposit's mark was reported too.
    hub.pasada(hub.norte, 1);
    EXPECT_EQ(en(hub.norte, "select max_vexlor from orb_sync_tmax where sucursal_id = 2 and tabla_id = 1018"),
              en(hub.norte, "select max(vexlor_orden) from orb_sync_id where tabla_id = 1018"));

    // The other branch receives them from head office.
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return depositos(hub.sur) == 3; }));
    EXPECT_EQ(retratoDeposito(hub.sur, primera), retratoDeposito(hub.norte, primera));
}

// An opening and a closing of one register within the same second, then the
// opening's fund and amount changed: head office and the receiving branch
// follows, each change on its own movement; a branch whose tree does not
// receive cash movements gets none.
TEST_F(FamiliasDocumentos, LosMovimientosDeCajaViajanConSuHoraExactaYSusCambiosLleganASuMovimiento) {
    const std::string abre = "2026-12-13 08:00:00.1000", otra = "2026-12-13 08:00:00.1001";
    const std::string id = apertura(hub.norte, abre, 500);
    apertura(hub.norte, otra, 300);
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return movimientos(hub.oficina) == 2; }));
    EXPECT_EQ(retratoMovimiento(hub.oficina, abre), retratoMovimiento(hub.norte, abre));
    EXPECT_EQ(retratoMovimiento(hub.oficina, otra), retratoMovimiento(hub.norte, otra));
    EXPECT_NE(retratoMovimiento(hub.oficina, abre), "");

    ejecuta(hub.norte.db(), "update movtos_cajas_fondo set importe = 750 where movto_caja_id = " + id);
    ejecuta(hub.norte.db(), "update movtos_cajas set importe = 750 where movto_caja_id = " + id);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.oficina, "select importe from movtos_cajas where fecha_hora_creacion = '" + abre + "'") == "750";
    }));
    EXPECT_EQ(movimientos(hub.oficina), 2);
    EXPECT_EQ(retratoMovimiento(hub.oficina, abre), retratoMovimiento(hub.norte, abre));
    EXPECT_EQ(retratoMovimiento(hub.oficina, otra), retratoMovimiento(hub.norte, otra));

    ejecuta(hub.sur.db(), "update orb_sync_tablas set recibe = 'N' where id = 1020");
    hub.pasada(hub.sur, 2);
    EXPECT_EQ(movimientos(hub.sur), 0);
}

// Cards and benefits made at the branch reach head office, a card's change
// follows, and the other branch, without the loyalty tables, takes their
// marks (so they are not offered again) and writes nothing.
TEST_F(FamiliasDocumentos, LasTarjetasYSusBeneficiosLleganDondeExistenSusTablas) {
    for (EmpresaPrueba* e : {&hub.oficina, &hub.norte}) creaTablasLealtad(*e);
    const std::string clave = en(hub.norte, "select first 1 clave from articulos_discretos order by clave");
    const std::string tarjeta = en(hub.norte, "select first 1 nombre from articulos order by nombre");
    const std::string beneficio = en(hub.norte, "select first 1 skip 1 nombre from articulos order by nombre");
    ejecuta(hub.norte.db(), "insert into orb_tarjetas (cliente_id, art_discreto_id, estatus, f_vigencia, placas, f_alta,"
                            " u_alta) select c.cliente_id, d.art_discreto_id, 'A', '2027-12-31', 'ABC-123', '2026-12-13',"
                            " 'SYSDBA' from clientes c, articulos_discretos d where c.nombre = 'CLIENTE DE MOSTRADOR PRUEBA'"
                            " and d.clave = '" + clave + "'");
    ejecuta(hub.norte.db(), "insert into orb_tarjetas_ben (tarjeta_id, articulo_id, unidades) select a.articulo_id,"
                            " b.articulo_id, 2 from articulos a, articulos b where a.nombre = '" + tarjeta +
                            "' and b.nombre = '" + beneficio + "'");
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return cuenta(hub.oficina, "select count(*) from orb_tarjetas") == 1 &&
               cuenta(hub.oficina, "select count(*) from orb_tarjetas_ben") == 1;
    }));
    EXPECT_EQ(retratoTarjetas(hub.oficina), retratoTarjetas(hub.norte));

    ejecuta(hub.norte.db(), "update orb_tarjetas set estatus = 'C', f_cancela = '2026-12-14'");
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return en(hub.oficina, "select estatus from orb_tarjetas") == "C"; }));
    EXPECT_EQ(retratoTarjetas(hub.oficina), retratoTarjetas(hub.norte));
    EXPECT_EQ(cuenta(hub.oficina, "select count(*) from orb_tarjetas"), 1) << "the card replaced, not added";

    hub.pasada(hub.sur, 2);
    for (const char* tabla : {"1024", "1025"})
        EXPECT_EQ(en(hub.oficina, std::string("select max_vexlor from orb_sync_tmax where sucursal_id = 3 and tabla_id = ") + tabla),
                  en(hub.oficina, std::string("select max(vexlor_orden) from orb_sync_id where tabla_id = ") + tabla))
            << tabla;
}
