// The smaller document families through head office: receivables deposits,
// cash-register movements, transfer documents and offers made at a branch
// reach head office and, when its replication tree receives them, the other
// branch; their changes follow. Deposits and movements are identified by
// their exact creation time, so two made within the same second stay two
// documents and each change lands on its own. The
// loyalty program's points, cards and benefits reach the companies that have
// its tables; one without them takes their marks and writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>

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

// The source of a transfer document: its module, kind or concept and folio.
struct OrigenTraslado {
    std::string modulo, clase, folio;
};

// The source document made the same at a company, outside replication.
void creaOrigen(EmpresaPrueba& e, const OrigenTraslado& o) {
    if (o.modulo == "IN")
        ejecuta(e.db(), "insert into doctos_in (docto_in_id, almacen_id, concepto_in_id, folio, naturaleza_concepto, fecha,"
                        " cancelado, aplicado) select -1, a.almacen_id, c.concepto_in_id, '" + o.folio + "', c.naturaleza,"
                        " '2026-12-13', 'N', 'N' from almacenes a, conceptos_in c where a.es_predet = 'S' and c.nombre = '" +
                        o.clase + "'");
    else if (o.modulo == "PV")
        ejecuta(e.db(), "insert into doctos_pv (docto_pv_id, tipo_docto, folio, fecha) values (-1, '" + o.clase + "', '" +
                        o.folio + "', '2026-12-13')");
    else
        ejecuta(e.db(), "insert into doctos_ve (docto_ve_id, tipo_docto, folio, fecha, cliente_id) select -1, '" + o.clase +
                        "', '" + o.folio + "', '2026-12-13', cliente_id from clientes where nombre ="
                        " 'CLIENTE DE MOSTRADOR PRUEBA'");
    ejecuta(e.db(), "delete from orb_sync_id where tabla_id in (1005, 1012, 1014)");
}

// The local id of a source document, as a subquery.
std::string idOrigen(const OrigenTraslado& o) {
    if (o.modulo == "IN")
        return "(select i.docto_in_id from doctos_in i join conceptos_in n on n.concepto_in_id = i.concepto_in_id"
               " where n.nombre = '" + o.clase + "' and i.folio = '" + o.folio + "')";
    const std::string t = o.modulo == "PV" ? "pv" : "ve";
    return "(select docto_" + t + "_id from doctos_" + t + " where tipo_docto = '" + o.clase + "' and folio = '" +
           o.folio + "')";
}

// A transfer document of that folio and source with two lines; its id.
std::string traslado(EmpresaPrueba& e, const std::string& folio, const OrigenTraslado& o) {
    fb::Transaction t(e.db(), kEscritura);
    const std::string id = filas(t, "insert into doctos_tr (docto_tr_id, folio, fecha, hora, cliente_id, dir_cli_id,"
                                    " lugar_expedicion_id, clave_sis, docto_origen_id, cancelado, descripcion, moneda_id,"
                                    " usuario_creador, fecha_hora_creacion) select -1, '" + folio + "', '2026-12-13',"
                                    " '10:11:12', c.cliente_id, (select first 1 dir_cli_id from dirs_clientes d where"
                                    " d.cliente_id = c.cliente_id), l.lugar_expedicion_id, '" + o.modulo + "', " +
                                    idOrigen(o) + ", 'N', 'Traslado de " + o.modulo + "', m.moneda_id, 'SYSDBA',"
                                    " '2026-12-13 10:11:12.3456' from clientes c, monedas m, lugares_expedicion l"
                                    " where c.nombre = 'CLIENTE DE MOSTRADOR PRUEBA' and m.es_moneda_local = 'S'"
                                    " and l.nombre = 'Matriz' returning docto_tr_id");
    filas(t, "insert into doctos_tr_det (docto_tr_det_id, docto_tr_id, articulo_id, unidades, peso) select first 2 -1, " +
                 id + ", articulo_id, 3, 1.5 from articulos order by nombre");
    t.commit();
    return id;
}

