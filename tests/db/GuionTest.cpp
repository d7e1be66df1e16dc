/*
 * Checks how scripts are split and run. divideGuion turns a script into statements, each tagged
 * with the line it starts on. EjecutorGuion runs a script against a temporary database. It reports
 * each finished statement through its progreso callback. On failure it either throws an fb::Error
 * whose message starts with the failing line, or hands the error to its ignora callback to decide
 * whether to skip it.
 */
#include <gtest/gtest.h>

#include "db/Guion.h"
#include "db/fb/Sentencia.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using vx::pruebas::BaseTemporal;

namespace {

// One table case: a label streamed on failure, the script text, and the statements expected in
// order with their lines.
struct CasoDivision {
    const char* nombre;
    const char* guion;
    std::vector<SentenciaGuion> esperadas;
};

}  // namespace

namespace vx {
// Found by argument-dependent lookup in namespace vx, so gtest prints a SentenciaGuion as {line:
// text} in failure messages.
void PrintTo(const SentenciaGuion& s, std::ostream* os) { *os << "{" << s.linea << ": " << s.texto << "}"; }
}  // namespace vx

TEST(Guion, DivideEnSentenciasConSuLinea) {
    const CasoDivision casos[] = {
        {"dos sentencias", "create table a (x integer);\n\ninsert into a values (1);\n",
         {{"create table a (x integer)", 1}, {"insert into a values (1)", 3}}},
        {"punto y coma dentro de textos e identificadores",
         "insert into a values ('x;y', 'it''s;');\nselect \"c;d\" from a;",
         {{"insert into a values ('x;y', 'it''s;')", 1}, {"select \"c;d\" from a", 2}}},
        {"punto y coma dentro de comentarios",
         "-- uno; dos\nselect 1 /* tres; */ from rdb$database; -- cuatro;\n",
         {{"select 1 /* tres; */ from rdb$database", 2}}},
        {"comentarios al inicio no son parte de la sentencia",
         "/* encabezado\n   de dos lineas */\n  -- nota\n  delete from a;\n/* final */",
         {{"delete from a", 4}}},
        {"set term cambia el terminador y no es sentencia",
         "set term ^ ;\ncreate procedure p as\ndeclare v integer;\nbegin\n  v = :v + 1;\nend^\nset term ; ^\n"
         "select 1 from rdb$database;",
         {{"create procedure p as\ndeclare v integer;\nbegin\n  v = :v + 1;\nend", 2},
          {"select 1 from rdb$database", 8}}},
        {"terminador de dos caracteres", "SET TERM !! ;\nexecute block as begin exit; end!!\nSET TERM ; !!",
         {{"execute block as begin exit; end", 2}}},
        {"sin terminador final", "commit", {{"commit", 1}}},
        {"vacio", "  \n-- nada\n", {}},
    };
    for (const auto& c : casos) EXPECT_EQ(divideGuion(c.guion), c.esperadas) << c.nombre;
}

TEST(Guion, EjecutaCadaSentenciaYReportaElAvance) {
    BaseTemporal base("guion");
    EjecutorGuion ejecutor(base.db());
    std::vector<std::size_t> avance;
    // The total is 4 although the script has six terminated lines, because the two set term lines
    // are not statements; hechas must arrive as 1, 2, 3, 4.
    ejecutor.progreso = [&](std::size_t hechas, std::size_t total) {
        EXPECT_EQ(total, 4u);
        avance.push_back(hechas);
    };
    ejecutor.ejecuta(
        "create table t (x integer);\n"
        "set term ^ ;\n"
        "create procedure duplica (v integer) returns (r integer) as\n"
        "begin\n  r = :v * 2;\n  suspend;\nend^\n"
        "set term ; ^\n"
        "insert into t values (21);\n"
        "insert into t select r from duplica(21);\n");
    EXPECT_EQ(avance, (std::vector<std::size_t>{1, 2, 3, 4}));

    fb::Transaction tr(base.db());
    fb::Statement q(tr);
    q.setSQL("select sum(x) from t");
    q.exec();
    // 21 plus duplica(21) = 42 gives 63, which only holds if the procedure written under the ^
    // terminator was created and ran.
    EXPECT_EQ(q.field(0u).asInt(), 63);
}

TEST(Guion, ErrorSaltadoOInformadoConSuLinea) {
    BaseTemporal base("guion_error");
    EjecutorGuion ejecutor(base.db());
    const std::string guion = "create table t (x integer);\ncreate table t (x integer);\ninsert into t values (1);\n";
    // Runs just the first line so table t already exists when the whole script repeats its create.
    ejecutor.ejecuta(guion.substr(0, guion.find('\n') + 1));

    try {
        ejecutor.ejecuta(guion);
        FAIL() << "la tabla repetida debía fallar";
    } catch (const fb::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Línea 1: ", 0), 0u) << e.what();
        EXPECT_TRUE(e.tiene(fb::codigo::kSinActualizarMeta));
    }

    std::vector<int> saltadas;
    ejecutor.ignora = [&](const fb::Error& e, const SentenciaGuion& s) {
        saltadas.push_back(s.linea);
        return e.tiene(fb::codigo::kSinActualizarMeta);
    };
    ejecutor.ejecuta(guion);
    EXPECT_EQ(saltadas, (std::vector<int>{1, 2}));

    try {
        ejecutor.ejecuta("insert into t values (2);\n\ninsert into no_existe values (1);\n");
        FAIL() << "la tabla inexistente debía fallar";
    } catch (const fb::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Línea 3: ", 0), 0u) << e.what();
        EXPECT_TRUE(e.tiene(fb::codigo::kTablaDesconocida));
    }
}
