/*
 * Parses the vexlor-erp command line into an Orden and builds a connection string from it.
 * leeOrden first lets leeOpciones take every --option and its value into the Orden and collect the
 * rest as positional arguments. It then reads the action, the database path and the action's own
 * extra arguments. Misuse throws ErrorUso, and a help request yields a default Orden.
 * cadenaConexion and textoAyuda serve the parsed Orden and the usage text.
 */
#include "LineaComandos.h"

#include <limits>
#include <map>

#include "core/Texto.h"

namespace vx::erp {
namespace {

// Exact, case-sensitive match on the first positional argument.
const std::map<std::string, Accion> kAcciones = {
    {"crear-empresa", Accion::CrearEmpresa},
    {"crear-config", Accion::CrearConfig},
    {"demo", Accion::Demo},
    {"verificar", Accion::Verificar},
    {"sql", Accion::Sql},
};

// Accepts only whole numbers within [minimo, maximo]; --puerto 70000 throws "--puerto espera un
// número entre 1 y 65535: 70000".
long long numero(const std::string& opcion, const std::string& texto, long long minimo, long long maximo) {
    long long n = 0;
    if (!esEntero(texto, n) || n < minimo || n > maximo)
        throw ErrorUso(opcion + " espera un número entre " + std::to_string(minimo) + " y " + std::to_string(maximo) +
                       ": " + texto);
    return n;
}

// Reads the options (--nombre valor) and leaves the positional arguments;
// none when help was asked for.
std::optional<std::vector<std::string>> leeOpciones(const std::vector<std::string>& argumentos, Orden& o) {
    std::vector<std::string> posicionales;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        // Help counts only where it is reached: a bad option before it throws first, and "--help"
        // used as an option's value is taken as that value.
        if (a == "--help" || a == "-h") return std::nullopt;
        // Anything not starting with "--" is positional, including "-5" or a single-dash word
        // other than -h.
        if (!empiezaCon(a, "--")) {
            posicionales.push_back(a);
            continue;
        }
        // Every option takes a value, and the next argument is taken whatever it is, so
        // "--servidor --puerto" sets the server to "--puerto".
        if (i + 1 >= argumentos.size()) throw ErrorUso("Falta el valor de " + a);
        const std::string& v = argumentos[++i];
        if (a == "--demo") o.articulos = static_cast<std::size_t>(numero(a, v, 1, 10'000'000));
        else if (a == "--semilla") o.semilla = static_cast<std::uint32_t>(numero(a, v, 0, 4'294'967'295LL));
        else if (a == "--servidor") o.servidor = v;
        else if (a == "--puerto") o.puerto = static_cast<int>(numero(a, v, 1, 65535));
        else if (a == "--usuario") o.usuario = v;
        else if (a == "--password-archivo") o.archivoPassword = v;
        else throw ErrorUso("Opción desconocida: " + a);
    }
    return posicionales;
}

}  // namespace

Orden leeOrden(const std::vector<std::string>& argumentos) {
    Orden o;
    const auto leidos = leeOpciones(argumentos, o);
    // Help wins: a default Orden, discarding anything already read.
    if (!leidos) return Orden{};
    const auto& posicionales = *leidos;
    // With no arguments at all the default Orden is returned; options alone, such as "--puerto
    // 3050", lack an action and throw.
    if (posicionales.empty()) {
        if (!argumentos.empty()) throw ErrorUso("Falta la acción");
        return o;
    }
    const auto accion = kAcciones.find(posicionales[0]);
    if (accion == kAcciones.end()) throw ErrorUso("Acción desconocida: " + posicionales[0]);
    o.accion = accion->second;
    // Every action needs the database path as its second positional argument.
    if (posicionales.size() < 2) throw ErrorUso("Falta la ruta de la base de datos");
    o.ruta = posicionales[1];
    const std::vector<std::string> resto(posicionales.begin() + 2, posicionales.end());
    // What follows the path depends on the action: crear-config takes one or more companies, demo
    // exactly one count, sql exactly one statement, and the others nothing.
    switch (o.accion) {
    case Accion::CrearConfig:
        if (resto.empty()) throw ErrorUso("Falta al menos una empresa");
        o.empresas = resto;
        break;
    case Accion::Demo:
        if (resto.size() != 1) throw ErrorUso("demo espera la ruta y el número de artículos");
        o.articulos = static_cast<std::size_t>(numero("demo", resto[0], 1, 10'000'000));
        break;
    case Accion::Sql:
        if (resto.size() != 1) throw ErrorUso("sql espera la ruta y una sentencia");
        o.sentencia = resto[0];
        break;
    default:
        if (!resto.empty()) throw ErrorUso("Sobra: " + resto[0]);
        // --demo is accepted only with crear-empresa; the demo action takes its count positionally
        // instead.
        if (o.articulos && o.accion != Accion::CrearEmpresa) throw ErrorUso("--demo es de crear-empresa");
    }
    return o;
}

std::string cadenaConexion(const Orden& o) {
    // "host:path" or "host/port:path"; a drive letter ("C:\...") is a path.
    const auto dosPuntos = o.ruta.find(':');
    if (dosPuntos != std::string::npos && dosPuntos > 1) return o.ruta;
    return o.servidor + "/" + std::to_string(o.puerto) + ":" + o.ruta;
}

const std::string& textoAyuda() {
    // Built once on the first call; being static, the returned reference stays valid for callers.
    static const std::string ayuda =
        "vexlor-erp: bases de datos de prueba del ERP (empresa y configuración) y datos de demostración.\n"
        "\n"
        "Uso:\n"
        "  vexlor-erp crear-empresa RUTA [--demo N] [--semilla S]\n"
        "      Crea la base de datos de una empresa con las tablas, procedimientos y datos iniciales del ERP;\n"
        "      con --demo, además datos de demostración de N artículos.\n"
        "  vexlor-erp crear-config RUTA EMPRESA...\n"
        "      Crea la base de datos de configuración (System/Config.fdb) con la lista de empresas\n"
        "      (el nombre de cada archivo de empresa sin \".fdb\").\n"
        "  vexlor-erp demo RUTA N [--semilla S]\n"
        "      Agrega datos de demostración de N artículos a una empresa creada con crear-empresa.\n"
        "  vexlor-erp sql RUTA SENTENCIA\n"
        "      Ejecuta una sentencia como lo haría un usuario del ERP y escribe las filas que devuelva\n"
        "      (columnas separadas por tabuladores).\n"
        "  vexlor-erp verificar RUTA\n"
        "      Revisa que una base de datos de empresa tenga todos los objetos del ERP que usa la replicación.\n"
        "\n"
        "RUTA es el archivo en el servidor de Firebird, o una cadena de conexión \"servidor/puerto:ruta\".\n"
        "Los mismos datos de demostración con otra --semilla tienen otras llaves (ids): sirven para\n"
        "replicar entre dos empresas.\n"
        "\n"
        "Conexión:\n"
        "  --servidor SERVIDOR        servidor de Firebird (127.0.0.1)\n"
        "  --puerto PUERTO            puerto del servidor (3050)\n"
        "  --usuario USUARIO          usuario administrador (ISC_USER, o SYSDBA)\n"
        "  --password-archivo ARCHIVO lee la contraseña de la primera línea del archivo (sin esta opción,\n"
        "                             de la variable ISC_PASSWORD)\n";
    return ayuda;
}

}  // namespace vx::erp