// A transfer document at a company by its folio: its fields, its source by
// module, kind or concept and folio, and its lines by article.
std::string retratoTraslado(EmpresaPrueba& e, const std::string& folio) {
    return en(e, "select d.folio, d.fecha, d.hora, c.nombre, x.nombre_consig, l.nombre, d.clave_sis,"
                 " coalesce((select n.nombre || ' ' || i.folio from doctos_in i join conceptos_in n on n.concepto_in_id ="
                 " i.concepto_in_id where d.clave_sis = 'IN' and i.docto_in_id = d.docto_origen_id),"
                 " (select p.tipo_docto || ' ' || p.folio from doctos_pv p where d.clave_sis = 'PV' and p.docto_pv_id ="
                 " d.docto_origen_id), (select v.tipo_docto || ' ' || v.folio from doctos_ve v where d.clave_sis = 'VE'"
                 " and v.docto_ve_id = d.docto_origen_id)), d.cancelado, d.descripcion, m.nombre,"
                 " cast(d.fecha_hora_creacion as varchar(30)), (select list(l, '|') from (select a.nombre || ' ' ||"
                 " t.unidades || ' ' || t.peso l from doctos_tr_det t join articulos a on a.articulo_id = t.articulo_id"
                 " where t.docto_tr_id = d.docto_tr_id order by 1)) from doctos_tr d left join clientes c on c.cliente_id = d.cliente_id"
                 " left join dirs_clientes x on x.dir_cli_id = d.dir_cli_id left join lugares_expedicion l on"
                 " l.lugar_expedicion_id = d.lugar_expedicion_id left join monedas m on m.moneda_id = d.moneda_id"
                 " where d.folio = '" + folio + "'");
}

int traslados(EmpresaPrueba& e) { return cuenta(e, "select count(*) from doctos_tr"); }

