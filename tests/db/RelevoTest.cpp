// The program's cipher and the hand-over file an update leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "db/CifraPrograma.h"
#include "db/RelevoActualizacion.h"
#include "support/LeeArchivo.h"
#include "support/ServidorPruebas.h"

using namespace vx;

// Each text must decrypt back to itself, and the cipher is always exactly kLargoSalCifra
// characters longer than the plain text, including for the empty text.
TEST(CifraPrograma, IdaYVueltaSinDejarElTextoALaVista) {
    for (const std::string texto : {"", "masterkey", "contraseña con espacios y ñ", "~!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}"}) {
        const std::string a = CifraPrograma(Secreto(texto));
        const std::string b = CifraPrograma(Secreto(texto));
        EXPECT_EQ(DescifraPrograma(a).valor(), texto);
        EXPECT_EQ(a.size(), texto.size() + kLargoSalCifra);
        // The empty text would be found at position 0 of any string, so the absence and randomness
        // checks only apply to longer texts.
        if (texto.size() > 3) {
            EXPECT_EQ(a.find(texto), std::string::npos);
            EXPECT_NE(a, b);  // the random start changes the whole text
        }
    }
    // A string that is not a cipher is refused with invalid_argument rather than decrypted.
    EXPECT_THROW(DescifraPrograma("abc"), std::invalid_argument);
}

// The record has exactly kLargoRelevo bytes and permission bits 0600. The password is not in the
// file as plain text, and leeRelevo returns it already decrypted.
TEST(Relevo, RegistroDe84BytesQueSoloLeeSuDueno) {
    pruebas::CarpetaTemporal carpeta;
    const auto archivo = carpeta.ruta() / kArchivoRelevo;
    escribeRelevo(archivo, CifraPrograma(Secreto("clave del administrador")), "4.12.2.0");
    EXPECT_EQ(std::filesystem::file_size(archivo), kLargoRelevo);
    struct stat st{};
    ASSERT_EQ(::stat(archivo.c_str(), &st), 0);
    // Masking with 0777 keeps only the permission bits and drops the file-type bits that st_mode
    // also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(pruebas::leeArchivo(archivo).find("clave del administrador"), std::string::npos);
    EXPECT_EQ(leeRelevo(archivo).valor(), "clave del administrador");

    // A 51-character cipher is refused with invalid_argument.
    EXPECT_THROW(escribeRelevo(archivo, std::string(51, 'x'), "4.12.2.0"), std::invalid_argument);
}

TEST(Relevo, UnArchivoQueNoEsUnRegistroSeRechaza) {
    pruebas::CarpetaTemporal carpeta;
    const auto archivo = carpeta.ruta() / kArchivoRelevo;
    // Each call truncates the file and writes the bytes in binary mode, so the test controls every
    // byte.
    auto escribe = [&](std::string bytes) { std::ofstream(archivo, std::ios::binary) << bytes; };
    std::string valido(kLargoRelevo, '\0');
    valido[8] = 10;  // a password field of 10 characters
    // Rejected cases: empty, one byte short, one byte long, all 0xFF, and all zero. The all-zero
    // record differs from valido only in byte 8, so a zero password length is what makes it
    // invalid.
    for (const std::string& bytes : {std::string(), std::string(83, '\0'), std::string(85, '\0'),
                                     std::string(kLargoRelevo, '\xFF'), std::string(kLargoRelevo, '\0')}) {
        escribe(bytes);
        EXPECT_THROW(leeRelevo(archivo), std::runtime_error) << bytes.size();
    }
    escribe(valido);
    EXPECT_NO_THROW(leeRelevo(archivo));
    // A missing file is reported with the same runtime_error as a malformed one.
    EXPECT_THROW(leeRelevo(carpeta.ruta() / "no-existe.dat"), std::runtime_error);
}
