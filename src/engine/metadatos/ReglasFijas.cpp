/*
 * Keeps hard-coded rules per table in function-local static maps, which are built on first use and
 * keyed by exact upper-case names. The rules are fixed unique keys, one fixed primary key,
 * reference lists that replace the declared ones, and two groups of references added after them.
 * Lookups return a pointer into this static data, or null when the table has no entry, so a caller
 * can tell "no rule" from "an empty rule". columnaExcluida drops two inventory-count columns
 * unconditionally, and the accounting columns of catalogue tables only on request.
 */
#include "engine/metadatos/ReglasFijas.h"

#include <algorithm>
#include <map>

namespace vx::reglas {
namespace {

using Columnas = std::vector<std::string_view>;
using Referencias = std::vector<ReferenciaFija>;

// An empty list, as for the VX_VENTAS tables, is a real answer: the table has no unique key. A
// table with no entry at all yields null instead.
const std::map<std::string_view, Columnas>& llavesUnicas() {
    static const std::map<std::string_view, Columnas> k = {
        {"ORB_TRASPASOS", {"ORIGEN", "FOLIO"}},
        {"ORB_EXISTENCIAS", {"ARTICULO_ID", "SUCURSAL_ID"}},
        {"FOLIOS_FISCALES", {"SERIE", "FOLIO_INI", "FOLIO_FIN"}},
        {"USOS_FOLIOS_FISCALES", {"SISTEMA", "DOCTO_ID"}},
        {"USOS_FOLIOS_FISCALES_CANCELADOS", {"DOCTO_ID"}},
        {"JUEGOS_DET", {"ARTICULO_ID", "COMPONENTE_ID"}},
        {"ORB_SYNC_SUCURSALES", {"NOMBRE"}},
        {"REPOSITORIO_CFDI", {"UUID"}},
        {"DEPOSITOS_CC", {"CUENTA_BAN_ID", "FECHA_HORA_CREACION"}},
        {"CFD_RECIBIDOS", {"CLAVE_SISTEMA", "DOCTO_ID"}},
        {"IMPUESTOS_GRAVADOS", {"TIPO_IMPTO_ID", "TIPO_IMPTO_GRAVADO_ID"}},
        {"MG_CENTROS_TRABAJO", {"NOMBRE"}},
        {"MG_COMPONENTES", {"ARTICULO_ID", "SUB_ARTICULO_ID"}},
        {"OFERTAS_MM_DET",
         {"OFERTA_MM_ID", "ARTICULO_ID", "ES_REQUISITO", "TIPO_DSCTO", "CLASIFICADOR_ID", "VALOR_CLASIF_ID"}},
        {"ANTICIPOS_CC", {"CLIENTE_ID", "FECHA", "FOLIO"}},
        {"DOCTOS_IN_DET_COMPRAS", {"ARTICULO_ID", "DOCTO_IN_DET_ID"}},
        {"DOCTOS_PV", {"TIPO_DOCTO", "FOLIO"}},
        {"DOCTOS_VE", {"TIPO_DOCTO", "FOLIO"}},
        {"DOCTOS_CM", {"TIPO_DOCTO", "FOLIO"}},
        {"IMAGENES_CAJAS_DET", {"IMAGENES_CAJA_ID", "NOMBRE"}},
        {"IMAGENES_ARTICULOS", {"ARTICULO_ID", "ROL_IMAGEN_ART_ID"}},
        {"IMAGENES_CLIENTES", {"CLIENTE_ID", "ROL_IMAGEN_CLI_ID"}},
        {"IMAGENES_PROVEEDORES", {"PROVEEDOR_ID", "ROL_IMAGEN_PROV_ID"}},
        {"PUNTOS_MONEDERO", {"CLAVE_CLIENTE"}},
        {"DOCTOS_PUNTOS", {"DOCTO_PV_ID"}},
        {"VX_VENTAS", {}},
        {"VX_VENTAS_DET", {}},
        {"VX_VENTAS_DISCRETOS", {}},
    };
    return k;
}

// Each entry replaces the table's declared references. An empty second member, as for DOCTO_ID,
// marks a column whose target depends on another column. A fourth member names a table that must
// exist: CFDI_ID counts only where REPOSITORIO_CFDI exists.
const std::map<std::string_view, Referencias>& soloFijas() {
    static const std::map<std::string_view, Referencias> k = {
        {"ORB_EXISTENCIAS", {{"ARTICULO_ID", "ARTICULOS"}}},
        {"DATOS_ADICIONALES", {{"ELEM_ID", "ARTICULOS", "ARTICULO_ID"}}},
        {"USOS_FOLIOS_FISCALES",
         {{"FOLIOS_FISCALES_ID", "FOLIOS_FISCALES"},
          {"DOCTO_ID", ""},
          {"CFDI_ID", "REPOSITORIO_CFDI", "", "REPOSITORIO_CFDI"}}},
        {"CFD_RECIBIDOS", {{"DOCTO_ID", ""}, {"CFDI_ID", "REPOSITORIO_CFDI", "", "REPOSITORIO_CFDI"}}},
        {"FORMAS_COBRO_DOCTOS", {{"DOCTO_ID", ""}, {"CFDI_ID", "REPOSITORIO_CFDI", "", "REPOSITORIO_CFDI"}}},
        {"DOCTOS_IN_DET_COMPRAS", {{"ARTICULO_ID", "ARTICULOS"}, {"DOCTO_IN_DET_ID", "DOCTOS_IN_DET"}}},
        {"MG_ARTICULOS_FAB",
         {{"ARTICULO_ID", "ARTICULOS"},
          {"ARTICULO_MERMA_ID", "ARTICULOS", "ARTICULO_ID"},
          {"PROV_ID_HABITUAL", "PROVEEDORES", "PROVEEDOR_ID"},
          {"ALM_ID_HABITUAL", "ALMACENES", "ALMACEN_ID"}}},
        {"MG_COMPONENTES", {{"ARTICULO_ID", "ARTICULOS"}, {"SUB_ARTICULO_ID", "ARTICULOS", "ARTICULO_ID"}}},
        {"MG_COSTOS_ARTICULOS", {{"ARTICULO_ID", "ARTICULOS"}}},
    };
    return k;
}

// Shared by five document tables below. The reference counts only in a database that has
// LUGARES_EXPEDICION.
const Referencias kLugarExpedicion = {{"LUGAR_EXPEDICION_ID", "LUGARES_EXPEDICION", "", "LUGARES_EXPEDICION"}};

// First group: at most one entry applies to a table.
const std::map<std::string_view, Referencias>& primerGrupo() {
    // DOCTOS_TR carries its own list with the same place reference, plus a reference to its origin
    // document in DOCTOS_TR itself.
    static const std::map<std::string_view, Referencias> k = {
        {"ELEMENTOS_CAT_CLASIF", {{"ELEMENTO_ID", "ARTICULOS", "ARTICULO_ID"}}},
        {"DOCTOS_PV", kLugarExpedicion},
        {"DOCTOS_VE", kLugarExpedicion},
        {"DOCTOS_CC", kLugarExpedicion},
        {"CONSTANCIAS_RET", kLugarExpedicion},
        {"CARGOS_PERIODICOS_CC", kLugarExpedicion},
        {"IMPUESTOS_DOCTOS_PV_DET", {{"DOCTO_PV_ID", "DOCTOS_PV"}, {"DOCTO_PV_DET_ID", "DOCTOS_PV_DET"}}},
        {"IMPUESTOS_DOCTOS_VE_DET", {{"DOCTO_VE_ID", "DOCTOS_VE"}, {"DOCTO_VE_DET_ID", "DOCTOS_VE_DET"}}},
        {"DOCTOS_TR", {{"DOCTO_ORIGEN_ID", "DOCTOS_TR"}, {"LUGAR_EXPEDICION_ID", "LUGARES_EXPEDICION"}}},
    };
    return k;
}

// A table may appear in both groups. DOCTOS_CC gets LUGAR_EXPEDICION_ID from the first group, then
// CONCEPTO_CC_ID from this one.
const std::map<std::string_view, Referencias>& segundoGrupo() {
    static const std::map<std::string_view, Referencias> k = {
        {"CLAVES_ARTICULOS", {{"ROL_CLAVE_ART_ID", "ROLES_CLAVES_ARTICULOS"}}},
        {"CLAVES_CLIENTES", {{"ROL_CLAVE_CLI_ID", "ROLES_CLAVES_CLIENTES"}}},
        {"CLAVES_PROVEEDORES", {{"ROL_CLAVE_PROV_ID", "ROLES_CLAVES_PROVEEDORES"}}},
        {"PROVEEDORES", {{"ESTADO_ID", "ESTADOS"}, {"PAIS_ID", "PAISES"}}},
        {"IMAGENES_ARTICULOS", {{"ROL_IMAGEN_ART_ID", "ROLES_IMAGENES_ARTICULOS"}}},
        {"IMAGENES_CLIENTES", {{"ROL_IMAGEN_CLI_ID", "ROLES_IMAGENES_CLIENTES"}}},
        {"IMAGENES_PROVEEDORES", {{"ROL_IMAGEN_PROV_ID", "ROLES_IMAGENES_PROVEEDORES"}}},
        {"DOCTOS_IN", {{"CONCEPTO_IN_ID", "CONCEPTOS_IN"}}},
        {"DOCTOS_CC", {{"CONCEPTO_CC_ID", "CONCEPTOS_CC"}}},
        {"DIRS_CLIENTES", {{"VIA_EMBARQUE_ID", "VIAS_EMBARQUE"}}},
        {"ARTICULOS_DISCRETOS", {{"ARTICULO_ID", "ARTICULOS"}}},
        {"IMPUESTOS_DOCTOS_CM_DET", {{"DOCTO_CM_ID", "DOCTOS_CM"}, {"DOCTO_CM_DET_ID", "DOCTOS_CM_DET"}}},
        {"DOCTOS_CM_PROEVE", {{"CIUDAD_ID", "CIUDADES"}, {"ESTADO_ID", "ESTADOS"}, {"PAIS_ID", "PAISES"}}},
        {"DOCTOS_PUNTOS", {{"DOCTO_PV_ID", "DOCTOS_PV"}}},
    };
    return k;
}

// A column is excluded only when the table is in this list and the column is in
// kColumnasContables. Both lists are searched linearly.
const Columnas kTablasContables = {"ZONAS_CLIENTES", "TIPOS_PROV",     "TIPOS_CLIENTES", "PROVEEDORES",
                                   "LINEAS_ARTICULOS", "IMPUESTOS",    "GRUPOS_LINEAS",  "FORMAS_COBRO",
                                   "CLIENTES",       "ARTICULOS"};
const Columnas kColumnasContables = {
    "CUENTA_VENTAS",      "CUENTA_PEND_EN_VENTAS", "CUENTA_PEND_EN_COMPRAS", "CUENTA_EN_VENTAS",
    "CUENTA_EN_COMPRAS",  "CUENTA_DEVOL_VENTAS",   "CUENTA_DEVOL_COMPRAS",   "CUENTA_CXP",
    "CUENTA_CXC",         "CUENTA_COSTO_VENTA",    "CUENTA_CONTABLE",        "CUENTA_COMPRAS",
    "CUENTA_ANTICIPOS",   "CUENTA_ALMACEN",        "CAUSA_FLUJO_EFECTIVO"};

// Exact, case-sensitive comparison.
bool contiene(const Columnas& lista, std::string_view v) {
    return std::find(lista.begin(), lista.end(), v) != lista.end();
}

// Returns the address of the value held in the static map, which stays valid for the rest of the
// program, or null when the key is absent.
template <typename Mapa>
const typename Mapa::mapped_type* busca(const Mapa& mapa, std::string_view clave) {
    const auto it = mapa.find(clave);
    return it == mapa.end() ? nullptr : &it->second;
}

}  // namespace

const std::vector<std::string_view>* llaveUnicaFija(std::string_view tabla) { return busca(llavesUnicas(), tabla); }

// DOCTOS_IN_DET_COMPRAS is the only table with a fixed primary key. The list is static, so the
// returned pointer outlives the call.
const std::vector<std::string_view>* llavePrimariaFija(std::string_view tabla) {
    static const Columnas kComprasIn = {"ARTICULO_ID", "DOCTO_IN_DET_ID"};
    return tabla == "DOCTOS_IN_DET_COMPRAS" ? &kComprasIn : nullptr;
}

const std::vector<ReferenciaFija>* referenciasFijas(std::string_view tabla) { return busca(soloFijas(), tabla); }

// Concatenates the table's first-group entry, then its second-group entry. A table in neither
// group yields an empty vector.
std::vector<ReferenciaFija> referenciasAgregadas(std::string_view tabla) {
    std::vector<ReferenciaFija> r;
    for (const auto* grupo : {&primerGrupo(), &segundoGrupo()})
        if (const auto* refs = busca(*grupo, tabla)) r.insert(r.end(), refs->begin(), refs->end());
    return r;
}

// The two inventory-count columns are excluded whatever sinContables says. The accounting rule
// needs all three conditions: ("ARTICULOS", "CUENTA_VENTAS", true) is excluded, but the same pair
// with false is not.
bool columnaExcluida(std::string_view tabla, std::string_view columna, bool sinContables) {
    if ((tabla == "DOCTOS_INVFIS_DET" || tabla == "DOCTOS_INVFIS") &&
        (columna == "DOCTO_IN_DET_ID_ENT" || columna == "DOCTO_IN_DET_ID_SAL"))
        return true;
    return sinContables && contiene(kTablasContables, tabla) && contiene(kColumnasContables, columna);
}

}  // namespace vx::reglas
