/*
 * Exercises fb::Statement and fb::Transaction against a fresh temporary database whose table tipos
 * has one column per SQL type. Parameters are bound by name or position and values are read back
 * through the as* accessors. The tests cover column metadata, NULLs and repeated parameters,
 * parameter type declarations for PSQL blocks, Latin-1 text, and multi-row cursors with RETURNING.
 * They also check error codes with the alFallar callback, commit and disconnect closing cursors,
 * trigger exceptions through TraduceError, and single-row statements.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "db/Util.h"
#include "db/fb/Sentencia.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using vx::pruebas::BaseTemporal;

namespace {

// Each test gets its own database and an empty tipos table, so the tests share no rows.
class Sentencias : public ::testing::Test {
protected:
    void SetUp() override {
        base_.ejecuta(
            "create table tipos (id integer not null primary key, s smallint, i integer, b bigint,"
            " n92 numeric(9,2), n184 numeric(18,4), d double precision, f float, fecha date, hora time,"
            " ts timestamp, c char(10), v varchar(40), bt blob sub_type 1, bb blob sub_type 0, lg boolean,"
            " oc varchar(8) character set octets)");
    }
    // Built with the fixture, so the database exists before SetUp creates the table in it.
    BaseTemporal base_{"sentencias"};
};

}  // namespace

TEST_F(Sentencias, ValoresDeCadaTipoIdaYVuelta) {
    fb::Transaction t(base_.db(), {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement ins(t, "ins");
    ins.setSQL(
        "insert into tipos values (:id, :s, :i, :b, :n92, :n184, :d, :f, :fecha, :hora, :ts, :c, :v, :bt, :bb,"
        " :lg, :oc)");
    // The whole part counts days and the fraction the time of day: 0.5 is noon and 1/86400 is one
    // second.
    const double dia = 46369.5 + 1.0 / 86400;  // 2026-12-13 12:00:01
    std::string binario;
    // All 256 byte values, zero included, so the binary blob must keep every byte unchanged.
    for (int b = 0; b < 256; ++b) binario.push_back(static_cast<char>(b));
    ins.param("id").setInt(1);
    ins.param("s").setInt(-7);
    ins.param("i").setInt(123456);
    ins.param("b").setInt64(9000000000LL);
    // The second argument is the scale, so 1234 with -2 is stored as 12.34; asEscalado later
    // returns the unscaled 1234.
    ins.param("n92").setInt64(1234, -2);  // 12.34
    ins.param("n184").setDouble(-1.5);
    ins.param("d").setDouble(0.1);
    ins.param("f").setString("2.5");  // the server converts texts
    // The same day number goes into three columns: the date keeps only the whole day 46369, the
    // time only the fraction, and the timestamp both.
    ins.param("fecha").setDiaNumero(dia);
    ins.param("hora").setDiaNumero(dia);
    ins.param("ts").setDiaNumero(dia);
    ins.param("c").setString("ab");
    ins.param("v").setString("ñÁé");
    // The text is over 64 KiB, so the blob must survive a value larger than 65536 bytes.
    ins.param("bt").setString("Texto largo con acentos: áéíóú " + std::string(70000, 'x'));
    ins.param("bb").setBytes(binario);
    ins.param("lg").setBool(true);
    // The length constructor is needed because the bytes contain a zero, which would end a C
    // string.
    ins.param("oc").setBytes(std::string("\x00\xFF\x10", 3));
    ins.exec();
    EXPECT_EQ(ins.rowsAffected(), 1u);
    // sel below uses the same transaction after this commit; exec starts it again.
    t.commit();

    fb::Statement sel(t, "sel");
    sel.setSQL("select * from tipos");
    sel.exec();
    ASSERT_FALSE(sel.eof());
    EXPECT_EQ(sel.field("s").asInt(), -7);
    EXPECT_EQ(sel.field("i").asInt(), 123456);
    EXPECT_EQ(sel.field("b").asInt64(), 9000000000LL);
    EXPECT_EQ(sel.field("n92").asString(), "12.34");
    EXPECT_DOUBLE_EQ(sel.field("n92").asDouble(), 12.34);
    EXPECT_EQ(sel.field("n92").asEscalado().valor, 1234);
    // asString drops the trailing zeros of the four-decimal scale: -1.5000 reads as "-1.5".
    EXPECT_EQ(sel.field("n184").asString(), "-1.5");
    EXPECT_DOUBLE_EQ(sel.field("d").asDouble(), 0.1);
    EXPECT_DOUBLE_EQ(sel.field("f").asDouble(), 2.5);
    EXPECT_DOUBLE_EQ(sel.field("fecha").asDiaNumero(), 46369);
    EXPECT_NEAR(sel.field("hora").asDiaNumero(), 0.5 + 1.0 / 86400, 1e-9);
    EXPECT_NEAR(sel.field("ts").asDiaNumero(), dia, 1e-9);
    EXPECT_EQ(sel.field("fecha").asString(), "2026-12-13");
    EXPECT_EQ(sel.field("c").asString(), "ab");
    EXPECT_EQ(sel.field("v").asString(), "ñÁé");
    EXPECT_EQ(sel.field("bt").asString(), "Texto largo con acentos: áéíóú " + std::string(70000, 'x'));
    EXPECT_EQ(sel.field("bb").asBytes(), binario);
    EXPECT_TRUE(sel.field("lg").asBool());
    EXPECT_EQ(sel.field("oc").asBytes(), std::string("\x00\xFF\x10", 3));
    // Past the only row, next returns false, eof turns true and fetched counts the one row read.
    EXPECT_FALSE(sel.next());
    EXPECT_TRUE(sel.eof());
    EXPECT_EQ(sel.fetched(), 1u);
}

TEST_F(Sentencias, MetadatosDeColumnas) {
    fb::Transaction t(base_.db());
    fb::Statement q(t, "meta");
    q.setSQL("select s, i as alias_i, n92, b, d, fecha, hora, ts, c, v, bt, bb, lg from tipos");
    struct Esperado {
        const char* nombre;
        unsigned tipo;
        int escala;
        unsigned longitud;
    };
    // numeric(9,2) is reported as kLong with scale -2 and length 4. Both blobs report length 8
    // whatever their content, and char and varchar report their declared size.
    const Esperado esperados[] = {
        {"S", fb::sql::kShort, 0, 2},        {"ALIAS_I", fb::sql::kLong, 0, 4},
        {"N92", fb::sql::kLong, -2, 4},      {"B", fb::sql::kInt64, 0, 8},
        {"D", fb::sql::kDouble, 0, 8},       {"FECHA", fb::sql::kDate, 0, 4},
        {"HORA", fb::sql::kTime, 0, 4},      {"TS", fb::sql::kTimestamp, 0, 8},
        {"C", fb::sql::kText, 0, 10},        {"V", fb::sql::kVarying, 0, 40},
        {"BT", fb::sql::kBlob, 0, 8},        {"BB", fb::sql::kBlob, 0, 8},
        {"LG", fb::sql::kBoolean, 0, 1},
    };
    ASSERT_EQ(q.fieldCount(), std::size(esperados));
    for (unsigned i = 0; i < q.fieldCount(); ++i) {
        const auto& c = q.column(i);
        // nombre is the alias upper-cased, while campo and relacion give the underlying column and
        // table.
        EXPECT_EQ(c.nombre, esperados[i].nombre);
        EXPECT_EQ(c.tipo, esperados[i].tipo) << c.nombre;
        EXPECT_EQ(c.escala, esperados[i].escala) << c.nombre;
        EXPECT_EQ(c.longitud, esperados[i].longitud) << c.nombre;
    }
    EXPECT_EQ(q.column(1).campo, "I");
    EXPECT_EQ(q.column(1).relacion, "TIPOS");
    EXPECT_EQ(q.column(10).subtipo, 1);
    EXPECT_EQ(q.column(11).subtipo, 0);
    // Lookup by alias ignores case, and an unknown name gives -1 rather than throwing.
    EXPECT_EQ(q.fieldIndex("alias_i"), 1);
    EXPECT_EQ(q.fieldIndex("nada"), -1);
}

TEST_F(Sentencias, NulosYParametrosRepetidos) {
    fb::Transaction t(base_.db(), {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement ins(t, "ins");
    // :n appears twice but is one named parameter, so a single setInt fills both i and b.
    ins.setSQL("insert into tipos (id, i, b, v) values (:id, :n, :n, :v)");
    ins.param("id").setInt(2);
    ins.param("n").setInt(5);
    // clear() binds NULL.
    ins.param("v").clear();
    ins.exec();
    fb::Statement sel(t, "sel");
    // id = 2 and i = 5 = 2 + 3 select the inserted row, and the two uses of :id count as one
    // parameter.
    sel.setSQL("select i, b, v, bt, fecha from tipos where id = :id and i = :id + 3");
    EXPECT_EQ(sel.paramCount(), 1u);
    // Parameter names match regardless of case.
    sel.param("ID").setInt(2);
    sel.exec();
    ASSERT_FALSE(sel.eof());
    EXPECT_EQ(sel.field("b").asInt(), 5);
    EXPECT_TRUE(sel.field("v").isNull());
    // A NULL reads as an empty string, so only isNull tells it from an empty value.
    EXPECT_EQ(sel.field("v").asString(), "");
    EXPECT_TRUE(sel.field("bt").isNull());
    EXPECT_TRUE(sel.field("fecha").isNull());
    // An unknown parameter name throws instead of being ignored.
    EXPECT_THROW(sel.param("otro"), fb::Error);
    t.rollback();
}

// The type the server expects for each parameter, as a declaration a PSQL
// block can use; with soloSignos a block's body names its own variables.
TEST_F(Sentencias, TiposDeParametrosParaUnBloque) {
    fb::Transaction t(base_.db(), {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement ins(t, "ins");
    // Parameters are positional ? markers, read by index below.
    ins.setSQL("insert into tipos (s, n184, fecha, ts, c, v, bt, lg, oc, id) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Text types carry the character set the server reports for them, octets included; numbers
    // keep precision and scale.
    const std::vector<std::string> esperados = {"SMALLINT",
                                                "NUMERIC(18,4)",
                                                "DATE",
                                                "TIMESTAMP",
                                                "CHAR(10) CHARACTER SET ISO8859_1",
                                                "VARCHAR(40) CHARACTER SET ISO8859_1",
                                                "BLOB SUB_TYPE 1 CHARACTER SET ISO8859_1",
                                                "BOOLEAN",
                                                "VARCHAR(8) CHARACTER SET OCTETS",
                                                "INTEGER"};
    std::vector<std::string> tipos;
    for (std::size_t i = 0; i < ins.paramCount(); ++i) tipos.push_back(fb::declaracionTipo(ins.tipoParametro(i)));
    EXPECT_EQ(tipos, esperados);
    // An index past the last parameter yields "UNKNOWN" rather than an exception.
    EXPECT_EQ(ins.descripcionTipoParametro(99), "UNKNOWN");

    // With soloSignos only the two ? markers are parameters; :a, :b and :x in the body stay block
    // variables.
    fb::Statement bloque(t, "bloque", {.soloSignos = true});
    // tipos[5] is the varchar declaration, so the block's input converts text the same way the
    // column does.
    bloque.setSQL("execute block (a " + tipos[5] + " = ?, b INTEGER = ?) returns (r varchar(60)) as "
                  "declare x integer; begin x = :b * 2; r = :a || ':' || :x; suspend; end");
    ASSERT_EQ(bloque.paramCount(), 2u);
    bloque.param(0u).setString("año");
    bloque.param(1u).setInt(21);
    bloque.exec();
    ASSERT_FALSE(bloque.eof());
    // b = 21 doubled gives x = 42, joined after the text.
    EXPECT_EQ(bloque.field(0u).asString(), "año:42");
    t.rollback();
}

TEST_F(Sentencias, Latin1EnParametroYLiteral) {
    fb::Transaction t(base_.db(), {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement ins(t, "ins");
    ins.setSQL("insert into tipos (id, v, c) values (3, :v, 'ñÁé')");
    ins.param("v").setString("ñÁé");
    ins.exec();
    fb::Statement sel(t, "sel");
    sel.setSQL("select v, c, char_length(v) as largo, (case when v = 'ñÁé' then 1 else 0 end) as igual"
               " from tipos where id = 3");
    sel.exec();
    EXPECT_EQ(sel.field("v").asString(), "ñÁé");
    EXPECT_EQ(sel.field("c").asString(), "ñÁé");
    EXPECT_EQ(sel.field("largo").asInt(), 3);  // three characters, one byte each on disk
    // The parameter and the literal give byte-equal values, so the comparison yields 1.
    EXPECT_EQ(sel.field("igual").asInt(), 1);
    t.rollback();
}

TEST_F(Sentencias, ResultadosConVariasFilasYProcedimientos) {
    fb::Transaction t(base_.db(), {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement ins(t, "ins");
    // :id is used twice, so each row gets i = id * 10: id 10 gets 100.
    ins.setSQL("insert into tipos (id, i) values (:id, :id * 10)");
    for (int i = 10; i < 20; ++i) {
        ins.param("id").setInt(i);
        ins.exec();
    }
    fb::Statement sel(t, "sel");
    sel.setSQL("select id, i from tipos order by id");
    sel.exec();
    int n = 0;
    // The cursor is walked with eof and next only; ids 10 to 19 give 10 rows.
    for (; !sel.eof(); sel.next()) ++n;
    EXPECT_EQ(n, 10);
    EXPECT_EQ(sel.fetched(), 10u);

    fb::Statement ret(t, "ret");
    // With RETURNING, exec leaves the returned value in field i without a next: 100 + 1 = 101.
    ret.setSQL("update tipos set i = i + 1 where id = :id returning i");
    ret.param("id").setInt(10);
    ret.exec();
    EXPECT_EQ(ret.field("i").asInt(), 101);
    EXPECT_EQ(ret.rowsAffected(), 1u);

    fb::Statement upd(t, "upd");
    upd.setSQL("update tipos set i = 0 where id > 100");
    upd.exec();
    EXPECT_EQ(upd.rowsAffected(), 0u);
    t.rollback();
}

TEST_F(Sentencias, ErroresLleganConSusCodigosYAlManejador) {
    fb::Transaction t(base_.db(), {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement q(t, "dup");
    int avisos = 0;
    // Called with the failing statement itself; the count shows it fires once for each failing
    // exec.
    q.alFallar = [&](fb::Statement& s, const fb::Error&) {
        EXPECT_EQ(&s, &q);
        ++avisos;
    };
    q.setSQL("insert into tipos (id) values (1)");
    // The first insert succeeds, so the second exec of the same row breaks the primary key.
    q.exec();
    try {
        q.exec();
        FAIL() << "se esperaba un error";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.tiene(fb::codigo::kLlaveUnica));
        EXPECT_NE(std::string(e.what()).find("PRIMARY"), std::string::npos) << e.what();
    }
    // The error for the unknown table surfaces at exec, not at setSQL, and it also reaches
    // alFallar.
    q.setSQL("select nada from tabla_que_no_existe");
    EXPECT_THROW(q.exec(), fb::Error);
    EXPECT_EQ(avisos, 2);
    t.rollback();
}

TEST_F(Sentencias, CommitCierraResultadosAbiertos) {
    fb::Transaction t(base_.db(), {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement sel(t, "sel");
    sel.setSQL("select * from rdb$relations");
    sel.exec();
    EXPECT_TRUE(sel.open());
    t.commit();
    EXPECT_FALSE(sel.open());
    // Once the commit has ended the transaction, exec starts it again.
    sel.exec();  // starts the transaction again by itself
    EXPECT_TRUE(sel.open());
    // Disconnecting closes the cursor and ends the transaction too.
    base_.db().disconnect();
    EXPECT_FALSE(sel.open());
    EXPECT_FALSE(t.active());
}

TEST_F(Sentencias, ExcepcionDeTriggerSeTraduceConSuNombreYTrigger) {
    base_.ejecuta("create exception EX_LLAVE_DUPLICADA 'La clave ya existe'");
    base_.db().ejecutaDirecto(
        "create trigger tipos_bi for tipos before insert as begin"
        " if (new.id < 0) then exception EX_LLAVE_DUPLICADA; end");
    fb::Transaction t(base_.db(), {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement q(t, "exc");
    q.setSQL("insert into tipos (id) values (-1)");
    try {
        q.exec();
        FAIL() << "se esperaba la excepción";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.tiene(fb::codigo::kExcepcion));
        // The translation puts the exception's message first, then its name without the EX_ prefix
        // in brackets, then the trigger that raised it.
        EXPECT_EQ(TraduceError(e.what()), "  <> La clave ya existe\r\n[LLAVE_DUPLICADA] trigger 'TIPOS_BI'")
            << e.what();
    }
    t.rollback();
}

// A lookup by a unique key runs without a cursor: a row, no row, and more
// rows than it may return.
TEST_F(Sentencias, UnaFilaSinCursor) {
    base_.ejecuta("insert into tipos (id, v) values (1, 'uno'); insert into tipos (id, v) values (2, 'dos')");
    fb::Transaction t(base_.db(), {"write", "nowait", "read_committed", "rec_version"});
    fb::OpcionesSentencia o;
    // Set before constructing the statement, since the options are passed to its constructor.
    o.unaFila = true;
    fb::Statement q(t, "q", o);
    q.setSQL("select v from tipos where id = :id");
    q.param("id").setInt(2);
    q.exec();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0u).asString(), "dos");
    // A single-row statement holds its one row at once; there is no second.
    EXPECT_FALSE(q.next());
    q.param("id").setInt(3);
    q.exec();
    // No match is not an error; the statement is simply at eof.
    EXPECT_TRUE(q.eof()) << "no row";
    q.setSQL("select v from tipos");
    // More than one row is an error raised by exec.
    EXPECT_THROW(q.exec(), fb::Error);
    t.rollback();
}
