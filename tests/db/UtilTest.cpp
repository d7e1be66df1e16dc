/*
 * Table-driven checks of text helpers. TraduceError turns server messages into user text.
 * TextoErrorSocket maps socket error numbers to messages. fb::separaParametros replaces named
 * parameters with ? and lists their names, and fb::renombraParametros renumbers parameters for
 * PSQL bodies. ComparaVersion orders dotted version strings.
 */
#include <gtest/gtest.h>

#include "db/Util.h"
#include "db/fb/Sentencia.h"

using namespace vx;

TEST(TraduceError, Casos) {
    struct Caso {
        std::string entrada, salida;
    };
    // The null-value validation with an unquoted TABLE.COLUMN becomes a Spanish message naming the
    // column after the dot, with one leading space. The quoted form is kept but prefixed with "
    // <> ". "deadlock" matches whatever its case, and a transaction number adds a second line. An
    // exception loses its EX_ prefix and any dot (EX_SALDO.CARGO gives SALDOCARGO) and names its
    // trigger or procedure. A message with no rule comes back unchanged, without prefix.
    const Caso casos[] = {
        {"validation error FOR COLUMN ARTICULOS.NOMBRE, value \"*** null ***\"",
         " <> No fue posible encontrar un valor para el campo NOMBRE"},
        {"validation error for column \"ARTICULOS\".\"NOMBRE\", value \"*** null ***\"",
         "  <> validation error for column \"ARTICULOS\".\"NOMBRE\", value \"*** null ***\""},
        {"lock conflict on no wait transaction\r\nDeadLock",
         "  <> Hay otro proceso que impide actualizar esta información."},
        {"lock conflict on no wait transaction\r\ndeadlock\r\nconcurrent transaction number is 1234",
         "  <> Hay otro proceso que impide actualizar esta información.\r\n"
         "  <> El ID de la otra transacción es: 1234"},
        {"exception 5\r\nEX_LLAVE_DUPLICADA\r\nLa clave ya existe\r\nAt trigger 'ARTICULOS_BU' line: 5, col: 3",
         "  <> La clave ya existe\r\n[LLAVE_DUPLICADA] trigger 'ARTICULOS_BU'"},
        {"exception 7\r\nEX_SALDO.CARGO\r\nSaldo excedido\r\nAt procedure 'APLICA_X' line: 1",
         "  <> Saldo excedido\r\n[SALDOCARGO] procedure 'APLICA_X'"},
        {"violation of FOREIGN KEY constraint", "violation of FOREIGN KEY constraint"},
    };
    for (const auto& c : casos) EXPECT_EQ(TraduceError(c.entrada), c.salida) << c.entrada;
}

TEST(TextoErrorSocket, Casos) {
    // Code 0 gives an empty text, not a message.
    EXPECT_EQ(TextoErrorSocket(0), "");
    EXPECT_EQ(TextoErrorSocket(10061),
              "No fue posible conectarse a Vexlor, verifica que el servidor esté activo, su conexión a internet y "
              "que los datos de conexión sean correctos.");
    EXPECT_EQ(TextoErrorSocket(10054), "Se perdió la conexión con Vexlor");
    // A code with no text of its own falls back to "Winsock error (n)", while 10004 gets its
    // standard system text.
    EXPECT_EQ(TextoErrorSocket(10105), "Winsock error (10105)");
    EXPECT_EQ(TextoErrorSocket(10004), "Interrupted system call");
    EXPECT_EQ(TextoErrorSocket(11004),
              "La dirección del servidor no parece ser correcta, verifica la configuración");
}

TEST(SeparaParametros, NombresFueraDeCadenasYComentarios) {
    struct Caso {
        std::string sql, posicional;
        std::vector<std::string> nombres;
    };
    // Names are upper-cased and each occurrence becomes its own entry, so :v twice gives V, V.
    // Colons inside quotes, double-quoted identifiers and comments are not parameters, and neither
    // is the colon in '12:30'. An existing ? keeps its place and gets an empty name.
    const Caso casos[] = {
        {"select * from t where a=:a and b = :B", "select * from t where a=? and b = ?", {"A", "B"}},
        {"update t set x=:v where y=:v", "update t set x=? where y=?", {"V", "V"}},
        {"select ':no' from t where a=:si", "select ':no' from t where a=?", {"SI"}},
        {"select 'it''s :no' , \":raro\" from t", "select 'it''s :no' , \":raro\" from t", {}},
        {"select 1 -- :comentario\nfrom t /* :otro */ where c=:c_1",
         "select 1 -- :comentario\nfrom t /* :otro */ where c=?", {"C_1"}},
        {"select a from t where b=? and c=:c", "select a from t where b=? and c=?", {"", "C"}},
        {"select cast('12:30' as time) from rdb$database", "select cast('12:30' as time) from rdb$database", {}},
    };
    for (const auto& c : casos) {
        // r.sql is the statement with ? markers and r.nombres has one entry per marker, in order.
        const auto r = fb::separaParametros(c.sql);
        EXPECT_EQ(r.sql, c.posicional);
        EXPECT_EQ(r.nombres, c.nombres);
    }
}

// Parameters renamed for a PSQL body: a name that repeats keeps one index,
// text in quotes and comments stays as it was.
TEST(RenombraParametros, CadaNombreDistintoUnIndice) {
    // Maps a parameter's index to its new name: 0 gives K0.
    const auto nombre = [](std::size_t i) { return "K" + std::to_string(i); };
    // Names match without regard to case, so :x and :X share K0. Each ? gets its own index, and
    // text with no parameters comes back unchanged.
    const std::pair<std::string, std::string> casos[] = {
        {"select id from t where a=:a and b=:b", "select id from t where a=:K0 and b=:K1"},
        {"select id from t where a=:x or c=:y or b=:X", "select id from t where a=:K0 or c=:K1 or b=:K0"},
        {"select ':no', \":raro\" from t -- :c\nwhere a=?", "select ':no', \":raro\" from t -- :c\nwhere a=:K0"},
        {"update t set a=? where b=?", "update t set a=:K0 where b=:K1"},
        {"select 1 from rdb$database", "select 1 from rdb$database"},
    };
    for (const auto& [sql, esperado] : casos) EXPECT_EQ(fb::renombraParametros(sql, nombre), esperado) << sql;
}

TEST(ComparaVersion, Casos) {
    struct Caso {
        const char *a, *b;
        int partes, resultado;
    };
    // Parts compare as numbers, so 1.2.10 > 1.2.9 and 4.9 < 4.12, and a missing part is lower: 1.2
    // < 1.2.0. partes = 2 limits the comparison to two parts, making 3.0.5 and 3.0.7 equal.
    // Strings without dots compare as one number: 000902 < 000903.
    for (const Caso& c : {Caso{"1.2.10", "1.2.9", 0, 1}, Caso{"1.2", "1.2.0", 0, -1}, Caso{"3.0.5", "3.0.7", 2, 0},
                          Caso{"4.12.1.3", "4.12.1.3", 0, 0}, Caso{"4.12.1.2", "4.12.1.3", 0, -1},
                          Caso{"4.9", "4.12", 0, -1}, Caso{"000902", "000903", 0, -1}, Caso{"000904", "000903", 0, 1}}) {
        EXPECT_EQ(ComparaVersion(c.a, c.b, c.partes), c.resultado) << c.a << " " << c.b;
    }
}
