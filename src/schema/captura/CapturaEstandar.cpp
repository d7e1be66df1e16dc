/*
 * Holds the table of standard catalogue captures and turns one row into the text of a Firebird
 * trigger. `capturasEstandar` exposes the rows. `textoDisparador` takes the trigger's name from
 * `nombreDisparador` and the queue columns with their value expressions from `columnasCola`, then
 * joins them into one guarded INSERT into ORB_SYNC_ID. The row's fields decide which optional
 * queue columns appear: an empty field leaves its column out of the statement altogether, so each
 * table queues only the values it has. The generated header keeps "FOR <table>" and "ACTIVE" on
 * separate lines, a layout the script parser depends on.
 */
#include "schema/captura/CapturaEstandar.h"

#include <vector>

namespace vx::esquema {
namespace {

// id, table, key into ID, key into ID2, old values into D_NOMBRE1, D_NOMBRE2,
// D_ID1, D_ID2, and the trigger names where the rule's would be too long.
constexpr CapturaEstandar kCapturas[] = {
    {1, "ARTICULOS", "ARTICULO_ID", "", "NOMBRE", "", "", ""},
    {2, "GRUPOS_LINEAS", "GRUPO_LINEA_ID", "", "NOMBRE", "", "", ""},
    {3, "LINEAS_ARTICULOS", "LINEA_ARTICULO_ID", "", "NOMBRE", "", "", ""},
    {4, "MONEDAS", "MONEDA_ID", "", "NOMBRE", "", "", ""},
    {5, "CONDICIONES_PAGO", "COND_PAGO_ID", "", "NOMBRE", "", "", ""},
    {6, "TIPOS_CLIENTES", "TIPO_CLIENTE_ID", "", "NOMBRE", "", "", ""},
    {7, "ZONAS_CLIENTES", "ZONA_CLIENTE_ID", "", "NOMBRE", "", "", ""},
    {8, "POLITICAS_COMISIONES_COBRADORES", "POLITICA_COMIS_COB_ID", "", "NOMBRE", "", "", "", "TR_SYNC_POLTCS_CMSNS_CBRDRS", "TR_SDEL_POLTCS_CMSNS_CBRDRS"},
    {9, "COBRADORES", "COBRADOR_ID", "", "NOMBRE", "", "", ""},
    {10, "VENDEDORES", "VENDEDOR_ID", "", "NOMBRE", "", "", ""},
    {11, "CLIENTES", "CLIENTE_ID", "", "NOMBRE", "", "", ""},
    {12, "POLITICAS_COMISIONES_VENDEDORES", "POLITICA_COMIS_VEN_ID", "", "NOMBRE", "", "", "", "TR_SYNC_POLTCS_CMSNS_VNDDRS", "TR_SDEL_POLTCS_CMSNS_VNDDRS"},
    {15, "ADUANAS", "ADUANA_ID", "", "NOMBRE", "", "", ""},
    {18, "ARTICULOS_CLIENTES", "ART_CLI_ID", "", "", "", "ARTICULO_ID", "CLIENTE_ID"},
    {21, "BANCOS", "BANCO_ID", "", "NOMBRE", "", "", "", "tr_sync_bancos", "tr_sdel_bancos"},
    {31, "CENTROS_COSTO", "CENTRO_COSTO_ID", "", "NOMBRE", "", "", ""},
    {32, "CIUDADES", "CIUDAD_ID", "", "NOMBRE", "", "ESTADO_ID", ""},
    {33, "CLAVES_ARTICULOS", "CLAVE_ARTICULO_ID", "", "CLAVE_ARTICULO", "", "", ""},
    {35, "CLAVES_CLIENTES", "CLAVE_CLIENTE_ID", "", "CLAVE_CLIENTE", "", "", ""},
    {37, "CLAVES_PROVEEDORES", "CLAVE_PROV_ID", "", "CLAVE_PROV", "", "", ""},
    {40, "COMIS_COB_TIPO_CLI", "COMIS_COB_TIPO_CLI_ID", "", "", "", "POLITICA_COMIS_COB_ID", "TIPO_CLIENTE_ID"},
    {41, "COMIS_COB_ZONA", "COMIS_COB_ZONA_ID", "", "", "", "POLITICA_COMIS_COB_ID", "ZONA_CLIENTE_ID"},
    {42, "COMIS_VEN_ART", "COMIS_VEN_ART_ID", "", "", "", "POLITICA_COMIS_VEN_ID", "ARTICULO_ID"},
    {43, "COMIS_VEN_CLI", "COMIS_VEN_CLI_ID", "", "", "", "POLITICA_COMIS_VEN_ID", "CLIENTE_ID"},
    {44, "COMIS_VEN_GRUPO", "COMIS_VEN_GRUPO_ID", "", "", "", "POLITICA_COMIS_VEN_ID", "GRUPO_LINEA_ID"},
    {45, "COMIS_VEN_LINEA", "COMIS_VEN_LINEA_ID", "", "", "", "POLITICA_COMIS_VEN_ID", "LINEA_ARTICULO_ID"},
    {46, "COMIS_VEN_TIPO_CLI", "COMIS_VEN_TIPO_CLI_ID", "", "", "", "POLITICA_COMIS_VEN_ID", "TIPO_CLIENTE_ID"},
    {47, "COMIS_VEN_ZONA", "COMIS_VEN_ZONA_ID", "", "", "", "POLITICA_COMIS_VEN_ID", "ZONA_CLIENTE_ID"},
    {56, "CONDICIONES_PAGO_CP", "COND_PAGO_ID", "", "NOMBRE", "", "", ""},
    {60, "CUENTAS_BANCARIAS", "CUENTA_BAN_ID", "", "NOMBRE", "", "", "", "tr_sync_cuentas_bancarias", "tr_sdel_cuentas_bancarias"},
    {72, "DIRS_CLIENTES", "DIR_CLI_ID", "", "NOMBRE_CONSIG", "", "CLIENTE_ID", ""},
    {105, "DSCTOS_ARTCLI_ARTS", "DSCTO_ARTCLI_ART_ID", "", "", "", "POLITICA_DSCTO_ART_CLI_ID", "ARTICULO_ID"},
    {106, "DSCTOS_ARTCLI_GRUPOS", "DSCTO_ARTCLI_GRUPO_ID", "", "", "", "POLITICA_DSCTO_ART_CLI_ID", "GRUPO_LINEA_ID"},
    {107, "DSCTOS_ARTCLI_LINEAS", "DSCTO_ARTCLI_LINEA_ID", "", "", "", "POLITICA_DSCTO_ART_CLI_ID", "LINEA_ARTICULO_ID"},
    {108, "DSCTOS_ARTPRO_ARTS", "DSCTO_ARTPRO_ART_ID", "", "", "", "POLITICA_PRECIOS_PROV_ID", "ARTICULO_ID"},
    {109, "DSCTOS_ARTPRO_GRUPOS", "DSCTO_ARTPRO_GRUPO_ID", "", "", "", "POLITICA_PRECIOS_PROV_ID", "GRUPO_LINEA_ID"},
    {110, "DSCTOS_ARTPRO_LINEAS", "DSCTO_ARTPRO_LINEA_ID", "", "", "", "POLITICA_PRECIOS_PROV_ID", "LINEA_ARTICULO_ID"},
    {111, "DSCTOS_MAX_ARTS", "DSCTO_MAX_ART_ID", "", "", "", "POLITICA_DSCTO_MAXIMO_ID", "ARTICULO_ID"},
    {112, "DSCTOS_MAX_GRUPOS", "DSCTO_MAX_GRUPO_ID", "", "", "", "POLITICA_DSCTO_MAXIMO_ID", "GRUPO_LINEA_ID"},
    {113, "DSCTOS_MAX_LINEAS", "DSCTO_MAX_LINEA_ID", "", "", "", "POLITICA_DSCTO_MAXIMO_ID", "LINEA_ARTICULO_ID"},
    {114, "DSCTOS_PROMO_ARTS", "DSCTO_PROMO_ART_ID", "", "", "", "POLITICA_DSCTO_PROMO_ID", "ARTICULO_ID"},
    {115, "DSCTOS_PROMO_GRUPOS", "DSCTO_PROMO_GRUPO_ID", "", "", "", "POLITICA_DSCTO_PROMO_ID", "GRUPO_LINEA_ID"},
    {116, "DSCTOS_PROMO_LINEAS", "DSCTO_PROMO_LINEA_ID", "", "", "", "POLITICA_DSCTO_PROMO_ID", "LINEA_ARTICULO_ID"},
    {117, "DSCTOS_PROMO_PROV_ARTS", "DSCTO_PROMO_PROV_ART_ID", "", "", "", "POL_DSCTO_PROMO_PROV_ID", "ARTICULO_ID"},
    {118, "DSCTOS_PROMO_PROV_GRUPOS", "DSCTO_PROMO_PROV_GRUPO_ID", "", "", "", "POL_DSCTO_PROMO_PROV_ID", "GRUPO_LINEA_ID", "TR_SYNC_DSCTS_PRM_PRV_GRPS", "TR_SDEL_DSCTS_PRM_PRV_GRPS"},
    {119, "DSCTOS_PROMO_PROV_LINEAS", "DSCTO_PROMO_PROV_LINEA_ID", "", "", "", "POL_DSCTO_PROMO_PROV_ID", "LINEA_ARTICULO_ID", "TR_SYNC_DSCTOS_PRM_PRV_LNS", "TR_SDEL_DSCTOS_PRM_PRV_LNS"},
    {120, "DSCTOS_VOL_ARTS", "DSCTO_VOL_ART_ID", "", "UNIDADES", "", "POLITICA_DSCTO_VOLUMEN_ID", "ARTICULO_ID"},
    {121, "DSCTOS_VOL_GLOBALES", "DSCTO_VOL_GLOBAL_ID", "", "UNIDADES", "", "POLITICA_DSCTO_VOLUMEN_ID", ""},
    {122, "DSCTOS_VOL_GRUPOS", "DSCTO_VOL_GRUPO_ID", "", "UNIDADES", "", "POLITICA_DSCTO_VOLUMEN_ID", "GRUPO_LINEA_ID"},
    {123, "DSCTOS_VOL_LINEAS", "DSCTO_VOL_LINEA_ID", "", "UNIDADES", "", "POLITICA_DSCTO_VOLUMEN_ID", "LINEA_ARTICULO_ID"},
    {124, "DSCTOS_VOL_PROV_ARTS", "DSCTO_VOL_PROV_ART_ID", "", "UNIDADES", "", "POL_DSCTO_VOL_PROV_ID", "ARTICULO_ID"},
    {125, "DSCTOS_VOL_PROV_GLOB", "DSCTO_VOL_PROV_GLOB_ID", "", "UNIDADES", "", "POL_DSCTO_VOL_PROV_ID", ""},
    {126, "DSCTOS_VOL_PROV_GRUPOS", "DSCTO_VOL_PROV_GRUPO_ID", "", "UNIDADES", "", "POL_DSCTO_VOL_PROV_ID", "GRUPO_LINEA_ID"},
    {127, "DSCTOS_VOL_PROV_LINEAS", "DSCTO_VOL_PROV_LINEA_ID", "", "UNIDADES", "", "POL_DSCTO_VOL_PROV_ID", "LINEA_ARTICULO_ID"},
    {134, "ESTADOS", "ESTADO_ID", "", "NOMBRE", "", "PAIS_ID", ""},
    {156, "FORMAS_COBRO", "FORMA_COBRO_ID", "", "NOMBRE", "", "", ""},
    {157, "FORMAS_COBRO_CC", "FORMA_COBRO_CC_ID", "", "NOMBRE", "", "", ""},
    {158, "FORMAS_COBRO_REFER", "FORMA_COBRO_REFER_ID", "", "NOMBRE", "", "FORMA_COBRO_ID", ""},
    {172, "HISTORIA_CAMBIARIA", "HISTORIA_CAMB_ID", "", "FECHA", "", "MONEDA_ID", ""},
    {186, "IMPUESTOS", "IMPUESTO_ID", "", "NOMBRE", "", "", ""},
    {187, "IMPUESTOS_ARTICULOS", "IMPUESTO_ART_ID", "", "", "", "ARTICULO_ID", "IMPUESTO_ID"},
    {191, "IMPUESTOS_GRAVADOS", "TIPO_IMPTO_ID", "TIPO_IMPTO_GRAVADO_ID", "", "", "TIPO_IMPTO_ID", "TIPO_IMPTO_GRAVADO_ID"},
    {199, "JUEGOS_A_ENSAMBLAR", "REPORTE_ID", "JUEGO_ID", "", "", "REPORTE_ID", "JUEGO_ID"},
    {200, "JUEGOS_DET", "ARTICULO_ID", "COMPONENTE_ID", "", "", "ARTICULO_ID", "COMPONENTE_ID"},
    {202, "LIBRES_ARTICULOS", "ARTICULO_ID", "", "", "", "ARTICULO_ID", ""},
    {206, "LIBRES_CLIENTES", "CLIENTE_ID", "", "", "", "CLIENTE_ID", ""},
    {224, "LIBRES_PROVEEDOR", "PROVEEDOR_ID", "", "", "", "PROVEEDOR_ID", ""},
    {248, "PAISES", "PAIS_ID", "", "NOMBRE", "", "", ""},
    {252, "PLAZOS_COND_PAG", "PLAZO_COND_PAG_ID", "", "DIAS_PLAZO", "", "COND_PAGO_ID", ""},
    {253, "PLAZOS_COND_PAG_CP", "PLAZO_COND_PAG_ID", "", "DIAS_PLAZO", "", "COND_PAGO_ID", ""},
    {254, "POLITICAS_DSCTOS_ART_CLI", "POLITICA_DSCTO_ART_CLI_ID", "", "NOMBRE", "", "", "", "TR_SYNC_POLTCS_DSCTS_RT_CL", "TR_SDEL_POLTCS_DSCTS_RT_CL"},
    {255, "POLITICAS_DSCTOS_MAXIMOS", "POLITICA_DSCTO_MAXIMO_ID", "", "NOMBRE", "", "", "", "TR_SYNC_POLITCS_DSCTS_MXMS", "TR_SDEL_POLITCS_DSCTS_MXMS"},
    {256, "POLITICAS_DSCTOS_PROMOCION", "POLITICA_DSCTO_PROMO_ID", "", "NOMBRE", "", "", "", "TR_SYNC_POLITICS_DSCTS_PRMCN", "TR_SDEL_POLITICS_DSCTS_PRMCN"},
    {257, "POLITICAS_DSCTOS_PROMO_PROV", "POL_DSCTO_PROMO_PROV_ID", "", "NOMBRE", "", "PROVEEDOR_ID", "", "TR_SYNC_POLITCS_DSCTS_PRM_PRV", "TR_SDEL_POLITCS_DSCTS_PRM_PRV"},
    {258, "POLITICAS_DSCTOS_VOLUMEN", "POLITICA_DSCTO_VOLUMEN_ID", "", "NOMBRE", "", "", "", "TR_SYNC_POLITCS_DSCTS_VLMN", "TR_SDEL_POLITCS_DSCTS_VLMN"},
    {259, "POLITICAS_DSCTOS_VOL_PROV", "POL_DSCTO_VOL_PROV_ID", "", "NOMBRE", "", "PROVEEDOR_ID", "", "TR_SYNC_POLTCS_DSCTS_VL_PRV", "TR_SDEL_POLTCS_DSCTS_VL_PRV"},
    {260, "POLITICAS_PRECIOS_CLIENTES", "POLITICA_PRECIOS_CLI_ID", "", "NOMBRE", "", "", "", "TR_SYNC_POLITICAS_PRCS_CLNTS", "TR_SDEL_POLITICAS_PRCS_CLNTS"},
    {261, "POLITICAS_PRECIOS_PROV", "POLITICA_PRECIOS_PROV_ID", "", "NOMBRE", "", "PROVEEDOR_ID", ""},
    {263, "PRECIOS_ARTICULOS", "PRECIO_ARTICULO_ID", "", "", "", "ARTICULO_ID", "PRECIO_EMPRESA_ID"},
    {264, "PRECIOS_CLI_CLI", "PRECIO_CLI_CLI_ID", "", "", "", "POLITICA_PRECIOS_CLI_ID", "CLIENTE_ID"},
    {265, "PRECIOS_CLI_TIPO", "PRECIO_CLI_TIPO_ID", "", "", "", "POLITICA_PRECIOS_CLI_ID", "TIPO_CLIENTE_ID"},
    {266, "PRECIOS_CLI_ZONA", "PRECIO_CLI_ZONA_ID", "", "", "", "POLITICA_PRECIOS_CLI_ID", "ZONA_CLIENTE_ID"},
    {267, "PRECIOS_COMPRA", "PRECIO_COMPRA_ID", "", "", "", "ARTICULO_ID", "PROVEEDOR_ID"},
    {268, "PRECIOS_COMPRA_DET", "PRECIO_COMPRA_DET_ID", "", "", "", "PRECIO_COMPRA_ID", "PRECIO_PROV_ID"},
    {269, "PRECIOS_EMPRESA", "PRECIO_EMPRESA_ID", "", "NOMBRE", "", "", ""},
    {270, "PRECIOS_PROV", "PRECIO_PROV_ID", "", "NOMBRE", "", "PROVEEDOR_ID", ""},
    {274, "PROVEEDORES", "PROVEEDOR_ID", "", "NOMBRE", "", "", ""},
    {281, "ROLES_CLAVES_ARTICULOS", "ROL_CLAVE_ART_ID", "", "NOMBRE", "", "", ""},
    {282, "ROLES_CLAVES_CLIENTES", "ROL_CLAVE_CLI_ID", "", "NOMBRE", "", "", ""},
    {284, "ROLES_CLAVES_PROVEEDORES", "ROL_CLAVE_PROV_ID", "", "NOMBRE", "", "", "", "TR_SYNC_ROLES_CLAVS_PRVDRS", "TR_SDEL_ROLES_CLAVS_PRVDRS"},
    {314, "TIPOS_CTAS_BAN", "TIPO_CTABAN_ID", "", "NOMBRE", "", "", "", "tr_sync_tipos_ctas_ban", "tr_sdel_tipos_ctas_ban"},
    {316, "TIPOS_IMPUESTOS", "TIPO_IMPTO_ID", "", "NOMBRE", "", "", ""},
    {319, "TIPOS_PROV", "TIPO_PROV_ID", "", "NOMBRE", "", "", ""},
    {321, "UNIDADES_VENTA", "UNIDAD_VENTA_ID", "", "UNIDAD_VENTA", "", "", ""},
    {332, "VIAS_EMBARQUE", "VIA_EMBARQUE_ID", "", "NOMBRE", "", "", ""},
    {334, "REPOSITORIO_CFDI", "CFDI_ID", "", "UUID", "", "", ""},
    {335, "CLASIFICADORES_CAT", "CLASIFICADOR_ID", "", "TIPO_OBJETO", "NOMBRE", "", ""},
    {336, "CLASIFICADORES_CAT_VALORES", "VALOR_CLASIF_ID", "", "VALOR", "", "CLASIFICADOR_ID", "", "TR_SYNC_CLASIFICADRS_CT_VLRS", "TR_SDEL_CLASIFICADRS_CT_VLRS"},
    {337, "ELEMENTOS_CAT_CLASIF", "ELEMENTO_ID", "VALOR_CLASIF_ID", "", "", "ELEMENTO_ID", "VALOR_CLASIF_ID"},
    {340, "LUGARES_EXPEDICION", "LUGAR_EXPEDICION_ID", "", "NOMBRE", "", "", ""},
    {901, "MG_ARTICULOS_FAB", "ARTICULO_FAB_ID", "", "", "", "ARTICULO_ID", ""},
    {902, "MG_COMPONENTES", "MG_COMPONENTE_ID", "", "", "", "MG_COMPONENTE_ID", ""},
    {903, "MG_COSTOS_ARTICULOS", "MG_COSTO_ARTICULO_ID", "", "", "", "MG_COSTO_ARTICULO_ID", ""},
    {904, "MG_CENTROS_TRABAJO", "CENTRO_TRABAJO_ID", "", "NOMBRE", "", "", ""},
    {1016, "FORMAS_COBRO_DOCTOS", "FORMA_COBRO_DOC_ID", "", "", "", "", ""},
};

// One queue column: its name in ORB_SYNC_ID and the PSQL expression the trigger stores in it.
struct Columna {
    std::string nombre;
    std::string valor;
};

// The queue columns a trigger fills and the values it puts in them.
std::vector<Columna> columnasCola(const CapturaEstandar& c, Operacion op) {
    // A delete leaves only the OLD context, while after an insert or update NEW holds the current
    // key, which differs from OLD when an update changed the key itself.
    const std::string llave = op == Operacion::Cambio ? "NEW." : "OLD.";
    // TABLA_ID is written as a numeric literal and ID as a context field; for ARTICULOS with
    // Cambio this gives ("TABLA_ID", "1") and ("ID", "NEW.ARTICULO_ID").
    std::vector<Columna> r{{"TABLA_ID", std::to_string(c.id)}, {"ID", llave + std::string(c.llave)}};
    // Only rows with a second key column add ID2, for example IMPUESTOS_GRAVADOS (191), whose
    // value becomes NEW.TIPO_IMPTO_GRAVADO_ID or OLD.TIPO_IMPTO_GRAVADO_ID.
    if (!c.llave2.empty()) r.push_back({"ID2", llave + std::string(c.llave2)});
    // The identifying values always come from OLD, the row as it was before the change. On an
    // insert Firebird gives NULL for OLD fields, so a new row queues these columns as null.
    auto nombre = [&](const char* columna, std::string_view campo) {
        // The value is cut to kAnchoNombreCola characters, so a longer value still fits and the
        // row is still queued. For ARTICULOS the expression is "SUBSTRING(OLD.NOMBRE FROM 1 FOR
        // 100)".
        if (!campo.empty())
            r.push_back({columna, "SUBSTRING(OLD." + std::string(campo) + " FROM 1 FOR " +
                                      std::to_string(kAnchoNombreCola) + ")"});
    };
    // Id columns are copied whole, with no cut, for example OLD.CLIENTE_ID into D_ID1 for
    // DIRS_CLIENTES.
    auto id = [&](const char* columna, std::string_view campo) {
        if (!campo.empty()) r.push_back({columna, "OLD." + std::string(campo)});
    };
    // The order of these calls is the order of the columns in the INSERT. The value list is built
    // from the same vector, so each column stays paired with its own value.
    nombre("D_NOMBRE1", c.nombre1);
    nombre("D_NOMBRE2", c.nombre2);
    id("D_ID1", c.id1);
    id("D_ID2", c.id2);
    // The letter is quoted so that it reaches the trigger as an SQL string literal: 'U' for insert
    // or update, 'D' for delete.
    r.push_back({"D_TIPO", op == Operacion::Cambio ? "'U'" : "'D'"});
    // VX_ORIGEN() is evaluated inside the trigger each time it fires, on the connection making the
    // change, not when this text is built.
    r.push_back({"ORB_ORIGEN", "VX_ORIGEN()"});
    return r;
}

}  // namespace

// The array has static storage, so the returned span stays valid for the whole program. Its rows
// are listed in ascending id.
std::span<const CapturaEstandar> capturasEstandar() { return kCapturas; }

// A name given in the row wins; otherwise the name is the prefix plus the table. For row 8,
// "TR_SYNC_" plus "POLITICAS_COMISIONES_COBRADORES" would be 39 characters, so that row supplies
// its own names.
std::string nombreDisparador(const CapturaEstandar& c, Operacion op) {
    const std::string_view propio = op == Operacion::Cambio ? c.disparadorCambio : c.disparadorBaja;
    if (!propio.empty()) return std::string(propio);
    // For example, CLIENTES with Baja gives "TR_SDEL_CLIENTES". Lowercase names such as
    // "tr_sync_bancos" go into the statement unquoted, and Firebird stores unquoted identifiers in
    // capitals.
    return (op == Operacion::Cambio ? "TR_SYNC_" : "TR_SDEL_") + std::string(c.tabla);
}

// The result carries no statement terminator. The script builder appends "^" after each statement.
std::string textoDisparador(const CapturaEstandar& c, Operacion op) {
    std::string columnas, valores;
    // Both lists are built in one pass over the same columns, so the nth name always matches the
    // nth value.
    for (const auto& col : columnasCola(c, op)) {
        columnas += (columnas.empty() ? "" : ", ") + col.nombre;
        valores += (valores.empty() ? "" : ", ") + col.valor;
    }
    // `sentenciasCaptura` finds the word ACTIVE at the start of the line after "FOR <table>" and
    // `textoCon` puts "IN" in front of it, so this header layout must be kept. WHEN ANY DO EXIT
    // handles any error raised by the queue INSERT by leaving the trigger, so the user's statement
    // on the ERP table does not fail because of it.
    return "CREATE OR ALTER TRIGGER " + nombreDisparador(c, op) + " FOR " + std::string(c.tabla) + "\n" +
           (op == Operacion::Cambio ? "ACTIVE AFTER INSERT OR UPDATE POSITION 445\n" : "ACTIVE AFTER DELETE POSITION 445\n") +
           "AS\n"
           "BEGIN\n"
           "  IF (CURRENT_USER <> 'ORB_SYNC_USER') THEN\n"
           "    INSERT INTO ORB_SYNC_ID (" + columnas + ")\n"
           "    VALUES (" + valores + ");\n"
           "  WHEN ANY DO EXIT;\n"
           "END";
}

}  // namespace vx::esquema
