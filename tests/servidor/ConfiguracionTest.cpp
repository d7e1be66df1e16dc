// Head office runs a branch's configuration from its command line: it reads
// the branch's settings and sends it new settings, document series and a
// replication tree, which the branch applies at its next pass.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/Texto.h"
#include "schema/VerificaBase.h"
#include "servidor/ComandosConfiguracion.h"
#include "servidor/ConfiguracionSucursales.h"
#include "servidor/Hub.h"
#include "support/Consultas.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

// "name:inactive" of every trigger of the database but those of `tabla`'s capture.
std::string disparadores(EmpresaPrueba& e, const std::string& excepto = "") {
    return en(e, "select trim(rdb$trigger_name) || ':' || coalesce(rdb$trigger_inactive, 0) from rdb$triggers"
                 " where rdb$system_flag = 0 and rdb$trigger_name not in ('TR_SYNC_" + excepto + "', 'TR_SDEL_" +
                     excepto + "') order by 1");
}

std::string ajuste(EmpresaPrueba& e, const std::string& nombre) {
    return en(e, "select valor from orb_registro where nombre = '" + nombre +
                     "' and padre_id = (select registro_id from orb_registro where nombre = 'Config_Cliente')");
}

// Rows of head office's record of the branch.
std::string registro(EmpresaPrueba& oficina, const char* sentido) {
    return en(oficina, std::string("select count(*) from orb_sync_config where sucursal_id = 2 and sentido = '") +
                           sentido + "'");
}

class Configuracion : public ::testing::Test {
protected:
    // A command of head office's program, with its file.
    int orden(int tabla, const std::string& contenido, std::ostream& salida) {
        servidor::OrdenConfiguracion o;
        o.sucursal = Hub::kNorte;
        o.tabla = tabla;
        if (tabla) {
            o.archivo = hub.datos.ruta() / ("orden" + std::to_string(tabla) + ".txt");
            std::ofstream(o.archivo) << contenido;
        }
        o.passwordAdministrador = Secreto(ServidorPruebas::actual().password);
        return servidor::ejecutaOrdenConfiguracion(hub.ajustesServidor(), o, logOrdenes, salida);
    }

    bool pasaHasta(const std::function<bool()>& listo, BitacoraMemoria& log, std::string* final = nullptr) {
        return hub.replicaHasta(hub.norte, listo, {}, 60s, log, final);
    }

    void TearDown() override {
        if (!HasFailure()) return;
        for (const auto& l : hub.logServidor.lineas()) std::cerr << "servidor: " << l << "\n";
        for (const auto& l : logOrdenes.lineas()) std::cerr << "orden: " << l << "\n";
        for (const auto& l : logSucursal.lineas()) std::cerr << "sucursal: " << l << "\n";
    }

    Hub hub;
    BitacoraMemoria logOrdenes, logSucursal;
};

}  // namespace

