// The phases the server's commands start, each driven by a scripted head
// office over loopback against a real branch database.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"
#include "db/CifraPrograma.h"
#include "db/ConfigCliente.h"
#include "db/ContrasenaServidor.h"
#include "db/Proceso.h"
#include "erp/Demo.h"
#include "link/TablaMemoria.h"
#include "link/Transport.h"
#include "support/Consultas.h"
#include "support/Enlace.h"
#include "support/OficinaGuionada.h"
#include "support/SucursalPrueba.h"
#include "support/UsuarioPrueba.h"
#include "worker/ClienteWorker.h"
#include "worker/FaseActualizaBase.h"
#include "worker/PeerGuionado.h"

using namespace vx;
using namespace std::chrono_literals;
using pruebas::BitacoraMemoria;
using pruebas::ejecuta;
using pruebas::filas;

namespace {

constexpr const char* kAcceso = "acceso secreto";

// The next line from the client that is not a keep-alive.
std::string siguiente(TTransport& t) {
    std::string linea = t.leeString();
    while (linea == "PING") linea = t.leeString();
    return linea;
}

// Reads a command with its parameter block; the parameters come back in `prm`.
std::string orden(TTransport& t, std::vector<std::string>& prm) {
    const std::string palabra = siguiente(t);
    prm = t.leeListaParams();
    return palabra;
}

// Asks the client for a table and receives what it sends.
void pide(TTransport& t, std::vector<std::string> prm, TablaMemoria& datos) {
    t.enviaStr("ENVIA", prm);
    t.recibeDataSet(datos, true, false);
}

// The values of one column of a received table, joined by ",".
std::string columna(TablaMemoria& datos, const std::string& nombre) {
    std::string r;
    if (!datos.activa()) return r;
    for (datos.primero(); !datos.eof(); datos.siguiente())
        r += (r.empty() ? "" : ",") + datos.campo(nombre).asString();
    return r;
}

// "LISTATB" with a list of tables (id, name), as the server sends it.
void enviaLista(TTransport& t, const std::vector<std::pair<int, std::string>>& tablas) {
    TablaMemoria lista("lista");
    lista.agregaCampo("ID", 3);
    lista.agregaCampo("NOMBRE", 1, 63);
    lista.abre();
    for (const auto& [id, nombre] : tablas) {
        lista.agrega();
        lista.campo("ID").setInt64(id);
        lista.campo("NOMBRE").setString(nombre);
        lista.graba();
    }
    t.enviaStr("LISTATB");
    t.enviaDataSet(lista, 0, 0);
}

// Branch 1 "Matriz" of a company with the whole replication structure, the
// worker it runs and the head office's script for the conversation.
class Fases : public ::testing::Test {
protected:
    Fases() {
        sucursal.ajuste("Vexlor_password", CifraContrasena(Secreto(kAcceso)));
        const auto& s = pruebas::ServidorPruebas::actual();
        fijaRutaEmpresa(sucursal.ruta());
        fijaUsuarioReplica({s.usuario, Secreto(s.password)});
        config_ = ConfigCliente();
    }
    ~Fases() override { fijaConfigCliente(config_); }

