// The download list's reading, the signatures and the publisher's key file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "actualizacion/DownScript.h"
#include "actualizacion/Firma.h"
#include "support/LeeArchivo.h"
#include "support/ProgramaPrueba.h"
#include "support/ServidorPruebas.h"

using namespace vx;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// 64 characters, the length a SHA-256 hex field needs; no file has this hash, and only the form is
// checked.
const std::string kHash(64, 'a');

}  // namespace

TEST(DownScript, LeeLasPalabrasSinImportarMayusculasYDescartaLasDemas) {
    // Mixes CRLF and LF endings and every letter case, and adds lines whose word is unknown or cut
    // short.
    const tDownScript s("ver 9.0.0.1\r\n"
                        "DWN uno.bin\r\n"
                        "Dwn dos.bin,sub/dos.bin," + kHash + ",755\n"
                        "del viejo.txt,ignorado\n"
                        "exe borra-todo\n"
                        "rm otro\n"
                        "dw\n");
    // Seven lines give four entries: the "ver" line sets the version, and "rm" and "dw" are
    // dropped.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s.version(), "9.0.0.1");
    EXPECT_EQ(s.getCMD(0), kDescarga);
    EXPECT_EQ(s[0].Remoto, "uno.bin");
    // A "dwn" line with a single field uses it as both the remote and the local name.
    EXPECT_EQ(s.getLocal(0), "uno.bin");
    EXPECT_EQ(s[1].Remoto, "dos.bin");
    EXPECT_EQ(s.getLocal(1), "sub/dos.bin");
    EXPECT_EQ(s[1].sha256, kHash);
    // The fourth field is read as octal, so "755" becomes 0755.
    EXPECT_EQ(s[1].modo, 0755u);
    EXPECT_EQ(s.getCMD(2), kBorra);
    EXPECT_EQ(s.getLocal(2), "viejo.txt");
    EXPECT_EQ(s.getCMD(3), kEjecuta);
    // Index 4 is past the end: `getCMD` and `getLocal` answer `kNinguno` and an empty name instead
    // of failing.
    EXPECT_EQ(s.getCMD(4), kNinguno);
    EXPECT_EQ(s.getLocal(4), "");
}

TEST(DownScript, SoloSeInstalaUnaListaDeSuVersionConHashesYNombresDentroDeLaCarpeta) {
    struct Caso {
        std::string lista;
        std::string motivo;  // empty: accepted
    };
    // A list is accepted only if its "ver" matches, each "dwn" has a 64-character hash and a valid
    // mode, every name stays inside the folder and out of ".actualizacion", some file is named,
    // and no local name appears twice across "dwn" and "del".
    const Caso casos[] = {
        {"ver 2.0\ndwn a,a," + kHash + "\ndel b\nexe lo-que-sea\n", ""},
        {"ver 2.1\ndwn a,a," + kHash + "\n", "es de la versión \"2.1\""},
        {"dwn a,a," + kHash + "\n", "es de la versión \"\""},
        {"ver 2.0\ndwn a\n", "no da el SHA-256 de a"},
        {"ver 2.0\ndwn a,a,123\n", "no da el SHA-256 de a"},
        {"ver 2.0\ndwn a,a," + kHash + ",9999\n", "modo no válido"},
        {"ver 2.0\ndwn a,/etc/passwd," + kHash + "\n", "fuera de la carpeta"},
        {"ver 2.0\ndwn a,x/../../b," + kHash + "\n", "fuera de la carpeta"},
        {"ver 2.0\ndwn ../a,a," + kHash + "\n", "fuera de la carpeta"},
        {"ver 2.0\ndwn a,.actualizacion/lista," + kHash + "\n", "fuera de la carpeta"},
        {"ver 2.0\ndwn a,a," + kHash + "\ndel ../../home\n", "fuera de la carpeta"},
        {"ver 2.0\nexe a\n", "no nombra ningún archivo"},
        {"ver 2.0\ndwn a,a," + kHash + "\ndwn b,a," + kHash + "\n", "nombra dos veces a"},
        {"ver 2.0\ndwn a,a," + kHash + "\ndel a\n", "nombra dos veces a"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lista);
        // An empty reason from `revisa` means accepted; otherwise the reason must contain the
        // case's text.
        const std::string motivo = tDownScript(c.lista).revisa("2.0");
        if (c.motivo.empty()) EXPECT_EQ(motivo, "");
        else EXPECT_NE(motivo.find(c.motivo), std::string::npos) << motivo;
    }
}

