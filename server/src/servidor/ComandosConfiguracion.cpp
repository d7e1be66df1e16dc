/*
 * Parses the branch configuration options, turns the text files for settings, series and
 * replication trees into in-memory datasets, and either queues them for a branch or prints its
 * last report. Each line is validated as it is read, and errors name the line and the file.
 * ejecutaOrdenConfiguracion connects to head office's database and dispatches on the table id: 0
 * means a read.
 */
#include "servidor/ComandosConfiguracion.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

#include "core/Texto.h"
#include "db/Trdata.h"
#include "engine/configuracion/SeriesDocumentos.h"
#include "servidor/ClavesSucursales.h"
#include "servidor/ConfiguracionSucursales.h"
#include "servidor/InstalaServidor.h"

namespace vx::servidor {
namespace {

struct Columna {
    const char* nombre;
    int tipo;
    int tamano;
};

// The table is opened only after all its columns are added, so rows can be appended right away.
std::unique_ptr<TablaMemoria> nuevaTabla(const char* nombre, const std::vector<Columna>& columnas) {
    auto t = std::make_unique<TablaMemoria>(nombre);
    for (const auto& c : columnas) t->agregaCampo(c.nombre, c.tipo, c.tamano);
    t->abre();
    return t;
}

// The entries of a file: its trimmed lines that are neither blank nor comments,
// with their line numbers.
std::vector<std::pair<int, std::string>> entradas(std::istream& entrada) {
    std::vector<std::pair<int, std::string>> r;
    std::string linea;
    for (int n = 1; std::getline(entrada, linea); ++n) {
        const std::string l = recorta(linea);
        if (!l.empty() && l.front() != '#') r.emplace_back(n, l);
    }
    return r;
}

[[noreturn]] void invalida(int linea, const std::string& porque) {
    throw std::invalid_argument("línea " + std::to_string(linea) + ": " + porque);
}

// The fields of an entry separated by ";", each trimmed; exactly `n`.
std::vector<std::string> campos(int linea, const std::string& texto, std::size_t n) {
    std::vector<std::string> r;
    std::size_t desde = 0;
    // Splits at every ';', so "a; b ;c" gives "a","b","c". A trailing ';' adds an empty last
    // field, which still counts toward `n`.
    for (std::size_t p; (p = texto.find(';', desde)) != std::string::npos; desde = p + 1)
        r.push_back(recorta(texto.substr(desde, p - desde)));
    r.push_back(recorta(texto.substr(desde)));
    // A wrong field count rejects the whole line, whether there are too few fields or too many.
    if (r.size() != n) invalida(linea, "se esperaban " + std::to_string(n) + " campos separados por ';'");
    return r;
}

long long entero(int linea, const std::string& texto, long long minimo) {
    long long v = 0;
    // The text must be a whole integer no smaller than `minimo`. It is echoed, shortened to 20
    // printable characters, in the error.
    if (!esEntero(texto, v) || v < minimo) invalida(linea, "\"" + textoImprimible(texto, 20) + "\" no es un id válido");
    return v;
}

// Lengths are checked in Latin-1 characters, matching the limits of the columns the text goes
// into.
std::size_t caracteres(const std::string& s) { return utf8ALatin1(s).size(); }

std::string siNo(int linea, const std::string& texto) {
    const std::string v = mayusculas(texto);
    // Case is ignored, so "s" is accepted and stored as "S".
    if (v != "S" && v != "N") invalida(linea, "se esperaba S o N");
    return v;
}

void agregaFila(TablaMemoria& t, const std::vector<std::string>& valores) {
    t.agrega();
    // Values fill the columns by position, so their order must match the order in which nuevaTabla
    // declared the columns.
    for (std::size_t i = 0; i < valores.size(); ++i) t.campo(i).setTexto(valores[i]);
    t.graba();
}

std::unique_ptr<TablaMemoria> leeArchivo(const OrdenConfiguracion& orden) {
    std::ifstream entrada(orden.archivo);
    if (!entrada) throw std::runtime_error("no se pudo leer " + orden.archivo.string());
    try {
        // Any table id other than settings or series is read as a replication tree.
        if (orden.tabla == ConfiguracionSucursales::kAjustes) return leeAjustes(entrada);
        if (orden.tabla == ConfiguracionSucursales::kSeries) return leeSeries(entrada);
        return leeArbol(entrada);
    } catch (const std::invalid_argument& e) {
        // Line errors are wrapped with the file name. For example: "cfg.txt, línea 3: se esperaba
        // S o N".
        throw std::runtime_error(orden.archivo.string() + ", " + e.what());
    }
}

const char* queSeEnvia(int tabla) {
    if (tabla == ConfiguracionSucursales::kAjustes) return "La configuración";
    if (tabla == ConfiguracionSucursales::kSeries) return "Las series";
    return "La replicación";
}

int encola(ConfiguracionSucursales& almacen, const AjustesServidor& ajustes, const OrdenConfiguracion& orden,
           Bitacora& log) {
    auto datos = leeArchivo(orden);
    // Only a replication tree needs the branch's database administrator password. A password given
    // with the order is saved, and without one a password saved earlier must already exist.
    if (orden.tabla == ConfiguracionSucursales::kArbol) {
        ClavesSucursales claves(ajustes.archivoClaves);
        if (!orden.passwordAdministrador.vacio()) claves.fijaAdministrador(orden.sucursal, orden.passwordAdministrador);
        else if (claves.administrador(orden.sucursal).vacio()) {
            log.Log("<> Falta la contraseña del administrador de la base de datos de la sucursal "
                    "(VEXLOR_PASSWORD_ADMINISTRADOR): la sucursal la necesita para cambiar su replicación.");
            // Exit code 2 sets a missing administrator password apart from the other failures,
            // which return 1, and in that case nothing is queued.
            return 2;
        }
    }
    // Queuing replaces anything already pending for the same branch and table.
    almacen.encola(orden.sucursal, orden.tabla, *datos);
    log.Log(std::string(queSeEnvia(orden.tabla)) + " para la sucursal " + std::to_string(orden.sucursal) + " (" +
            std::to_string(datos->numFilas()) + " renglones) queda pendiente; la recibirá en su siguiente pasada.");
    return 0;
}

void imprimeParte(std::ostream& salida, ConfiguracionSucursales::Parte& parte) {
    TablaMemoria& t = *parte.datos;
    salida << parte.nombre << ":\n";
    for (t.primero(); !t.eof(); t.siguiente()) {
        std::string fila;
        for (std::size_t i = 0; i < t.numCampos(); ++i) fila += (i ? " | " : "") + t.campo(i).asString();
        salida << "  " << fila << "\n";
    }
}

int lee(ConfiguracionSucursales& almacen, int sucursal, Bitacora& log, std::ostream& salida) {
    std::string fecha;
    auto partes = almacen.informe(sucursal, fecha);
    // In the order they travel.
    std::vector<std::string> orden{"No", "Ajustes", "Arbol", "Folios"};
    orden.insert(orden.end(), configuracion::kListasSeries.begin(), configuracion::kListasSeries.end());
    if (partes.empty()) salida << "La sucursal " << sucursal << " aún no ha enviado su configuración.\n";
    else salida << "Configuración de la sucursal " << sucursal << " (recibida " << fecha << "):\n";
    for (const auto& nombre : orden)
        for (auto& p : partes)
            if (p.nombre == nombre) imprimeParte(salida, p);
    // A fresh report is requested even after printing, so the next run shows newer data.
    almacen.pideInforme(sucursal);
    log.Log("Se pidió a la sucursal " + std::to_string(sucursal) +
            " su configuración; llegará al final de su siguiente pasada.");
    return 0;
}

}  // namespace

std::unique_ptr<TablaMemoria> leeAjustes(std::istream& entrada) {
    auto t = nuevaTabla("CONFIG", {{"nombre", tipo::kTexto, 50}, {"valor", tipo::kTexto, 100}});
    for (const auto& [linea, texto] : entradas(entrada)) {
        // The split is at the first '=', so "a=b=c" gives name "a" and value "b=c".
        const auto igual = texto.find('=');
        if (igual == std::string::npos) invalida(linea, "se esperaba nombre=valor");
        const std::string nombre = recorta(texto.substr(0, igual)), valor = recorta(texto.substr(igual + 1));
        if (nombre.empty() || caracteres(nombre) > 50) invalida(linea, "el nombre debe tener de 1 a 50 caracteres");
        if (caracteres(valor) > 100) invalida(linea, "el valor pasa de 100 caracteres");
        // The server access password is refused whatever its case, so it is never queued to travel
        // to a branch.
        if (mayusculas(nombre) == "VEXLOR_PASSWORD")
            invalida(linea, "la contraseña de acceso al servidor no viaja en la configuración");
        agregaFila(*t, {nombre, valor});
    }
    return t;
}

std::unique_ptr<TablaMemoria> leeSeries(std::istream& entrada) {
    // Only these series kinds are accepted, and each is compared after being uppercased.
    static const std::set<std::string> kTipos{"GR", "PV", "VE", "CM", "IN", "CC", "CP", "IF", "RQ"};
    std::vector<std::pair<std::string, std::vector<std::string>>> filas;
    for (const auto& [linea, texto] : entradas(entrada)) {
        auto c = campos(linea, texto, 4);
        c[0] = mayusculas(c[0]);
        c[2] = mayusculas(c[2]);
        if (!kTipos.count(c[0])) invalida(linea, "tipo de serie desconocido: " + textoImprimible(c[0], 10));
        if (c[2].empty() || c[2].size() > 3 || !std::all_of(c[2].begin(), c[2].end(), [](char x) { return x >= 'A' && x <= 'Z'; }))
            invalida(linea, "la serie debe ser de 1 a 3 letras");
        if (caracteres(c[1]) > 50) invalida(linea, "la clave pasa de 50 caracteres");
        // The id is only checked here, as a non-negative integer, and its text is stored as
        // written.
        entero(linea, c[3], 0);
        filas.emplace_back(c[0], c);
    }
    // The rows of one kind travel together, kinds in the order they first appear.
    std::vector<std::string> tipos;
    // Records each kind once, by first appearance. With rows GR, PV, GR, the list is GR, PV and
    // the sorted rows are GR, GR, PV, each kind keeping its file order.
    for (const auto& f : filas)
        if (std::find(tipos.begin(), tipos.end(), f.first) == tipos.end()) tipos.push_back(f.first);
    std::stable_sort(filas.begin(), filas.end(), [&](const auto& a, const auto& b) {
        return std::find(tipos.begin(), tipos.end(), a.first) < std::find(tipos.begin(), tipos.end(), b.first);
    });
    auto t = nuevaTabla("SERIES", {{"tipo", tipo::kTexto, 2}, {"clave", tipo::kTexto, 50}, {"serie", tipo::kTexto, 3},
                                   {"id", tipo::kEntero, 0}});
    for (const auto& f : filas) agregaFila(*t, f.second);
    return t;
}

std::unique_ptr<TablaMemoria> leeArbol(std::istream& entrada) {
    auto t = nuevaTabla("REPLICACION", {{"id", tipo::kEntero, 0}, {"envia", tipo::kTexto, 1}, {"recibe", tipo::kTexto, 1}});
    for (const auto& [linea, texto] : entradas(entrada)) {
        const auto c = campos(linea, texto, 3);
        // Ids of a tree start at 1, and the id is stored in its normalised integer form.
        agregaFila(*t, {std::to_string(entero(linea, c[0], 1)), siNo(linea, c[1]), siNo(linea, c[2])});
    }
    return t;
}

bool leeOpcionConfiguracion(const std::vector<std::string>& args, std::size_t& i,
                            std::optional<OrdenConfiguracion>& orden) {
    static const std::vector<std::pair<std::string, int>> kOpciones{
        {"--lee-config", 0},
        {"--envia-config", ConfiguracionSucursales::kAjustes},
        {"--envia-series", ConfiguracionSucursales::kSeries},
        {"--envia-replicacion", ConfiguracionSucursales::kArbol}};
    const auto it = std::find_if(kOpciones.begin(), kOpciones.end(), [&](const auto& o) { return o.first == args[i]; });
    if (it == kOpciones.end()) return false;
    // "--lee-config" takes only the branch id, and every queuing option also takes a file.
    const std::size_t valores = it->second ? 2 : 1;
    // With args {"--envia-series","4"} and i=0, 0+2>=2 throws instead of reading past the end.
    if (i + valores >= args.size()) throw std::invalid_argument("faltan valores de " + args[i]);
    long long sucursal = 0;
    // The id must fit a positive int, because it is narrowed to int on the next line.
    if (!esEntero(args[i + 1], sucursal) || sucursal <= 0 || sucursal > 2147483647)
        throw std::invalid_argument(args[i] + ": la sucursal debe ser un id mayor que cero");
    orden.emplace();
    orden->sucursal = static_cast<int>(sucursal);
    orden->tabla = it->second;
    // The file is stored only for queuing options, and a read leaves it empty.
    if (it->second) orden->archivo = args[i + 2];
    i += valores;
    return true;
}

int ejecutaOrdenConfiguracion(const AjustesServidor& ajustes, const OrdenConfiguracion& orden, Bitacora& log,
                              std::ostream& salida) {
    Trdata dm;
    try {
        conectaBaseServidor(ajustes, dm.fbDB);
        ConfiguracionSucursales almacen(dm.fbDB);
        // Table id 0, from "--lee-config", reads the report, and any other id queues.
        return orden.tabla == 0 ? lee(almacen, orden.sucursal, log, salida) : encola(almacen, ajustes, orden, log);
    } catch (const std::exception& e) {
        log.Log("<> " + std::string(e.what()));
        return 1;
    }
}

}  // namespace vx::servidor
