#include "erp/Esquema.h"

#include <array>
#include <string_view>

#include "db/Guion.h"
#include "db/fb/Sentencia.h"
#include "vx_erp_textos.h"

namespace vx::erp {
namespace {

// The company scripts in the order they run; the starting data come after
// the generators were moved.
constexpr std::array<std::string_view, 7> kEstructura = {
    "01_dominios.sql",      "02_catalogos.sql", "03_documentos.sql", "04_indices.sql",
    "05_procedimientos.sql", "06_disparadores.sql", "07_permisos.sql",
};
constexpr std::string_view kDatos = "08_datos.sql";
constexpr std::string_view kConfiguracion = "configuracion.sql";

// Runs scripts on `db` and reports the statements done over all of them.
class CorredorGuiones {
public:
    CorredorGuiones(fb::Database& db, const Avance& avance, std::size_t total)
        : ejecutor_(db), avance_(avance), total_(total) {}

    void corre(std::string_view nombre) {
        const std::size_t antes = hechas_;
        // The lambda captures antes and nombre by reference, which is valid because it is only
        // called inside this corre's ejecuta. The next corre replaces it. hechas_ counts across
        // scripts: with scripts of 40 and 60 statements, n = 10 in the second one reports 50 of
        // 100.
        ejecutor_.progreso = [&](std::size_t n, std::size_t) {
            hechas_ = antes + n;
            if (avance_) avance_(std::string(nombre), hechas_, total_);
        };
        try {
            ejecutor_.ejecuta(textos::texto(nombre));
        } catch (const fb::Error& e) {
            // Rethrowing keeps the original error codes and puts the script name in front of the
            // message.
            throw fb::Error(std::string(nombre) + ", " + e.what(), e.codigos());
        }
    }

private:
    EjecutorGuion ejecutor_;
    // Only a reference is stored, so the caller's Avance must outlive the runner. The temporary {}
    // in creaConfiguracion lasts until the end of its full statement, which includes corre.
    const Avance& avance_;
    std::size_t total_;
    std::size_t hechas_ = 0;
};

// The script is split only to count its statements for the progress total.
std::size_t sentenciasDe(std::string_view nombre) { return divideGuion(textos::texto(nombre)).size(); }

}  // namespace

// For example, seed 1234 gives 234 and so 234000, while seed 1000 gives 0, the same as seed 0.
std::int64_t desplazamientoIds(std::uint32_t semilla) { return 1000LL * (semilla % 1000); }

void desplazaGeneradores(fb::Database& db, std::uint32_t semilla) {
    const std::int64_t paso = desplazamientoIds(semilla);
    if (paso == 0) return;
    const std::string n = std::to_string(paso);
    // GEN_ID with an increment moves each generator forward by paso; both moves are in one EXECUTE
    // BLOCK.
    db.ejecutaDirecto("EXECUTE BLOCK AS DECLARE V BIGINT; BEGIN V = GEN_ID(ID_CATALOGOS, " + n +
                      "); V = GEN_ID(ID_DOCTOS, " + n + "); END");
}

void creaEmpresa(fb::Database& db, const OpcionesEmpresa& opciones) {
    // The scripts run on an attachment of their own: the one that creates
    // procedures and triggers runs them many times slower afterwards.
    fb::Database propia;
    propia.fileName = db.fileName;
    propia.fijaParametros(db.parametros());
    propia.connect();
    // The data script goes through the same runner after the structure, so its statements are part
    // of the total.
    std::size_t total = sentenciasDe(kDatos);
    for (auto nombre : kEstructura) total += sentenciasDe(nombre);
    CorredorGuiones corredor(propia, opciones.avance, total);
    for (auto nombre : kEstructura) corredor.corre(nombre);
    desplazaGeneradores(propia, opciones.semilla);
    corredor.corre(kDatos);
}

void creaConfiguracion(fb::Database& db, const std::vector<std::string>& empresas) {
    // This runs on db itself with no progress callback.
    CorredorGuiones(db, {}, sentenciasDe(kConfiguracion)).corre(kConfiguracion);
    fb::Transaction t(db, {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement alta(t);
    // The name is bound to both NOMBRE_CORTO and NOMBRE, so each company's short name and name are
    // the same.
    alta.setSQL("INSERT INTO EMPRESAS (EMPRESA_ID, NOMBRE_CORTO, NOMBRE) VALUES (-1, :CORTO, :CORTO)");
    for (const auto& empresa : empresas) {
        alta.param("CORTO").setString(empresa);
        alta.exec();
    }
    t.commit();
}

}  // namespace vx::erp
