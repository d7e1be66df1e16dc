#pragma once
// The send pattern shared by the document families: the family's master
// rows (its pending changes, or one document by id) and its detail queries
// registered in listaRDet, which answer the server's "DOCDET2"
// (enviaRDetalle) document by document.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class TorbSQL;
class TListaUQ;

// A detail query of a family: its sub-table name on the wire and its text,
// whose every parameter takes the master's id.
struct ConsultaDetalle {
    std::string nombre;
    std::string sql;
};

struct EnvioFamilia {
    int idTabla = 0;
    std::string tablaMaestra;    // DOCTOS_PV ...
    std::string llaveMaestra;    // its key column
    std::string tituloEnvio;     // logged when every pending document goes
    std::string estatusEnvio;    // status line
    // One document's kind and folio by its id (parameter ID).
    std::vector<std::string> consultaIdentidad;
    // The display name of a kind (for the log line of one document).
    std::function<std::string(const std::string& tipo)> nombreTipo;
    std::vector<ConsultaDetalle> detalles;
    // Pending rows per send (0: all of them); none: the engine's maximoCatalogos.
    std::optional<int> limite;
    // The pending changes' statement, for a family the engine's own (the
    // queue joined to its master table) does not describe; none: the engine's.
    std::function<std::string(TorbSQL& m, int iSucursal, int limite)> consultaPendientes;
};

// Registers a family's detail queries in listaRDet, for "DOCDET2".
void registraDetalles(TorbSQL& m, const std::vector<ConsultaDetalle>& detalles);

// Sends the family's pending changes (`ID` < 1) or the one document `ID`
// (with the documents `acompanantes`, ids of this database), after
// registering its detail queries.
void enviaFamilia(TorbSQL& m, const EnvioFamilia& f, int iSucursal, int ID, const std::vector<int>& acompanantes = {});

// The answer to "DOCDET2" (see TorbSQL::EnviaRDetalle).
void enviaRDetalle(TorbSQL& m, int ID, const std::string& folio, const std::string& tablas, const TListaUQ* lst);

}  // namespace vx
