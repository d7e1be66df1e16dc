/*
 * Builds the replication engine over a company connection and the small helpers around it:
 * transactions, session origin, logging and error reports. The constructor makes the standing
 * statements through creaQuery, so the engine owns them in ListaQ and frees them with itself.
 * Every statement comes from nuevaSentencia, which numbers its name, chooses the read or update
 * transaction and routes execution errors to DoQueryExecError, which writes a debug report.
 */
#include "engine/TorbSQL.h"

#include "core/ArchivoDepuracion.h"
#include "core/Version.h"
#include "db/ConfigCliente.h"
#include "db/Registro.h"
#include "db/ReporteSentencia.h"
#include "db/Trdata.h"
#include "link/Transport.h"

namespace vx {

TorbSQL::TorbSQL(fb::Database& db, SocketTcp* socket, fb::Database* config, TTransport* transporte)
    : fbDB(db),
      fbConfig(config),
      eTsp(transporte),
      fSocket(socket),
      vigiaMarcas(std::chrono::seconds(ConfigCliente().segundosMarcaSegura)),
      maximoCatalogos(ConfigCliente().maximoCatalogos) {
    // nuevaSentencia, tranView and tranUpd dereference these transactions, so a connection without
    // them is refused before any statement is made.
    if (!db.transaccionLectura || !db.transaccionActualizacion)
        throw std::invalid_argument("la conexión del motor necesita sus transacciones de lectura y actualización");
    fb::Statement** actualizacion[] = {&qUpd1, &qUpd2, &qUpd3, &qUpd4, &qUpd5, &qUpd6, &qUpd7};
    // The names get the running number from nuevaSentencia: on a new engine the first becomes
    // "sUpd1_1", the seventh "sUpd7_7".
    for (int i = 0; i < 7; ++i) *actualizacion[i] = &creaQuery(false, "sUpd" + std::to_string(i + 1) + "_");
    qDel = &creaQuery(false, "qDel");
    for (int i = 0; i < 20; ++i) qDet[i] = &creaQuery(true, "qD" + std::to_string(i) + "_");
    for (int i = 0; i < 6; ++i) qCat[i] = &creaQuery(true, "qCt" + std::to_string(i + 1) + "_");
    // Shares the "qCt1_" prefix with qCat[0] but runs on the update transaction; the running
    // number keeps the two names apart.
    qCatU1 = &creaQuery(false, "qCt1_");
    qCatU2 = &creaQuery(false, "qCt2_");
    qReg = &creaQuery(false, "qReg");
    qRegUpd = &creaQuery(false, "qRegUpd");
    qUpdate = &creaQuery(false, "qUpdate");
    qAplica = &creaQuery(false, "qAplica");
}

TorbSQL::~TorbSQL() {
    registro_.reset();
    ListaQ.clear();
}

bool TorbSQL::Conectar(fb::Database& db, std::string& msg, bool mismaDB, bool info) {
    return ConectaReplica(db, msg, mismaDB, info);
}

std::string TorbSQL::LeeVersion() { return kVersionPrograma; }

std::unique_ptr<fb::Statement> TorbSQL::nuevaSentencia(bool view, const std::string& nombre, fb::Database* conn) {
    fb::Database& db = conn ? *conn : fbDB;
    fb::Transaction* t = view ? db.transaccionLectura : db.transaccionActualizacion;
    if (!t) throw std::invalid_argument("la conexión no tiene la transacción pedida");
    fb::OpcionesSentencia o;
    o.iniciaTransaccion = true;
    o.recortaTexto = true;
    o.revisaParametros = true;
    // The counter is raised before use, so numbering starts at 1 and no two statements of one
    // engine share a name.
    auto q = std::make_unique<fb::Statement>(*t, nombre + std::to_string(++consNQ_), o);
    // The handler holds this engine, so a statement, including one from creaQueryTemporal, must
    // not be executed after the engine is gone.
    q->alFallar = [this](fb::Statement& s, const fb::Error& e) { DoQueryExecError(s, e); };
    return q;
}

fb::Statement& TorbSQL::creaQuery(bool view, const std::string& nombre, fb::Database* conn) {
    // ListaQ holds pointers, so the returned reference stays valid when the vector grows.
    ListaQ.push_back(nuevaSentencia(view, nombre, conn));
    return *ListaQ.back();
}

std::unique_ptr<fb::Statement> TorbSQL::creaQueryTemporal(bool view, const std::string& nombre,
                                                          fb::Database* conn) {
    return nuevaSentencia(view, nombre, conn);
}

fb::Transaction& TorbSQL::tranView() const { return *fbDB.transaccionLectura; }
fb::Transaction& TorbSQL::tranUpd() const { return *fbDB.transaccionActualizacion; }

void TorbSQL::TStart() {
    tranView().asegura();
    tranUpd().asegura();
}

void TorbSQL::TCommit() {
    // Only the update transaction is committed; the read transaction is left as it is, and nothing
    // happens when no update is active.
    if (tranUpd().active()) tranUpd().commit();
}

void TorbSQL::TRollback() {
    if (tranUpd().active()) tranUpd().rollback();
}

void TorbSQL::setOrigen(int origen) {
    // The value goes into a session context variable, so it holds for the rest of the connection,
    // not just this transaction; the text is set again on every call.
    qUpd1->setSQL("select rdb$set_context('USER_SESSION', 'orb_origen', :origen) from rdb$database");
    qUpd1->param("origen").setInt(origen);
    qUpd1->exec();
    qUpd1->close();
}

void TorbSQL::Ping() {
    if (eTsp) eTsp->enviaStr("PING");
}

void TorbSQL::ErrorLog(const std::string& texto) {
    // Without a transport the text is only logged.
    if (eTsp) eTsp->enviaError(texto);
    Log(texto);
}

void TorbSQL::Log(const std::string& texto) { registra(fThisLog, texto); }

void TorbSQL::DebugQuery(fb::Statement& q, const std::string& nota) {
    agregaReporteDepuracion(reporteSentenciaMotor(q, nota));
}

void TorbSQL::DoQueryExecError(fb::Statement& q, const fb::Error& e) { DebugQuery(q, e.what()); }

}  // namespace vx
