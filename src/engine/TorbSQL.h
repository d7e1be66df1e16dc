#pragma once
// TorbSQL: the replication engine of one connection. It holds the company
// connection, the transport of the link, the standing statements and every
// statement it creates (freed with it). Its methods are divided by concern
// into several source files.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "core/Secreto.h"
#include "db/ListaUQ.h"
#include "db/fb/Conexion.h"
#include "db/fb/Sentencia.h"
#include "engine/documentos/CreditosCC.h"
#include "engine/extraccion/CotaMarcas.h"
#include "engine/extraccion/VigiaMarcas.h"
#include "engine/metadatos/AliasTablas.h"
#include "engine/metadatos/CacheIds.h"
#include "engine/metadatos/Metadatos.h"

namespace vx {

class ArbolRegistro;
class TablaMemoria;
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
    // Head office only: the branch it serves. Changes that came from that
    // branch are never sent back to it.
    std::optional<int> fOrigenExcluido;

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
    // The password older installs kept in the settings tree ("Vexlor"/"Config_Cliente").
    Secreto LeeContrasenaServidor();
    // The key this branch presents to the server, from the settings file; a
    // password still in the settings tree is moved there first and emptied
    // in the database. Empty (with a log line) when there is none or it cannot be read.
    Secreto ClaveAcceso();
    // The same from the settings file alone, for when the database is not usable.
    static Secreto ClaveAccesoArchivo(Bitacora* log);

    // ---- metadata, read from the system tables the first time a table is
    // asked and kept for the engine's life (fixed corrections on top)
    static const std::string sql_FL, sql_FK, sql_UQ, sql_PK;
    // Primary-key columns, in key order.
    std::vector<std::string> get_PK(const std::string& tabla);
    // Unique-key columns, in key order (the first unique index by name that
    // backs no constraint, unless the table has a fixed key); may be empty.
    std::vector<std::string> get_UQ(const std::string& tabla);
    // Replicated columns in column order; with `noIDs` without the "_ID" ones.
    std::vector<std::string> get_FF(const std::string& tabla, bool noIDs = false);
    // References (declared, fixed and added), ordered by referring column.
    std::vector<Referencia> get_FK(const std::string& tabla);
    // Every column with its position and type code.
    std::vector<TipoCampo> tiposCampos(const std::string& tabla);
    // The get_FF columns as one comma text, each after `prefijo`.
    std::string ListaCampos(const std::string& tabla, const std::string& prefijo, bool noIDs);
    std::string getAlias(const std::string& tabla, bool reusar);
    // The table's catalogue id (0 when not in ORB_SYNC_TABLAS), by `ID` when
    // above 0, else by name, with its two per-branch flags.
    int get_es_tabla_parcial(int ID, bool& es_parcial, bool& nuevos_auto, const std::string& tabla);
    // True when the table or view exists (the optional tables may be views);
    // positive answers are remembered for the process, per database.
    bool ExisteTabla(const std::string& nombre);
    bool ExisteCampo(const std::string& tabla, const std::string& campo);
    // The next value of the table's private sequence "GEN_ORB_" + tabla (with
    // `Suma` 0 the next value without taking it); the sequence is created
    // when it does not exist. `tabla` must be a plain identifier.
    std::int64_t GetNextID(const std::string& tabla, int Suma);
    // A table named from outside (the server, received rows): found only when
    // it is in ORB_SYNC_TABLAS (with `id` above 0, under that id) and exists
    // as a base table; its name then comes from the system tables.
    std::optional<TablaCatalogo> TablaReplicada(const std::string& nombre, int id = 0);

    // ---- caches, filled lazily; the apply uses them too
    std::map<std::string, std::vector<std::string>> mPK, mUQ, mFF;
    std::map<std::string, std::vector<Referencia>> mFK;
    std::map<std::string, std::vector<TipoCampo>> mTipos;
    AliasTablas mAlias;
    std::map<std::string, SqlGuardado> mUQ_sql;
    CacheIds mFKdato;
    std::map<int, SucursalAlmacen> mSuc;
    TListaUQ listaUQ, listaRDet;

    // ---- branches and warehouses
    // Comma text of the branch ids this database serves: this installation's
    // branch first, then the others of ORB_SYNC_SUCURSALES (every active one
    // with a warehouse when `todosAlm`, else the local and principal ones).
    // Filled once per engine.
    std::string SucursalesLocales(bool todosAlm);
    // Fills mSuc (branch to warehouse) when it is empty.
    void AlmacenesXsucursal();
    // The default warehouse's id (known once per engine).
    int AlmacenPredeterminado();

