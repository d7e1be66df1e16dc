#pragma once
// What the apply does when the database refuses a row's write: the outcome
// of the row, whether the dataset stops, what is logged and what the server
// is told. Errors are told apart by their codes; a trigger exception by the
// exception's name.
#include <string>
#include <vector>

#include "db/fb/Error.h"

namespace vx {

struct DecisionError {
    int resultado = -2;            // the row's outcome (-2 ends the dataset)
    bool ignorada = false;         // deliberately skipped: its mark counts as handled
    bool detiene = false;          // the dataset stops after this row
    bool reportaAvance = false;    // send the progress so far first
    bool reportaServidor = false;  // the text also goes to the server ("ERROR")
    bool conSentencia = false;     // log the statement with its parameters
    std::string texto;             // lines to log (CR LF between them)
};

struct ContextoError {
    int id = 0;                            // table id
    std::string tabla;
    std::vector<std::string> valoresLlave;  // readable key values
    int resultadoPrevio = -1;              // the row's outcome before the write
    bool omitirSaldosCxC = false, omitirSaldosCxP = false;
};

// Document master ids and detail ids: a duplicate there is fatal.
bool esIdDocumento(int id);
// A refusal that may pass when tried again: a lock held by another user or
// a connection that went down. Any other refusal of a row is final.
bool esTransitorio(const fb::Error& e);

DecisionError decideErrorEscritura(const fb::Error& e, const ContextoError& c);

}  // namespace vx
