// A logged-in branch that acknowledges a mark head office never sent: the
// mark is ignored and logged, head office's marks stay as they were.
#include <gtest/gtest.h>

#include <thread>

#include "core/EncdDecd_Vexlor.h"
#include "link/Protocolo.h"
#include "link/Transport.h"
#include "link/tls/ContextoTls.h"
#include "servidor/Hub.h"
#include "support/CertificadoPrueba.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

TEST(MarcaForjada, HeadOfficeIgnoraUnaMarcaMayorQueLoQueEnvio) {
    Hub hub;
    const std::string marcas = "select tabla_id, max_vexlor, completa from orb_sync_tmax order by 1";
    const std::string antes = en(hub.oficina, marcas);

    SocketTcp socket;
    socket.usaTls(ContextoTls::cliente(), pruebas::certificadoPrueba().huella);
    ASSERT_TRUE(socket.conecta("127.0.0.1", hub.puertoServidor()));
    TTransport t(socket);
    const Secreto acceso = hub.ajustesServidor().passwordAcceso;
    protocolo::Saludo saludo;
    ASSERT_TRUE(saludaComo(t, Hub::kNorte, acceso, saludo));
    std::vector<std::string> hola{std::to_string(Hub::kNorte), codificaTexto(""), "4.12.1.3", "0",
                                  protocolo::kIdentificacionCliente, "", "",
                                  protocolo::pruebaNombreSucursal(acceso, saludo, "Norte")};
    t.enviaStr("HELLO", hola);
    ASSERT_EQ(t.leeString(), "ESTATUS");
    t.leeListaParams();

    t.enviaMax(Hub::kNorte, 5, 1000000000, 3);
    t.enviaStr("FIN");
    for (int i = 0; i < 3000 && !hub.logServidor.contiene("Fin de la pasada"); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(hub.logServidor.contiene("Se ignora la marca 1000000000 de la tabla 5"));
    EXPECT_EQ(en(hub.oficina, marcas), antes);
}