    // ---- the change queue's marks
    // Marks are given at commit inside the committing transaction, so a lower
    // mark can become visible after a higher one. Only marks up to the
    // watermark are listed and sent: the generator's value bounded by the
    // commits still numbering their rows, as their registry shows them
    // (MarcaCompromisos). A database without the registry falls back to the
    // generator's value read at least `vigiaMarcas.intervalo()` earlier (the
    // "segundos_marca_segura" setting), safe as long as no commit takes
    // longer than that.
    VigiaMarcas vigiaMarcas;
    // The most queued changes one answer to "ENVIA" carries ("ZZ" tells the
    // peer there are more); the client's setting unless the owner sets it.
    int maximoCatalogos;
    // Reads a new watermark and keeps it for the extraction statements. The
    // fallback may wait for the interval, with "PING" to the server meanwhile.
    std::int64_t MarcaSegura();
    // The tables with changes the server has not acknowledged up to the
    // watermark, or flagged for a complete resend, in group and table order
    // (an open statement).
    fb::Statement& ListaTablasReplica(int iSuc);
    // Head office's list for the branch `iSuc`: its catalogue tables only,
    // and every table the branch never received flagged for a complete copy
    // (the initial load).
    fb::Statement& ListaTablasSucursal(int iSuc);
    // The acknowledged mark of a table for a branch, 0 when none.
    int getMaxTabla(int iSuc, int iTabla);
    // Stores (or, for "-1", ends a complete resend of) the mark the server
    // acknowledged: branch id, table id, mark, row count. Values that are not
    // whole numbers, and a mark above every mark sent for the table on this
    // connection (`cotaMarcas`), are refused with a log line.
    void MarcaMax(const std::vector<std::string>& Prm);
    // The marks sent on this connection: the rows of EnviaCatalogo and
    // EnviaExistencias, and the lists whose rows `anotaLista` records.
    CotaMarcas cotaMarcas;
    // Records the mark of each row of a table list as it is sent (for enviaQuery).
    std::function<void(fb::Statement&)> anotaLista();
    // Records the mark (first column) of each row of table `tabla` as it is sent.
    std::function<void(fb::Statement&)> anotaFilas(std::int64_t tabla);
    // The repair command: forgets the stored marks of branch `iSuc` for one
    // table (its id or name in ORB_SYNC_TABLAS) or, with `tabla` empty, all,
    // logging each mark removed; the next passes send those tables' queued
    // changes again (head office: a complete copy of a catalogue table).
    // Returns how many it removed, -1 when the table is unknown.
    int reiniciaMarcas(int iSuc, const std::string& tabla);

    // ---- statements that send a table's rows with references by name
    // The queued changes of table `iTabla` above the stored mark and up to
    // the watermark, in mark order (`Limite` > 0: at most that many rows).
    std::string getSQL(int iSucursal, int iTabla, const std::string& tabla, int Limite);
    // The conditions on the queue (alias xx) of a family's send: above the
    // branch's acknowledged mark of `iTabla`, up to the watermark, and none
    // of the excluded origin's changes. Each line starts with "  and".
    std::string condicionesCola(int iSucursal, int iTabla);
    // All rows (`valor` "@@"), the rows with given unique-key values (any
    // other `valor`; one positional parameter per key value) or the row with
    // primary key `ID` (when above 0; parameter ":id").
    std::string getSQL(const std::string& tabla, const std::string& valor, int ID, int iSucursal);
    // The lookup of a table's primary key by its unique-key values, with the
    // count of values each key column contributes (its parameters in order);
    // empty when the table has no primary key.
    std::string getSQLLlave(const std::string& tabla, std::vector<int>& valoresPorColumna);
    // Detail rows for the document senders.
    std::string getSQLdirecto(const std::string& tabla, const std::string& where, const std::string& omitirTabla,
                              const std::string& OmitirCampo);
    // Document master rows; the master's alias comes back in `alias`.
    std::string getSQLdoc(const std::string& tabla, const std::string& join, const std::string& where,
                          std::string& alias);
    // Answers the server's "ENVIA" for a catalogue table (ids 0 to 990):
    // table id, table name, then "1" for a complete copy, or for id 0 the
    // unique-key values. Tables outside the replication catalogue are refused:
    // false, nothing sent.
    bool EnviaCatalogo(int iSucursal, const std::vector<std::string>& Prm);
    // Answers the server's "ENVIA" 1004: the queued stock totals above the
    // branch's acknowledged mark and up to the pass's watermark, in mark
    // order, at most `maximoExistencias` of them.
    void EnviaExistencias(int iSucursal);

