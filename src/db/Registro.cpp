/*
 * Walks the ORB_REGISTRO settings tree with three statements: busca finds a node by name under a
 * parent, and a write tries actualiza first and inserta only when no row changed. camino goes
 * folder by folder from root 0 through paso, each step's id becoming the next parent. RegistroEn
 * uses a walker on the caller's transaction; the interface thread uses one static walker that
 * instalaRegistroGlobal rebuilds and RegistroGlobal uses. RegistraCambio queues a row in
 * orb_sync_id.
 */
#include "db/Registro.h"

#include <mutex>
#include <stdexcept>

namespace vx {
namespace {

const std::vector<std::string> kBusca = {"SELECT registro_id,valor", "FROM orb_registro",
                                         "WHERE nombre = :nombre and padre_id = :padre"};
const std::vector<std::string> kActualiza = {"UPDATE orb_registro", "SET tipo = :tipo, valor = :valor",
                                             "WHERE nombre = :nombre and padre_id = :padre_id"};
const std::vector<std::string> kInserta = {"INSERT INTO orb_registro", "(nombre, tipo, padre_id, valor)",
                                           "VALUES (:nombre, :tipo, :padre_id, :valor)"};

}  // namespace

ArbolRegistro::ArbolRegistro(fb::Statement& busca, fb::Statement& actualiza, fb::Statement& inserta, Modo modo)
    : busca_(busca), actualiza_(actualiza), inserta_(inserta), t_(actualiza.transaction()), modo_(modo) {
    busca_.setSQL(kBusca);
    actualiza_.setSQL(kActualiza);
    inserta_.setSQL(kInserta);
}

int ArbolRegistro::busca(const std::string& nombre, int padre, std::string* valor) {
    busca_.param("nombre").setString(nombre);
    busca_.param("padre").setInt(padre);
    busca_.exec();
    // Id 0 means not found, which is also the root's parent id.
    const int id = busca_.eof() ? 0 : busca_.field(0u).asInt();
    if (valor) *valor = busca_.eof() ? std::string() : busca_.field(1u).asString();
    // Closing frees the cursor so the next look-up can run the statement again.
    busca_.close();
    return id;
}

void ArbolRegistro::escribe(const std::string& nombre, char tipo, int padre, const std::string& valor) {
    const std::string t(1, tipo);
    actualiza_.param("tipo").setString(t);
    // A folder row gets an empty value on update and NULL on insert.
    actualiza_.param("valor").setString(tipo == 'V' ? valor : std::string());
    actualiza_.param("nombre").setString(nombre);
    actualiza_.param("padre_id").setInt(padre);
    actualiza_.exec();
    // No row changed means no such node, so it is inserted; an existing node keeps its id.
    if (actualiza_.rowsAffected() > 0) return;
    inserta_.param("nombre").setString(nombre);
    inserta_.param("tipo").setString(t);
    inserta_.param("padre_id").setInt(padre);
    if (tipo == 'V') inserta_.param("valor").setString(valor);
    else inserta_.param("valor").clear();
    inserta_.exec();
}

void ArbolRegistro::confirma() {
    // In Global mode nothing is committed here; the caller commits.
    if (modo_ == Modo::Motor) t_.commit();
}

int ArbolRegistro::paso(const std::string& nombre, char tipo, int padre, std::string* valor, bool lectura) {
    t_.asegura();
    if (lectura) {
        const int id = busca(nombre, padre, valor);
        // A global read returns 0 for a missing node without creating it.
        if (id != 0 || modo_ == Modo::Global) return id;
        escribe(nombre, tipo, padre, std::string());  // the engine creates what it reads
        confirma();
        return busca(nombre, padre, valor);
    }
    escribe(nombre, tipo, padre, valor ? *valor : std::string());
    confirma();
    // The id is looked up again after writing, since neither write statement returns it.
    return busca(nombre, padre, nullptr);
}

int ArbolRegistro::camino(const RutaRegistro& ruta, std::string& valor, bool lectura) {
    // A read starts from empty, so a missing key reads as ''.
    if (lectura) valor.clear();
    int padre = 0;
    // Example: sistema 'Vexlor', ventana 'Config_Cliente', usuario empty: Vexlor is found under 0,
    // Config_Cliente under Vexlor's id, usuario is skipped, then dato is looked up under
    // Config_Cliente.
    for (const std::string* carpeta : {&ruta.sistema, &ruta.ventana, &ruta.usuario}) {
        if (carpeta->empty()) continue;
        padre = paso(*carpeta, 'F', padre, nullptr, lectura);
        // A missing folder holds nothing: reading on would look under the root.
        if (padre == 0) return 0;
    }
    return paso(ruta.dato, 'V', padre, &valor, lectura);
}

// arbol_ is declared after the three statements, so they already exist when it binds to them and
// sets their texts.
RegistroEn::RegistroEn(fb::Transaction& t)
    : busca_(t, "qRegistroEn"),
      actualiza_(t, "qRegistroEnUpd"),
      inserta_(t, "qRegistroEnIns"),
      arbol_(busca_, actualiza_, inserta_, ArbolRegistro::Modo::Global) {}

std::string RegistroEn::lee(const RutaRegistro& ruta) {
    std::string valor;
    arbol_.camino(ruta, valor, true);
    return valor;
}

void RegistroEn::escribe(const RutaRegistro& ruta, std::string valor) { arbol_.camino(ruta, valor, false); }

// ---- the user-interface thread's tree ----------------------------------------

namespace {

struct RegistroDeInterfaz {
    fb::Database* db = nullptr;
    std::unique_ptr<fb::Transaction> propia;  // when the connection has no update transaction
    std::unique_ptr<fb::Statement> busca, actualiza, inserta;
    std::unique_ptr<ArbolRegistro> arbol;
};

RegistroDeInterfaz& registroDeInterfaz() {
    // One static instance for the interface thread; it has no lock.
    static RegistroDeInterfaz r;
    return r;
}

}  // namespace

void instalaRegistroGlobal(fb::Database* db) {
    RegistroDeInterfaz& r = registroDeInterfaz();
    // The walker goes first because it refers to the statements, and they go before the private
    // transaction they run on.
    r.arbol.reset();
    r.busca.reset();
    r.actualiza.reset();
    r.inserta.reset();
    r.propia.reset();
    r.db = db;
    // A null db leaves the walker uninstalled, so RegistroGlobal keeps throwing.
    if (!db) return;
    fb::Transaction* t = db->transaccionActualizacion;
    // When the connection has no update transaction, a private write, nowait, read-committed
    // transaction is made and owned here.
    if (!t) {
        r.propia = std::make_unique<fb::Transaction>(
            *db, std::vector<std::string>{"write", "nowait", "read_committed", "rec_version"});
        t = r.propia.get();
    }
    r.busca = std::make_unique<fb::Statement>(*t, "qRegGlobal");
    r.actualiza = std::make_unique<fb::Statement>(*t, "qRegGlobalUpd");
    r.inserta = std::make_unique<fb::Statement>(*t, "qRegGlobalIns");
    r.arbol = std::make_unique<ArbolRegistro>(*r.busca, *r.actualiza, *r.inserta, ArbolRegistro::Modo::Global);
}

void RegistroGlobal(const std::string& usuario, const std::string& sistema, const std::string& ventana,
                    const std::string& dato, std::string& valor, bool lectura) {
    RegistroDeInterfaz& r = registroDeInterfaz();
    if (!r.arbol) throw std::logic_error("el registro global no está instalado");
    if (!r.db->connected() && !r.db->fileName.empty()) r.db->connect();
    // The braced order matches RutaRegistro's fields: usuario, sistema, ventana, dato.
    r.arbol->camino({usuario, sistema, ventana, dato}, valor, lectura);
}

void RegistraCambio(fb::Transaction& t, int tablaId, int id, const std::string& dTipo, int id2) {
    fb::Statement q(t, "qRegistraCambio");
    // Each call adds one new row; nothing is merged with earlier rows.
    q.setSQL("INSERT INTO orb_sync_id (tabla_id, id, id2, d_tipo) VALUES (:tabla_id, :id, :id2, :d_tipo)");
    q.param("tabla_id").setInt(tablaId);
    q.param("id").setInt(id);
    q.param("id2").setInt(id2);
    q.param("d_tipo").setString(dTipo);
    q.exec();
}

}  // namespace vx
