#pragma once
// What the receivables steps use to ask the sender for a document they
// need (a charge a credit pays, an advance's document): the sender's id and
// the text of the log line; true when the document came.
#include <cstdint>
#include <functional>
#include <string>

namespace vx {

class TorbSQL;
class TablaMemoria;
class RecepcionDocumentos;
struct DocumentoRecibido;

using SolicitaCC = std::function<bool(std::int64_t idRemoto, const std::string& descripcion)>;

}  // namespace vx
