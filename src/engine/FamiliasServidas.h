#pragma once
// The tables this client serves: every catalogue table (ids 0 to
// esquema::kUltimoIdCatalogo; 0 is a request by key values) and the special
// families in kFamiliasServidas. Only these are offered in the send list and
// sent when the server asks; any other id gets an empty answer. A family
// joins the list when its sender and its apply are built. The document
// families (kFamiliasDocumentos) also travel from head office to the
// branches, document by document.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/Texto.h"
#include "schema/CatalogoTablas.h"

namespace vx {

inline constexpr int kIdPuntoDeVenta = 1005;
inline constexpr int kIdTraspasos = 1001;
inline constexpr int kIdAclaracionesTraspasos = 1007;
inline constexpr int kIdCompras = 1009;
inline constexpr int kIdCuentasPorPagar = 1011;
inline constexpr int kIdInventarios = 1012;
inline constexpr int kIdTomasInventario = 1013;
inline constexpr int kIdVentas = 1014;
inline constexpr int kIdCuentasPorCobrar = 1015;
inline constexpr int kIdRequerimientos = 1017;
inline constexpr int kIdDepositos = 1018;
inline constexpr int kIdAclaracionesRequerimientos = 1019;
inline constexpr int kIdMovimientosCaja = 1020;
inline constexpr int kIdPuntos = 1023;
inline constexpr int kIdTarjetas = 1024;
inline constexpr int kIdBeneficios = 1025;
inline constexpr int kIdOfertas = 1026;
inline constexpr int kIdTraslados = 1027;
// Transfers and requisitions (with their notes) are applied at head office and
// offered only to the branches at their two ends; the loyalty program's
// points, cards and benefits travel through the same dispatch, as rows.
inline constexpr std::array kFamiliasDocumentos{
    kIdTraspasos,      kIdPuntoDeVenta,     kIdAclaracionesTraspasos, kIdCompras,
    kIdCuentasPorPagar, kIdInventarios,     kIdTomasInventario,       kIdVentas,
    kIdCuentasPorCobrar, kIdRequerimientos, kIdDepositos,             kIdAclaracionesRequerimientos,
    kIdMovimientosCaja, kIdPuntos,          kIdTarjetas,              kIdBeneficios,
    kIdOfertas,        kIdTraslados};
inline constexpr std::array kFamiliasServidas{
    kIdTraspasos,      1004,                kIdPuntoDeVenta,          kIdAclaracionesTraspasos,
    kIdCompras,        kIdCuentasPorPagar,  kIdInventarios,           kIdTomasInventario,
    kIdVentas,         kIdCuentasPorCobrar, kIdRequerimientos,        kIdDepositos,
    kIdAclaracionesRequerimientos, kIdMovimientosCaja, kIdPuntos,     kIdTarjetas,
    kIdBeneficios,     kIdOfertas,          kIdTraslados,             2000};

inline bool esIdCatalogo(long long id) { return id >= 0 && id <= esquema::kUltimoIdCatalogo; }

inline bool esFamiliaDocumentos(long long id) {
    return std::find(kFamiliasDocumentos.begin(), kFamiliasDocumentos.end(), id) != kFamiliasDocumentos.end();
}

inline bool familiaServida(long long id) {
    return esIdCatalogo(id) || std::find(kFamiliasServidas.begin(), kFamiliasServidas.end(), id) !=
                                   kFamiliasServidas.end();
}

// Families as a comma text of numbers, for a statement's "in (...)".
template <std::size_t N>
std::string textoIds(const std::array<int, N>& ids) {
    std::string r;
    for (const int id : ids) r += (r.empty() ? "" : ",") + std::to_string(id);
    return r;
}

inline std::string textoFamiliasServidas() { return textoIds(kFamiliasServidas); }

// The document an "ENVIA" of a document family asks for: its third parameter
// (0 or none: every pending change). Nothing when that is not a document id.
inline std::optional<int> documentoPedido(const std::vector<std::string>& prm) {
    long long id = 0;
    if (prm.size() > 2 && (!esEntero(recorta(prm[2]), id) || id < 0 || id > std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<int>(id);
}

}  // namespace vx
