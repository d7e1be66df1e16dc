#pragma once
// The files attached to a document (ARCHIVOS_ADJUNTOS, by table name and
// element id): the query that sends them and their replacement at the
// receiver, inside the document's transaction.
#include <string>

namespace vx {

class TorbSQL;
class TablaMemoria;

// The attachments of a document of `tabla` (a fixed table name of the
// caller); its parameter takes the document's id.
std::string consultaAdjuntos(const std::string& tabla);

class ArchivosAdjuntos {
public:
    explicit ArchivosAdjuntos(TorbSQL& m) : m_(m) {}

    // Rows of (file name, size, date-time, contents) replace the document's
    // attachments: 0 when stored, -2 after an error (logged).
    int guardaArchAdjuntos(TablaMemoria& adjuntos, const std::string& tabla, int id);

private:
    TorbSQL& m_;
};

}  // namespace vx