TEST_F(Configuracion, LaOficinaLeeYCambiaLaConfiguracionDeUnaSucursal) {
    EmpresaPrueba& norte = hub.norte;
    // The branch answers with its configuration only when its structure is this version's.
    ejecuta(norte.db(), std::string("insert into orb_registro (nombre, tipo, padre_id, valor) values ('Cliente_DB', 'V', 0, '") +
                            esquema::kVersionEstructura + "')");
    ejecuta(norte.db(), "insert into orb_registro (nombre, tipo, padre_id, valor) select 'segundos', 'V', registro_id,"
                        " '60' from orb_registro where nombre = 'Config_Cliente'");
    // Another spelling of the password's name does not travel either.
    ejecuta(norte.db(), "insert into orb_registro (nombre, tipo, padre_id, valor) select 'VEXLOR_PASSWORD', 'V',"
                        " registro_id, 'secreto de la sucursal' from orb_registro where nombre = 'Config_Cliente'");
    ejecuta(norte.db(), "insert into cajas (caja_id, nombre) values (9001, 'Caja Hub')");
    ejecuta(norte.db(), "insert into folios_cajas (caja_id, tipo_docto, serie, consecutivo) values (9001, 'V', 'A', 7)");
    // The ERP's own triggers on the table whose sending stops, named like the capture's.
    for (const char* nombre : {"TR_SALDOS_LINEAS", "TRXSYNC_LINEAS", "TR_SYNCRO_LINEAS"})
        ejecuta(norte.db(), std::string("create trigger ") + nombre +
                                " for lineas_articulos active after update position 9 as begin end");
    const std::string antes = disparadores(norte, "LINEAS_ARTICULOS");

    // Head office reads the branch's configuration: it arrives at the end of a pass.
    std::ostringstream primera;
    ASSERT_EQ(orden(0, "", primera), 0);
    EXPECT_NE(primera.str().find("aún no ha enviado su configuración"), std::string::npos) << primera.str();
    ASSERT_TRUE(pasaHasta([&] { return registro(hub.oficina, "R") != "0"; }, logSucursal));
    std::ostringstream informe;
    ASSERT_EQ(orden(0, "", informe), 0);
    const std::string leido = informe.str();
    EXPECT_NE(leido.find("segundos | 60"), std::string::npos) << leido;
    EXPECT_NE(leido.find("Caja Hub | V | A | 7"), std::string::npos) << leido;
    EXPECT_EQ(leido.find("secreto"), std::string::npos) << "the access password never travels";
    EXPECT_EQ(mayusculas(leido).find("VEXLOR_PASSWORD"), std::string::npos) << leido;

    // Head office queues new settings, a series and a tree that stops sending lines.
    ASSERT_EQ(orden(2000, "# nuevos tiempos\nsegundos=120\nmaximoCatalogos = 500\nmaximoPV=50\n", primera), 0);
    ASSERT_EQ(orden(2001, "PV;V;B;9001\n", primera), 0);
    ASSERT_EQ(orden(2002, "3;N;S\n", primera), 0);
    ASSERT_EQ(registro(hub.oficina, "E"), "3");
    std::atomic<int> avisos{0};
    std::atomic<bool> pasadaTerminada{false};
    hub.alConfigurar = [&] {
        pasadaTerminada = logSucursal.contiene("<i>Desconectado");
        ++avisos;
    };
    std::string final;
    ASSERT_TRUE(pasaHasta([&] { return registro(hub.oficina, "E") == "0" && avisos > 0; }, logSucursal, &final));

    EXPECT_EQ(ajuste(norte, "segundos"), "120");
    EXPECT_EQ(ajuste(norte, "maximoCatalogos"), "500");
    EXPECT_EQ(ajuste(norte, "maximoPV"), "50");
    EXPECT_EQ(en(norte, "select serie from folios_cajas where caja_id = 9001"), "B");
    EXPECT_EQ(en(norte, "select envia, recibe from orb_sync_tablas where id = 3"), "N,S");
    EXPECT_EQ(en(norte, "select trim(rdb$trigger_name) || ':' || rdb$trigger_inactive from rdb$triggers"
                        " where rdb$trigger_name in ('TR_SYNC_LINEAS_ARTICULOS', 'TR_SDEL_LINEAS_ARTICULOS') order by 1"),
              "TR_SDEL_LINEAS_ARTICULOS:1;TR_SYNC_LINEAS_ARTICULOS:1");
    EXPECT_EQ(disparadores(norte, "LINEAS_ARTICULOS"), antes) << "every other trigger as it was";
    EXPECT_TRUE(logSucursal.contiene("Se modificó la replicación de 1 catálogo."));
    // The new settings apply once the connection is over, never under a running worker.
    EXPECT_EQ(final, "-Continua-");
    EXPECT_EQ(avisos, 1);
    EXPECT_TRUE(pasadaTerminada);

    // The table no longer queues its changes; the others still do.
    const std::string cola = en(norte, "select count(*) from orb_sync_id where tabla_id = 3");
    ejecuta(norte.db(), "update lineas_articulos set nombre = nombre");
    EXPECT_EQ(en(norte, "select count(*) from orb_sync_id where tabla_id = 3"), cola);
}