// The loyalty program's tables as the program that owns them creates them,
// then capture installed again so that they are queued.
void creaTablasLealtad(EmpresaPrueba& e) {
    ejecuta(e.db(), "create table orb_tarjetas (orb_tarjeta_id integer generated by default as identity primary key,"
                    " cliente_id integer, art_discreto_id integer, estatus char(1), f_vigencia date, placas varchar(20),"
                    " marca varchar(30), modelo varchar(30), f_nacimiento date, f_alta date, u_alta varchar(31),"
                    " f_cancela date, u_cancela varchar(31), f_modifica date, u_modifica varchar(31))");
    ejecuta(e.db(), "create table orb_tarjetas_ben (orb_tar_ben_id integer generated by default as identity primary key,"
                    " tarjeta_id integer, articulo_id integer, unidades numeric(18,5))");
    ejecuta(e.db(), "create table orb_puntos (orb_puntos_id integer not null primary key, cliente_id integer,"
                    " docto_id integer, articulo_id integer, tipo_docto char(1), folio varchar(9), naturaleza char(1),"
                    " unidades numeric(18,5), valor_puntos numeric(18,5), sistema char(2), fecha date, partida integer)");
    ejecuta(e.db(), "create sequence gen_orb_puntos");
    ejecuta(e.db(), "grant all on orb_puntos to public");
    ejecuta(e.db(), "grant usage on sequence gen_orb_puntos to public");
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

// A points row of a document line: held by the client of that name or, with
// `tarjeta`, by the card of that key (then `articulo` is the card's article).
void puntos(EmpresaPrueba& e, const std::string& folio, int partida, int valor, const std::string& titular,
            const std::string& articulo, bool tarjeta = false) {
    const std::string idTitular = tarjeta ? "(select art_discreto_id from articulos_discretos where clave = '" + titular + "')"
                                          : "(select cliente_id from clientes where nombre = '" + titular + "')";
    const std::string idArticulo =
        articulo.empty() ? "null" : "(select articulo_id from articulos where nombre = '" + articulo + "')";
    ejecuta(e.db(), "insert into orb_puntos (orb_puntos_id, cliente_id, articulo_id, tipo_docto, folio, naturaleza,"
                    " unidades, valor_puntos, sistema, fecha, partida) values (gen_id(gen_orb_puntos, 1), " + idTitular +
                    ", " + idArticulo + ", 'V', '" + folio + "', 'E', 2, " + std::to_string(valor) + ", 'PV',"
                    " '2026-12-13', " + std::to_string(partida) + ")");
}

std::string retratoPuntos(EmpresaPrueba& e) {
    return en(e, "select p.folio, p.naturaleza, p.partida, coalesce(c.nombre, d.clave), a.nombre, p.tipo_docto,"
                 " p.unidades, p.valor_puntos, p.sistema, p.fecha from orb_puntos p"
                 " left join clientes c on c.cliente_id = p.cliente_id"
                 " left join articulos_discretos d on d.art_discreto_id = p.cliente_id"
                 " left join articulos a on a.articulo_id = p.articulo_id order by 1, 2, 3");
}

// An offer of that name with two article lines; its id.
std::string oferta(EmpresaPrueba& e, const std::string& nombre) {
    fb::Transaction t(e.db(), kEscritura);
    const std::string id = filas(t, "insert into ofertas_mm (oferta_mm_id, nombre, fecha_ini, fecha_fin, estatus) values"
                                    " (-1, '" + nombre + "', '2026-12-01', '2026-12-31', 'A') returning oferta_mm_id");
    filas(t, "insert into ofertas_mm_det (oferta_mm_det_id, oferta_mm_id, articulo_id, es_requisito, tipo_dscto,"
             " unidades, dscto) select first 2 -1, " + id + ", articulo_id, 'S', 'P', 2, 10 from articulos order by nombre");
    t.commit();
    return id;
}

std::string retratoOferta(EmpresaPrueba& e, const std::string& nombre) {
    return en(e, "select o.nombre, o.fecha_ini, o.fecha_fin, o.estatus, (select list(l, '|') from (select a.nombre ||"
                 " ' ' || d.es_requisito || ' ' || d.tipo_dscto || ' ' || d.unidades || ' ' || d.dscto l"
                 " from ofertas_mm_det d join articulos a on a.articulo_id = d.articulo_id"
                 " where d.oferta_mm_id = o.oferta_mm_id order by 1)) from ofertas_mm o where o.nombre = '" + nombre + "'");
}

int ofertas(EmpresaPrueba& e) { return cuenta(e, "select count(*) from ofertas_mm"); }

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

// Transfer documents whose sources are an inventory, a point-of-sale and a
// sales document reach head office with their source found there by module,
// kind or concept and folio; a change and a deletion follow. One whose source head office lacks stops the walk there: the one
// before it is kept and acknowledged, it and the ones after it come again
// and arrive once the source is there.
TEST_F(FamiliasDocumentos, LosTrasladosLleganConSuDocumentoDeOrigenYSusCambios) {
    const std::vector<std::pair<std::string, OrigenTraslado>> casos = {
        {"TR0000001", {"IN", "Compra", "CO0000001"}},
        {"TR0000002", {"IN", "Compra", "CO0000002"}},
        {"TR0000003", {"PV", "V", "PV0000003"}},
        {"TR0000004", {"VE", "F", "FA0000004"}},
    };
    const OrigenTraslado& tardio = casos[1].second;
    for (const auto& [folio, origen] : casos)
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur})
            if (&origen != &tardio || e == &hub.norte) creaOrigen(*e, origen);
    std::map<std::string, std::string> ids;
    for (const auto& [folio, origen] : casos) ids[folio] = traslado(hub.norte, folio, origen);

    ASSERT_TRUE(hub.replica(hub.norte, [&] { return traslados(hub.oficina) == 1; }));
    hub.pasada(hub.norte, 1);
    EXPECT_EQ(traslados(hub.oficina), 1) << "the walk stops at the document whose source is missing";
    EXPECT_EQ(retratoTraslado(hub.oficina, "TR0000001"), retratoTraslado(hub.norte, "TR0000001"));
    EXPECT_EQ(en(hub.norte, "select max_vexlor from orb_sync_tmax where sucursal_id = 2 and tabla_id = 1027"),
              en(hub.norte, "select max(vexlor_orden) from orb_sync_id where tabla_id = 1027 and id = " +
                                ids["TR0000001"]))
        << "only the committed document is acknowledged";

    for (EmpresaPrueba* e : {&hub.oficina, &hub.sur}) creaOrigen(*e, tardio);
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return traslados(hub.oficina) == 4; }));
    for (const auto& [folio, origen] : casos) {
        EXPECT_EQ(retratoTraslado(hub.oficina, folio), retratoTraslado(hub.norte, folio)) << folio;
        EXPECT_NE(retratoTraslado(hub.oficina, folio).find(origen.clase + " " + origen.folio), std::string::npos)
            << folio << ": its source found by module";
    }
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return traslados(hub.sur) == 4; }));
    for (const auto& [folio, origen] : casos)
        EXPECT_EQ(retratoTraslado(hub.sur, folio), retratoTraslado(hub.norte, folio)) << folio;

    // Changed: its description and lines; deleted: the sales one.
    ejecuta(hub.norte.db(), "update doctos_tr_det set unidades = 7 where docto_tr_id = " + ids["TR0000003"]);
    ejecuta(hub.norte.db(), "update doctos_tr set descripcion = 'Cambiado' where docto_tr_id = " + ids["TR0000003"]);
    ejecuta(hub.norte.db(), "delete from doctos_tr where docto_tr_id = " + ids["TR0000004"]);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return traslados(hub.oficina) == 3 &&
               en(hub.oficina, "select descripcion from doctos_tr where folio = 'TR0000003'") == "Cambiado";
    }));
    EXPECT_EQ(retratoTraslado(hub.oficina, "TR0000003"), retratoTraslado(hub.norte, "TR0000003"));
    ASSERT_TRUE(hub.replica(hub.sur, [&] {
        return traslados(hub.sur) == 3 && en(hub.sur, "select descripcion from doctos_tr where folio = 'TR0000003'") == "Cambiado";
    }));
    EXPECT_EQ(retratoTraslado(hub.sur, "TR0000003"), retratoTraslado(hub.norte, "TR0000003"));
}

