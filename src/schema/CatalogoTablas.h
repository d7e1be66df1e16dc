#pragma once
// The table ids of replication, shared by client and server: every replicated
// table, document family and pseudo-table by its number, with what the
// installer seeds into ORB_SYNC_TABLAS and the name the log shows for it.
// Needs no database.
#include <optional>
#include <span>
#include <string_view>

namespace vx::esquema {

// Catalogue tables (1 to 990) travel row by row; document families travel as
// whole documents; the rest (stock totals, payment lines, configuration
// pseudo-tables) have receivers of their own.
enum class ClaseTabla { Catalogo, Documento, Especial };
inline constexpr int kUltimoIdCatalogo = 990;

struct TablaReplicada {
    int id;
    std::string_view nombre;       // ERP table, document family or pseudo-table
    std::string_view grupo;        // "" (null): never offered in the replication tree
    std::string_view grupo2;       // sub-group caption, "" for null
    std::optional<int> orden;      // order within the group
    std::string_view descripcion;  // caption in the replication tree
    char mostrar;                  // 'S', 'N' or '\0' for null
    char tipo;                     // 'C' row by row, 'D' document family, '\0' for null
    std::string_view nombreVisible = {};  // how the log names it when not by its name
    bool sembrada = true;          // has a row in ORB_SYNC_TABLAS
};

struct GrupoReplicacion {
    std::string_view nombre;
    int orden;
};

// Every known id, in ascending order.
std::span<const TablaReplicada> tablasReplicadas();
// The groups of ORB_SYNC_GRUPOS.
std::span<const GrupoReplicacion> gruposReplicacion();

// The entry of an id, or nullptr when the id is unknown.
const TablaReplicada* buscaTabla(int id);
// Ids up to 990 are catalogue tables; above 10000, detail tables of documents.
ClaseTabla claseTabla(int id);
// Catalogue tables whose rows belong to documents (details, taxes, amounts,
// free data and links of the document families, and the monthly balances the
// ERP posts when it applies them): they travel only with their documents,
// never as catalogue rows. A copied balance would be posted again when its
// documents arrive, and the others' references resolve by kind and folio,
// so a copy on its own would land on the receiver's own documents that
// happen to share a folio.
bool perteneceADocumento(int id);
// Those ids, in ascending order.
std::span<const int> tablasDeDocumentos();
// The name the log shows: the display name, else the table's name ("" when unknown).
std::string_view nombreVisible(int id);

}  // namespace vx::esquema
