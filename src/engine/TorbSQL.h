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

    // ---- what the server's status and the announcement set (the worker)
    std::string SucursalesStr;  // comma text of the branches this database serves
    int iSucursalMsp = -1;      // the ERP's own id of this branch
    bool fUsarAlmacenes = true;
    bool fServerConcentra = false;
    bool doReqv2 = false, doTraspv2 = false;
    bool fOmitir_saldos_excedidos_CxC = false, fOmitir_saldos_excedidos_CxP = false;
    bool fRecalculaSalidasIn = false, fReplicarCobrosSinDepositar = false, fNoReemplazarDoctos = false;
    bool fnoReplicarCamposContables = false, fOmitirCC_CO = false;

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

    // ---- metadata
    // True when the table exists; positive answers are remembered for the
    // process, per database, so a table created later is seen at once.
    bool ExisteTabla(const std::string& nombre);
    bool ExisteCampo(const std::string& tabla, const std::string& campo);

    // ---- branches and marks
    // Comma text of the branch ids this database serves: this installation's
    // branch first, then the others of ORB_SYNC_SUCURSALES (every active one
    // with a warehouse when `todosAlm`, else the local and principal ones).
    // Filled once per engine.
    std::string SucursalesLocales(bool todosAlm);
    // The tables with changes the server has not acknowledged, or flagged for
    // a complete resend, in group and table order (an open statement).
    fb::Statement& ListaTablasReplica(int iSuc);
    // The acknowledged mark of a table for a branch, 0 when none.
    int getMaxTabla(int iSuc, int iTabla);
    // Stores (or, for "-1", ends a complete resend of) the mark the server
    // acknowledged: branch id, table id, mark, row count. Values that are not
    // whole numbers are refused with a log line.
    void MarcaMax(const std::vector<std::string>& Prm);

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
    std::vector<int> fSucursalesLocales;
    fb::Statement* qListaTablas_ = nullptr;
};

}  // namespace vx
