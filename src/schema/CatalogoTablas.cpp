/*
 * Holds the fixed catalogue of replicated tables and of their groups as constexpr arrays and
 * answers lookups over them. Each row of kTablas comes from one of three helpers that fill the
 * fields in different ways. A static_assert runs tablaValida at compile time, so ids stay strictly
 * ascending and texts fit their columns. buscaTabla relies on that order for its binary search,
 * and claseTabla and nombreVisible both go through buscaTabla. A second sorted id array feeds
 * perteneceADocumento and tablasDeDocumentos. Every function returns views into static storage, so
 * results stay valid for the whole run.
 */
#include "schema/CatalogoTablas.h"

#include <algorithm>

namespace vx::esquema {
namespace {

// The empty optional for rows with no order value. sinGrupo and sinFila always use it, and enGrupo
// rows pass it where the tree gives no position, for instance most PVENTA, VENTAS and COMPRAS
// detail tables.
constexpr std::optional<int> kSinOrden = std::nullopt;
// The NUL character, used in the char fields mostrar and tipo where a row gives no letter.
// claseTabla compares tipo only with 'D', so a row whose tipo is kNulo, such as 904 or 2000 to
// 2003, is never classed as a document by its row.
constexpr char kNulo = '\0';

// A table offered in the replication tree.
constexpr TablaReplicada enGrupo(int id, std::string_view nombre, std::string_view grupo, std::string_view grupo2,
                                 std::optional<int> orden, std::string_view descripcion, char mostrar, char tipo,
                                 std::string_view visible = {}) {
    // Fields are passed in the member order of TablaReplicada. Any member after the ninth is left
    // to its default initialiser, unlike sinFila, which sets it to false. The empty default for
    // visible makes nombreVisible fall back to nombre, so row 1 shows "ARTICULOS" while row 1005
    // shows "Punto de Venta".
    return {id, nombre, grupo, grupo2, orden, descripcion, mostrar, tipo, visible};
}

// A table known to replication but never offered: its caption is its name in words.
constexpr TablaReplicada sinGrupo(int id, std::string_view nombre, std::string_view descripcion) {
    // Fills tipo with 'C' and mostrar with kNulo, leaves grupo, grupo2 and visible empty and gives
    // no order. For row 13, nombreVisible returns "ACTIVOS_FIJOS" and the description "Activos
    // fijos" is what the catalogue keeps. Because grupo is empty, such rows match none of the
    // names in kGrupos.
    return {id, nombre, {}, {}, kSinOrden, descripcion, kNulo, 'C'};
}

// An id in use on the wire and in the queue without a row in ORB_SYNC_TABLAS.
constexpr TablaReplicada sinFila(int id, std::string_view nombre, std::string_view visible) {
    // Only row 1016 is built this way: empty description, kNulo in both char fields and false in
    // the tenth member. With tipo kNulo, claseTabla treats 1016 as Especial unless
    // kUltimoIdCatalogo reaches it. Its visible text is empty, so nombreVisible gives
    // "FORMAS_COBRO_DOCTOS".
    return {id, nombre, {}, {}, kSinOrden, {}, kNulo, kNulo, visible, false};
}

// 1 to 12 the main catalogues; 13 to 333 the other ERP tables in alphabetical
// order (gaps where an id has no row); 334 to 340 added later (338 and 339
// retired); 900 to 906 further catalogues; 1001 to 1027 document families and
// the client's own exchange tables; 2000 to 2003 pseudo-tables (2003, the
// consolidation requests, has a row so that head office can list it).
constexpr TablaReplicada kTablas[] = {
    enGrupo(1, "ARTICULOS", "ARTICULOS", "Artículos", 5, "Artículos", 'S', 'C'),
    enGrupo(2, "GRUPOS_LINEAS", "ARTICULOS", "Artículos", 1, "Grupos de artículos", 'S', 'C'),
    enGrupo(3, "LINEAS_ARTICULOS", "ARTICULOS", "Artículos", 2, "Líneas de artículos", 'S', 'C'),
    enGrupo(4, "MONEDAS", "COMUN", "Datos comunes", 1, "Monedas", 'S', 'C'),
    enGrupo(5, "CONDICIONES_PAGO", "CLIENTES", "Plazos de pago", 2, "Condiciones de pago de Clientes", 'S', 'C'),
    enGrupo(6, "TIPOS_CLIENTES", "CLIENTES", "Clientes", 5, "Tipos de clientes", 'S', 'C'),
    enGrupo(7, "ZONAS_CLIENTES", "CLIENTES", "Clientes", 6, "Zonas de clientes", 'S', 'C'),
    enGrupo(8, "POLITICAS_COMISIONES_COBRADORES", "CLIENTES", "Políticas de comisiones", 7, "Políticas de comisiones de cobradores", 'S', 'C'),
    enGrupo(9, "COBRADORES", "CLIENTES", "Clientes", 8, "Cobradores", 'S', 'C'),
    enGrupo(10, "VENDEDORES", "CLIENTES", "Clientes", 10, "Vendedores", 'S', 'C'),
    enGrupo(11, "CLIENTES", "CLIENTES", "Clientes", 15, "Clientes", 'S', 'C'),
    enGrupo(12, "POLITICAS_COMISIONES_VENDEDORES", "CLIENTES", "Políticas de comisiones", 9, "Políticas de comisiones de vendedores", 'S', 'C'),
    sinGrupo(13, "ACTIVOS_FIJOS", "Activos fijos"),
    sinGrupo(14, "ACUM_CUENTAS_CO_TEMP", "Acum cuentas co temp"),
    enGrupo(15, "ADUANAS", "COMUN", "Datos comunes", 55, "Aduanas", 'S', 'C'),
    sinGrupo(16, "AGENTES", "Agentes"),
    enGrupo(17, "ALMACENES", "ARTICULOS", "Almacenes", 1, "Almacenes", kNulo, 'C'),
    enGrupo(18, "ARTICULOS_CLIENTES", "ARTICULOS", "Artículos", 10, "Precios por cliente", 'S', 'C'),
    enGrupo(19, "ARTICULOS_DISCRETOS", "ARTICULOS", "Artículos", 60, "Lotes/Series", 'S', 'C'),
    enGrupo(20, "ATRIBUTOS", "COMUN", "Datos comunes", 20, "Atributos de datos libres", kNulo, 'C'),
    enGrupo(21, "BANCOS", "BANCOS", "Bancos", 1, "Bancos", kNulo, 'C'),
    sinGrupo(22, "BENEFICIARIOS", "Beneficiarios"),
    sinGrupo(23, "BITACORA", "Bitacora"),
    sinGrupo(24, "BOOKMARKS_REPORTES", "Bookmarks reportes"),
    enGrupo(25, "CAJAS", "PVENTA", "", kSinOrden, "Cajas", kNulo, 'C'),
    enGrupo(26, "CAJAS_CAJEROS", "PVENTA", "", kSinOrden, "Cajas Por Cajero", kNulo, 'C'),
    enGrupo(27, "CAJEROS", "PVENTA", "", kSinOrden, "Cajeros", kNulo, 'C'),
    sinGrupo(28, "CAPAS_COSTOS", "Capas costos"),
    sinGrupo(29, "CAPAS_PEDIMENTOS", "Capas pedimentos"),
    enGrupo(30, "CARGOS_PERIODICOS_CC", "CXC", "", kSinOrden, "Cargos Periodicos de Clientes", kNulo, 'C'),
    enGrupo(31, "CENTROS_COSTO", "COMUN", "Datos comunes", 7, "Centros de Costo", kNulo, 'C'),
    enGrupo(32, "CIUDADES", "COMUN", "Datos comunes", 52, "Ciudades", 'S', 'C'),
    enGrupo(33, "CLAVES_ARTICULOS", "ARTICULOS", "Artículos", 7, "Claves de artículos", 'S', 'C'),
    sinGrupo(34, "CLAVES_CAT_SEC", "Claves cat sec"),
    enGrupo(35, "CLAVES_CLIENTES", "CLIENTES", "Clientes", 21, "Claves de clientes", 'S', 'C'),
    sinGrupo(36, "CLAVES_EMPLEADOS", "Claves empleados"),
    enGrupo(37, "CLAVES_PROVEEDORES", "PROVEEDORES", "Proveedores", 7, "Claves de proveedores", 'S', 'C'),
    enGrupo(38, "COMANDOS_DISPOSITIVOS", "PVENTA", "", kSinOrden, "Comandos Dispositivos", kNulo, 'C'),
    enGrupo(39, "COMANDOS_TIPOS_DISPOSITIVOS", "PVENTA", "", kSinOrden, "ComandosTiposDispositivos", kNulo, 'C'),
    enGrupo(40, "COMIS_COB_TIPO_CLI", "CLIENTES", "Políticas de comisiones", 40, "Comisiones de Cobrador por Tipo de Cliente", 'S', 'C'),
    enGrupo(41, "COMIS_COB_ZONA", "CLIENTES", "Políticas de comisiones", 41, "Comisiones de Cobrador por Zona de Cliente", 'S', 'C'),
    enGrupo(42, "COMIS_VEN_ART", "CLIENTES", "Políticas de comisiones", 42, "Comisiones de Vendedor por Artículo", 'S', 'C'),
    enGrupo(43, "COMIS_VEN_CLI", "CLIENTES", "Políticas de comisiones", 43, "Comisiones de Vendedor por Cliente", 'S', 'C'),
    enGrupo(44, "COMIS_VEN_GRUPO", "CLIENTES", "Políticas de comisiones", 44, "Comisiones de Vendedor por Grupo", 'S', 'C'),
    enGrupo(45, "COMIS_VEN_LINEA", "CLIENTES", "Políticas de comisiones", 45, "Comisiones de Vendedor por Línea", 'S', 'C'),
    enGrupo(46, "COMIS_VEN_TIPO_CLI", "CLIENTES", "Políticas de comisiones", 46, "Comisiones de Vendedor por Tipo de Cliente", 'S', 'C'),
    enGrupo(47, "COMIS_VEN_ZONA", "CLIENTES", "Políticas de comisiones", 47, "Comisiones de Vendedor por Zona de Cliente", 'S', 'C'),
    sinGrupo(48, "COMPROM_ARTICULOS", "Comprom articulos"),
    sinGrupo(49, "CONCEPTOS_BA", "Conceptos ba"),
    enGrupo(50, "CONCEPTOS_CC", "CXC", "", 1, "Conceptos de CxC", kNulo, 'C'),
    enGrupo(51, "CONCEPTOS_CP", "CXP", "", 1, "Conceptos de CxP", kNulo, 'C'),
    sinGrupo(52, "CONCEPTOS_DIM", "Conceptos dim"),
    sinGrupo(53, "CONCEPTOS_EMP", "Conceptos emp"),
    enGrupo(54, "CONCEPTOS_IN", "INVENTARIOS", "", 1, "Conceptos de Inventarios", kNulo, 'C'),
    sinGrupo(55, "CONCEPTOS_NO", "Conceptos no"),
    enGrupo(56, "CONDICIONES_PAGO_CP", "PROVEEDORES", "Condiciones de pago", 4, "Condiciones de pago de CxP", 'S', 'C'),
    enGrupo(57, "CONF_TICKETS_CAJAS", "PVENTA", "", kSinOrden, "ConfigTicketsCajas", kNulo, 'C'),
    enGrupo(58, "CONF_TICKETS_CAJAS_PRNS", "PVENTA", "", kSinOrden, "ImpresionesTicketsCajas", kNulo, 'C'),
    enGrupo(59, "CONSIGNATARIOS_CM", "COMPRAS", "", kSinOrden, "ConsignatariosCompras", kNulo, 'C'),
    enGrupo(60, "CUENTAS_BANCARIAS", "BANCOS", "Bancos", 15, "Cuentas Bancarias", kNulo, 'C'),
    sinGrupo(61, "CUENTAS_CO", "Cuentas co"),
    sinGrupo(62, "CUENTAS_NO", "Cuentas no"),
    enGrupo(63, "DATOS_ADICIONALES", "ADICIONALES", "Común", 1, "Datos adicionales", 'S', 'C'),
    sinGrupo(64, "DEPTOS_NO", "Deptos no"),
    sinGrupo(65, "DESCRIP_POLIZAS", "Descrip polizas"),
    sinGrupo(66, "DESGLOSE_EN_DISCRETOS", "Desglose en discretos"),
    sinGrupo(67, "DESGLOSE_EN_DISCRETOS_CM", "Desglose en discretos cm"),
    sinGrupo(68, "DESGLOSE_EN_DISCRETOS_INVFIS", "Desglose en discretos invfis"),
    sinGrupo(69, "DESGLOSE_EN_DISCRETOS_PV", "Desglose en discretos pv"),
    sinGrupo(70, "DESGLOSE_EN_DISCRETOS_VE", "Desglose en discretos ve"),
    sinGrupo(71, "DESGLOSE_EN_PEDIMENTOS", "Desglose en pedimentos"),
    enGrupo(72, "DIRS_CLIENTES", "CLIENTES", "Clientes", 22, "Direcciones de Clientes", 'S', 'C'),
    enGrupo(73, "DISPOSITIVOS", "PVENTA", "", kSinOrden, "Dispositivos", kNulo, 'C'),
    enGrupo(74, "DISPOSITIVOS_CAJAS", "PVENTA", "", kSinOrden, "DispositivosCajas", kNulo, 'C'),
    enGrupo(75, "DISPOSITIVOS_MOVILES", "PVENTA", "", kSinOrden, "Dispositivos Moviles", kNulo, 'C'),
    sinGrupo(76, "DOCTOS_BA", "Doctos ba"),
    enGrupo(80, "DOCTOS_CM_LIGAS", "COMPRAS", "", kSinOrden, "Documentos de Compras - Ligas", kNulo, 'C'),
    enGrupo(81, "DOCTOS_CM_LIGAS_DET", "COMPRAS", "", kSinOrden, "Documentos de Compras - Ligas Detalle", kNulo, 'C'),
    enGrupo(82, "DOCTOS_CM_PROEVE", "COMPRAS", "", kSinOrden, "Documentos de Compras - Prov Eventual", kNulo, 'C'),
    sinGrupo(83, "DOCTOS_CO", "Doctos co"),
    sinGrupo(84, "DOCTOS_CO_DET", "Doctos co det"),
    enGrupo(86, "DOCTOS_ENTRE_SIS", "COMUN", "", kSinOrden, "Doctos Entre Sistemas", kNulo, 'C'),
    enGrupo(89, "DOCTOS_INVFIS_DET", "INVENTARIOS", "", kSinOrden, "Documentos de InvFis - Detalle", kNulo, 'C'),
    enGrupo(90, "DOCTOS_IN_DET", "INVENTARIOS", "", kSinOrden, "Documentos de Inventarios - Detalle", kNulo, 'C'),
    enGrupo(91, "DOCTOS_PEND_CC", "CXC", "", kSinOrden, "", kNulo, 'C'),
    enGrupo(93, "DOCTOS_PV_COBROS", "PVENTA", "", kSinOrden, "Documentos de PVta - Cobros", kNulo, 'C'),
    enGrupo(94, "DOCTOS_PV_COBROS_REFER", "PVENTA", "", kSinOrden, "Documentos de PVta - Cobros referidos", kNulo, 'C'),
    enGrupo(95, "DOCTOS_PV_DET", "PVENTA", "", kSinOrden, "Documentos de PVta - Detalle", kNulo, 'C'),
    enGrupo(96, "DOCTOS_PV_DET_TRAN_ELECT", "PVENTA", "", kSinOrden, "Documentos de PVta - Tran Elect", kNulo, 'C'),
    enGrupo(97, "DOCTOS_PV_LIGAS", "PVENTA", "", kSinOrden, "DocumentosPVtaLigas", kNulo, 'C'),
    enGrupo(98, "DOCTOS_PV_LIGAS_DET", "PVENTA", "", kSinOrden, "DocumentosPVtaLigasDetalle", kNulo, 'C'),
    enGrupo(99, "DOCTOS_SUCURSALES", "COMUN", "", kSinOrden, "Doctos Sucursales", kNulo, 'C'),
    enGrupo(101, "DOCTOS_VE_CAMPOS_ADDENDA", "VENTAS", "", kSinOrden, "DocumentosVentasCamposAddenda", kNulo, 'C'),
    enGrupo(102, "DOCTOS_VE_DET", "VENTAS", "", kSinOrden, "Documentos de Ventas - Detalle", kNulo, 'C'),
    enGrupo(103, "DOCTOS_VE_LIGAS", "VENTAS", "", kSinOrden, "Documentos de Ventas - Ligas", kNulo, 'C'),
    enGrupo(104, "DOCTOS_VE_LIGAS_DET", "VENTAS", "", kSinOrden, "Documentos de Ventas - Ligas Detalle", kNulo, 'C'),
    enGrupo(105, "DSCTOS_ARTCLI_ARTS", "CLIENTES", "Descuentos/Promociones", 24, "Descuentos por Cliente x Artículo", 'S', 'C'),
    enGrupo(106, "DSCTOS_ARTCLI_GRUPOS", "CLIENTES", "Descuentos/Promociones", 25, "Descuentos por Cliente x Grupo", 'S', 'C'),
    enGrupo(107, "DSCTOS_ARTCLI_LINEAS", "CLIENTES", "Descuentos/Promociones", 26, "Descuentos por Cliente x Línea", 'S', 'C'),
    enGrupo(108, "DSCTOS_ARTPRO_ARTS", "PROVEEDORES", "Precios/Desctos/Prom.", 11, "Detalle de descuentos prov-arts", 'S', 'C'),
    enGrupo(109, "DSCTOS_ARTPRO_GRUPOS", "PROVEEDORES", "Precios/Desctos/Prom.", 12, "Detalle de descuentos prov-grupos", 'S', 'C'),
    enGrupo(110, "DSCTOS_ARTPRO_LINEAS", "PROVEEDORES", "Precios/Desctos/Prom.", 13, "Detalle de descuentos prov-líneas", 'S', 'C'),
    enGrupo(111, "DSCTOS_MAX_ARTS", "ARTICULOS", "Descuentos/Promociones", 50, "Descuentos máximos por artículo", 'S', 'C'),
    enGrupo(112, "DSCTOS_MAX_GRUPOS", "ARTICULOS", "Descuentos/Promociones", 51, "Descuentos máximos por grupo", 'S', 'C'),
    enGrupo(113, "DSCTOS_MAX_LINEAS", "ARTICULOS", "Descuentos/Promociones", 52, "Descuentos máximos por línea", 'S', 'C'),
    enGrupo(114, "DSCTOS_PROMO_ARTS", "ARTICULOS", "Descuentos/Promociones", 53, "Descuentos Promoción por Artículo", 'S', 'C'),
    enGrupo(115, "DSCTOS_PROMO_GRUPOS", "ARTICULOS", "Descuentos/Promociones", 54, "Descuentos Promoción por Grupo", 'S', 'C'),
    enGrupo(116, "DSCTOS_PROMO_LINEAS", "ARTICULOS", "Descuentos/Promociones", 55, "Descuentos Promoción por Línea", 'S', 'C'),
    enGrupo(117, "DSCTOS_PROMO_PROV_ARTS", "PROVEEDORES", "Precios/Desctos/Prom.", 33, "Descuentos/Promociones de Prov-Arts", 'S', 'C'),
    enGrupo(118, "DSCTOS_PROMO_PROV_GRUPOS", "PROVEEDORES", "Precios/Desctos/Prom.", 31, "Descuentos/Promociones de Prov-Grupos", 'S', 'C'),
    enGrupo(119, "DSCTOS_PROMO_PROV_LINEAS", "PROVEEDORES", "Precios/Desctos/Prom.", 32, "Descuentos/Promociones de Prov-Líneas", 'S', 'C'),
    enGrupo(120, "DSCTOS_VOL_ARTS", "ARTICULOS", "Descuentos/Promociones", 56, "Descuentos por volumen", 'S', 'C'),
    enGrupo(121, "DSCTOS_VOL_GLOBALES", "ARTICULOS", "Descuentos/Promociones", 57, "Descuentos por volumen globales", 'S', 'C'),
    enGrupo(122, "DSCTOS_VOL_GRUPOS", "ARTICULOS", "Descuentos/Promociones", 58, "Descuentos por volumen por grupo", 'S', 'C'),
    enGrupo(123, "DSCTOS_VOL_LINEAS", "ARTICULOS", "Descuentos/Promociones", 59, "Descuentos por volumen por línea", 'S', 'C'),
    enGrupo(124, "DSCTOS_VOL_PROV_ARTS", "PROVEEDORES", "Precios/Desctos/Prom.", 39, "Descuentos de Prov de Volumen por Artículo", 'S', 'C'),
    enGrupo(125, "DSCTOS_VOL_PROV_GLOB", "PROVEEDORES", "Precios/Desctos/Prom.", 36, "Descuentos de Prov de Volumen Globales", 'S', 'C'),
    enGrupo(126, "DSCTOS_VOL_PROV_GRUPOS", "PROVEEDORES", "Precios/Desctos/Prom.", 37, "Descuentos de Prov de Volumen por Grupos", 'S', 'C'),
    enGrupo(127, "DSCTOS_VOL_PROV_LINEAS", "PROVEEDORES", "Precios/Desctos/Prom.", 38, "Descuentos de Prov de Volumen por Línea", 'S', 'C'),
    sinGrupo(128, "EDOSCTA_BA", "Edoscta ba"),
    sinGrupo(129, "EDOSCTA_BA_DET", "Edoscta ba det"),
    sinGrupo(130, "EMPLEADOS", "Empleados"),
    enGrupo(131, "EQUIVALENCIAS_IMPUESTOS", "COMUN", "", kSinOrden, "Equivalencias Impuestos", kNulo, 'C'),
    enGrupo(132, "EQUIVALENCIAS_IMPUESTOS_DET", "COMUN", "", kSinOrden, "Equivalencias Impuestos Det", kNulo, 'C'),
    sinGrupo(133, "ESPECS_EDOFIN", "Especs edofin"),
    enGrupo(134, "ESTADOS", "COMUN", "Datos comunes", 51, "Estados", 'S', 'C'),
    sinGrupo(135, "EXCEP_EMPLEADOS", "Excep empleados"),
    sinGrupo(136, "EXCEP_EMPLEADOS_DET", "Excep empleados det"),
    sinGrupo(137, "EXCEP_GENERALES", "Excep generales"),
    sinGrupo(138, "EXIS_DISCRETOS", "Exis discretos"),
    sinGrupo(151, "FECHAS_BASE_COSTOS", "Fechas base costos"),
    enGrupo(152, "FOLIOS_CAJAS", "PVENTA", "", kSinOrden, "FoliosCajas", kNulo, 'C'),
    enGrupo(153, "FOLIOS_COMPRAS", "COMPRAS", "", kSinOrden, "FoliosCompras", kNulo, 'C'),
    enGrupo(154, "FOLIOS_FISCALES", "CFDI", "", kSinOrden, "Series de folios fiscales", kNulo, 'C'),
    enGrupo(155, "FOLIOS_VENTAS", "VENTAS", "", kSinOrden, "FoliosVentas", kNulo, 'C'),
    enGrupo(156, "FORMAS_COBRO", "PVENTA", "", 1, "Formas de cobro PV", 'S', 'C'),
    enGrupo(157, "FORMAS_COBRO_CC", "CXC", "", 3, "Formas de cobro CxC", kNulo, 'C'),
    enGrupo(158, "FORMAS_COBRO_REFER", "PVENTA", "", 2, "Referencias de formas de cobro PV", 'S', 'C'),
    sinGrupo(159, "FORMATOS_EDOFIN", "Formatos edofin"),
    sinGrupo(160, "FORMATOS_EDOFIN_DET", "Formatos edofin det"),
    enGrupo(161, "FORMATOS_TICKETS", "PVENTA", "", kSinOrden, "Formatos Tickets", kNulo, 'C'),
    enGrupo(162, "FORMATOS_TICKETS_DET", "PVENTA", "", kSinOrden, "Formatos Tickets Det", kNulo, 'C'),
    sinGrupo(163, "FRECUENCIAS_PAGO", "Frecuencias pago"),
    sinGrupo(164, "GRUPOS_ACTIVOS_FIJOS", "Grupos activos fijos"),
    sinGrupo(165, "GRUPOS_CARGOS_PERIODICOS_CC", "Grupos cargos periodicos cc"),
    sinGrupo(166, "GRUPOS_CUENTAS", "Grupos cuentas"),
    sinGrupo(167, "GRUPOS_CUENTAS_DET", "Grupos cuentas det"),
    sinGrupo(168, "GRUPOS_MOV_PERIOD_BA", "Grupos mov period ba"),
    sinGrupo(169, "GRUPOS_PAGOS_ELECT", "Grupos pagos elect"),
    sinGrupo(170, "GRUPOS_POLIZAS_PERIOD_CO", "Grupos polizas period co"),
    sinGrupo(171, "GRUPOS_RUTAS", "Grupos rutas"),
    enGrupo(172, "HISTORIA_CAMBIARIA", "COMUN", "Datos comunes", 10, "Tipos de cambio", 'S', 'C'),
    sinGrupo(173, "IDS_CONVER", "Ids conver"),
    sinGrupo(174, "IMAGENES_ACTIVOS_FIJOS", "Imagenes activos fijos"),
    enGrupo(175, "IMAGENES_ARTICULOS", "ARTICULOS", "Artículos", 6, "ImagenesArtículos", kNulo, 'C'),
    enGrupo(176, "IMAGENES_CAJAS", "PVENTA", "", kSinOrden, "ImagenesCajas", kNulo, 'C'),
    enGrupo(177, "IMAGENES_CAJAS_DET", "PVENTA", "", kSinOrden, "ImagenesCajasDet", kNulo, 'C'),
    enGrupo(178, "IMAGENES_CLIENTES", "CLIENTES", "Clientes", 28, "ImagenesClientes", kNulo, 'C'),
    sinGrupo(179, "IMAGENES_EMPLEADOS", "Imagenes empleados"),
    enGrupo(180, "IMAGENES_PROVEEDORES", "PROVEEDORES", "Proveedores", 51, "Imagenes de Proveedores", kNulo, 'C'),
    enGrupo(181, "IMPORTES_DOCTOS_CC", "CXC", "", kSinOrden, "ImportesDocumentosCxc", kNulo, 'C'),
    enGrupo(182, "IMPORTES_DOCTOS_CC_IMPTOS", "CXC", "", kSinOrden, "ImportesDocumentosCxcImptos", kNulo, 'C'),
    enGrupo(183, "IMPORTES_DOCTOS_CP", "CXP", "", kSinOrden, "ImportesDocumentosCxp", kNulo, 'C'),
    enGrupo(184, "IMPORTES_DOCTOS_CP_IMPTOS", "CXP", "", kSinOrden, "ImportesDocumentosCxpImptos", kNulo, 'C'),
    enGrupo(185, "IMPORTES_DOCTOS_PEND_CC", "CXC", "", kSinOrden, "Importes Doctos Pend Cc", kNulo, 'C'),
    enGrupo(186, "IMPUESTOS", "COMUN", "Datos comunes", 31, "Impuestos", 'S', 'C'),
    enGrupo(187, "IMPUESTOS_ARTICULOS", "ARTICULOS", "Artículos", 11, "Impuestos de artículos", 'S', 'C'),
    enGrupo(188, "IMPUESTOS_DOCTOS_CM", "COMPRAS", "", kSinOrden, "ImpuestosDocumentosCompras", kNulo, 'C'),
    enGrupo(189, "IMPUESTOS_DOCTOS_PV", "PVENTA", "", kSinOrden, "ImpuestosDoctosPVta", kNulo, 'C'),
    enGrupo(190, "IMPUESTOS_DOCTOS_VE", "VENTAS", "", kSinOrden, "ImpuestosDoctosVentas", kNulo, 'C'),
    enGrupo(191, "IMPUESTOS_GRAVADOS", "COMUN", "Datos comunes", 32, "Impuestos Gravados", 'S', 'C'),
    sinGrupo(192, "IMPUESTOS_GRAV_ART_TEMP", "Impuestos grav art temp"),
    enGrupo(193, "IMPUESTOS_GRAV_DOCTOS_CM", "COMPRAS", "", kSinOrden, "", kNulo, 'C'),
    enGrupo(194, "IMPUESTOS_GRAV_DOCTOS_PV", "PVENTA", "", kSinOrden, "", kNulo, 'C'),
    enGrupo(195, "IMPUESTOS_GRAV_DOCTOS_VE", "VENTAS", "", kSinOrden, "", kNulo, 'C'),
    sinGrupo(196, "INCAPACIDADES", "Incapacidades"),
    sinGrupo(197, "INCIDENCIAS", "Incidencias"),
    enGrupo(198, "INPC", "COMUN", "", kSinOrden, "Inpc", kNulo, 'C'),
    enGrupo(199, "JUEGOS_A_ENSAMBLAR", "ARTICULOS", "Artículos", 26, "Juegos a ensamblar", 'S', 'C'),
    enGrupo(200, "JUEGOS_DET", "ARTICULOS", "Artículos", 27, "Juegos de artículos", 'S', 'C'),
    sinGrupo(201, "LIBRES_ACT_FIJOS", "Libres act fijos"),
    enGrupo(202, "LIBRES_ARTICULOS", "ARTICULOS", "Artículos", 28, "Datos libres de artículos", 'S', 'C'),
    enGrupo(203, "LIBRES_CARGOS_CC", "CXC", "", kSinOrden, "DatosLibresCargosCxc", kNulo, 'C'),
    enGrupo(204, "LIBRES_CARGOS_CP", "CXP", "", kSinOrden, "DatosLibresCargosCxp", kNulo, 'C'),
    enGrupo(205, "LIBRES_CARGOS_PER_CC", "CXC", "", kSinOrden, "DatosLibresCargosPeriodicosCxc", kNulo, 'C'),
    enGrupo(206, "LIBRES_CLIENTES", "CLIENTES", "Clientes", 29, "Datos libres de clientes", 'S', 'C'),
    enGrupo(207, "LIBRES_COM_CM", "COMPRAS", "", kSinOrden, "DatosLibresCompras", kNulo, 'C'),
    enGrupo(208, "LIBRES_COT_VE", "VENTAS", "", kSinOrden, "DatosLibresCotizaciones", kNulo, 'C'),
    enGrupo(209, "LIBRES_CREDITOS_CC", "CXC", "", kSinOrden, "DatosLibresCreditosCxc", kNulo, 'C'),
    enGrupo(210, "LIBRES_CREDITOS_CP", "CXP", "", kSinOrden, "DatosLibresCreditosCxp", kNulo, 'C'),
    sinGrupo(211, "LIBRES_CTAS_BAN", "Libres ctas ban"),
    enGrupo(212, "LIBRES_DEVCOM_CM", "COMPRAS", "", kSinOrden, "DatosLibresDevolucionesCompras", kNulo, 'C'),
    enGrupo(213, "LIBRES_DEVFAC_VE", "VENTAS", "", kSinOrden, "DatosLibresDevolucionesVentas", kNulo, 'C'),
    enGrupo(214, "LIBRES_DEVREC_CM", "COMPRAS", "", kSinOrden, "DatosLibresDevolucionesRecepciones", kNulo, 'C'),
    enGrupo(215, "LIBRES_DEVREM_VE", "VENTAS", "", kSinOrden, "DatosLibresDevolucionesRemisiones", kNulo, 'C'),
    sinGrupo(216, "LIBRES_EMPLEADOS", "Libres empleados"),
    enGrupo(217, "LIBRES_ENTRADAS_IN", "INVENTARIOS", "", kSinOrden, "DatosLibresEntradasInventarios", kNulo, 'C'),
    enGrupo(218, "LIBRES_FAC_VE", "VENTAS", "", kSinOrden, "DatosLibresFacturas", kNulo, 'C'),
    enGrupo(219, "LIBRES_INVFIS", "INVENTARIOS", "", kSinOrden, "DatosLibresInventariosFisicos", kNulo, 'C'),
    enGrupo(220, "LIBRES_OCO_CM", "COMPRAS", "", kSinOrden, "DatosLibresOrdenesCompra", kNulo, 'C'),
    enGrupo(221, "LIBRES_ORDVTA_PV", "PVENTA", "", kSinOrden, "DatosLibresOrdvtaPVta", kNulo, 'C'),
    enGrupo(222, "LIBRES_PED_VE", "VENTAS", "", kSinOrden, "DatosLibresPedidos", kNulo, 'C'),
    sinGrupo(223, "LIBRES_POL_CO", "Libres pol co"),
    enGrupo(224, "LIBRES_PROVEEDOR", "PROVEEDORES", "Proveedores", 10, "Datos libres de proveedores", 'S', 'C'),
    enGrupo(225, "LIBRES_REC_CM", "COMPRAS", "", kSinOrden, "DatosLibresRecepciones", kNulo, 'C'),
    enGrupo(226, "LIBRES_REM_VE", "VENTAS", "", kSinOrden, "DatosLibresRemisiones", kNulo, 'C'),
    enGrupo(227, "LIBRES_SALIDAS_IN", "INVENTARIOS", "", kSinOrden, "DatosLibresSalidasInventarios", kNulo, 'C'),
    enGrupo(228, "LISTAS_ATRIBUTOS", "COMUN", "Datos comunes", 21, "Listas de Atributos de campos libres", kNulo, 'C'),
    sinGrupo(229, "LISTA_ELIM_HIST", "Lista elim hist"),
    sinGrupo(230, "MENSAJES_GUIDS", "Mensajes guids"),
    sinGrupo(240, "MOVTOS_AHORRO_EMP", "Movtos ahorro emp"),
    enGrupo(244, "NIVELES_ARTICULOS", "ARTICULOS", "Artículos", 29, "Máximos, mínimos y puntos de reorden", kNulo, 'C'),
    sinGrupo(245, "NOMINAS", "Nominas"),
    sinGrupo(246, "PAGOS_NOMINA", "Pagos nomina"),
    sinGrupo(247, "PAGOS_NOMINA_DET", "Pagos nomina det"),
    enGrupo(248, "PAISES", "COMUN", "Datos comunes", 50, "Paises", 'S', 'C'),
    sinGrupo(249, "PEDIMENTOS", "Pedimentos"),
    sinGrupo(250, "PLANES_VISITAS", "Planes visitas"),
    sinGrupo(251, "PLANES_VISITAS_DET", "Planes visitas det"),
    enGrupo(252, "PLAZOS_COND_PAG", "CLIENTES", "Plazos de pago", 3, "Plazos/Condiciones de Pago", 'S', 'C'),
    enGrupo(253, "PLAZOS_COND_PAG_CP", "PROVEEDORES", "Condiciones de pago", 5, "Plazos de condiciones de pago de CxP", 'S', 'C'),
    enGrupo(254, "POLITICAS_DSCTOS_ART_CLI", "ARTICULOS", "Descuentos/Promociones", 23, "Políticas de descuento por artículo por cliente", 'S', 'C'),
    enGrupo(255, "POLITICAS_DSCTOS_MAXIMOS", "ARTICULOS", "Descuentos/Promociones", 31, "Políticas de descuento máximos", 'S', 'C'),
    enGrupo(256, "POLITICAS_DSCTOS_PROMOCION", "ARTICULOS", "Descuentos/Promociones", 30, "Políticas de descuento por promoción", 'S', 'C'),
    enGrupo(257, "POLITICAS_DSCTOS_PROMO_PROV", "PROVEEDORES", "Precios/Desctos/Prom.", 30, "Políticas de descuento por proveedor", 'S', 'C'),
    enGrupo(258, "POLITICAS_DSCTOS_VOLUMEN", "ARTICULOS", "Descuentos/Promociones", 34, "Políticas de descuento por volumen", 'S', 'C'),
    enGrupo(259, "POLITICAS_DSCTOS_VOL_PROV", "PROVEEDORES", "Precios/Desctos/Prom.", 35, "Políticas de descuento por volumen por proveedor", 'S', 'C'),
    enGrupo(260, "POLITICAS_PRECIOS_CLIENTES", "CLIENTES", "Descuentos/Promociones", 35, "Politicas de Precios de Clientes", 'S', 'C'),
    enGrupo(261, "POLITICAS_PRECIOS_PROV", "PROVEEDORES", "Precios/Desctos/Prom.", 9, "Políticas de precios de proveedores", 'S', 'C'),
    sinGrupo(262, "POLIZAS", "Polizas"),
    enGrupo(263, "PRECIOS_ARTICULOS", "ARTICULOS", "Artículos", 8, "Precios de venta de artículos", 'S', 'C'),
    enGrupo(264, "PRECIOS_CLI_CLI", "CLIENTES", "Descuentos/Promociones", 38, "Precios de Artículos por Cliente", 'S', 'C'),
    enGrupo(265, "PRECIOS_CLI_TIPO", "CLIENTES", "Descuentos/Promociones", 37, "Precios de Artículos por Tipo de Clientes", 'S', 'C'),
    enGrupo(266, "PRECIOS_CLI_ZONA", "CLIENTES", "Descuentos/Promociones", 36, "Precios de Artículos por Zona de Clientes", 'S', 'C'),
    enGrupo(267, "PRECIOS_COMPRA", "PROVEEDORES", "Precios/Desctos/Prom.", 20, "Precios de compra", 'S', 'C'),
    enGrupo(268, "PRECIOS_COMPRA_DET", "PROVEEDORES", "Precios/Desctos/Prom.", 21, "Precios de compra - detalle", 'S', 'C'),
    enGrupo(269, "PRECIOS_EMPRESA", "COMUN", "Datos comunes", 4, "Precios de la empresa", 'S', 'C'),
    enGrupo(270, "PRECIOS_PROV", "PROVEEDORES", "Precios/Desctos/Prom.", 8, "Precios de proveedores", 'S', 'C'),
    sinGrupo(271, "PRESTAMOS_EMP", "Prestamos emp"),
    sinGrupo(272, "PRESUPUESTOS", "Presupuestos"),
    sinGrupo(273, "PRORRATEOS_DET", "Prorrateos det"),
    enGrupo(274, "PROVEEDORES", "PROVEEDORES", "Proveedores", 6, "Proveedores", 'S', 'C'),
    sinGrupo(275, "PUESTOS_NO", "Puestos no"),
    sinGrupo(276, "RAZONES_VIS_INEF", "Razones vis inef"),
    sinGrupo(277, "RECORDATORIOS", "Recordatorios"),
    sinGrupo(278, "REDONDEO_PRECIOS", "Redondeo precios"),
    sinGrupo(279, "REGISTRY", "Registry"),
    sinGrupo(280, "RESUMEN_ELIM_HIST_IN", "Resumen elim hist in"),
    enGrupo(281, "ROLES_CLAVES_ARTICULOS", "ARTICULOS", "Artículos", 3, "Roles de claves de artículos", 'S', 'C'),
    enGrupo(282, "ROLES_CLAVES_CLIENTES", "CLIENTES", "Clientes", 20, "Roles de claves de clientes", 'S', 'C'),
    sinGrupo(283, "ROLES_CLAVES_EMPLEADOS", "Roles claves empleados"),
    enGrupo(284, "ROLES_CLAVES_PROVEEDORES", "PROVEEDORES", "Proveedores", 2, "Roles de claves de proveedores", 'S', 'C'),
    sinGrupo(285, "ROLES_IMAGENES_ACTIVOS_FIJOS", "Roles imagenes activos fijos"),
    enGrupo(286, "ROLES_IMAGENES_ARTICULOS", "ARTICULOS", "Artículos", 4, "RolesImagenesArtículos", kNulo, 'C'),
    enGrupo(287, "ROLES_IMAGENES_CLIENTES", "CLIENTES", "Clientes", 27, "RolesImagenesClientes", kNulo, 'C'),
    sinGrupo(288, "ROLES_IMAGENES_EMPLEADOS", "Roles imagenes empleados"),
    enGrupo(289, "ROLES_IMAGENES_PROVEEDORES", "PROVEEDORES", "Proveedores", 50, "Roles de Imagenes de Proveedores", kNulo, 'C'),
    sinGrupo(294, "RUTAS", "Rutas"),
    sinGrupo(295, "RUTAS_DET", "Rutas det"),
    sinGrupo(296, "SALARIOS_MIN", "Salarios min"),
    sinGrupo(297, "SALDOS_BA", "Saldos ba"),
    enGrupo(298, "SALDOS_CC", "CXC", "", kSinOrden, "MovtoMensualClientes", kNulo, 'C'),
    sinGrupo(299, "SALDOS_CO", "Saldos co"),
    enGrupo(300, "SALDOS_CP", "CXP", "", kSinOrden, "MovtoMensualProveedores", kNulo, 'C'),
    sinGrupo(301, "SALDOS_EDOFIN", "Saldos edofin"),
    enGrupo(302, "SALDOS_IN", "INVENTARIOS", "", kSinOrden, "Movtos Mensuales de Artículos", kNulo, 'C'),
    sinGrupo(303, "SEMAFOROS", "Semaforos"),
    enGrupo(304, "SUB_MOVTOS_CC", "CXC", "", kSinOrden, "Sub Movtos Cc", kNulo, 'C'),
    enGrupo(305, "SUB_MOVTOS_CP", "CXP", "", kSinOrden, "Sub Movtos Cp", kNulo, 'C'),
    enGrupo(306, "SUB_MOVTOS_IN", "INVENTARIOS", "", kSinOrden, "MovtosComplementariosInv", kNulo, 'C'),
    enGrupo(307, "SUB_MOVTOS_PV", "PVENTA", "", kSinOrden, "MovtosComplementariosPVta", kNulo, 'C'),
    enGrupo(308, "SUB_MOVTOS_VE", "VENTAS", "", kSinOrden, "MovtosComplementariosVentas", kNulo, 'C'),
    enGrupo(309, "SUCURSALES", "COMUN", "", kSinOrden, "Sucursales", kNulo, 'C'),
    sinGrupo(310, "TABLAS_NO", "Tablas no"),
    sinGrupo(311, "TABLAS_NO_DET", "Tablas no det"),
    sinGrupo(312, "TEMP_VENTAS_DESGL", "Temp ventas desgl"),
    sinGrupo(313, "TIPOS_BITACORAS", "Tipos bitacoras"),
    enGrupo(314, "TIPOS_CTAS_BAN", "BANCOS", "Bancos", 10, "TiposCuentasBancarias", kNulo, 'C'),
    enGrupo(315, "TIPOS_DISPOSITIVOS", "PVENTA", "", kSinOrden, "TiposDispositivosPVta", kNulo, 'C'),
    enGrupo(316, "TIPOS_IMPUESTOS", "COMUN", "Datos comunes", 30, "Tipos de impuestos", 'S', 'C'),
    sinGrupo(317, "TIPOS_POLIZAS", "Tipos polizas"),
    sinGrupo(318, "TIPOS_POLIZAS_DET", "Tipos polizas det"),
    enGrupo(319, "TIPOS_PROV", "PROVEEDORES", "Proveedores", 1, "Tipos de proveedores", 'S', 'C'),
    sinGrupo(320, "TIPOS_TABLAS_NO", "Tipos tablas no"),
    enGrupo(321, "UNIDADES_VENTA", "ARTICULOS", "Artículos", 30, "Unidades de venta", 'S', 'C'),
    enGrupo(322, "USOS_CAPAS_COSTOS", "INVENTARIOS", "", kSinOrden, "UsosCapasCostos", kNulo, 'C'),
    sinGrupo(323, "USOS_CAPAS_PEDIMENTOS", "Usos capas pedimentos"),
    enGrupo(325, "USOS_FOLIOS_FISCALES_CANCELADOS", "CFDI", "", kSinOrden, "XML de documentos cancelados", kNulo, 'D'),
    sinGrupo(326, "VENCIMIENTOS_CARGOS_CC", "Vencimientos cargos cc"),
    sinGrupo(327, "VENCIMIENTOS_CARGOS_CM", "Vencimientos cargos cm"),
    sinGrupo(328, "VENCIMIENTOS_CARGOS_CP", "Vencimientos cargos cp"),
    sinGrupo(329, "VENCIMIENTOS_CARGOS_PEND_CC", "Vencimientos cargos pend cc"),
    sinGrupo(330, "VENCIMIENTOS_CARGOS_VE", "Vencimientos cargos ve"),
    sinGrupo(331, "VERSIONES_DB", "Versiones db"),
    enGrupo(332, "VIAS_EMBARQUE", "COMUN", "Datos comunes", 8, "Vias de Embarque", 'S', 'C'),
    sinGrupo(333, "VISITAS", "Visitas"),
    enGrupo(334, "REPOSITORIO_CFDI", "CFDI", "Datos comunes", 1, "Repositorio de CFDI", kNulo, 'D'),
    enGrupo(335, "CLASIFICADORES_CAT", "ARTICULOS", "Ofertas", 70, "Clasificadores de artículos", 'S', 'C'),
    enGrupo(336, "CLASIFICADORES_CAT_VALORES", "ARTICULOS", "Ofertas", 71, "Clasificadores de artículos - Valores", 'S', 'C'),
    enGrupo(337, "ELEMENTOS_CAT_CLASIF", "ARTICULOS", "Ofertas", 72, "Clasificadores en los artículos", 'S', 'C'),
    enGrupo(340, "LUGARES_EXPEDICION", "COMUN", "Datos comunes", 53, "Lugares de expedición", 'S', 'C'),
    enGrupo(900, "ORB_SYNC_SUCURSALES", "COMUN", "Datos comunes", 100, "Sucursales", 'N', 'C'),
    enGrupo(901, "MG_ARTICULOS_FAB", "ADICIONALES", "Manufactura", 101, "Artículos fabricados", 'N', 'C'),
    enGrupo(902, "MG_COMPONENTES", "ADICIONALES", "Manufactura", 103, "Componentes", 'N', 'C'),
    enGrupo(903, "MG_COSTOS_ARTICULOS", "ADICIONALES", "Manufactura", 104, "Costos de artículos de manufactura", 'N', 'C'),
    enGrupo(904, "MG_CENTROS_TRABAJO", "ADICIONALES", "Manufactura", 102, "Centros de trabajo", 'N', kNulo),
    enGrupo(905, "PUNTOS_MONEDERO", "ADICIONALES", "Puntos electrónicos", 100, "Monedero electrónico", 'N', 'C'),
    enGrupo(906, "DOCTOS_PUNTOS", "ADICIONALES", "Puntos electrónicos", 101, "Documentos de Puntos Electrónicos", 'N', 'C'),
    enGrupo(1001, "TRASPASOS", "ORBANA", "", 10, "", kNulo, 'D', "Traspasos"),
    enGrupo(1004, "EXISTENCIAS", "ORBANA", "", 100, "", kNulo, 'C', "Existencias"),
    enGrupo(1005, "DOCTOS_PV", "PVENTA", "", 1, "Documentos de Punto de Venta", kNulo, 'D', "Punto de Venta"),
    enGrupo(1007, "ACLARACIONES", "INVENTARIOS", "", 20, "", kNulo, 'D', "Aclaraciones de traspasos"),
    enGrupo(1009, "DOCTOS_CM", "COMPRAS", "", 10, "Documentos de Compras", kNulo, 'D', "Compras"),
    enGrupo(1011, "DOCTOS_CP", "CXP", "", 10, "Documentos de CxP", 'N', 'D', "CxP"),
    enGrupo(1012, "DOCTOS_IN", "INVENTARIOS", "", 15, "Documentos de Inventarios", 'N', 'D', "Inventarios"),
    enGrupo(1013, "DOCTOS_INVFIS", "INVENTARIOS", "", 16, "Toma de Inventarios", 'N', 'D', "Tomas de inventario"),
    enGrupo(1014, "DOCTOS_VE", "VENTAS", "", 10, "Documentos de Ventas", 'N', 'D', "Ventas"),
    enGrupo(1015, "DOCTOS_CC", "CXC", "", 10, "Documentos de CxC", 'N', 'D', "CxC"),
    sinFila(1016, "FORMAS_COBRO_DOCTOS", ""),
    enGrupo(1017, "REQUERIMIENTOS", "INVENTARIOS", "", 30, "Requerimientos de traspaso", 'N', 'D', "Requerimientos"),
    enGrupo(1018, "DEPOSITOS_CC", "CXC", "", 15, "Depósitos de CxC", 'N', 'D', "Depositos de CxC"),
    enGrupo(1019, "ORB_REQ_ACLARACION", "INVENTARIOS", "", 21, "Aclaraciones de requerimientos", kNulo, 'D', "Aclaraciones de requerimientos"),
    enGrupo(1020, "MOVTOS_CAJAS", "PVENTA", "", 21, "Aperturas y cierres de caja", 'N', 'D', "Aperturas y cierres de caja"),
    enGrupo(1021, "ANTICIPOS_CC", "CXC", "", 25, "Anticipos de CxC", kNulo, 'D'),
    enGrupo(1022, "USOS_ANTICIPOS_CC", "CXC", "", 26, "Usos Anticipos de CxC", kNulo, 'D'),
    enGrupo(1023, "ORB_PUNTOS", "DOCUMENTOS ORBANA", "Documentos Orbana", 1, "Puntos electrónicos", 'N', 'D', "Puntos electrónicos"),
    enGrupo(1024, "ORB_TARJETAS", "DOCUMENTOS ORBANA", "Documentos Orbana", 3, "Tarjetas", 'N', 'D', "Documentos Orbana"),
    enGrupo(1025, "ORB_TARJETAS_BEN", "DOCUMENTOS ORBANA", "Documentos Orbana", 2, "Beneficios tarjetas", 'N', 'D', "Beneficios tarjetas"),
    enGrupo(1026, "OFERTAS_MM", "ARTICULOS", "Ofertas", 73, "Ofertas Mix & Match", 'S', 'C', "Ofertas Mix & Match"),
    enGrupo(1027, "DOCTOS_TR", "INVENTARIOS", "", 35, "Traslados", 'S', 'D'),
    enGrupo(2000, "CONFIG", "COMUN", "", -100, "", 'N', kNulo, "Configuración de Vexlor"),
    enGrupo(2001, "SERIES", "COMUN", "", -99, "", 'N', kNulo, "Series para los documentos"),
    enGrupo(2002, "REPLICACION", "COMUN", "", -98, "", 'N', kNulo, "Configuración de la replicación"),
    enGrupo(2003, "CONSOLIDA", "COMUN", "", -97, "", 'N', kNulo, "Consolidación"),
};

// Sixteen groups, each a name and a number; the numbers rise with position, from 5 for COMUN to 70
// for ADICIONALES. Every non-empty grupo written in kTablas is one of these names. tablaValida
// does not compare the two arrays, so a row with a new group name needs an entry added here by
// hand.
constexpr GrupoReplicacion kGrupos[] = {
    {"COMUN", 5},        {"IMPUESTOS", 7},  {"ARTICULOS", 10},         {"CLIENTES", 15},
    {"PROVEEDORES", 20}, {"BANCOS", 25},    {"ORBANA", 28},            {"PVENTA", 30},
    {"VENTAS", 33},      {"COMPRAS", 35},   {"INVENTARIOS", 38},       {"CXC", 40},
    {"CXP", 45},         {"CFDI", 50},      {"DOCUMENTOS ORBANA", 60}, {"ADICIONALES", 70},
};

// Characters of a UTF-8 text (the database columns count characters).
constexpr std::size_t caracteres(std::string_view s) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one per
    // character for valid UTF-8. "Artículos" is 10 bytes because í takes two, and it counts as 9.
    // Being constexpr, it runs inside tablaValida at compile time.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The table is searched by id and written into columns of fixed width.
constexpr bool tablaValida() {
    // Walks every row once, checking order against the previous row and the width of four texts.
    // It stops at the first row that breaks a rule.
    for (std::size_t i = 0; i < std::size(kTablas); ++i) {
        const auto& t = kTablas[i];
        // Requires strictly rising ids, so two rows with the same id fail as surely as rows out of
        // order: a second row 76 placed after 76 gives 76 >= 76 and returns false.
        if (i > 0 && kTablas[i - 1].id >= t.id) return false;
        // Limits in characters, not bytes: 50 for nombre, 50 for grupo, 100 for grupo2 and 50 for
        // descripcion. "Descuentos de Prov de Volumen por Artículo" is 42 characters, so it
        // passes.
        if (caracteres(t.nombre) > 50 || caracteres(t.grupo) > 50 || caracteres(t.grupo2) > 100 ||
            caracteres(t.descripcion) > 50)
            return false;
    }
    // Reached only when every row passed both checks; an empty table would also pass.
    return true;
}
// Evaluated by the compiler, so a row out of order or a text too long stops the build with this
// message instead of failing at run time.
static_assert(tablaValida(), "ids en orden y textos dentro de sus columnas");

}  // namespace

// The whole table in ascending id order, over static storage, so the span never dangles.
std::span<const TablaReplicada> tablasReplicadas() { return kTablas; }

// The sixteen groups in the order written in kGrupos.
std::span<const GrupoReplicacion> gruposReplicacion() { return kGrupos; }

// Binary search over kTablas, valid because the static_assert guarantees ascending ids. Returns
// null for ids in the gaps as well as beyond the ends.
const TablaReplicada* buscaTabla(int id) {
    // lower_bound gives the first row whose id is not less than the one sought. For 77, which
    // falls between rows 76 and 80, it lands on 80.
    const auto* t = std::lower_bound(std::begin(kTablas), std::end(kTablas), id,
                                     [](const TablaReplicada& a, int b) { return a.id < b; });
    // The landing row must carry exactly that id. For 77 it carries 80, so the result is null; for
    // 3000, past the last row 2003, it is the end, so also null.
    return t != std::end(kTablas) && t->id == id ? t : nullptr;
}

// Decided by id ranges first and only then by the row, so the order of the three checks matters.
ClaseTabla claseTabla(int id) {
    // Every id up to kUltimoIdCatalogo counts as a catalogue whatever tipo its row has, and even
    // without a row.
    if (id <= kUltimoIdCatalogo) return ClaseTabla::Catalogo;
    // Ids above 10000 are documents without any lookup; they need no row in kTablas.
    if (id > 10000) return ClaseTabla::Documento;
    // Only ids past kUltimoIdCatalogo and up to 10000 reach the lookup.
    const auto* t = buscaTabla(id);
    // A row with tipo 'D' gives Documento; any other tipo, kNulo included, or no row at all gives
    // Especial. Among such ids, 1005 (tipo 'D') gives Documento, 2000 (tipo kNulo) gives Especial,
    // and 5000 (no row) gives Especial.
    return t && t->tipo == 'D' ? ClaseTabla::Documento : ClaseTabla::Especial;
}

namespace {

// Ids of tables that belong to documents, kept in ascending order because perteneceADocumento uses
// binary_search; an id placed out of order could be missed. The list is independent of tipo: 76
// has tipo 'C' yet is listed, while 1005, with tipo 'D', is not.
constexpr int kTablasDeDocumentos[] = {
    66,  67,  68,  69,  70,  71,                      // DESGLOSE_EN_DISCRETOS*, DESGLOSE_EN_PEDIMENTOS
    76,  80,  81,  82,  83,  84,  86,  89,  90,  91,  // DOCTOS_*
    93,  94,  95,  96,  97,  98,  99,  101, 102, 103,  //
    104,                                              //
    181, 182, 183, 184, 185,                          // IMPORTES_DOCTOS_*
    188, 189, 190, 193, 194, 195,                     // IMPUESTOS_DOCTOS_*, IMPUESTOS_GRAV_DOCTOS_*
    203, 204, 207, 208, 209, 210, 212, 213, 214, 215,  // LIBRES_* of documents
    217, 218, 219, 220, 221, 222, 225, 226, 227,       //
    298, 300, 302,                                    // SALDOS_CC, SALDOS_CP, SALDOS_IN
    304, 305, 306, 307, 308,                          // SUB_MOVTOS_*
    325,                                              // USOS_FOLIOS_FISCALES_CANCELADOS
    326, 327, 328, 329, 330,                          // VENCIMIENTOS_CARGOS_*
    906,                                              // DOCTOS_PUNTOS
};

}  // namespace

// Binary search over kTablasDeDocumentos: 90 is listed and gives true, while 92, which has no row
// at all, gives false.
bool perteneceADocumento(int id) {
    return std::binary_search(std::begin(kTablasDeDocumentos), std::end(kTablasDeDocumentos), id);
}

// The same sorted ids, for callers that walk them all.
std::span<const int> tablasDeDocumentos() { return kTablasDeDocumentos; }

// Gives the caption for an id: the row's visible text when set, otherwise its table name, and an
// empty view when no row has that id.
std::string_view nombreVisible(int id) {
    // Goes through buscaTabla, so gaps such as 77 or 339 end here with no row.
    const auto* t = buscaTabla(id);
    // An unknown id gives an empty view, which the caller cannot tell apart from a row whose texts
    // are both empty; no row in kTablas has an empty nombre.
    if (!t) return {};
    // Both alternatives point into string literals held by kTablas, so the view stays valid for
    // the whole run. Row 1009 gives "Compras", and row 63, with no visible text, gives
    // "DATOS_ADICIONALES".
    return t->nombreVisible.empty() ? t->nombre : t->nombreVisible;
}

}  // namespace vx::esquema