    // ---- incoming rows (TorbSQL_Aplicacion.cpp, TorbSQL_Llaves.cpp)
    // Applies received rows: each row's local counterpart is found by its
    // unique key, every name is turned back into a local id, and the row is
    // written, deleted or skipped. With `enviarMax` the apply owns its
    // transactions and reports the highest mark whose row was committed.
    // Result: -2 when the session must end, else the last row's outcome
    // (its local key, 1 after a deletion, 0 ignored, -1 nothing done).
    int guardaDatos(int iTabla, const std::string& tabla, TablaMemoria& DD, const std::string& Indent,
                    int iSucursal, bool enviarMax, int docID = -1, TablaMemoria* mMaster = nullptr,
                    const std::string& fMaster = "-", int Limite = 0);
    // A catalogue table (or stock totals, 1004) received whole from the peer:
    // refused unless it is in the replication catalogue, else applied with
    // progress and marks reported. -2 when the session must end.
    int aplicaCatalogo(int iSucursal, int iTabla, const std::string& nombre, TablaMemoria& DD);
    // Stores the serial-unit breakdown of applied document lines: `mDis` the
    // breakdown rows (sender's line id, serial article's name, serial key,
    // units, TIPO), `mDet` the applied lines with their local ID. Serial
    // units the branch lacks are requested. Returns true.
    bool GuardaDiscretos(TablaMemoria& mDis, TablaMemoria& mDet, const std::string& naturaleza,
                         const std::string& tabla, const std::string& campoid, const std::string& campodetid,
                         int iSucursal);
    std::vector<std::string> dato;  // key value lines of the lookup in progress
    int totalIns = 0;               // rows applied since the connection was opened
    int iAlm = 0;                   // the branch's warehouse when warehouses are not replicated
    std::string fLocalMasterFF = "-";  // master key column of the document being applied ("-": none)
    int fLocalDocID = -2;  // local id of the document master being applied (-2: none)
    std::chrono::milliseconds intervaloAvance{3000};  // progress to the server at least this often
    int filasPorConexion = 30000;                     // rows before the connection is recycled
    int filasPorLote = 64;  // received rows written per round trip where a table allows it (1: one at a time)

    // The lookup of a table's local primary key by its unique-key values,
    // prepared once and registered in listaUQ (none when the table has no
    // key). Its parameters take, in order, the values a row carries for its
    // key: plain values and the names of referenced rows.
    fb::Statement* consultaLlave(const std::string& tabla);
    // How many of those values each unique-key column contributes.
    const std::vector<int>& valoresPorColumnaLlave(const std::string& tabla);
    // The local id of the `tabla` row whose key values are DD's columns from
    // `columna` on: -2 when the first is null, -1 when not found, below -2
    // when the lookup failed (the link is then marked lost). Fills `dato`.
    int buscaReferencia(const std::string& tabla, TablaMemoria& DD, std::size_t columna);
    // The key value lines ("dato") of the local row `id` of `tabla`: the
    // values its key lookup takes, in order. Empty when the row is missing.
    std::vector<std::string> lineasLlaveDe(const std::string& tabla, int id);
    // Runs a lookup with its parameters set: the first column, -1 when no row.
    // A key the database does not keep unique may match several rows: the
    // first in the lookup's order is taken and the ambiguity of `tabla` is
    // logged once per engine.
    int ejecutaConsultaLlave(fb::Statement& q, const std::string& tabla = {});
    // The transaction the apply writes in: the update transaction, or the
    // one of a missing-row request in progress.
    fb::Transaction& transaccionAplicacion();
    // A statement of the apply on its transaction, prepared once per text
    // (soloSignos: only "?" are its parameters).
    fb::Statement& sentenciaAplicacion(const std::string& sql, bool soloSignos = false);
    // Logs once per table that its key matched several rows (lines of `dato`).
    void avisaLlaveAmbigua(const std::string& tabla);