// A configuration that carries the access password (from a server that
// sends it) is applied without it, and the branch says so.
TEST_F(Configuracion, LaContrasenaDeAccesoNuncaSeFijaDesdeFuera) {
    EmpresaPrueba& norte = hub.norte;
    TablaMemoria ajustes("CONFIG");
    ajustes.agregaCampo("nombre", tipo::kTexto, 50);
    ajustes.agregaCampo("valor", tipo::kTexto, 100);
    ajustes.abre();
    for (auto [nombre, valor] : {std::pair{"Vexlor_password", "impuesta"}, std::pair{"segundos", "30"}}) {
        ajustes.agrega();
        ajustes.campo(0u).setTexto(nombre);
        ajustes.campo(1u).setTexto(valor);
        ajustes.graba();
    }
    servidor::ConfiguracionSucursales(hub.oficina.db()).encola(Hub::kNorte, 2000, ajustes);
    ASSERT_TRUE(pasaHasta([&] { return registro(hub.oficina, "E") == "0"; }, logSucursal));
    EXPECT_EQ(ajuste(norte, "segundos"), "30");
    EXPECT_EQ(ajuste(norte, "Vexlor_password").find("impuesta"), std::string::npos);
    EXPECT_TRUE(logSucursal.contiene("La configuración recibida traía la contraseña de acceso al servidor; no se aplicó."));
}

// The command line's files: what each line must be.
TEST(ArchivosConfiguracion, LineasInvalidasSeNombran) {
    struct Caso {
        std::unique_ptr<TablaMemoria> (*lee)(std::istream&);
        const char* contenido;
        const char* error;  // null: read
        std::size_t filas;
    };
    const Caso casos[] = {
        {servidor::leeAjustes, "a=1\n\n# nota\nb = dos palabras\n", nullptr, 2},
        {servidor::leeAjustes, "a=1\nsin igual\n", "línea 2: se esperaba nombre=valor", 0},
        {servidor::leeAjustes, "vexlor_PASSWORD=x\n", "línea 1: la contraseña de acceso al servidor no viaja", 0},
        {servidor::leeAjustes, "=x\n", "línea 1: el nombre debe tener de 1 a 50 caracteres", 0},
        {servidor::leeSeries, "PV;V;B;1\nVE;F;C;2\npv;O;b;1\n", nullptr, 3},
        {servidor::leeSeries, "XX;V;B;1\n", "línea 1: tipo de serie desconocido", 0},
        {servidor::leeSeries, "PV;V;B1;1\n", "línea 1: la serie debe ser de 1 a 3 letras", 0},
        {servidor::leeSeries, "PV;V;B\n", "línea 1: se esperaban 4 campos", 0},
        {servidor::leeSeries, "PV;V;B;uno\n", "línea 1: \"uno\" no es un id válido", 0},
        {servidor::leeArbol, "3;N;S\n1;s;s\n", nullptr, 2},
        {servidor::leeArbol, "3;X;S\n", "línea 1: se esperaba S o N", 0},
        {servidor::leeArbol, "0;N;S\n", "línea 1: \"0\" no es un id válido", 0},
    };
    for (const Caso& c : casos) {
        std::istringstream entrada(c.contenido);
        try {
            const auto t = c.lee(entrada);
            EXPECT_EQ(c.error, nullptr) << c.contenido;
            EXPECT_EQ(t->numFilas(), c.filas) << c.contenido;
        } catch (const std::invalid_argument& e) {
            ASSERT_NE(c.error, nullptr) << c.contenido << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // The rows of one kind travel together.
    std::istringstream series("PV;V;B;1\nVE;F;C;2\nPV;O;B;1\n");
    auto t = servidor::leeSeries(series);
    std::string tipos;
    for (t->primero(); !t->eof(); t->siguiente()) tipos += t->campo(0u).asString();
    EXPECT_EQ(tipos, "PVPVVE");
}
