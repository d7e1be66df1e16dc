#pragma once
// What a document family gives the shared receive skeleton
// (RecepcionDocumentos): its tables, texts, identity lookup, replace step,
// detail save and apply step. The skeleton does the walk, the change kinds,
// the cancelled-local and no-replace rules, the commit or rollback of each
// document, the marks and the log lines.
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TablaMemoria;
class TRTabla;
class RecepcionDocumentos;

// The texts of a family.
struct TextosFamilia {
    std::string estatusRecepcion;  // status line while receiving ("Recibiendo Punto de Venta")
    std::string lineaRecepcion;    // first line of the status while a document is received
    std::string prefijoError;      // of the line an escaping error writes ("pvE:")
};

// A receive table of the family: its name on the wire and its tag (2: the
// local id of each applied row is kept in an "ID" column).
struct SubTablaRecibida {
    std::string nombre;
    int tag = 0;
};

// One incoming document as the skeleton and the family see it.
struct DocumentoRecibido {
    TablaMemoria* maestro = nullptr;  // positioned on the document's row
    std::string cambio;               // D_TIPO: U, E, X or D
    std::string tipo;                 // kind or concept (D_NOMBRE1 when the row's own is empty)
    std::string folio;                // folio (D_NOMBRE2 when the row's own is empty)
    std::string nombre;               // display name for the log
    std::int64_t idRemoto = 0;        // the sender's id of the document (0: none)
    std::int64_t marca = 0;           // the sender's queue mark of the row
    bool canceladoEntrante = false;
    int idLocal = -1;                 // -1 when the document is not here
    int idIdentificado = -1;          // the local copy as identified, before any replacement
    bool canceladoLocal = false;
    double creacionLocal = 0;         // day number of the local copy's creation
    // Set by a family step that leaves the document as it was on purpose
    // (a refusal already logged): nothing of it stays, its mark is reported.
    bool omitido = false;
    // Set by the family (in identifica or antesDelMaestro) when it settled
    // the row itself: nothing more is done, the document's transaction is
    // committed and its mark reported, so the row is not sent again.
    bool resuelto = false;
    // Set by the skeleton once the document is committed.
    bool confirmado = false;
};

class FamiliaDocumentos {
public:
    virtual ~FamiliaDocumentos() = default;

    virtual int idTabla() const = 0;               // the family's id on the wire and in marks
    virtual std::string tablaMaestra() const = 0;  // DOCTOS_PV ...
    virtual std::string llaveMaestra() const = 0;  // DOCTO_PV_ID ...
    virtual const TextosFamilia& textos() const = 0;
    virtual std::vector<SubTablaRecibida> subtablas() const = 0;

    // Once per receive, before the walk (company preferences, statements).
    virtual void prepara(RecepcionDocumentos& r) = 0;
    // Fills kind, folio, name, incoming cancellation and the local copy's
    // id, cancellation and creation time from the master row.
    virtual void identifica(RecepcionDocumentos& r, DocumentoRecibido& d) = 0;
    // `D`: removes the local copy; false when it must stay (the reason
    // logged: the document is skipped, its mark reported).
    virtual bool elimina(RecepcionDocumentos& r, DocumentoRecibido& d) = 0;
    // Before anything of a `U`, `E`, `X` or `D` is applied: true when the
    // local copy must stay as it is (the reason logged).
    virtual bool conservaCopia(RecepcionDocumentos&, DocumentoRecibido&) { return false; }
    // Before the master row is applied (`U`, `E`, `X`); may turn `E` into `U`
    // or set `omitido`.
    virtual void antesDelMaestro(RecepcionDocumentos& r, DocumentoRecibido& d) = 0;
    // `E`/`X`: what the family stores besides the master row.
    virtual void extrasEstatus(RecepcionDocumentos& r, DocumentoRecibido& d) = 0;
    // The detail request's list for `U` (empty: every sub-table).
    virtual std::string tablasDetalle(const DocumentoRecibido& d) const = 0;
    // `U`, detail received: makes room for the new copy; false keeps the
    // old detail (the master row stays as applied) unless `omitido` is set.
    virtual bool reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) = 0;
    // `U`: stores the detail, the links and runs the apply step.
    virtual void guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) = 0;
    // The summary of a committed document: its lines (by default the rows
    // of the DET receive table) and amount (by default the master's
    // IMPORTE_NETO).
    virtual std::size_t partidas(RecepcionDocumentos& r);
    virtual double importe(const DocumentoRecibido& d);
    // After the document is committed and no longer in progress: what it
    // asks the sender for in transactions of their own.
    virtual void trasConfirmar(RecepcionDocumentos&, DocumentoRecibido&) {}
};

}  // namespace vx
