/*
 * Tests how a log line is split into styled runs (Tramo: text, colour, font style) and how markers
 * are removed. A leading <b>, <i> or <f> is dropped and sets the style of the text after it, while
 * <> and -> stay in the text and give it a colour. Text after a colon is coloured on its own, and
 * elapsed times of the exact form mm:ss.mmm get separate italic runs. Only the first marker of a
 * line is honoured.
 */
#include <gtest/gtest.h>

#include "core/log/EstilosLog.h"

using namespace vx;

namespace {

// These colours matter here only for their equality with the values tramosDeLinea returns.
constexpr Color kNegro = 0x000000, kRojo = 0x0000FF, kAzul = 0xFF0000, kMarino = 0x800000, kMorado = 0x9422A9,
                kPizarra = 0x8B3D48;
// The first field is bold and the second italic, as the <b> and <i> cases expect.
constexpr EstiloFuente kNormal{}, kNegrita{true, false}, kCursiva{false, true};

}  // namespace

TEST(EstilosLog, TramosDeLinea) {
    struct Caso {
        std::string linea;
        std::vector<Tramo> tramos;
    };
    // Each case pairs a line with its exact runs. An empty line and a line holding only a marker
    // both give no runs, and "00:01.23" has only two decimals, so it stays part of the blue run.
    const Caso casos[] = {
        {"<> Error de conexión", {{"<> Error de conexión", kRojo, kNormal}}},
        {"  <> Falló el envío", {{"  ", kNegro, kNormal}, {"<> Falló el envío", kRojo, kNormal}}},
        {"<b>Sucursal: Centro", {{"Sucursal: Centro", kNegro, kNegrita}}},
        {"-> Enviando artículos", {{"-> Enviando artículos", kMorado, kNormal}}},
        {"Replicando <f>13-dic-2026 08:05:01",
         {{"Replicando ", kNegro, kNormal}, {"13-dic-2026 08:05:01", kPizarra, kNormal}}},
        {"<i>Desconectado", {{"Desconectado", kNegro, kCursiva}}},
        {"   leidos 120 registros: 00:01.234",
         {{"   leidos 120 registros:", kNegro, kNormal}, {" ", kAzul, kNormal}, {"00:01.234", kMarino, kCursiva}}},
        {"Tiempo: 00:01.234 y 12:34.567 fin",
         {{"Tiempo:", kNegro, kNormal},
          {" ", kAzul, kNormal},
          {"00:01.234", kMarino, kCursiva},
          {" y ", kAzul, kNormal},
          {"12:34.567", kMarino, kCursiva},
          {" fin", kAzul, kNormal}}},
        // Not quite an elapsed time: stays blue.
        {"Lapso: 00:01.23", {{"Lapso:", kNegro, kNormal}, {" 00:01.23", kAzul, kNormal}}},
        {"Listo.", {{"Listo.", kNegro, kNormal}}},
        {"Conectado a: ", {{"Conectado a:", kNegro, kNormal}, {" ", kAzul, kNormal}}},
        {"", {}},
        {"<b>", {}},
        // Two markers: shown once, in the style of the first marker of the
        // table; removable markers never reach the screen.
        {"<b>Error <> grave", {{"Error <> grave", kNegro, kNegrita}}},
        {"<i>Aviso: <> en la tabla",
         {{"Aviso: ", kNegro, kNormal}, {"<> en la tabla", kRojo, kNormal}}},
        {"-> x <f>y", {{"-> x ", kNegro, kNormal}, {"y", kPizarra, kNormal}}},
    };
    for (const Caso& c : casos) EXPECT_EQ(tramosDeLinea(c.linea), c.tramos) << c.linea;
}

TEST(EstilosLog, QuitaSoloLosMarcadoresRemovibles) {
    // <f>, <b> and <i> are removed wherever they appear, even at the end, while <> and -> are
    // kept.
    EXPECT_EQ(quitaMarcadores("<f>a<b>b<i>c <> d -> e<b>"), "abc <> d -> e");
    EXPECT_EQ(quitaMarcadores("sin marcas: 00:01.234"), "sin marcas: 00:01.234");
}
