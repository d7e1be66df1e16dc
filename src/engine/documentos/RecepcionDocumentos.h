#pragma once
// The receive skeleton every document family runs on: the walk of the
// received master rows, each document one transaction (committed, with its
// mark reported, or rolled back and the walk stopped), the change kinds,
// the rule that a locally cancelled document is never changed and the
// no-replace rule for folios made at another branch. The family
// (FamiliaDocumentos) gives its tables and steps; the helpers below are
// what its steps use.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/fb/Sentencia.h"
#include "engine/documentos/AplicacionEnHilo.h"
#include "engine/documentos/FamiliaDocumentos.h"

namespace vx {

class TorbSQL;
class TablaMemoria;
class TRTabla;

class RecepcionDocumentos {
public:
    RecepcionDocumentos(TorbSQL& motor, FamiliaDocumentos& familia, int iSucursal, TablaMemoria& maestro,
                        bool registraMax);
    // Clears the family's receive tables; the document fields go back to none.
    ~RecepcionDocumentos();
    RecepcionDocumentos(const RecepcionDocumentos&) = delete;
    RecepcionDocumentos& operator=(const RecepcionDocumentos&) = delete;

    void ejecuta();

    // ---- for the family's steps
    TorbSQL& motor() { return m_; }
    int sucursal() const { return iSucursal_; }
    // The family's receive table of that name (none when it has no such table).
    TRTabla* tabla(const std::string& nombre);
    bool conFilas(const std::string& nombre);
    // The rows received in that table (0 when none).
    std::size_t filas(const std::string& nombre);
    // A statement on the document's transaction, prepared once per text.
    fb::Statement& sentencia(const std::vector<std::string>& lineas);
    // The master row as the local document `idLocal` (-1: a new one); the
    // local id it has afterwards. A failure clears sinError.
    int aplicaMaestro(const DocumentoRecibido& d, int idLocal);
    // Asks the sender for the document's detail ("DOCDET2") and receives it.
    void pideDetalle(const DocumentoRecibido& d, const std::string& tablas);
    // Applies a receive table, when it has rows and while no step failed:
    // its detail table id and ERP table; `campoMaestro` takes the local id
    // of the document, or with `maestro` (a receive table) the local id of
    // the parent row. A refused row clears sinError.
    void aplicaDetalle(const std::string& nombre, int idTabla, const std::string& tablaErp,
                       const std::string& campoMaestro, const std::string& maestro = {});
    // Asks the sender for a document of the family missing here (by the
    // sender's id) and receives it in a transaction of its own, leaving the
    // asking document's state and receive tables as they were. False when
    // the document did not come. `tipo`: the request's kind, for a family
    // whose sender answers some kinds with more than the one document.
    bool solicitaDocumento(std::int64_t idRemoto, const std::string& descripcion, const std::string& tipo = {});
    // Whether the sender's document `idRemoto` is being received or
    // requested right now (it brings what names it itself).
    bool enCurso(std::int64_t idRemoto) const;
    // Runs the apply step on a thread of its own with keep-alive; false
    // (sinError cleared) when it failed, ran out of time or the link fell.
    bool aplicaEnHilo(const std::string& textoAvance, const EsperaAplicacion& espera,
                      const std::function<void()>& aplica, const std::function<void(const std::exception&)>& alFallar);

private:
    // The rows a later row of the same batch repeats (the same document,
    // change and names, another queue mark): each change of a document or
    // of its detail queues a row, and every row carries the document as it
    // stands, so the last one applies them all and its mark covers theirs.
    std::vector<bool> repetidasDespues();
    bool documento();
    void vaciaTablas();
    bool procesa(DocumentoRecibido& d);
    // A document deliberately left as it was: undone, its mark reported so
    // the sender does not send it again every pass.
    bool omite(const DocumentoRecibido& d);
    // Commits the document (summary, mark) or rolls it back; false stops the walk.
    bool cierraDocumento(DocumentoRecibido& d, int rechazadas);
    void encolaParaSucursales(const DocumentoRecibido& d);
    void confirma();
    void revierte();
    void falloGeneral(const std::exception& e, int paso);
    std::string claveSolicitud(std::int64_t idRemoto) const;

    TorbSQL& m_;
    FamiliaDocumentos& f_;
    int iSucursal_;
    TablaMemoria& maestro_;
    bool registraMax_;
    std::vector<TRTabla*> tablas_;
    int paso_ = 10;
};

// A row of a balance ("SALDO" in the error, which names the ERP's balance
// procedure or table) held by another user: the error code of a lock
// conflict or deadlock, or its text in any case.
bool esBloqueoDeSaldo(const std::exception& e);

// An amount as the summaries show it ("#,##0.00").
std::string importeTexto(double v);
// The text of a master row's column, trimmed; empty when absent or null.
std::string textoCampo(TablaMemoria& t, const std::string& campo);

}  // namespace vx
