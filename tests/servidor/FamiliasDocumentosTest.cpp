// The smaller document families through head office: receivables deposits
// and cash-register movements made at a branch reach head office and, when
// its replication tree receives them, the other branch; their changes follow.
// Both are identified by their exact creation time, so two made within the
// same second stay two documents and each change lands on its own.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "servidor/Hub.h"
#include "support/Consultas.h"
#include "support/TicketPrueba.h"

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

class FamiliasDocumentos : public ::testing::Test {
protected:
    void SetUp() override {
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) preparaCatalogosTicket(e->db());
    }

    // Passes of the branch until `listo` holds; when it never does, both
    // logs go to the test's output.
    bool replica(EmpresaPrueba& sucursal, const std::function<bool()>& listo) {
        BitacoraMemoria log;
        if (hub.replicaHasta(sucursal, listo, {}, 90s, log, nullptr)) return true;
        for (const auto& l : log.lineas()) std::cerr << "sucursal| " << l << "\n";
        for (const auto& l : hub.logServidor.lineas())
            if (l.find("PING") == std::string::npos) std::cerr << "oficina| " << l << "\n";
        return false;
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
    ASSERT_TRUE(replica(hub.norte, [&] { return depositos(hub.oficina) == 2; }));
    EXPECT_EQ(retratoDeposito(hub.oficina, primera), retratoDeposito(hub.norte, primera));
    EXPECT_EQ(retratoDeposito(hub.oficina, segunda), retratoDeposito(hub.norte, segunda));
    EXPECT_NE(retratoDeposito(hub.oficina, primera), "") << "found by its exact creation time";

    // Applied at the branch: the same deposit changes at head office.
    ejecuta(hub.norte.db(), "update depositos_cc set aplicado = 'S', descripcion = 'Aplicado' where deposito_cc_id = " + id);
    ASSERT_TRUE(replica(hub.norte, [&] {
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
    ASSERT_TRUE(replica(hub.norte, [&] { return retratoDeposito(hub.oficina, "2026-12-13 11:00:00.0002") != ""; }));
    EXPECT_EQ(retratoDeposito(hub.oficina, "2026-12-13 11:00:00.0001"), "");
    EXPECT_EQ(en(hub.norte, "select max_vexlor from orb_sync_tmax where sucursal_id = 2 and tabla_id = 1018"),
              en(hub.norte, "select max(vexlor_orden) from orb_sync_id where tabla_id = 1018"));

    // The other branch receives them from head office.
    ASSERT_TRUE(replica(hub.sur, [&] { return depositos(hub.sur) == 3; }));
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
    ASSERT_TRUE(replica(hub.norte, [&] { return movimientos(hub.oficina) == 2; }));
    EXPECT_EQ(retratoMovimiento(hub.oficina, abre), retratoMovimiento(hub.norte, abre));
    EXPECT_EQ(retratoMovimiento(hub.oficina, otra), retratoMovimiento(hub.norte, otra));
    EXPECT_NE(retratoMovimiento(hub.oficina, abre), "");

    ejecuta(hub.norte.db(), "update movtos_cajas_fondo set importe = 750 where movto_caja_id = " + id);
    ejecuta(hub.norte.db(), "update movtos_cajas set importe = 750 where movto_caja_id = " + id);
    ASSERT_TRUE(replica(hub.norte, [&] {
        return en(hub.oficina, "select importe from movtos_cajas where fecha_hora_creacion = '" + abre + "'") == "750";
    }));
    EXPECT_EQ(movimientos(hub.oficina), 2);
    EXPECT_EQ(retratoMovimiento(hub.oficina, abre), retratoMovimiento(hub.norte, abre));
    EXPECT_EQ(retratoMovimiento(hub.oficina, otra), retratoMovimiento(hub.norte, otra));

    ejecuta(hub.sur.db(), "update orb_sync_tablas set recibe = 'N' where id = 1020");
    hub.pasada(hub.sur, 2);
    EXPECT_EQ(movimientos(hub.sur), 0);
}
