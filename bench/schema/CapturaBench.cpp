// What capture costs the ERP's users: the same inserts and renames of
// articles, in one transaction, with the capture triggers of ARTICULOS on
// and off, on the same database in the same run (the rounds alternate, and
// each runs on a fresh attachment).
//   bench_captura [ARTICULOS]   (2000 by default, inserted and then renamed)
#include <cstdio>
#include <string>

#include "Medicion.h"
#include "db/fb/Sentencia.h"
#include "schema/captura/DisparadoresCaptura.h"
#include "support/EmpresaPrueba.h"

using namespace vx;

namespace {

// Inserts `n` articles from `primero` on and renames each; one commit.
void altasYCambios(const pruebas::EmpresaPrueba& empresa, int primero, int n) {
    fb::Database db;
    db.fileName = empresa.ruta();
    db.fijaParametros(pruebas::ServidorPruebas::actual().parametrosAdministrador());
    db.connect();
    fb::Transaction t(db, {"write", "nowait", "read_committed", "rec_version"});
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
    db.disconnect();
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
    return 0;
}
