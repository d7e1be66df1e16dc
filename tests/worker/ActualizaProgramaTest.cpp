// "updsis": the server's order proves itself with the administrator's
// password and can only ask for an update; what is fetched and whose
// signature counts are the branch's own settings.
#include <gtest/gtest.h>

#include "db/CifraPrograma.h"
#include "link/Transport.h"
#include "support/Enlace.h"
#include "support/PublicacionPrueba.h"
#include "worker/FaseActualizaPrograma.h"

using namespace vx;
using pruebas::BitacoraMemoria;

namespace {

// The texts of the "MSG" lines the server received, up to the first other word.
std::vector<std::string> mensajes(TTransport& servidor, std::string& otra) {
    // Reads words with a limit of 200 passed to leeString; each "MSG" is followed by its parameter
    // list, and the first word that is not "MSG" is handed back in `otra`.
    std::vector<std::string> r;
    for (otra = servidor.leeString(200); otra == "MSG"; otra = servidor.leeString(200)) {
        std::string texto;
        // A message's lines are joined with "\r\n", as the two-line "El sistema está actualizado."
        // text shows.
        for (const auto& linea : servidor.leeListaParams()) texto += (texto.empty() ? "" : "\r\n") + linea;
        r.push_back(texto);
    }
    return r;
}

}  // namespace

TEST(FaseActualizaPrograma, UnaOrdenSinLaContrasenaDelAdministradorSoloRecibeNosys) {
    const auto& s = pruebas::ServidorPruebas::actual();
    pruebas::BaseTemporal base;
    const std::string equivocada = "no-es-la-clave-5120";
    // Three orders that must all be refused: a valid cipher of a wrong password, a text too short
    // to decipher, and an empty string.
    for (const std::string& cifrada : {CifraPrograma(Secreto(equivocada)), std::string("abc"), std::string()}) {
        pruebas::ParConexion par;
        TTransport cliente(par.cliente), servidor(*par.servidor);
        BitacoraMemoria log;
        bool consultoAjustes = false, cerro = false;
        // The settings callback only records that it was called, so the test can prove a refused
        // order never reads the branch's update settings.
        FaseActualizaPrograma fase(cliente, &log, [&] {
            consultoAjustes = true;
            return ParametrosActualizacion();
        });
        // The arguments are the order's parameters, the database path, the administrator's user
        // name and the callback that closes the connection.
        EXPECT_FALSE(fase.ejecuta({cifrada}, base.ruta(), s.usuario, [&] { cerro = true; }));
        std::string otra;
        EXPECT_TRUE(mensajes(servidor, otra).empty());
        EXPECT_EQ(otra, "nosys");
        EXPECT_FALSE(consultoAjustes);
        EXPECT_FALSE(cerro);
        EXPECT_TRUE(log.contiene("Se va a actualizar la versión de Vexlor."));
        EXPECT_TRUE(log.contiene("<> La contraseña del SYSDBA es incorrecta."));
        // The mistyped password must not appear in the log in any of the three cases.
        EXPECT_FALSE(log.contiene(equivocada));
    }
}

TEST(FaseActualizaPrograma, UnaVersionNuevaCierraLaConexionYQuedaListaParaElReinicio) {
    const auto& s = pruebas::ServidorPruebas::actual();
    pruebas::BaseTemporal base;
    pruebas::PublicacionPrueba publicacion;
    pruebas::ParConexion par;
    TTransport cliente(par.cliente), servidor(*par.servidor);
    BitacoraMemoria log;
    bool cerro = false;
    // What to fetch comes only from the publication's own parameters, never from the order.
    FaseActualizaPrograma fase(cliente, &log, [&] { return publicacion.parametros(); });
    // Whatever else the order carries names nothing: not what to fetch, not what to run.
    const std::vector<std::string> orden{CifraPrograma(Secreto(s.password)), "http://127.0.0.2:1/otra/",
                                         "exe:/bin/sh -c 'rm -rf ~'"};
    const auto comando = fase.ejecuta(orden, base.ruta(), s.usuario, [&] {
        cerro = true;
        // The close callback also closes the client end of the pair, so the restart happens on a
        // connection that is already gone.
        par.cliente.cierra();
    });
    ASSERT_TRUE(comando) << "no restart command";
    // The restart command runs the helper next to the program with the program's name, "--" and
    // the publication's output path.
    EXPECT_EQ(*comando, lineaComando({(publicacion.programa / "VexHelper").string(), "VexlorCliente", "--",
                                      publicacion.salida.string()}));
    EXPECT_TRUE(cerro);
    std::string otra;
    // Exactly one message reaches the server, naming the published version.
    EXPECT_EQ(mensajes(servidor, otra), std::vector<std::string>{"Hay una versión nueva de Vexlor: 9.0.0.1"});
    EXPECT_TRUE(log.contiene("Descargando: VexlorCliente"));
    EXPECT_TRUE(log.contiene("Reiniciando Vexlor..."));
    EXPECT_FALSE(log.contiene(s.password));
    // The downloaded program is left beside the current one with the ".upd" extension, ready for
    // the restart.
    EXPECT_TRUE(std::filesystem::exists(publicacion.programa / "VexlorCliente.upd"));
    // The password is never written down for the restarted program.
    EXPECT_FALSE(std::filesystem::exists(publicacion.programa / "VexlorCliente.dat"));
}

TEST(FaseActualizaPrograma, SinVersionNuevaLaConexionSigue) {
    const auto& s = pruebas::ServidorPruebas::actual();
    pruebas::BaseTemporal base;
    pruebas::ParConexion par;
    TTransport cliente(par.cliente), servidor(*par.servidor);
    BitacoraMemoria log;
    bool cerro = false;
    ParametrosActualizacion sinServidor;
    // Only the current version is set; every other field keeps its default, which leaves no update
    // server configured.
    sinServidor.versionActual = "4.12.2.0";
    FaseActualizaPrograma fase(cliente, &log, [&] { return sinServidor; });
    // With nothing to install the phase returns no command and never calls the close callback.
    EXPECT_FALSE(fase.ejecuta({CifraPrograma(Secreto(s.password))}, base.ruta(), s.usuario, [&] { cerro = true; }));
    EXPECT_FALSE(cerro);
    std::string otra;
    // The first message reports the missing update server; the second says the system is up to
    // date and gives its current version on a second line.
    EXPECT_EQ(mensajes(servidor, otra),
              (std::vector<std::string>{"  <> No está configurado el servidor de actualizaciones.",
                                        "El sistema está actualizado.\r\n  La versión actual es 4.12.2.0"}));
}
