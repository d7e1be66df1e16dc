// The type and status a received transfer is stored with.
#include <gtest/gtest.h>

#include "engine/traspasos/EstadosTraspaso.h"

using namespace vx::traspasos;

TEST(EstadosTraspaso, ElTipoEsElDeEsteLadoDelTraspaso) {
    const std::vector<int> norte{2};
    EXPECT_EQ(tipoLocal("S", 3, 2, norte), "E") << "it enters here";
    EXPECT_EQ(tipoLocal("E", 2, 3, norte), "S") << "the destination's update of one sent from here";
    EXPECT_EQ(tipoLocal("S", 2, 3, norte), "S");
    EXPECT_EQ(tipoLocal("E", 3, 4, {}), "E") << "head office: neither end is local";
}

TEST(EstadosTraspaso, ElEstatusAvanzaYNuncaRetrocede) {
    struct Caso {
        const char *recibido, *tipo, *local, *esperado;
    };
    const Caso casos[] = {
        {"E", "E", "", "P"},   // arrives to be received
        {"P", "S", "", "P"},   {"E", "S", "P", "E"},   {"F", "E", "P", "F"},  {"C", "E", "F", "C"},
        {"A", "S", "E", "A"},  {"B", "S", "A", "B"},
        // An older copy arriving after the status was settled here.
        {"E", "E", "F", "F"},  {"P", "S", "F", "F"},   {"E", "S", "C", "C"},  {"E", "E", "A", "A"},
        {"P", "S", "E", "E"},  // the destination's pending copy: sent from here stays sent
    };
    for (const auto& c : casos)
        EXPECT_EQ(estatusAGuardar(c.recibido, c.tipo, c.local), c.esperado)
            << c.recibido << " " << c.tipo << " " << c.local;
}

TEST(EstadosTraspaso, TiposDeDocumentoYTextos) {
    EXPECT_EQ(tipoDocumento("VEF", "S"), "CM");
    EXPECT_EQ(tipoDocumento("CMC", "E"), "VEF");
    EXPECT_EQ(tipoDocumento("CR", "E"), "CM");
    EXPECT_EQ(tipoDocumento("CR", "S"), "");
    EXPECT_EQ(textoEstatus("P"), "Pendiente / Por recibir");
    EXPECT_EQ(textoEstatus("B"), "Inconsistente cerrado");
    EXPECT_EQ(textoEstatus("Z"), "");
}
