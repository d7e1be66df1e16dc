// The branch program killed (SIGKILL) while it applies what head office
// sends: its database stays consistent and the next run completes the pass.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "db/ArchivoAjustes.h"
#include "db/ContrasenaServidor.h"
#include "servidor/ServidorVexlor.h"
#include "support/AjustesServidorPrueba.h"
#include "support/CertificadoPrueba.h"
#include "support/Consultas.h"
#include "support/Enlace.h"
#include "support/ProgramaPrueba.h"
#include "support/SucursalPrueba.h"
#include "support/UsuarioPrueba.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

constexpr int kArticulos = 20000;
constexpr const char* kAcceso = "acceso de la prueba";

int numero(fb::Database& db, const std::string& sql) { return std::stoi(filas(db, sql)); }

int masivos(fb::Database& db) { return numero(db, "select count(*) from articulos where nombre starting with 'Masivo '"); }

int repetidos(fb::Database& db) {
    return numero(db, "select count(*) from (select nombre from articulos group by nombre having count(*) > 1)");
}

ProgramaPrueba lanza(SucursalPrueba& s, const std::string& nombre) {
    return ProgramaPrueba({VEXLOR_CLIENTE_EXE, "--headless", "--dir", s.datos().string()}, s.datos() / nombre);
}

}  // namespace

TEST(Muerte, LaSucursalMuertaAMitadDeAplicarTerminaEnLaSiguienteCorrida) {
    SucursalPrueba sucursal;
    UsuarioReplicaPrueba replica(sucursal.db());
    ArchivoAjustes ini;
    ini.lee();
    ini.fijaReplica(replica.nombre(), replica.usuario().password);
    ini.escribe();

    EmpresaPrueba oficina(NivelEmpresa::Captura, 1);
    ejecuta(oficina.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus) values (1, 'Matriz', 'A')");
    {
        fb::Transaction t(oficina.db(), kEscritura);
        fb::Statement q(t, "qMasivo", {.revisaParametros = false});  // a PSQL body
        q.setSQL("execute block as declare i integer = 0; begin while (i < " + std::to_string(kArticulos) +
                 ") do begin insert into articulos (articulo_id, nombre, estatus)"
                 " values (-1, 'Masivo ' || :i, 'A'); i = i + 1; end end");
        q.exec();
        t.commit();
    }
    BitacoraMemoria log;
    servidor::ServidorVexlor servidor(ajustesServidorPrueba(oficina.ruta(), kAcceso), log);
    servidor.inicia();
    sucursal.ajuste("servidor", "127.0.0.1");
    sucursal.ajuste("puerto", std::to_string(servidor.puerto()));
    sucursal.ajuste("segundos", "10");
    sucursal.ajuste("Vexlor_password", CifraContrasena(Secreto(kAcceso)));
    sucursal.ajuste("huella_servidor", certificadoPrueba().huella);

    {
        ProgramaPrueba primera = lanza(sucursal, "primera.txt");
        ASSERT_TRUE(primera.inicio());
        int vistos = 0;
        for (int i = 0; i < 12000 && (vistos = masivos(sucursal.db())) == 0; ++i) std::this_thread::sleep_for(10ms);
        primera.senal(SIGKILL);
        primera.espera(30s);
        ASSERT_GT(vistos, 0) << primera.salida();
        std::cerr << "muerta con " << vistos << " de " << kArticulos << " artículos aplicados\n";
    }
    EXPECT_EQ(repetidos(sucursal.db()), 0);
    EXPECT_LE(masivos(sucursal.db()), kArticulos);

    ProgramaPrueba segunda = lanza(sucursal, "segunda.txt");
    ASSERT_TRUE(segunda.inicio());
    for (int i = 0; i < 12000 && masivos(sucursal.db()) < kArticulos; ++i) std::this_thread::sleep_for(10ms);
    segunda.senal(SIGTERM);
    EXPECT_EQ(segunda.espera(60s), 0) << segunda.salida();
    EXPECT_EQ(masivos(sucursal.db()), kArticulos) << segunda.salida();
    EXPECT_EQ(repetidos(sucursal.db()), 0);
    servidor.detiene();
}