    // Runs a connection: the head office greets, takes the branch's
    // announcement and its first "LISTATB", then follows `guion`; the
    // connection ends when the script does.
    void conversa(const std::function<void(TTransport&)>& guion) {
        pruebas::PeerGuionado peer([&](TTransport& t) {
            pruebas::contestaSaludo(t, kAcceso);
            std::vector<std::string> hola;
            EXPECT_EQ(orden(t, hola), "HELLO");
            EXPECT_EQ(siguiente(t), "LISTATB");
            guion(t);
        });
        TClienteWorker w("", "127.0.0.1", peer.puerto(), 'N', [this](TablaMemoria*, const FinConexion& f) {
            std::lock_guard l(candado_);
            if (fin.empty()) fin = f.MsgFin;
        }, nullptr, &log, pruebas::tiemposCortos());
        w.inicia();
        for (int i = 0; i < 30000 && !w.terminado(); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(w.terminado());
    }

    pruebas::SucursalPrueba sucursal;
    BitacoraMemoria log;
    std::string fin;

private:
    std::mutex candado_;
    TConfigCliente config_;
};

// ---- marks ------------------------------------------------------------------------------

// The server acknowledges a mark the branch never sent: ignored and logged.
TEST_F(Fases, UnaMarcaDelServidorMayorQueLoEnviadoSeIgnora) {
    const std::string marcas = "select tabla_id, max_vexlor from orb_sync_tmax order by 1";
    const std::string antes = filas(sucursal.db(), marcas);
    conversa([](TTransport& t) {
        t.enviaMax(1, 5, 1000000000, 0);
        t.enviaStr("PING");
    });
    EXPECT_TRUE(log.contiene("Se ignora la marca 1000000000 de la tabla 5"));
    EXPECT_EQ(filas(sucursal.db(), marcas), antes);
}

// ---- pending rows ------------------------------------------------------------------------

TEST_F(Fases, FilasPendientesIniciaLaSiguientePasadaEnSeguida) {
    struct Caso {
        const char* trailer;
        std::vector<std::string> pedidas;  // what the client asks before "LISTOENV"
        const char* trasFin;               // its next line after "FIN"
        const char* final;
    };
    // The stock row is applied and its mark reported before anything else;
    // a family this client does not apply (1099) is never asked for.
    for (const Caso& c : {Caso{"ZZ", {"ENVIA 1004", "MAX"}, "LISTATB", "-Continua-"},
                          Caso{"FF", {"ENVIA 1004", "MAX"}, "PING", ""}}) {
        fin.clear();
        conversa([&](TTransport& t) {
            enviaLista(t, {{1004, "ORB_EXISTENCIAS"}, {1099, "DESCONOCIDA"}});
            std::vector<std::string> pedidas, prm;
            for (std::string palabra = siguiente(t); palabra == "ENVIA" || palabra == "MAX"; palabra = siguiente(t)) {
                prm = t.leeListaParams();
                pedidas.push_back(palabra == "MAX" ? palabra : palabra + " " + prm.at(0));
                if (palabra == "MAX") continue;
                // 1004 brings one row; its last block tells whether more are pending.
                if (prm.at(0) == "1004") t.socket().envia(pruebas::bloqueDatos("3|0|ID|\x07" "5\x02\x01", c.trailer));
                else t.enviaStr("<FF>");
            }
            EXPECT_EQ(pedidas, c.pedidas) << c.trailer;
            t.enviaStr("FIN");
            // At most one keep-alive may cross the "FIN"; a pass would start
            // in the round that handles it.
            std::string despues = t.leeString();
            if (despues == "PING") despues = t.leeString();
            EXPECT_EQ(despues, c.trasFin) << c.trailer;
        });
        EXPECT_EQ(fin, c.final) << c.trailer;
    }
}

// A send that stopped at the batch limit ("ZZ") is followed by the next pass
// as soon as the server has acknowledged it; a batch the server did not
// acknowledge, or the last one, waits for the interval (an hour here).
TEST_F(Fases, LoteEnviadoAlLimiteSigueEnSeguidaSiElServidorLoTomo) {
    TConfigCliente c = ConfigCliente();
    c.maximoCatalogos = 10;
    fijaConfigCliente(c);
    fb::Database& db = sucursal.db();
    const std::string idArticulos = filas(db, "select id from orb_sync_tablas where nombre = 'ARTICULOS'");
    for (int i = 0; i < 15; ++i)
        ejecuta(db, "insert into articulos (articulo_id, nombre) values (-1, 'Lote " + std::to_string(i) + "')");
    struct Caso {
        const char* nombre;
        bool confirma;        // the server answers "MAX" for the batch
        int ultimoLote;       // 0 for the first batch, 1 for the rest of the rows
        const char* trailer;  // how the client ended the batch
        const char* trasFin;  // its next line after "FIN"
    };
    int marca = 0;  // what the last acknowledged batch reached
    for (const Caso& caso : {Caso{"sin confirmar", false, 0, "ZZ", "PING"}, Caso{"confirmado", true, 0, "ZZ", "LISTATB"},
                             Caso{"el último", true, 1, "FF", "PING"}}) {
        conversa([&](TTransport& t) {
            enviaLista(t, {});
            EXPECT_EQ(siguiente(t), "LISTOENV");
            t.enviaStr("LISTATBCTE");
            EXPECT_EQ(siguiente(t), "RECIBE_DATOS");
            TablaMemoria lista("lista");
            t.recibeDataSet(lista, true, false);
            TablaMemoria lote("lote");
            pide(t, {idArticulos, "ARTICULOS", "0"}, lote);
            EXPECT_EQ(t.pendiente() ? "ZZ" : "FF", std::string(caso.trailer)) << caso.nombre;
            EXPECT_EQ(lote.numFilas(), caso.ultimoLote ? 5u : 10u) << caso.nombre;
            if (caso.confirma) {
                lote.irA(lote.numFilas() - 1);
                marca = lote.campo(0u).asInt();
                t.enviaMax(1, std::stoi(idArticulos), marca, static_cast<std::int64_t>(lote.numFilas()));
            }
            t.enviaStr("FIN");
            std::string despues = t.leeString();
            if (despues == "PING") despues = t.leeString();
            EXPECT_EQ(despues, caso.trasFin) << caso.nombre;
        });
    }
    EXPECT_EQ(filas(db, "select max_vexlor from orb_sync_tmax where sucursal_id = 1 and tabla_id = " + idArticulos),
              std::to_string(marca));
}

// ---- stock totals ("ENVIA" 1004) ------------------------------------------------------------

TEST_F(Fases, ExistenciasEnLotesPorMarcaHastaLaMarcaSegura) {
    TConfigCliente c = ConfigCliente();
    c.maximoExistencias = 10;
    fijaConfigCliente(c);
    fb::Database& db = sucursal.db();
    // One queued total per article, in article order.
    const auto encola = [&db](int i) {
        const std::string nombre = (i < 10 ? "'E0" : "'E") + std::to_string(i) + "'";
        ejecuta(db, "insert into articulos (articulo_id, nombre) values (-1, " + nombre + ")");
        ejecuta(db, "insert into orb_existencias (articulo_id, sucursal_id, existencia, costo) select articulo_id, 1, " +
                        std::to_string(i) + ", 2.5 from articulos where nombre = " + nombre);
        ejecuta(db, "insert into orb_sync_id (tabla_id, id, id2, d_tipo) select 1004, articulo_id, 1, 'U'"
                    " from articulos where nombre = " + nombre);
    };
    for (int i = 1; i <= 12; ++i) encola(i);

    conversa([&](TTransport& t) {
        TablaMemoria lote("lote");
        pide(t, {"1004", "ORB_EXISTENCIAS"}, lote);
        EXPECT_EQ(columna(lote, "ARTICULO_ID_1"), "E01,E02,E03,E04,E05,E06,E07,E08,E09,E10");
        EXPECT_EQ(columna(lote, "EXISTENCIA"), "1,2,3,4,5,6,7,8,9,10");
        lote.irA(lote.numFilas() - 1);
        const std::string marca = lote.campo("VEXLOR_ORDEN").asString();
        // Queued after the pass's watermark: it waits for the next pass.
        encola(13);
        std::vector<std::string> max{"1", "1004", marca};
        t.enviaStr("MAX", max);
        pide(t, {"1004", "ORB_EXISTENCIAS"}, lote);
        EXPECT_EQ(columna(lote, "ARTICULO_ID_1"), "E11,E12");
        EXPECT_EQ(columna(lote, "SUCURSAL_ID"), "1,1");
        EXPECT_EQ(columna(lote, "D_TIPO"), "U,U");
    });
    EXPECT_TRUE(log.contiene("Enviando existencias"));
}

// ---- database upgrade ("upddb") -----------------------------------------------------------------

TEST_F(Fases, ActualizaBaseConContrasenaEquivocadaContestaNosys) {
    const std::string equivocada = "no-es-la-clave-7391";
    // A wrong password, and a text too short to be a cipher at all.
    for (const std::string& cifrada : {CifraPrograma(Secreto(equivocada)), std::string("abc")}) {
        conversa([&](TTransport& t) {
            std::vector<std::string> prm{cifrada};
            t.enviaStr("upddb", prm);
            EXPECT_EQ(siguiente(t), "nosys");
        });
    }
    EXPECT_TRUE(log.contiene("Se solicitó la actualización de la base de datos."));
    EXPECT_TRUE(log.contiene("<> La contraseña del SYSDBA es incorrecta."));
    EXPECT_FALSE(log.contiene(equivocada));
    EXPECT_FALSE(log.contiene("Se actualizó la base de datos."));
}

TEST_F(Fases, ActualizaBaseInformaSuAvanceAlServidor) {
    const auto& s = pruebas::ServidorPruebas::actual();
    // The upgrade also refreshes the replication user: one of this test's own.
    pruebas::UsuarioPrueba replica(sucursal.db(), "VX_UPDDB_");
    replica.otorgaRolErp();
    fijaUsuarioReplica({replica.nombre(), Secreto(replica.password())});
    TConfigCliente c = ConfigCliente();
    c.usuarioAdministrador = s.usuario;
    fijaConfigCliente(c);

    std::vector<std::string> avances;
    conversa([&](TTransport& t) {
        t.tiempos.recepcion = 120s;
        std::vector<std::string> prm{CifraPrograma(Secreto(s.password))};
        t.enviaStr("upddb", prm);
        for (std::string palabra = siguiente(t); palabra == "MSG"; palabra = siguiente(t)) {
            std::string texto;
            for (const auto& l : t.leeListaParams()) texto += l;
            avances.push_back(texto);
            if (texto.find("actualiz") != std::string::npos && texto.find("base de datos.") != std::string::npos) break;
        }
    });
    ASSERT_FALSE(avances.empty());
    EXPECT_EQ(avances.back(), "Se actualizó la base de datos.");
    EXPECT_NE(std::find(avances.begin(), avances.end(), "* Terminado *"), avances.end());
    EXPECT_TRUE(log.contiene("* Terminado *"));
    EXPECT_TRUE(log.contiene("Se actualizó la base de datos."));
    EXPECT_FALSE(log.contiene(s.password));
    EXPECT_EQ(fin, "") << "the connection went on after the upgrade";
    // The administrator's connection went with the phase.
    EXPECT_EQ(filas(sucursal.db(), "select count(*) from mon$attachments where mon$user = '" + s.usuario +
                                       "' and mon$attachment_id <> current_connection"),
              "0");
}

// What reaches the server and the connection's end, for the upgrade's own
// progress texts (the installer never ends the connection itself).
TEST(FaseActualizaBase, TextoExeSoloTerminaLaConexionYUnFalloNoSeDaPorBueno) {
    struct Caso {
        std::vector<std::string> avance;
        bool completa;
        std::vector<std::string> alServidor;
        std::optional<std::string> final;
    };
    const Caso casos[] = {
        {{"Paso 1", "exe:/tmp/instalador --silencioso", "Paso 2"}, true, {"Paso 1"}, "exe:/tmp/instalador --silencioso"},
        {{"Paso 1"}, false, {"Paso 1", "<> No se completó la actualización de la base de datos."}, std::nullopt}};
    const auto& s = pruebas::ServidorPruebas::actual();
    pruebas::BaseTemporal base;
    for (const Caso& c : casos) {
        pruebas::ParConexion par;
        TTransport cliente(par.cliente), servidor(*par.servidor);
        BitacoraMemoria log;
        FaseActualizaBase fase(cliente, &log,
                               [&](fb::Database& admin, const Secreto&, std::function<void(const std::string&)> avance) {
                                   EXPECT_TRUE(admin.connected());
                                   for (const auto& texto : c.avance) avance(texto);
                                   return c.completa;
                               });
        EXPECT_EQ(fase.ejecuta({CifraPrograma(Secreto(s.password))}, base.ruta(), s.usuario), c.final);
        std::vector<std::string> recibidos;
        for (std::string palabra = servidor.leeString(200); palabra == "MSG"; palabra = servidor.leeString(200))
            recibidos.push_back(servidor.leeListaParams().at(0));
        EXPECT_EQ(recibidos, c.alServidor);
        EXPECT_FALSE(log.contiene("exe:"));
        EXPECT_EQ(log.contiene("Se actualizó la base de datos."), c.completa);
    }
}

// ---- reconciliation data ("syncIN", "syncPV", "syncCC") ------------------------------------------

// Day number of a date column's extreme, as the server sends dates.
std::string diaExtremo(fb::Database& db, const std::string& funcion, const std::string& tabla) {
    return filas(db, "select datediff(day from date '1899-12-30' to " + funcion + "(fecha)) from " + tabla);
}

// Asks one reconciliation and receives its answer; false when the client
// answered nothing before the check word that follows it.
bool cuadra(TTransport& t, const std::string& palabra, std::vector<std::string> prm, TablaMemoria& datos) {
    t.enviaStr(palabra, prm);
    // "ESTATUS" always gets its answer: it marks where the reconciliation's ends.
    std::vector<std::string> estatus{"N", "9.0"};
    t.enviaStr("ESTATUS", estatus);
    std::string linea = siguiente(t);
    const bool respondio = linea == "response";
    if (respondio) {
        t.recibeDataSet(datos, true, false);
        linea = siguiente(t);
    }
    EXPECT_EQ(linea, "ESTATUS");
    t.leeListaParams();
    return respondio;
}

double numero(fb::Database& db, const std::string& sql) { return std::stod(filas(db, sql)); }

// The distinct values of column `i` of a received table.
std::set<std::string> distintos(TablaMemoria& datos, std::size_t i) {
    std::set<std::string> r;
    if (datos.activa())
        for (datos.primero(); !datos.eof(); datos.siguiente()) r.insert(datos.campo(i).asString());
    return r;
}

std::set<std::string> conjunto(fb::Database& db, const std::string& sql) {
    std::set<std::string> r;
    for (const auto& v : divideComas(filas(db, "select list(x, ',') from (" + sql + ")"))) if (!v.empty()) r.insert(v);
    return r;
}

TEST_F(Fases, CuadraDocsPorPeriodoAlmacenYCliente) {
    fb::Database& db = sucursal.db();
    erp::OpcionesDemo demo;
    demo.articulos = 20;
    erp::generaDemo(db, demo);
    const std::string desde = diaExtremo(db, "min", "doctos_in"), hasta = diaExtremo(db, "max", "doctos_in");
    const std::string general = filas(db, "select nombre from almacenes where es_predet = 'S'");
    const std::string bodega = filas(db, "select first 1 a.nombre from doctos_in n join almacenes a on"
                                         " a.almacen_id = n.almacen_id where a.es_predet = 'N' order by 1");
    ASSERT_FALSE(bodega.empty());
    const std::string cliente = filas(db, "select first 1 s.nombre from doctos_cc c join clientes s on"
                                          " s.cliente_id = c.cliente_id where c.naturaleza_concepto = 'C'"
                                          " group by 1 order by count(*) desc");
    const std::string clienteId = filas(db, "select cliente_id from clientes where nombre = '" + cliente + "'");
    const auto doctosIn = [&](const std::string& almacen) {
        return conjunto(db, "select n.docto_in_id x from doctos_in n join almacenes a on a.almacen_id = n.almacen_id"
                            " where a.nombre = '" + almacen + "'");
    };

    conversa([&](TTransport& t) {
        TablaMemoria r("r");
        // Warehouses by name: the one named, unknown names skipped.
        ASSERT_TRUE(cuadra(t, "syncIN", {desde, hasta, codificaTexto(bodega), codificaTexto("No existe")}, r));
        EXPECT_EQ(distintos(r, 6), std::set<std::string>{bodega});
        EXPECT_EQ(distintos(r, 0), doctosIn(bodega));
        // Each row as the database holds the document: nature, folio, lines.
        for (r.primero(); !r.eof(); r.siguiente()) {
            const std::string id = r.campo(0u).asString();
            EXPECT_EQ(r.campo(1u).asString() + "," + r.campo(3u).asString() + "," + r.campo(7u).asString(),
                      filas(db, "select naturaleza_concepto, folio, (select count(*) from doctos_in_det l"
                                " where l.docto_in_id = d.docto_in_id) from doctos_in d where docto_in_id = " + id))
                << id;
            // Its cost and units, summed over its lines.
            const std::string lineas = "from doctos_in_det where docto_in_id = " + id;
            EXPECT_NEAR(r.campo(8u).asDouble(), numero(db, "select coalesce(sum(costo_total), 0) " + lineas), 0.005) << id;
            EXPECT_NEAR(r.campo(9u).asDouble(), numero(db, "select coalesce(sum(unidades), 0) " + lineas), 0.005) << id;
        }

        // A date that is not a day number: the answer has no rows.
        ASSERT_TRUE(cuadra(t, "syncIN", {"ayer", hasta}, r));
        EXPECT_FALSE(r.activa() && r.numFilas() > 0);

        // A period that ends before the first document: no rows.
        ASSERT_TRUE(cuadra(t, "syncIN", {"1", "2", codificaTexto(bodega)}, r));
        EXPECT_FALSE(r.activa() && r.numFilas() > 0);

        ASSERT_TRUE(cuadra(t, "syncPV", {desde, hasta, codificaTexto(general)}, r));
        EXPECT_EQ(distintos(r, 0), conjunto(db, "select docto_pv_id x from doctos_pv n join almacenes a on"
                                                " a.almacen_id = n.almacen_id where a.nombre = '" + general + "'"));

        // The client by name, by id, and every client.
        const std::set<std::string> delCliente =
            conjunto(db, "select docto_cc_id x from doctos_cc where naturaleza_concepto = 'C' and cliente_id = " +
                             clienteId);
        ASSERT_FALSE(delCliente.empty());
        for (const std::string& quien : {cliente, clienteId}) {
            ASSERT_TRUE(cuadra(t, "syncCC", {quien, desde, hasta}, r));
            EXPECT_EQ(distintos(r, 2), delCliente) << quien;
            EXPECT_EQ(distintos(r, 0), std::set<std::string>{clienteId}) << quien;
        }
        ASSERT_TRUE(cuadra(t, "syncCC", {"Nadie con este nombre", desde, hasta}, r));
        EXPECT_FALSE(r.activa() && r.numFilas() > 0);
        ASSERT_TRUE(cuadra(t, "syncCC", {"-1", desde, hasta}, r));
        EXPECT_EQ(distintos(r, 2), conjunto(db, "select docto_cc_id x from doctos_cc where naturaleza_concepto = 'C'"));
        // Each charge as the database holds it: client, concept, folio and
        // cancellation; its own amount; its balance, the live credits off.
        for (r.primero(); !r.eof(); r.siguiente()) {
            const std::string id = r.campo(2u).asString();
            EXPECT_EQ(r.campo(1u).asString() + "|" + r.campo(3u).asString() + "|" + r.campo(4u).asString() + "|" +
                          r.campo(6u).asString(),
                      filas(db, "select s.nombre || '|' || t.nombre || '|' || c.folio || '|' || c.cancelado"
                                " from doctos_cc c join clientes s on s.cliente_id = c.cliente_id"
                                " join conceptos_cc t on t.concepto_cc_id = c.concepto_cc_id where c.docto_cc_id = " + id))
                << id;
            const std::string neto = "importe + impuesto - iva_retenido - isr_retenido";
            EXPECT_NEAR(r.campo(8u).asDouble(),
                        numero(db, "select sum(" + neto + ") from importes_doctos_cc where docto_cc_id = " + id +
                                       " and docto_cc_acr_id = docto_cc_id"),
                        0.005)
                << id;
            EXPECT_NEAR(r.campo(9u).asDouble(),
                        numero(db, "select coalesce(sum(iif(tipo_impte = 'C', 1, -1) * (" + neto +
                                       ")), 0) from importes_doctos_cc where docto_cc_acr_id = " + id +
                                       " and (tipo_impte = 'C' or cancelado <> 'S')"),
                        0.005)
                << id;
        }

        // Warehouses not replicated by name: those of this database's branches.
        std::vector<std::string> estatus{"N", "9.0", "UsarAlm:N"};
        t.enviaStr("ESTATUS", estatus);
        EXPECT_EQ(siguiente(t), "ESTATUS");
        t.leeListaParams();
        ASSERT_TRUE(cuadra(t, "syncIN", {desde, hasta, codificaTexto(bodega)}, r));
        EXPECT_EQ(distintos(r, 0), doctosIn(general));
    });
    EXPECT_TRUE(log.contiene("Enviando la información de CuadraDocs - Inventarios"));
    EXPECT_TRUE(log.contiene("Enviando la información de CuadraDocs - Punto de venta"));
    EXPECT_TRUE(log.contiene("Enviando la información de CuadraDocs - CxC"));
    EXPECT_TRUE(log.contiene(" del <f>"));
    EXPECT_TRUE(log.contiene("  <> El servidor no envió un periodo válido: "));
}

// ---- re-queued documents ("repINSuc", "repCCSuc", "repPVSuc") --------------------------------------

TEST_F(Fases, ReencolaDocumentosConSuTipo) {
    struct Caso {
        const char* palabra;
        const char* ids;
        const char* linea;
    };
    const Caso casos[] = {{"repCCSuc", "101,102", "  - Envió 2 documentos para replicar al servidor."},
                          {"repINSuc", "201", "  - Envió 1 documento para replicar al servidor."},
                          {"repPVSuc", "301, x7,302", "  - Envió 2 documentos para replicar al servidor."}};
    conversa([&](TTransport& t) {
        for (const Caso& c : casos) {
            std::vector<std::string> prm{c.ids};
            t.enviaStr(c.palabra, prm);
        }
        std::vector<std::string> estatus{"N", "9.0"};
        t.enviaStr("ESTATUS", estatus);
        EXPECT_EQ(siguiente(t), "ESTATUS");
    });
    // No origin: they are this branch's to send, not changes that came from the server.
    EXPECT_EQ(filas(sucursal.db(), "select tabla_id, id, d_tipo, orb_origen from orb_sync_id"
                                   " where tabla_id in (1005, 1012, 1015) order by orb_sync_id"),
              "1015,101,Z,;1015,102,Z,;1012,201,U,;1005,301,U,;1005,302,U,");
    for (const Caso& c : casos) EXPECT_TRUE(log.contiene(c.linea)) << c.palabra;
    EXPECT_TRUE(log.contiene("CuadraDocs CxC"));
    EXPECT_TRUE(log.contiene("CuadraDocs inventarios"));
    EXPECT_TRUE(log.contiene("CuadraDocs punto de venta"));
    EXPECT_TRUE(log.contiene("  <> Id de documento inválido del servidor: x7"));
}

}  // namespace

// ---- a hostile head office ----------------------------------------------------------------

// The tables a hostile server could spoil, as text.
std::string estado(pruebas::SucursalPrueba& s) {
    return filas(s.db(), "select count(*), max(articulo_id), max(nombre) from articulos") + "|" +
           filas(s.db(), "select count(*), coalesce(sum(max_vexlor), 0) from orb_sync_tmax") + "|" +
           filas(s.db(), "select count(*) from orb_sync_id");
}

// Rows of a table outside the catalogue, offered as if they were.
void enviaFilasAjenas(TTransport& t) {
    TablaMemoria datos("datos");
    datos.agregaCampo("VEXLOR_ORDEN", 3);
    datos.agregaCampo("NOMBRE", 1, 63);
    datos.abre();
    datos.agrega();
    datos.campo("VEXLOR_ORDEN").setInt64(99);
    datos.campo("NOMBRE").setString("intruso");
    datos.graba();
    t.enviaDataSet(datos, 0, 0);
}

TEST_F(Fases, ServidorHostilTerminaLimpioSinTocarLaBase) {
    struct Caso {
        const char* nombre;
        std::function<void(TTransport&)> guion;
    };
    auto pideYContesta = [](int id, const std::string& tabla, const std::function<void(TTransport&)>& contesta) {
        return [=](TTransport& t) {
            enviaLista(t, {{id, tabla}});
            if (siguiente(t) != "ENVIA") return;
            t.leeListaParams();
            contesta(t);
            siguiente(t);  // whatever the branch says next; then the connection goes
        };
    };
    const std::vector<Caso> casos = {
        {"largo absurdo", [](TTransport& t) {
             t.enviaStr("LISTATB");
             t.socket().envia("99999999999999\r\n");
             siguiente(t);
         }},
        {"datos comprimidos ilegibles", pideYContesta(1, "ARTICULOS", [](TTransport& t) {
             t.socket().envia(pruebas::bloqueDatos("esto no es una tabla", "FF"));
         })},
        {"bloque truncado", pideYContesta(1, "ARTICULOS", [](TTransport& t) { t.socket().envia("500\r\nabc"); })},
        {"tabla fuera del catálogo", pideYContesta(1, "RDB$ROLES", enviaFilasAjenas)},
        {"nombre con sentencia", pideYContesta(1, "ARTICULOS; DROP TABLE ARTICULOS", enviaFilasAjenas)},
        {"palabra desconocida", [](TTransport& t) {
             t.enviaStr("FORMATEA");
             siguiente(t);
         }},
    };
    const std::string antes = estado(sucursal);
    auto desconexiones = [this] {
        const auto l = log.lineas();
        return std::count(l.begin(), l.end(), std::string("<i>Desconectado"));
    };
    for (const Caso& c : casos) {
        const auto previas = desconexiones();
        conversa(c.guion);
        EXPECT_EQ(desconexiones(), previas + 1) << c.nombre;
        EXPECT_EQ(estado(sucursal), antes) << c.nombre;
    }
    EXPECT_TRUE(log.contiene("Longitud de bloque inválida"));
    EXPECT_TRUE(log.contiene("<> El servidor envió una tabla que no se replica: [RDB$ROLES]"));
    // The exception that ended the session is in the log with its step.
    EXPECT_TRUE(log.contiene(" <> Error general (5): Error de datos [mTablas] LV: 2"));
}

// ---- every request answered -------------------------------------------------------------

// Each request of the server gets its answer (an empty one for what this
// client does not build yet) and the connection goes on: after each word the
// script asks for a family the client does not send, whose "<FF>" must be the
// next line after the expected answer. Marks of families not built are not
// recorded.
TEST_F(Fases, CadaPeticionDelServidorTieneRespuesta) {
    // Requests for what cannot be sent, then every word the scripted head office sends.
    std::vector<pruebas::PalabraServidor> casos = {
        {"ENVIA", {"2001", "SERIES", "0"}, {"<FF>"}},
        {"ENVIA", {"7", "NO_EXISTE", "0"}, {"<FF>"}},
        {"ENVIA", {"-3", "ARTICULOS", "0"}, {"<FF>"}},
        {"ENVIA", {"uno", "ARTICULOS", "0"}, {"<FF>"}},
    };
    const auto& palabras = pruebas::palabrasEntrePasadas();
    casos.insert(casos.end(), palabras.begin(), palabras.end());
    std::vector<std::string> vistas, esperadas;
    conversa([&](TTransport& t) {
        for (const auto& c : casos) {
            auto p = c.parametros;
            if (p.empty()) t.enviaStr(c.palabra);
            else t.enviaStr(c.palabra, p);
            std::vector<std::string> sondeo{"1099", "DESCONOCIDA", "0"};
            t.enviaStr("ENVIA", sondeo);
            std::string visto = c.palabra;
            for (std::size_t i = 0; i <= c.respuesta.size(); ++i) {
                const std::string l = siguiente(t);
                if (l == "no") t.leeListaParams();
                if (l == "si") EXPECT_TRUE(pruebas::leeConfiguracion(t));
                visto += " " + (l.empty() ? std::string("(nada)") : l);
            }
            vistas.push_back(visto);
            std::string esperada = c.palabra;
            for (const auto& r : c.respuesta) esperada += " " + r;
            esperadas.push_back(esperada + " <FF>");
        }
    });
    EXPECT_EQ(vistas, esperadas);
    EXPECT_EQ(filas(sucursal.db(), "select count(*) from orb_sync_tmax where tabla_id between 1001 and 1027"), "0");
    EXPECT_TRUE(log.contiene("<> El servidor pidió la tabla 1099, que este cliente aún no envía."));
    EXPECT_TRUE(log.contiene("Enviando: La configuración de la sucursal."));
    EXPECT_TRUE(log.contiene("  <> El servidor no envió un periodo válido: ayer,hoy"));
}

// Families this client does not build are neither asked for in the receive
// phase (one log line for the pass) nor offered in the send list, even with
// changes queued; a bad value in a well-framed table fails that table with
// "ERROR" and the pass goes on with the next table.
TEST_F(Fases, SoloSePidenYOfrecenLasFamiliasServidas) {
    fb::Database& db = sucursal.db();
    ejecuta(db, "insert into orb_sync_id (tabla_id, id, d_tipo) values (1022, 1, 'U')");
    ejecuta(db, "insert into orb_sync_id (tabla_id, id, d_tipo) values (2000, 1, 'U')");
    ejecuta(db, "insert into orb_sync_id (tabla_id, id, id2, d_tipo) values (1004, 1, 1, 'U')");
    std::vector<std::string> pedidas, ofrecidas, errores;
    conversa([&](TTransport& t) {
        enviaLista(t, {{1022, "USOS_ANTICIPOS_CC"}, {1, "ARTICULOS"}, {2000, "CONFIG"}, {1004, "ORB_EXISTENCIAS"}});
        std::string l = siguiente(t);
        for (; l == "ENVIA" || l == "MAX" || l == "ERROR"; l = siguiente(t)) {
            const auto prm = t.leeListaParams();
            if (l == "ERROR") errores.push_back(decodificaTexto(prm.at(0)));
            if (l != "ENVIA") continue;
            pedidas.push_back(prm.at(0));
            std::string texto = "3|0|VEXLOR_ORDEN|1|60|NOMBRE|\x07" "siete\x02\x01Pala\x02\x01";
            if (prm.at(0) == "1") t.enviaData(texto, "FF", false);
            else t.enviaStr("<FF>");
        }
        EXPECT_EQ(l, "LISTOENV");
        t.enviaStr("LISTATBCTE");
        EXPECT_EQ(siguiente(t), "RECIBE_DATOS");
        TablaMemoria lista("lista");
        t.recibeDataSet(lista, true, false);
        for (lista.primero(); lista.activa() && !lista.eof(); lista.siguiente())
            ofrecidas.push_back(lista.campo(0u).asString());
        t.enviaStr("FIN");
    });
    EXPECT_EQ(pedidas, (std::vector<std::string>{"1", "2000", "1004"}));
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_NE(errores[0].find("Valor inválido en [ARTICULOS]"), std::string::npos) << errores[0];
    EXPECT_TRUE(log.contiene("  Se omiten (este cliente aún no las recibe): USOS_ANTICIPOS_CC"));
    EXPECT_NE(std::find(ofrecidas.begin(), ofrecidas.end(), "1004"), ofrecidas.end());
    EXPECT_NE(std::find(ofrecidas.begin(), ofrecidas.end(), "2000"), ofrecidas.end()) << "its settings changed";
    for (const auto& id : ofrecidas) EXPECT_TRUE(id == "1004" || id == "2000" || std::stoi(id) <= 990) << id;
}