    // ---- missing rows (TorbSQL_Solicitudes.cpp)
    // Asks the server for the `tabla` row with the key values of `dato` and
    // applies it in a transaction of its own; `pkID` gets its local id (0 or
    // negative when none). With `qIns` its parameter `paramIdx` takes the id
    // (NULL when none). Rows of document tables are never requested, and a
    // row already being requested is not requested again.
    void SolicitaDatos(int& pkID, std::size_t paramIdx, int iSucursal, const std::string& tabla,
                       const std::string& Indent, fb::Statement* qIns);
    int SolicitaArticulos(int iSucursal);
    int SolicitaClientes(int iSucursal);
    // Answers the server's "ARTICULO" and "CLIENTE" (the encoded name): the
    // row, then its dependent tables.
    void enviaArticulo(int iSucursal, const std::string& Articulo);
    void enviaCliente(int iSucursal, const std::string& Cliente);
    // Sets Q's text to S with the branch's price factors applied; the branch
    // and its zone are Q's parameters SUC and ZON, set here.
    void SQLPreciosArticulos(fb::Statement& Q, const std::string& S, int iSucursal);

    // ---- configuration exchanged with head office (TorbSQL_Configuracion.cpp)
    // Sends the settings of "Vexlor"/"Config_Cliente" (name, value) as one
    // dataset; the access password never leaves the branch.
    void enviaConfig(int iSucursal);
    // Stores received settings (rows of name and value) in
    // "Vexlor"/"Config_Cliente" and acknowledges table 2000 to branch
    // |iSucursal|. The access password is never set from outside (a row
    // carrying it is left out, and the log says so). The settings record is
    // reloaded by its owner between passes, not here. 1, or 0 when the branch
    // was never configured (nothing stored).
    int recibeConfig(int iSucursal, TablaMemoria& mCnf);
    // Writes received document series (kind, key, series, id) into the ERP's
    // folio tables and acknowledges table 2001; an error is logged and
    // rolled back (no acknowledgement). Returns 1.
    // Consolidation requests (2003): duplicate articles merged, one group per
    // transaction, each row's mark reported when it is done.
    int RecibeConsolida(int iSucursal, TablaMemoria& datos);
    int recibeSeries(int iSucursal, TablaMemoria& mSeries);
    // Applies a received replication tree (table id, send and receive flags)
    // as the database administrator, whose password follows from the server
    // ("rpl" and its parameter block); a refused password is answered
    // "nosys". Acknowledges table 2002. Returns 1.
    int recibeReplicacion(int iSucursal, TablaMemoria& mRR);
    // The replication tree this branch reports: id and its two flags of
    // every table with capture triggers (an open statement).
    std::unique_ptr<fb::Statement> arbolReplicacion();
    // ---- whole documents (engine/documentos; TorbSQL_Documentos.cpp)
    // Sends the pending point-of-sale changes (`ID` < 1) or the one ticket
    // `ID`, and registers its detail queries in listaRDet for "DOCDET2".
    void EnviaPV(int iSucursal, int ID);
    // Applies received point-of-sale master rows ticket by ticket, each one
    // transaction; with `registraMax` the mark of each committed ticket is
    // reported ("MAX" 1005). The walk stops at the first ticket that fails.
    void RecibePV(int iSucursal, TablaMemoria& mPV, bool registraMax);
    // Receivables (1015): the pending changes (`ID` < 1) or the one
    // document `ID`; `Prm` the server's request parameters, when any.
    void EnviaCC(int iSucursal, int ID, const std::vector<std::string>* Prm = nullptr);
    // Applies received receivables document by document; false when the
    // walk stopped on a failure or the link dropped.
    bool RecibeCC(int iSucursal, TablaMemoria& mCC, bool registraMax);
    // Queues again every live credit that pays each of the charges `lstID`
    // (the server's "CUADRA_CxC"); ids that are not whole numbers are refused.
    void CuadrarCxC(const std::vector<std::string>& lstID);
    // The balance of every charge and of every credit that pays nothing alive.
    std::unique_ptr<TablaMemoria> SaldosCC();
    // The same for sales documents (family 1014).
    void EnviaVE(int iSucursal, int ID);
    void RecibeVE(int iSucursal, TablaMemoria& mVE, bool registraMax);
    // Purchases (1009) and payables (1011), the same way.
    void EnviaCM(int iSucursal, int ID);
    void RecibeCM(int iSucursal, TablaMemoria& mCM, bool registraMax);
    void EnviaCP(int iSucursal, int ID);
    void RecibeCP(int iSucursal, TablaMemoria& mCP, bool registraMax);
    // Receivables deposits (1018) and cash-register movements (1020): sent
    // and received like point of sale, identified by account or register and
    // their exact creation time. A deposit holding a receivable missing here
    // is skipped with its mark reported.
    void EnviaDepositos(int iSucursal, int ID);
    void RecibeDepositos(int iSucursal, TablaMemoria& mDep, bool registraMax);
    void EnviaMovtosCajas(int iSucursal, int ID);
    void RecibeMovtosCajas(int iSucursal, TablaMemoria& mMov, bool registraMax);
    // Mix-and-match offers (1026), by name, with their lines.
    void EnviaOFERTAS_MM(int iSucursal, int ID);
    void RecibeOFERTAS_MM(int iSucursal, TablaMemoria& mOf, bool registraMax);
    // Transfer documents (1027): by folio, the source document by its module,
    // kind or concept and folio.
    void EnviaTR(int iSucursal);
    void RecibeTR(int iSucursal, TablaMemoria& mTR, bool registraMax);
    // Any document family of the registry (engine/documentos/RegistroFamilias):
    // its pending changes or one document sent, or received master rows
    // applied. False when `familia` is not a document family.
    // `Prm`: the request's parameters, when the request named one document.
    bool EnviaDocumentos(int familia, int iSucursal, int ID, const std::vector<std::string>* Prm = nullptr);
    bool RecibeDocumentos(int familia, int iSucursal, TablaMemoria& maestros, bool registraMax);
    // Answers "DOCDET2": "<go>", name and rows of each registered detail
    // query (of `lst`, or listaRDet) whose name occurs in `Tablas` (all when
    // empty), then "<fin>".
    void EnviaRDetalle(int ID, const std::string& folio, const std::string& Tablas, const TListaUQ* lst = nullptr);
    // The same from the request's parameters (document id, folio, list): an
    // id that is not a whole number is refused with a log line and answered
    // with "<fin>" alone.
    void EnviaRDetalle(const std::vector<std::string>& Prm);
    // Inventory documents (1012) and physical counts (1013): the same shape
    // as EnviaPV / RecibePV. A count received marked to be applied here
    // ("R") gets its adjustment documents made here, once.
    void EnviaIN(int iSucursal, int ID);
    void RecibeIN(int iSucursal, TablaMemoria& mIN, bool registraMax);
    void EnviaIN_fis(int iSucursal, int ID);
    void RecibeIN_fis(int iSucursal, TablaMemoria& mIN, bool registraMax);
    // Answers "TINV_CTO": the entry, then the exit costs of the count `ID`
    // (two datasets). From the request's parameters, an id that is not a
    // whole number is refused with a log line and two empty datasets.
    void EnviaCostosTomaInv(int ID);
    void EnviaCostosTomaInv(const std::vector<std::string>& Prm);
    // The document id a request's first parameter names; none (logged)
    // when it is not a whole number.
    std::optional<int> idSolicitado(const std::vector<std::string>& Prm);
    // A point-of-sale kind's display name and its inventory concept code.
    static std::string NombrePV(const std::string& Tipo, std::string& idIN);
    // The local ticket of that kind and folio: its id (-1 when absent),
    // whether it is cancelled and its creation time (day number).
    int ID_doctoPV(const std::string& Tipo, const std::string& folio, bool& Cancelado, double& FechaC);
    // The local sales document of that kind and folio: its id (-1 when
    // absent), its status ("C" cancelled, "T" certified, else "N") and its
    // creation time.
    int ID_doctoVE(const std::string& Tipo, const std::string& folio, std::string& Estatus, double& FechaC);
    // ---- transfers between branches (engine/traspasos; TorbSQL_Traspasos.cpp)
    // "ENVIA" 1001: the queued transfers of the branches this database
    // serves (head office: of branch `iSucursal`), detail queries registered.
    void EnviaTraspasos(int iSucursal);
    // "TRSP": one transfer's lines, breakdown and requisition links.
    void EnviaDetTraspaso(int ID);
    // An outgoing pending transfer becomes sent.
    void MarcaTraspaso(int ID);
    // Stores received transfers, each one committed and then acknowledged ("TRMAX").
    void RecibeTraspasos(int iSucursal, TablaMemoria& mTP);
    // "ENVIA" 1007 and its receive.
    void EnviaAclaraciones(int iSucursal);
    void RecibeAclaraciones(int iSucursal, TablaMemoria& mAcl);
    // Requisitions (1017) and their clarifications (1019), the same way;
    // a requisition is acknowledged with "REQMAX".
    void EnviaReq(int iSucursal);
    void MarcaReq(int ID);
    void RecibeReq(int iSucursal, TablaMemoria& mReq);
    void EnviaReqAclaraciones(int iSucursal);
    void RecibeReqAclaraciones(int iSucursal, TablaMemoria& mAcl);
    std::atomic<bool> sinError{true};  // no step of the document being received failed
    int idDepositoCC = 0;  // deposit that held a receivables document removed for a replacement
    int iConcepto = 0;     // the concept of the last receivables document looked up
    // How long a document's apply step may run before the document fails
    // (the apply is then cancelled on the server).
    std::chrono::milliseconds limiteAplicacion{240000};
    // While the apply step runs, progress and "PING" at least this often.
    std::chrono::milliseconds latidoAplicacion{2000};
    // Rows whose write or deletion the database refused (a document with
    // one is not committed).
    int filasRechazadas = 0;
    // Credits saved by EliminaCC for ReInsertaImpDocCC.
    std::vector<CreditoCC> mImpCC;
    // Import rows (document "+" paid document) written for the receivables
    // document being received; ReInsertaImpDocCC does not write them again.
    std::set<std::string> listaCCIds;
    // Sender's ids of receivables documents already asked for.
    std::set<std::int64_t> solicitadosCC;
    // Documents being requested (family id ":" sender's id), never asked twice at once.
    std::set<std::string> documentosSolicitados;
    // The statements behind listaRDet (the detail queries of the last send).
    std::vector<std::unique_ptr<fb::Statement>> consultasRDet;