// Points held by a client and by a card reach head office and the other
// branch; a line's points issued again replace that line's row.
TEST_F(FamiliasDocumentos, LosPuntosLleganConSuTitularYUnaPartidaReemitidaSeReemplaza) {
    for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) creaTablasLealtad(*e);
    const std::string cliente = "CLIENTE DE MOSTRADOR PRUEBA";
    const std::string clave = en(hub.norte, "select first 1 clave from articulos_discretos order by clave");
    const std::string articuloTarjeta = en(hub.norte, "select a.nombre from articulos_discretos d join articulos a on"
                                                      " a.articulo_id = d.articulo_id where d.clave = '" + clave + "'");
    const std::string articulo = en(hub.norte, "select first 1 nombre from articulos order by nombre");
    puntos(hub.norte, "PV0000001", 1, 10, cliente, articulo);
    puntos(hub.norte, "PV0000001", 2, 1, cliente, "");
    puntos(hub.norte, "PV0000002", 1, 5, clave, articuloTarjeta, true);
    const auto tres = [&](EmpresaPrueba& e) { return [&] { return cuenta(e, "select count(*) from orb_puntos") == 3; }; };
    ASSERT_TRUE(hub.replica(hub.norte, tres(hub.oficina)));
    EXPECT_EQ(retratoPuntos(hub.oficina), retratoPuntos(hub.norte));
    EXPECT_NE(retratoPuntos(hub.oficina).find(clave), std::string::npos) << "the card-held row";

    ejecuta(hub.norte.db(), "delete from orb_puntos where folio = 'PV0000001' and partida = 1");
    puntos(hub.norte, "PV0000001", 1, 20, cliente, articulo);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.oficina, "select valor_puntos from orb_puntos where folio = 'PV0000001' and partida = 1") ==
               en(hub.norte, "select valor_puntos from orb_puntos where folio = 'PV0000001' and partida = 1");
    }));
    EXPECT_EQ(retratoPuntos(hub.oficina), retratoPuntos(hub.norte)) << "the line replaced, not added";

    ASSERT_TRUE(hub.replica(hub.sur, tres(hub.sur)));
    EXPECT_EQ(retratoPuntos(hub.sur), retratoPuntos(hub.norte));
}

// Offers reach head office and the other branch by name with their lines; a
// changed line queues its offer, and a deleted offer goes everywhere.
TEST_F(FamiliasDocumentos, LasOfertasLleganPorSuNombreConSusPartidas) {
    oferta(hub.norte, "Verano");
    oferta(hub.norte, "Invierno");
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return ofertas(hub.oficina) == 2; }));
    for (const char* nombre : {"Verano", "Invierno"})
        EXPECT_EQ(retratoOferta(hub.oficina, nombre), retratoOferta(hub.norte, nombre)) << nombre;
    EXPECT_NE(retratoOferta(hub.oficina, "Verano"), "");

    ejecuta(hub.norte.db(), "update ofertas_mm_det set dscto = 15 where oferta_mm_id ="
                            " (select oferta_mm_id from ofertas_mm where nombre = 'Verano')");
    ejecuta(hub.norte.db(), "delete from ofertas_mm where nombre = 'Invierno'");
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return ofertas(hub.oficina) == 1 && retratoOferta(hub.oficina, "Verano") == retratoOferta(hub.norte, "Verano");
    }));
    EXPECT_EQ(cuenta(hub.oficina, "select count(*) from ofertas_mm_det"), 2) << "the lines replaced, not added";

    ASSERT_TRUE(hub.replica(hub.sur, [&] { return retratoOferta(hub.sur, "Verano") == retratoOferta(hub.norte, "Verano"); }));
    EXPECT_EQ(ofertas(hub.sur), 1);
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
