// vexlor-erp: creates stand-in ERP company and configuration databases and
// demo data, and checks company databases for the objects replication uses.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "LineaComandos.h"
#include "core/Secreto.h"
#include "core/Texto.h"
#include "db/fb/Conexion.h"
#include "db/fb/Sentencia.h"
#include "erp/Demo.h"
#include "erp/Esquema.h"
#include "erp/ObjetosNombrados.h"

namespace vx::erp {
namespace {

// Returns the variable's value, or an empty string when it is unset, so callers only need to test
// empty().
std::string variable(const char* nombre) {
    const char* v = std::getenv(nombre);
    return v ? v : "";
}

// With no --password-archivo, the password comes from ISC_PASSWORD and must not be empty.
// Otherwise it is the first line of the file, trimmed. Every failure throws ErrorUso, so main
// reports it with exit code 2 and the usage hint.
Secreto password(const Orden& o) {
    if (o.archivoPassword.empty()) {
        Secreto p(variable("ISC_PASSWORD"));
        if (p.vacio()) throw ErrorUso("Falta la contraseña: defina ISC_PASSWORD o use --password-archivo");
        return p;
    }
    std::ifstream archivo(o.archivoPassword);
    std::string linea;
    if (!archivo || !std::getline(archivo, linea))
        throw ErrorUso("No fue posible leer la contraseña de " + o.archivoPassword);
    Secreto p(recorta(linea));
    borraMemoria(linea);
    return p;
}

// An administrator connection to the order's database, not yet attached.
void preparaConexion(const Orden& o, fb::Database& db) {
    // The user is chosen in this order: --usuario, then ISC_USER, then SYSDBA.
    const std::string usuario = !o.usuario.empty() ? o.usuario : !variable("ISC_USER").empty() ? variable("ISC_USER")
                                                                                                : "SYSDBA";
    // The password is read before any field of db is set, so a missing password throws before the
    // Database holds anything.
    const Secreto clave = password(o);
    db.fileName = cadenaConexion(o);
    // The ISO8859_1 connection charset matches the charset that creaArchivo gives new files.
    db.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + usuario, "password=" + clave.valor()});
}

// Stand-in databases are for tests and demos: created without synchronous
// writes, which makes creating them several times faster.
void creaArchivo(fb::Database& db) {
    // A copy of the current parameters is kept so that force_write=0 applies only to the create
    // call.
    auto parametros = db.parametros();
    const auto normales = parametros;
    parametros.push_back("force_write=0");
    db.fijaParametros(std::move(parametros));
    db.crea("ISO8859_1");
    // Restoring the normal parameters matters because creaEmpresa opens a second attachment from
    // db.parametros(). Without this, that attachment would carry force_write=0 too.
    db.fijaParametros(normales);
}

// Progress on the error output: a line for each step that starts and when it ends.
Avance avanceEnConsola() {
    // ultima lives inside the returned callable, so the stage name prints once when the stage
    // changes, and the count prints when hechas reaches total. For example, the calls
    // ("Artículos", 500, 1200), ("Artículos", 1000, 1200) and ("Artículos", 1200, 1200) print
    // "Artículos..." once and then "Artículos: 1200".
    return [ultima = std::string()](const std::string& etapa, std::size_t hechas, std::size_t total) mutable {
        if (etapa != ultima) std::cerr << "  " << etapa << "...\n";
        ultima = etapa;
        if (hechas == total) std::cerr << "  " << etapa << ": " << hechas << "\n";
    };
}

void demo(fb::Database& db, const Orden& o) {
    const auto inicio = std::chrono::steady_clock::now();
    // This needs o.articulos to hold a value; the company case calls demo only when it does.
    const auto resumen = generaDemo(db, {.semilla = o.semilla, .articulos = *o.articulos, .avance = avanceEnConsola()});
    const std::chrono::duration<double> segundos = std::chrono::steady_clock::now() - inicio;
    char tiempo[32];
    // The time is formatted to one decimal, so 12.34 seconds prints as "12.3".
    std::snprintf(tiempo, sizeof tiempo, "%.1f", segundos.count());
    std::cout << "Datos de demostración: " << resumen.total() << " filas en " << tiempo << " s\n";
}

// One statement in its own transaction; the rows it returns, tab-separated.
void sentencia(fb::Database& db, const std::string& sql) {
    fb::Transaction t(db, {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement q(t, "qSql");
    q.setSQL(sql);
    q.exec();
    // A statement with no output columns, such as an update or DDL, has zero columns. The loop
    // then never reads rows, and the statement is just closed and committed.
    const std::size_t columnas = q.columns().size();
    for (; columnas > 0 && !q.eof(); q.next()) {
        for (unsigned c = 0; c < columnas; ++c)
            std::cout << (c ? "\t" : "") << (q.field(c).isNull() ? "" : q.field(c).asString());
        std::cout << "\n";
    }
    q.close();
    t.commit();
}

// The return value is the process exit code. Help needs no database, so it returns before a
// password or connection is needed. The create actions make a new file, while Demo, Verificar and
// Sql attach to an existing one.
int ejecuta(const Orden& o) {
    if (o.accion == Accion::Ayuda) {
        std::cout << textoAyuda();
        return 0;
    }
    fb::Database db;
    preparaConexion(o, db);
    switch (o.accion) {
    case Accion::CrearEmpresa:
        creaArchivo(db);
        creaEmpresa(db, {.semilla = o.semilla, .avance = avanceEnConsola()});
        std::cout << "Empresa creada: " << db.fileName << "\n";
        if (o.articulos) demo(db, o);
        return 0;
    case Accion::CrearConfig:
        creaArchivo(db);
        creaConfiguracion(db, o.empresas);
        std::cout << "Configuración creada con " << o.empresas.size() << " empresas: " << db.fileName << "\n";
        return 0;
    case Accion::Demo:
        db.connect();
        demo(db, o);
        return 0;
    case Accion::Verificar: {
        db.connect();
        const auto faltan = objetosFaltantes(db);
        for (const auto& f : faltan) std::cout << "Falta: " << f.descripcion() << "\n";
        // When nothing is missing, the count shown is the size of the whole named list; otherwise
        // it is the number missing. Verificar exits with 1 in that second case.
        std::cout << (faltan.empty() ? "Tiene los " : "Le faltan ")
                  << (faltan.empty() ? objetosNombrados().size() : faltan.size())
                  << " objetos del ERP que usa la replicación.\n";
        return faltan.empty() ? 0 : 1;
    }
    case Accion::Sql:
        db.connect();
        sentencia(db, o.sentencia);
        return 0;
    // This is never reached, because help returned earlier; it is listed so the switch names every
    // Accion.
    case Accion::Ayuda:
        break;
    }
    return 0;
}

}  // namespace
}  // namespace vx::erp

int main(int argc, char** argv) {
    using namespace vx::erp;
    try {
        // argv[0], the program name, is left out of the arguments.
        const Orden orden = leeOrden(std::vector<std::string>(argv + 1, argv + argc));
        return ejecuta(orden);
    } catch (const ErrorUso& e) {
        std::cerr << "vexlor-erp: " << e.what() << "\nUse vexlor-erp --help para ver el uso.\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "vexlor-erp: " << e.what() << "\n";
        return 1;
    }
}
