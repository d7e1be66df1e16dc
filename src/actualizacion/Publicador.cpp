/*
 * Builds a version's folder in the update area. It copies the build, derives the download list
 * from the copies, signs the list and writes the version file last. Every text file goes through
 * escribe, so a reader sees either the old file or the whole new one.
 */
#include "actualizacion/Publicador.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "actualizacion/Disco.h"
#include "actualizacion/DownScript.h"
#include "actualizacion/Firma.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

void escribe(const fs::path& archivo, const std::string& texto) {
    // The text is written beside the target under a ".tmp" name, synced, and then renamed over the
    // target in one step.
    const fs::path temporal = archivo.string() + ".tmp";
    {
        std::ofstream f(temporal, std::ios::binary | std::ios::trunc);
        f << texto;
        if (!f.flush()) throw std::runtime_error("no fue posible escribir " + archivo.string());
    }
    sincroniza(temporal);
    renombraDurable(temporal, archivo);
}

// Every regular file of the build, copied into `destino`, as list lines.
std::vector<TDown> copiaArchivos(const fs::path& compilacion, const fs::path& destino) {
    std::vector<TDown> lineas;
    for (const auto& e : fs::recursive_directory_iterator(compilacion)) {
        if (!e.is_regular_file()) continue;
        // generic_string gives forward slashes, the separator the list uses.
        const std::string nombre = fs::relative(e.path(), compilacion).generic_string();
        // Commas are refused because they separate the fields of a list line.
        if (!nombreSeguro(nombre) || nombre.find(',') != std::string::npos)
            throw std::runtime_error("el nombre no se puede publicar: " + nombre);
        fs::create_directories((destino / nombre).parent_path());
        fs::copy_file(e.path(), destino / nombre, fs::copy_options::overwrite_existing);
        // Write bits for group and others and the special bits are dropped: 0664 becomes 0644,
        // 0777 becomes 0755.
        const auto modo = static_cast<unsigned>(e.status().permissions() & fs::perms::mask) & 0755;
        // The hash is taken from the copy in the area, the bytes clients will download.
        lineas.push_back(TDown{kDescarga, nombre, nombre, sha256Archivo(destino / nombre), modo});
    }
    if (lineas.empty()) throw std::runtime_error("la carpeta " + compilacion.string() + " no tiene archivos");
    return lineas;
}

// Leading slashes are removed because joining a path that starts with "/" onto carpeta would
// replace carpeta entirely.
std::string sinDiagonal(const std::string& s) { return s.substr(s.find_first_not_of('/')); }

}  // namespace

void publica(const Publicacion& p, const Secreto& llavePrivadaPem, const ParametrosActualizacion& nombres) {
    if (p.version.empty() || p.version.size() > 10 || p.version.find_first_not_of("0123456789.") != std::string::npos)
        throw std::runtime_error("la versión debe ser de dígitos y puntos, a lo más 10 caracteres: " + p.version);
    const fs::path carpeta = p.area / (nombres.prefijo + p.version);
    // An existing folder is never reused, so a published version is not rewritten.
    if (fs::exists(carpeta)) throw std::runtime_error("la versión ya está publicada en " + carpeta.string());
    fs::create_directories(carpeta);
    const std::string lista = tDownScript::texto(p.version, copiaArchivos(p.compilacion, carpeta));
    const std::string script = sinDiagonal(nombres.scriptn);
    escribe(carpeta / script, lista);
    // The signature covers exactly the list text written just above.
    escribe(carpeta / (script + kExtensionFirma), firma(llavePrivadaPem, lista) + "\n");
    if (!p.cambios.empty()) {
        std::ifstream f(p.cambios, std::ios::binary);
        if (!f) throw std::runtime_error("no fue posible leer " + p.cambios.string());
        escribe(carpeta / sinDiagonal(nombres.flog), std::string(std::istreambuf_iterator<char>(f), {}));
    }
    escribe(p.area / nombres.fversion, p.version + "\n");
}

}  // namespace vx
