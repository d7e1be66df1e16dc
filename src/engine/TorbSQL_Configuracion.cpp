// The configuration the branch and head office exchange: the branch's
// settings (table 2000), document series (2001) and replication tree (2002).
#include <cstdlib>

#include "core/Texto.h"
#include "db/ConexionAdministrador.h"
#include "db/ConfigCliente.h"
#include "db/Proceso.h"
#include "engine/TorbSQL.h"
#include "engine/configuracion/ArbolReplicacion.h"
#include "engine/configuracion/SeriesDocumentos.h"
#include "engine/fusion/RecepcionConsolidacion.h"
#include "link/Transport.h"
#include "schema/captura/DisparadoresCaptura.h"

namespace vx {
namespace {

// The access password's setting: it never travels, in either direction.
constexpr const char* kAjusteContrasena = "Vexlor_password";

// Both sides are trimmed and put in capitals before comparing, so a name such as " vexlor_password
// " is still treated as the access password.
bool esContrasenaAcceso(const std::string& nombre) { return mayusculas(recorta(nombre)) == mayusculas(kAjusteContrasena); }

// The id of the folder "Vexlor"/"Config_Cliente".
const std::vector<std::string> kCarpetaCliente{"select registro_id", "from orb_registro",
                                               "where nombre='Config_Cliente'", "  and padre_id=",
                                               "    (select registro_id", "    from orb_registro",
                                               "    where nombre='Vexlor'", "      and padre_id=0)"};

// `cabeza`, the folder's look-up as a sub-select, then `cola`.
std::vector<std::string> conCarpeta(std::vector<std::string> cabeza, const std::vector<std::string>& cola) {
    // Appends the folder look-up after `cabeza`. With a three-line `cabeza`, the folder's first
    // line lands at index 3 and its last at index 10.
    cabeza.insert(cabeza.end(), kCarpetaCliente.begin(), kCarpetaCliente.end());
    // Opens the parenthesis on the folder's first line. This relies on `kCarpetaCliente` not being
    // empty, since the index is counted back from the end.
    cabeza[cabeza.size() - kCarpetaCliente.size()].insert(0, "(");
    // Closes the sub-select on its last line, giving "and padre_id=0))": one parenthesis from the
    // folder text and one added here.
    cabeza.back() += ")";
    cabeza.insert(cabeza.end(), cola.begin(), cola.end());
    return cabeza;
}

}  // namespace

// Sends every setting under the client folder except the access password, as rows of name and
// value.
void TorbSQL::enviaConfig(int) {
    Log("Enviando: la configuración.");
    TStart();
    auto q = creaQueryTemporal(true, "qEnviaConfig");
    // Compared in capitals: no spelling of the password's name travels.
    q->setSQL(conCarpeta({"select nombre, valor", "from orb_registro", "where padre_id ="},
                         {"  and upper(nombre)<>upper(:clave)"}));
    q->param("clave").setString(kAjusteContrasena);
    // The query is opened before it is handed to the link, which streams its rows.
    eTsp->OpenQuery(*q, true);
    eTsp->enviaQuery(q.get(), 0, 0, false);
}

// Returns 0 when the client folder does not exist yet, otherwise 1. In both cases table 2000 is
// acknowledged.
int TorbSQL::recibeConfig(int iSucursal, TablaMemoria& mCnf) {
    TStart();
    auto carpeta = creaQueryTemporal(false, "qCarpetaConfig");
    carpeta->setSQL(kCarpetaCliente);
    carpeta->exec();
    // A missing folder row gives 0, which the next check treats as "not configured".
    const int padre = carpeta->eof() ? 0 : carpeta->field(0u).asInt();
    carpeta->close();
    // The branch number may arrive negative; only its magnitude is used for the acknowledgement.
    const int sucursal = std::abs(iSucursal);
    if (padre <= 0) {
        Log("<> Parece que aun no se ha configurado la sucursal, entre a la configuración del Vexlor Cliente y guarde "
            "la configuración.");
        // Acknowledges even though nothing is applied, so the sender still gets an answer.
        eTsp->enviaMax(sucursal, 2000, 0, 1);
        return 0;
    }
    auto actualiza = creaQueryTemporal(false, "qActualizaConfig");
    actualiza->setSQL({"UPDATE orb_registro", "set valor=:v", "where nombre=:nom and padre_id=:pad_id"});
    auto inserta = creaQueryTemporal(false, "qInsertaConfig");
    inserta->setSQL({"UPDATE or INSERT INTO orb_registro", "(nombre, tipo, padre_id, valor)",
                     "VALUES (:nom, :tp, :pad_id, :val)", "MATCHING (padre_id, nombre)"});
    bool traiaContrasena = false;
    // A table with fewer than two columns makes the loop run zero times. The commit,
    // acknowledgement and return value of 1 still follow.
    for (mCnf.primero(); mCnf.numCampos() >= 2 && !mCnf.eof(); mCnf.siguiente()) {
        const std::string nombre = recorta(mCnf.campo(0u).asString());
        const std::string valor = mCnf.campo(1u).asString();
        // The password is noted for the log before the row is skipped, so the branch never
        // overwrites it.
        if (esContrasenaAcceso(nombre)) traiaContrasena = true;
        if (nombre.empty() || esContrasenaAcceso(nombre)) continue;
        actualiza->param("v").setString(valor);
        actualiza->param("nom").setString(nombre);
        actualiza->param("pad_id").setInt(padre);
        actualiza->exec();
        // An existing setting is updated in place. Only when no row matched is the upsert run,
        // with type "V".
        if (actualiza->rowsAffected() > 0) continue;
        inserta->param("nom").setString(nombre);
        inserta->param("tp").setString("V");
        inserta->param("pad_id").setInt(padre);
        inserta->param("val").setString(valor);
        inserta->exec();
    }
    // All settings are committed as one transaction after the loop.
    TCommit();
    if (traiaContrasena)
        Log("  <> La configuración recibida traía la contraseña de acceso al servidor; no se aplicó.");
    Log("  Se guardó la nueva configuración.");
    Log("");
    eTsp->enviaMax(sucursal, 2000, 0, 1);
    return 1;
}

int TorbSQL::recibeSeries(int iSucursal, TablaMemoria& mSeries) {
    Log("Recibiendo: Series de documentos");
    // Reads or writes the requisition folio setting. With no value it passes an empty string and a
    // true flag; with a value it passes a copy and false. It returns `v` after the call either
    // way.
    const auto requisiciones = [this](std::string* valor) {
        std::string v = valor ? *valor : std::string();
        Registro("", "Inventarios", "Traspasos", "FolioCons de requerimientos", v, valor == nullptr);
        return v;
    };
    try {
        TStart();
        // GuardaSeries gets the update transaction, a reader and a writer for that folio, and the
        // log.
        configuracion::GuardaSeries(mSeries, {tranUpd(), [&] { return requisiciones(nullptr); },
                                              [&](std::string folio) { requisiciones(&folio); }, fThisLog});
        TCommit();
        // The acknowledgement is sent only after the commit. On an exception the work is rolled
        // back and table 2001 is not acknowledged, yet the method still returns 1.
        eTsp->enviaMax(iSucursal, 2001, 0, 1);
    } catch (const std::exception& e) {
        TRollback();
        Log(std::string("<> Ocurrió un error al guardar las series: ") + e.what());
    }
    return 1;
}

int TorbSQL::RecibeConsolida(int iSucursal, TablaMemoria& datos) {
    RecepcionConsolidacion(*this, iSucursal).recibe(datos);
    // Returns -2 when the connection dropped during the consolidation, 1 otherwise.
    return fConectado ? 1 : -2;
}

int TorbSQL::recibeReplicacion(int iSucursal, TablaMemoria& mRR) {
    Log("Recibiendo: Replicación.");
    const std::string texto = eTsp->leeString();
    auto prm = eTsp->leeListaParams();
    // The password is deciphered only for the "rpl" request.
    const Secreto password = texto == "rpl" ? descifraPassword(prm) : Secreto();
    // Every received parameter is wiped from memory before the early return, so they are cleared
    // on both paths.
    for (auto& p : prm) borraMemoria(p);
    if (texto != "rpl") return 1;
    fb::Database admin;
    std::string error;
    // Falls back to the company path when the current database has no file name.
    const std::string ruta = fbDB.fileName.empty() ? rutaEmpresa() : fbDB.fileName;
    if (!conectaAdministrador(admin, ruta, ConfigCliente().usuarioAdministrador, password, error)) {
        Log("<> La contraseña del SYSDBA es incorrecta.");
        if (!error.empty()) Log("  " + error);
        // A failed administrator connection answers "nosys" and leaves the tree untouched.
        eTsp->enviaStr("nosys");
        return 1;
    }
    // The suffix is "" or "_s", chosen by the program, never received.
    const auto cambios = configuracion::aplicaArbol(admin, mRR, ConfigCliente().sufijoReplica);
    for (const auto& linea : configuracion::reporteArbol(cambios)) Log(linea);
    // Table 2002 is acknowledged only after the tree has been applied and reported.
    eTsp->enviaMax(iSucursal, 2002, 0, 1);
    return 1;
}

// Returns an open query over the replicated tables that have a capture trigger, with the send and
// receive columns for the configured suffix. The caller takes ownership.
std::unique_ptr<fb::Statement> TorbSQL::arbolReplicacion() {
    const std::string sufijo = ConfigCliente().sufijoReplica;
    TStart();
    auto q = creaQueryTemporal(true, "qArbol");
    // `distinct` folds a table with several capture triggers into one row.
    q->setSQL({"select distinct s.id, s.envia" + sufijo + ", s.recibe" + sufijo, "from rdb$triggers t",
              "  join orb_sync_tablas s on s.nombre=t.rdb$relation_name",
              "where " + esquema::condicionCaptura("t.rdb$trigger_name"), "  and grupo is not null"});
    eTsp->OpenQuery(*q, true);
    return q;
}

}  // namespace vx
