/*
 * Implements the shared engine-test harness. The constructor connects `dm` to the test company as
 * administrator and builds an engine on it; `nuevoMotor` and `conectaComo` replace that engine,
 * always dropping the old one before the connection changes. The statement helpers each open a
 * write transaction of their own on `empresa.db()` and commit it, so what they see and write is
 * committed data independent of the engine's transactions. `encola`, `acusa` and `catalogo` set up
 * the replication state: queued changes numbered by `gen_vx_sync_orden`, acknowledged marks and
 * catalogue rows.
 */
#include "engine/MotorPrueba.h"

#include "db/Proceso.h"
#include "support/Consultas.h"
#include "support/ServidorPruebas.h"

namespace vx::pruebas {
namespace {

template <typename T>
void asigna(fb::Parametro& p, const std::optional<T>& v) {
    // An empty optional is written as null; an int value is set as an integer, and anything else
    // as text.
    if (!v) return p.clear();
    if constexpr (std::is_same_v<T, int>) p.setInt(*v);
    else p.setString(*v);
}

}  // namespace

std::vector<Fila> leeTodas(fb::Statement& q) {
    std::vector<Fila> r;
    // A statement the caller has already opened is read from where it stands.
    if (!q.open()) q.exec();
    for (; !q.eof(); q.next()) {
        Fila f;
        for (unsigned i = 0; i < q.fieldCount(); ++i)
            if (!q.field(i).isNull()) f[q.column(i).nombre] = q.field(i).asString();
        r.push_back(std::move(f));
    }
    return r;
}

std::vector<int> marcasDe(const std::vector<Fila>& filas) {
    std::vector<int> r;
    // `at` throws when a row lacks VEXLOR_ORDEN, whether because the column is missing or because
    // its value was null.
    for (const auto& f : filas) r.push_back(std::stoi(f.at("VEXLOR_ORDEN")));
    return r;
}

MotorPrueba::MotorPrueba(NivelEmpresa nivel, std::uint32_t semilla) : empresa(nivel, semilla) {
    dm.fbDB.fileName = empresa.ruta();
    dm.fbDB.fijaParametros(ServidorPruebas::actual().parametrosAdministrador());
    dm.fbDB.connect();
    nuevoMotor();
}

MotorPrueba::~MotorPrueba() {
    // The engine is released before the connection it uses is closed.
    sql.reset();
    dm.fbDB.disconnect();
}

void MotorPrueba::nuevoMotor() {
    // The old engine is destroyed before its replacement is built on the same connection.
    sql.reset();
    sql = std::make_unique<TorbSQL>(dm.fbDB, nullptr, nullptr, nullptr);
    sql->fThisLog = &log;
    // A zero interval is passed to `VigiaMarcas` for the test engines.
    sql->vigiaMarcas = VigiaMarcas(std::chrono::milliseconds(0));
}

void MotorPrueba::conectaComo(const std::string& usuario, const std::string& password) {
    // The same order as in the destructor: engine first, then the connection, which then
    // reconnects with the new user's parameters.
    sql.reset();
    dm.fbDB.disconnect();
    dm.fbDB.fijaParametros(
        {"lc_ctype=ISO8859_1", "user_name=" + usuario, "password=" + password, std::string("sql_role_name=") + kRolErp});
    dm.fbDB.connect();
    nuevoMotor();
}

void MotorPrueba::ejecuta(const std::string& texto) {
    pruebas::ejecuta(empresa.db(), texto);
    // The engine's next read sees it (its read transaction is a snapshot).
    if (sql->tranView().active()) sql->tranView().commit();
}

std::vector<Fila> MotorPrueba::filas(const std::string& texto, const std::vector<std::string>& parametros) {
    return filas(texto, [&](fb::Statement& q) {
        // The parameters are filled by position, each as a string; for example, {"5"} sets the
        // first parameter to the text "5".
        for (std::size_t i = 0; i < parametros.size(); ++i) q.param(i).setString(parametros[i]);
    });
}

std::vector<Fila> MotorPrueba::filas(const std::string& texto, const std::function<void(fb::Statement&)>& prepara) {
    fb::Transaction t(empresa.db(), kEscritura);
    fb::Statement q(t);
    q.setSQL(texto);
    prepara(q);
    // The transaction is committed after reading, even for a plain select.
    auto r = leeTodas(q);
    t.commit();
    return r;
}

std::vector<std::string> MotorPrueba::columnas(const std::string& texto) {
    fb::Transaction t(empresa.db(), kEscritura);
    fb::Statement q(t);
    q.setSQL(texto);
    // Column names come from preparing the statement; it is not executed.
    q.prepare();
    std::vector<std::string> r;
    for (const auto& c : q.columns()) r.push_back(c.nombre);
    return r;
}

std::int64_t MotorPrueba::entero(const std::string& texto) {
    fb::Transaction t(empresa.db(), kEscritura);
    fb::Statement q(t);
    q.setSQL(texto);
    q.exec();
    // A statement with no row gives 0.
    const std::int64_t v = q.eof() ? 0 : q.field(0u).asInt64();
    q.close();
    t.commit();
    return v;
}

int MotorPrueba::articulo(const std::string& nombre, const std::string& linea) {
    // The row is inserted with id -1, and the value returned is the id the database actually
    // stored.
    return static_cast<int>(entero("insert into articulos (articulo_id, nombre, linea_articulo_id, estatus) values (-1, '" +
                                   nombre + "', " + linea + ", 'A') returning articulo_id"));
}

int MotorPrueba::cliente(const std::string& nombre) {
    return static_cast<int>(
        entero("insert into clientes (cliente_id, nombre) values (-1, '" + nombre + "') returning cliente_id"));
}

int MotorPrueba::encola(int tabla, int id, char tipo, const Captura& c) {
    fb::Transaction t(empresa.db(), kEscritura);
    fb::Statement q(t);
    q.setSQL(std::vector<std::string>{
        "insert into orb_sync_id (tabla_id, id, id2, d_nombre1, d_nombre2, d_id1, d_id2, d_tipo, orb_origen, "
        "vexlor_orden)",
        "values (:t, :id, :id2, :n1, :n2, :d1, :d2, :tipo, :origen, gen_id(gen_vx_sync_orden, 1)) "
        "returning vexlor_orden"});
    q.param("t").setInt(tabla);
    q.param("id").setInt(id);
    asigna(q.param("id2"), c.id2);
    asigna(q.param("n1"), c.nombre1);
    asigna(q.param("n2"), c.nombre2);
    asigna(q.param("d1"), c.dId1);
    asigna(q.param("d2"), c.dId2);
    q.param("tipo").setString(std::string(1, tipo));
    asigna(q.param("origen"), c.origen);
    q.exec();
    // The mark is the value of `gen_vx_sync_orden` taken by this very insert.
    const int marca = q.field(0u).asInt();
    q.close();
    t.commit();
    return marca;
}

void MotorPrueba::acusa(int tabla, int marca) {
    // The rows these tests extract go out without the transport: what the
    // peer acknowledges was sent.
    sql->cotaMarcas.anota(tabla, marca);
    // The parameters are branch, table and mark, the same shape that `Matriz::maximos` reads.
    sql->MarcaMax({std::to_string(kSucursalPrueba), std::to_string(tabla), std::to_string(marca)});
}

void MotorPrueba::catalogo(int id, const std::string& nombre, const std::string& grupo, int ordenGrupo, int orden,
                           const std::string& tipoSucursal, const std::string& nuevos) {
    fb::Transaction t(empresa.db(), kEscritura);
    fb::Statement g(t);
    // The group row is written first and in the same transaction, and a second call with the same
    // name updates it.
    g.setSQL("update or insert into orb_sync_grupos (nombre, tipo, orden) values (:n, 'C', :o)");
    g.param("n").setString(grupo);
    g.param("o").setInt(ordenGrupo);
    g.exec();
    fb::Statement q(t);
    q.setSQL(std::vector<std::string>{
        "update or insert into orb_sync_tablas (id, nombre, grupo, orden, tipo, envia, recibe, tipo_sync_suc, "
        "tipo_sync_nuevos)",
        "values (:id, :nombre, :grupo, :orden, 'C', 'S', 'S', :suc, :nuevos)"});
    q.param("id").setInt(id);
    q.param("nombre").setString(nombre);
    q.param("grupo").setString(grupo);
    q.param("orden").setInt(orden);
    // An empty text stores null, not an empty string.
    if (tipoSucursal.empty()) q.param("suc").clear();
    else q.param("suc").setString(tipoSucursal);
    if (nuevos.empty()) q.param("nuevos").clear();
    else q.param("nuevos").setString(nuevos);
    q.exec();
    t.commit();
}

}  // namespace vx::pruebas
