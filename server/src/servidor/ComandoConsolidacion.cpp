/*
 * Parses the "--consolida" option, reads and checks the member list from its file, and runs head
 * office's merge. One transaction holds both the merge and the queued request for the branches,
 * and any failure makes the command's result 1.
 */
#include "servidor/ComandoConsolidacion.h"

#include <fstream>
#include <stdexcept>

#include "core/Texto.h"
#include "db/Trdata.h"
#include "engine/fusion/GrupoConsolidacion.h"
#include "servidor/InstalaServidor.h"
#include "servidor/SolicitudesConsolidacion.h"

namespace vx::servidor {
namespace {

// An article's name holds at most this many characters.
constexpr std::size_t kLargoNombre = 200;

void validaNombre(const std::string& nombre, const std::string& donde) {
    // Length is counted after conversion to Latin-1, so a two-byte UTF-8 letter such as "é" counts
    // as one character toward the limit of 200.
    if (nombre.empty() || utf8ALatin1(nombre).size() > kLargoNombre)
        throw std::invalid_argument(donde + ": el nombre de un artículo lleva de 1 a " + std::to_string(kLargoNombre) +
                                    " caracteres");
}

}  // namespace

bool leeOpcionConsolidacion(const std::vector<std::string>& args, std::size_t& i,
                            std::optional<OrdenConsolidacion>& orden) {
    if (args[i] != "--consolida") return false;
    // Both the name and the file must follow the option. With args {"--consolida","X"} and i=0,
    // 0+2>=2 throws.
    if (i + 2 >= args.size()) throw std::invalid_argument("faltan valores de --consolida");
    // The name is trimmed and the path is used as given. `i` moves past both values so the
    // caller's loop continues after them.
    orden = OrdenConsolidacion{recorta(args[i + 1]), args[i + 2]};
    validaNombre(orden->nombre, "--consolida");
    i += 2;
    return true;
}

std::vector<std::string> leeMiembros(std::istream& entrada) {
    std::vector<std::string> miembros;
    std::string linea;
    for (int n = 1; std::getline(entrada, linea); ++n) {
        const std::string nombre = recorta(linea);
        // Comment lines are recognised after trimming, so "  # note" is skipped too.
        if (nombre.empty() || nombre.front() == '#') continue;
        validaNombre(nombre, "línea " + std::to_string(n));
        miembros.push_back(nombre);
    }
    // At least two names are required, since merging one article into itself would do nothing.
    if (miembros.size() < 2) throw std::invalid_argument("se consolidan al menos dos artículos");
    return miembros;
}

bool consolidaEnOficina(fb::Database& db, const std::string& nombre, const std::vector<std::string>& miembros,
                        Bitacora& log) {
    log.Log("Consolidando: [" + nombre + "]");
    fb::Transaction t(db, {"write", "nowait", "read_committed", "rec_version"});
    // When the merge fails, the transaction is rolled back, so nothing is queued for the branches.
    if (!fusion::consolidaGrupo(t, nombre, miembros, &log)) {
        t.rollback();
        log.Log(" rollback");
        return false;
    }
    // The request is registered before commit, so the merge and the queued request are committed
    // together or not at all.
    const auto numero = SolicitudesConsolidacion::registra(t, nombre, miembros);
    t.commit();
    log.Log("  Listo; solicitud " + std::to_string(numero) + " pendiente para las sucursales.");
    return true;
}

int ejecutaConsolidacion(const AjustesServidor& ajustes, const OrdenConsolidacion& orden, Bitacora& log) {
    // Every exception, from file, parsing, connection or database, is logged and turned into exit
    // code 1.
    try {
        std::ifstream entrada(orden.archivo);
        if (!entrada) throw std::runtime_error("no se pudo leer " + orden.archivo.string());
        const auto miembros = leeMiembros(entrada);
        Trdata dm;
        conectaBaseServidor(ajustes, dm.fbDB);
        return consolidaEnOficina(dm.fbDB, orden.nombre, miembros, log) ? 0 : 1;
    } catch (const std::exception& e) {
        log.Log("<> " + std::string(e.what()));
        return 1;
    }
}

}  // namespace vx::servidor
