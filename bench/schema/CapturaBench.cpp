// What capture costs the ERP's users: the same inserts and renames of
// articles, in one transaction, with the capture triggers of ARTICULOS on
// and off, on the same database in the same run (the rounds alternate, and
// each runs on a fresh attachment). Then one server-side UPDATE of every
// article of a large catalogue, committed, with capture on (the triggers
// queue a change per row and the commit trigger numbers them) and off.
//   bench_captura [ARTICULOS [MASIVOS]]   (2000 inserted and then renamed;
//                                          100 000 updated at once)
#include <cstdio>
#include <string>

#include "Medicion.h"
#include "db/fb/Sentencia.h"
#include "schema/captura/DisparadoresCaptura.h"
#include "support/EmpresaPrueba.h"

using namespace vx;

namespace {

// A fresh attachment of the company database.
struct Conexion {
    fb::Database db;
    explicit Conexion(const pruebas::EmpresaPrueba& empresa) {
        db.fileName = empresa.ruta();
        db.fijaParametros(pruebas::ServidorPruebas::actual().parametrosAdministrador());
        db.connect();
    }
    ~Conexion() { db.disconnect(); }
};

// Inserts `n` articles from `primero` on and renames each; one commit.
void altasYCambios(const pruebas::EmpresaPrueba& empresa, int primero, int n) {
    Conexion c(empresa);
    fb::Transaction t(c.db, {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement alta(t), cambio(t);
    alta.setSQL("INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE, ES_ALMACENABLE) VALUES (:ID, :NOMBRE, 'S')");
    cambio.setSQL("UPDATE ARTICULOS SET NOMBRE = :NOMBRE WHERE ARTICULO_ID = :ID");
    for (int i = primero; i < primero + n; ++i) {
        alta.param("ID").setInt(i);
        alta.param("NOMBRE").setString("Artículo " + std::to_string(i));
        alta.exec();
    }
    for (int i = primero; i < primero + n; ++i) {
        cambio.param("ID").setInt(i);
        cambio.param("NOMBRE").setString("Artículo renombrado " + std::to_string(i));
        cambio.exec();
    }
    t.commit();
}

void creaMasivos(const pruebas::EmpresaPrueba& empresa, int n) {
    Conexion c(empresa);
    fb::Transaction t(c.db, {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement q(t, "qMasivos", {.revisaParametros = false});  // a PSQL body
    q.setSQL("execute block as declare i integer = 0; begin while (i < " + std::to_string(n) +
             ") do begin insert into articulos (articulo_id, nombre, es_almacenable) values"
             " (2000000 + :i, 'Masivo ' || :i, 'S'); i = i + 1; end end");
    q.exec();
    t.commit();
}

struct TiemposMasivo {
    double total = 1e9;      // the statement and its commit
    double numeracion = 0;   // the commit alone (the commit trigger numbers the queue)
};

// One UPDATE of every bulk article; `ronda` makes each round change the rows.
TiemposMasivo actualizaMasivos(const pruebas::EmpresaPrueba& empresa, int ronda) {
    Conexion c(empresa);
    fb::Transaction t(c.db, {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement q(t);
    q.setSQL("update articulos set es_almacenable = :a where articulo_id >= 2000000");
    q.param("a").setString(ronda % 2 ? "N" : "S");
    TiemposMasivo r;
    const double sentencia = bench::mejorTiempo(1, [&] { q.exec(); });
    r.numeracion = bench::mejorTiempo(1, [&] { t.commit(); });
    r.total = sentencia + r.numeracion;
    return r;
}

void masivo(pruebas::EmpresaPrueba& empresa, int n) {
    esquema::activaCaptura(empresa.db(), "ARTICULOS", false);
    creaMasivos(empresa, n);
    TiemposMasivo con, sin;
    for (int ronda = 0; ronda < 4; ++ronda) {
        const bool captura = ronda % 2 == 0;
        esquema::activaCaptura(empresa.db(), "ARTICULOS", captura);
        const TiemposMasivo t = actualizaMasivos(empresa, ronda);
        TiemposMasivo& mejor = captura ? con : sin;
        if (t.total < mejor.total) mejor = t;
    }
    std::printf("un UPDATE de %d artículos: con captura %.3f s (numeración al confirmar %.3f s), sin captura %.3f s\n",
                n, con.total, con.numeracion, sin.total);
    bench::figura("captura_masiva_con", n / con.total, "rows/s");
    bench::figura("captura_masiva_sin", n / sin.total, "rows/s");
    bench::figura("captura_masiva_numeracion", n / con.numeracion, "rows/s");
    bench::figura("captura_masiva_vs_sin_captura", sin.total / con.total, "x");
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::stoi(argv[1]) : 2000;
    constexpr int kRondas = 5;
    pruebas::EmpresaPrueba empresa(pruebas::NivelEmpresa::Captura);
    int siguiente = 1'000'000;
    auto ronda = [&](bool captura) {
        esquema::activaCaptura(empresa.db(), "ARTICULOS", captura);
        const int primero = siguiente;
        siguiente += n;
        return bench::mejorTiempo(1, [&] { altasYCambios(empresa, primero, n); });
    };
    double con = 1e9, sin = 1e9;
    for (int i = 0; i < kRondas; ++i) {
        con = std::min(con, ronda(true));
        sin = std::min(sin, ronda(false));
    }
    const double filas = 2.0 * n;
    std::printf("%d altas y %d cambios de artículos: con captura %.3f s, sin captura %.3f s\n", n, n, con, sin);
    bench::figura("captura_articulos_con", filas / con, "rows/s");
    bench::figura("captura_articulos_sin", filas / sin, "rows/s");
    bench::figura("captura_vs_sin_captura", sin / con, "x");
    masivo(empresa, argc > 2 ? std::stoi(argv[2]) : 100000);
    return 0;
}
