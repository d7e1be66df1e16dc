// "VexlorCliente --configurar": the branch's access key goes to the settings
// file, scrambled, and no copy stays in the company database; the server's
// fingerprint is required unless TLS is turned off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/Configurar.h"
#include "db/ArchivoAjustes.h"
#include "db/ContrasenaServidor.h"
#include "link/tls/CertificadoTls.h"
#include "support/Consultas.h"
#include "support/Enlace.h"
#include "support/LeeArchivo.h"
#include "support/ProgramaPrueba.h"
#include "support/SucursalPrueba.h"

using namespace vx;
using namespace std::chrono_literals;

namespace {

// An environment variable for the test's duration.
class Entorno {
public:
    // Keeps the pointer, not a copy, so the name must outlive the object; the tests pass literals.
    Entorno(const char* nombre, const std::string& valor) : nombre_(nombre) {
        // An optional tells an unset variable apart from an empty one, so the destructor can
        // restore either.
        if (const char* v = std::getenv(nombre)) anterior_ = v;
        ::setenv(nombre, valor.c_str(), 1);
    }
    ~Entorno() {
        // Puts the earlier value back, or removes the variable if there was none.
        if (anterior_) ::setenv(nombre_, anterior_->c_str(), 1);
        else ::unsetenv(nombre_);
    }

private:
    const char* nombre_;
    std::optional<std::string> anterior_;
};

}  // namespace

TEST(Configurar, LaClaveDeAccesoVaAlArchivoYNoQuedaEnLaBase) {
    pruebas::SucursalPrueba sucursal;
    // A shared password is stored first, so the test can show that configuring clears it.
    sucursal.ajuste("Vexlor_password", CifraContrasena(Secreto("compartida de antes")));
    const auto& s = pruebas::ServidorPruebas::actual();
    Entorno administrador("ISC_PASSWORD", s.password);
    // The branch's access key comes from this variable, not from `ConfiguracionSucursal`.
    Entorno acceso("VEXLOR_PASSWORD_ACCESO", "clave-de-norte");

    ConfiguracionSucursal c;
    c.servidorFirebird = s.host + "/" + std::to_string(s.puerto);
    // Drops everything up to the first ':' of the connection string and keeps the folder of the
    // database file.
    c.directorio = std::filesystem::path(sucursal.ruta().substr(sucursal.ruta().find(':') + 1)).parent_path().string();
    c.empresa = pruebas::SucursalPrueba::kEmpresa;
    c.sucursal = 2;
    c.nombreSucursal = "Norte";
    c.servidor = "127.0.0.1";
    c.usuario = s.usuario;
    // 64 hex characters form a valid fingerprint; it is stored normalized.
    c.huellaServidor = std::string(64, 'a');
    pruebas::BitacoraMemoria log;
    // On a nonzero result the last log line is shown.
    ASSERT_EQ(configuraSucursal(c, log), 0) << (log.lineas().empty() ? "" : log.lineas().back());

    ArchivoAjustes ini;
    ASSERT_TRUE(ini.lee());
    EXPECT_EQ(ini.claveAcceso().valor(), "clave-de-norte");
    // The key is read back correctly, yet its plain text never appears in the file.
    EXPECT_EQ(pruebas::leeArchivo(ini.ruta()).find("clave-de-norte"), std::string::npos);
    // `coalesce` makes a NULL value and an empty one both read as "".
    EXPECT_EQ(pruebas::filas(sucursal.db(), "select coalesce(valor, '') from orb_registro"
                                            " where nombre = 'Vexlor_password'"),
              "");
    EXPECT_EQ(pruebas::filas(sucursal.db(), "select valor from orb_registro where nombre = 'huella_servidor'"),
              normalizaHuella(c.huellaServidor));
    // The configured branch is the only principal one (Matriz was before).
    EXPECT_EQ(pruebas::filas(sucursal.db(), "select list(sucursal_id) from orb_sync_sucursales where tipo = 'P'"),
              "2");
}

// Without a valid fingerprint of the server's certificate (or TLS turned off
// explicitly) "--configurar" configures nothing: the branch could never
// connect.
TEST(Configurar, ExigeLaHuellaDelServidorOTlsApagado) {
    Entorno acceso("VEXLOR_PASSWORD_ACCESO", "acceso");
    // No fingerprint, one too short, and one of the right length that is not hex; each must be
    // refused.
    const std::pair<std::vector<std::string>, const char*> casos[] = {
        {{}, "Falta la huella del certificado del servidor"},
        {{"--huella-servidor", "AB:CD"}, "La huella del servidor no es válida"},
        {{"--huella-servidor", std::string(64, 'G')}, "La huella del servidor no es válida"},
    };
    for (const auto& [opciones, texto] : casos) {
        pruebas::CarpetaTemporal carpeta;
        std::vector<std::string> args{VEXLOR_CLIENTE_EXE, "--dir", carpeta.ruta().string(), "--configurar",
                                      "--servidor-fb", "127.0.0.1/1", "--directorio", "/no-existe",
                                      "--empresa-nombre", "empresa", "--sucursal", "2", "--nombre-sucursal", "Norte",
                                      "--servidor", "127.0.0.1"};
        // The case's options are appended after the shared arguments.
        args.insert(args.end(), opciones.begin(), opciones.end());
        pruebas::ProgramaPrueba programa(args, carpeta.ruta() / "salida.txt");
        ASSERT_TRUE(programa.inicio());
        // Each case must end with exit code 2 and print its own reason.
        EXPECT_EQ(programa.espera(60s), 2) << programa.salida();
        EXPECT_NE(programa.salida().find(texto), std::string::npos) << programa.salida();
    }
}