TEST(Firma, SoloLaLlaveDelPublicadorVerificaLaListaQueFirmo) {
    const LlavesPublicador llaves = generaLlaves(), otras = generaLlaves();
    const std::string lista = "ver 2.0\ndwn a,a," + kHash + "\n";
    const std::string f = firma(llaves.privadaPem, lista);
    EXPECT_TRUE(verificaFirma(llaves.publica, lista, f));
    // A trailing newline after the signature is tolerated.
    EXPECT_TRUE(verificaFirma(llaves.publica, lista, f + "\n"));
    EXPECT_FALSE(verificaFirma(otras.publica, lista, f));
    EXPECT_FALSE(verificaFirma(llaves.publica, lista + "del a\n", f));
    // A malformed or empty signature returns false, while a malformed public key below throws
    // `ErrorFirma`.
    EXPECT_FALSE(verificaFirma(llaves.publica, lista, "no es base64"));
    EXPECT_FALSE(verificaFirma(llaves.publica, lista, ""));
    // The public key can be derived again from the private PEM and matches the generated pair.
    EXPECT_EQ(llavePublicaDe(llaves.privadaPem), llaves.publica);
    EXPECT_THROW(verificaFirma("", lista, f), ErrorFirma);
    EXPECT_THROW(verificaFirma("QUJD", lista, f), ErrorFirma);
}

TEST(Firma, LaLlavePrivadaSeGuarda0600YSeRechazaSiOtrosPuedenLeerla) {
    pruebas::CarpetaTemporal carpeta;
    const fs::path archivo = carpeta.ruta() / "publicador.pem";
    const LlavesPublicador llaves = generaLlaves();
    guardaLlavePrivada(archivo, llaves.privadaPem);
    // Masked to the permission bits, the file must be exactly owner read and write.
    EXPECT_EQ(fs::status(archivo).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(leeLlavePrivada(archivo).valor(), llaves.privadaPem.valor());
    // A second save to an existing path throws instead of replacing the key.
    EXPECT_THROW(guardaLlavePrivada(archivo, generaLlaves().privadaPem), ErrorFirma) << "never over a key";
    ::chmod(archivo.c_str(), 0640);
    // Once the group can read the file, loading it is refused.
    EXPECT_THROW(leeLlavePrivada(archivo), ErrorFirma);
}

TEST(VexlorPublica, GeneraLaLlaveYPublicaSinMostrarLaPrivada) {
    pruebas::CarpetaTemporal carpeta;
    const fs::path llave = carpeta.ruta() / "publicador.pem", compilacion = carpeta.ruta() / "compilacion",
                   area = carpeta.ruta() / "area";
    fs::create_directories(compilacion);
    std::ofstream(compilacion / "VexlorCliente") << "binario";

    pruebas::ProgramaPrueba genera({VEXLOR_PUBLICA_EXE, "--genera-llave", llave.string()}, carpeta.ruta() / "g.txt");
    ASSERT_EQ(genera.espera(30s), 0) << genera.salida();
    const Secreto privada = leeLlavePrivada(llave);
    // "--genera-llave" prints only the public key, on one line.
    EXPECT_EQ(genera.salida(), llavePublicaDe(privada) + "\n");

    pruebas::ProgramaPrueba publica({VEXLOR_PUBLICA_EXE, "--llave", llave.string(), "--version", "5.0.0.1",
                                     "--compilacion", compilacion.string(), "--area", area.string()},
                                    carpeta.ruta() / "p.txt");
    ASSERT_EQ(publica.espera(30s), 0) << publica.salida();
    // The output must never contain "PRIVATE", which would mark a PEM private key.
    EXPECT_EQ(publica.salida().find("PRIVATE"), std::string::npos);
    const fs::path version = area / "cte_5.0.0.1";
    const std::string lista = pruebas::leeArchivo(version / "script_cte");
    // One file gives a "ver" line and one "dwn" line with the same remote and local name, its hash
    // and mode 644.
    EXPECT_EQ(lista, "ver 5.0.0.1\ndwn VexlorCliente,VexlorCliente," + sha256Archivo(compilacion / "VexlorCliente") +
                         ",644\n");
    EXPECT_TRUE(verificaFirma(llavePublicaDe(privada), lista, pruebas::leeArchivo(version / "script_cte.firma")));
    // cliente49 holds the advertised version followed by a newline.
    EXPECT_EQ(pruebas::leeArchivo(area / "cliente49"), "5.0.0.1\n");

    pruebas::ProgramaPrueba repite({VEXLOR_PUBLICA_EXE, "--llave", llave.string(), "--version", "5.0.0.1",
                                    "--compilacion", compilacion.string(), "--area", area.string()},
                                   carpeta.ruta() / "r.txt");
    // Publishing the same version again must fail with exit code 1.
    EXPECT_EQ(repite.espera(30s), 1) << "a published version is never overwritten";
}
