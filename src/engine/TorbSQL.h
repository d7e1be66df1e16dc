#pragma once
// TorbSQL: the replication engine of one connection. It holds the company
// connection, the transport of the link, the standing statements and every
// statement it creates (freed with it). Its methods are divided by concern
// into several source files.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "core/Secreto.h"
#include "db/fb/Conexion.h"
#include "db/fb/Sentencia.h"

namespace vx {

class ArbolRegistro;
class SocketTcp;
class TTransport;

class TorbSQL {
public:
    // `db` must have its read and update transactions (a Trdata's fbDB has).
    TorbSQL(fb::Database& db, SocketTcp* socket, fb::Database* config, TTransport* transporte);
    virtual ~TorbSQL();
    TorbSQL(const TorbSQL&) = delete;
    TorbSQL& operator=(const TorbSQL&) = delete;

    // Opens `db` as the replication user (ISO8859_1, the ERP role); the same
    // database as the company path when asked or when it has no file name.
    static bool Conectar(fb::Database& db, std::string& msg, bool mismaDB, bool info);
    static std::string LeeVersion();

    // ---- connection and link
    fb::Database& fbDB;
    fb::Database* fbConfig;
    TTransport* eTsp;
    SocketTcp* fSocket;
    std::atomic<bool> fConectado{true};
    Bitacora* fThisLog = nullptr;

    // ---- statements
    // A new statement named `nombre` + running number, on the read (view) or
    // update transaction of `conn` (the company connection by default). The
    // engine keeps and frees it.
    fb::Statement& creaQuery(bool view, const std::string& nombre, fb::Database* conn = nullptr);
    // The same, owned by the caller.
    std::unique_ptr<fb::Statement> creaQueryTemporal(bool view, const std::string& nombre,
                                                     fb::Database* conn = nullptr);
    int consNQ() const { return consNQ_; }

    fb::Statement *qUpd1, *qUpd2, *qUpd3, *qUpd4, *qUpd5, *qUpd6, *qUpd7, *qDel, *qCatU1, *qCatU2, *qReg, *qRegUpd,
        *qUpdate, *qAplica;
    fb::Statement* qDet[20];
    fb::Statement* qCat[6];  // qCat1 .. qCat6

    // ---- transactions of the company connection
    void TStart();
    void TCommit();
    void TRollback();
    fb::Transaction& tranView() const;
    fb::Transaction& tranUpd() const;

    // The origin of the changes this connection makes, stored by the capture
    // triggers with every change they queue.
    void setOrigen(int origen);

    // ---- settings tree, on the engine's own transaction: reading a missing
    // folder or key creates it; writes are committed. Returns the node's id.
    int Registro(const std::string& usuario, const std::string& sistema, const std::string& ventana,
                 const std::string& dato, std::string& valor, bool lectura);
    // The password this branch presents to the server ("Vexlor"/"Config_Cliente").
    Secreto LeeContrasenaServidor();

    void Ping();
    // Reports the text to the server ("ERROR") and logs it.
    void ErrorLog(const std::string& texto);
    void Log(const std::string& texto);
    void DebugQuery(fb::Statement& q, const std::string& nota);
    // Handler of every engine statement's execution errors.
    void DoQueryExecError(fb::Statement& q, const fb::Error& e);

private:
    std::unique_ptr<fb::Statement> nuevaSentencia(bool view, const std::string& nombre, fb::Database* conn);
    std::vector<std::unique_ptr<fb::Statement>> ListaQ;
    int consNQ_ = 0;
    std::unique_ptr<ArbolRegistro> registro_;
};

}  // namespace vx