    void Ping();
    // Reports the text to the server ("ERROR") and logs it.
    void ErrorLog(const std::string& texto);
    void Log(const std::string& texto);
    void DebugQuery(fb::Statement& q, const std::string& nota);
    // Handler of every engine statement's execution errors.
    void DoQueryExecError(fb::Statement& q, const fb::Error& e);

private:
    bool marcaAdmitida(std::int64_t tabla, std::int64_t marca);
    std::optional<int> idTablaReplica(const std::string& tabla);
    std::unique_ptr<fb::Statement> nuevaSentencia(bool view, const std::string& nombre, fb::Database* conn);
    // The watermark the pass's list was made with (read now when none yet).
    std::int64_t marcaDeLaPasada();
    // The time-based watermark of connections without the monitoring view.
    std::int64_t marcaPorIntervalo();
    fb::Statement& listaTablas(int iSuc, bool oficina);
    void marcaCargaInicial(int iSuc, std::int64_t segura);
    std::vector<std::unique_ptr<fb::Statement>> ListaQ;
    int consNQ_ = 0;
    std::unique_ptr<ArbolRegistro> registro_;
    std::vector<int> fSucursalesLocales;
    fb::Statement* qListaTablas_ = nullptr;
    std::optional<std::int64_t> fMarcaSegura;
    std::optional<int> fAlmacenPredet;
    std::string fNombreAlmacenPredet;
    // ---- apply
    friend class AmbitoSolicitud;
    fb::Transaction* fTranAplica_ = nullptr;
    std::map<std::string, fb::Statement*> fSentenciasAplica_;
    std::map<std::string, std::vector<int>> fValoresLlave_;
    std::set<std::string> fLlavesAmbiguas_;  // tables whose ambiguous keys were logged
    std::set<std::string> fSolicitando_;  // (table, key values) of the requests in progress
    // The apply statements on transaction `de` move to `a` (before `de` goes).
    void reasignaTransaccion(fb::Transaction& de, fb::Transaction& a);
    using Dependientes = std::vector<std::pair<std::string, std::unique_ptr<fb::Statement>>>;
    void enviaConDependientes(int iSucursal, const std::string& tabla, const std::string& etiqueta,
                              const std::string& codificado,
                              const std::function<void(int, Dependientes&)>& dependientes);
    void enviaDependientes(int id, const Dependientes& tablas);
    // The price statement of a requested article for the branch.
    void preciosArticulo(fb::Statement& q, int iSucursal);
};

}  // namespace vx
