/*
 * Checks the ERP schema the replication relies on. Most tests use the one company shared through
 * EmpresaCompartida, where each test runs in a transaction rolled back at its end. Queries on the
 * Firebird system tables confirm named objects, primary keys, business keys, declared and
 * undeclared foreign keys, generators for -1 keys, rejected duplicates, installer guard markers
 * and initial data. Two tests create fresh databases instead: two new companies with different
 * seeds must share structure and differ only in ids, and a configuration database must list its
 * companies.
 */
#include <gtest/gtest.h>

#include "db/fb/Sentencia.h"
#include "erp/Esquema.h"
#include "erp/EmpresaCompartida.h"
#include <span>
#include "erp/ObjetosNombrados.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using vx::pruebas::BaseTemporal;

namespace {

// Adds two helpers that turn query results into comparable strings; both go through ejecuta, so
// they see the test's uncommitted changes.
class EsquemaErp : public pruebas::EmpresaCompartida {
protected:
    // The columns of a query's rows joined by "," and the rows by ";".
    std::string filas(const std::string& sql) {
        std::string r;
        // Rows are joined by ";" and columns by ","; no rows gives an empty string, which the
        // tests use to assert that nothing matches.
        for (auto& q = ejecuta(sql); !q.eof(); q.next()) {
            if (!r.empty()) r += ";";
            for (unsigned i = 0; i < q.fieldCount(); ++i) r += (i ? "," : "") + q.field(i).asString();
        }
        return r;
    }
    // The columns of the first unique index that backs no constraint: the
    // business key the replication engine discovers.
    std::string llaveDeNegocio(const std::string& tabla) {
        std::string r, indice;
        // Lists the segments of unique indexes on the table that no constraint uses, ordered by
        // index name and then field position.
        for (auto& q = ejecuta("select s.rdb$field_name, s.rdb$index_name from rdb$indices i"
                               "  join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name"
                               " where i.rdb$relation_name = '" + tabla + "' and i.rdb$unique_flag = 1"
                               "  and 0 = (select count(*) from rdb$relation_constraints rc"
                               "           where rc.rdb$index_name = s.rdb$index_name)"
                               " order by s.rdb$index_name, s.rdb$field_position");
             !q.eof(); q.next()) {
            // Stops at the first change of index name, so only the alphabetically first such index
            // is read. For CIUDADES the segments ESTADO_ID then NOMBRE give "ESTADO_ID,NOMBRE"; a
            // table without such an index gives an empty string.
            if (!indice.empty() && indice != q.field(1u).asString()) break;
            indice = q.field(1u).asString();
            r += (r.empty() ? "" : ",") + q.field(0u).asString();
        }
        return r;
    }
};

}  // namespace

TEST_F(EsquemaErp, TieneCadaObjetoNombradoYCadaTablaSuLlaveEntera) {
    std::string faltan;
    // objetosFaltantes lists the named objects that are absent; the joined descriptions must be
    // empty.
    for (const auto& o : erp::objetosFaltantes(db())) faltan += o.descripcion() + "\n";
    EXPECT_EQ(faltan, "");

    // User tables, with a null or zero system flag, that have no primary key constraint; none may
    // exist.
    EXPECT_EQ(filas("select r.rdb$relation_name from rdb$relations r"
                    " where coalesce(r.rdb$system_flag, 0) = 0 and not exists"
                    " (select 1 from rdb$relation_constraints c where c.rdb$relation_name = r.rdb$relation_name"
                    "   and c.rdb$constraint_type = 'PRIMARY KEY')"),
              "");
    // Single-column primary keys whose field type is not 8; the segment count subquery leaves out
    // composite keys.
    EXPECT_EQ(filas("select c.rdb$relation_name from rdb$relation_constraints c"
                    "  join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name"
                    "  join rdb$relation_fields rf on rf.rdb$relation_name = c.rdb$relation_name"
                    "   and rf.rdb$field_name = s.rdb$field_name"
                    "  join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"
                    " where c.rdb$constraint_type = 'PRIMARY KEY' and f.rdb$field_type <> 8"
                    "  and (select count(*) from rdb$index_segments s2 where s2.rdb$index_name = c.rdb$index_name) = 1"),
              "");
}

TEST_F(EsquemaErp, LlavesDeNegocioComoLasDescubreLaReplicacion) {
    // Each expectation is the column list llaveDeNegocio returns for the table, in segment order.
    const std::pair<const char*, const char*> casos[] = {
        {"ARTICULOS", "NOMBRE"},
        {"CLAVES_ARTICULOS", "CLAVE_ARTICULO"},
        {"CIUDADES", "ESTADO_ID,NOMBRE"},
        {"DIRS_CLIENTES", "CLIENTE_ID,NOMBRE_CONSIG"},
        {"FORMAS_COBRO_REFER", "FORMA_COBRO_ID,NOMBRE"},
        {"PRECIOS_ARTICULOS", "ARTICULO_ID,PRECIO_EMPRESA_ID"},
        {"NIVELES_ARTICULOS", "ARTICULO_ID,ALMACEN_ID"},
        {"DSCTOS_VOL_ARTS", "POLITICA_DSCTO_VOLUMEN_ID,ARTICULO_ID,UNIDADES"},
        {"HISTORIA_CAMBIARIA", "MONEDA_ID,FECHA"},
        {"CAJEROS", "USUARIO"},
        {"FOLIOS_FISCALES", "SERIE,FOLIO_INI,FOLIO_FIN"},
        {"DOCTOS_PV", "TIPO_DOCTO,FOLIO"},
        {"DOCTOS_IN", "CONCEPTO_IN_ID,FOLIO"},
        {"DOCTOS_CC", "CONCEPTO_CC_ID,FOLIO"},
        {"DOCTOS_CP", "PROVEEDOR_ID,CONCEPTO_CP_ID,FOLIO"},
        {"DOCTOS_INVFIS_DET", "DOCTO_INVFIS_ID,ARTICULO_ID"},
        {"DEPOSITOS_CC", "CUENTA_BAN_ID,FECHA_HORA_CREACION"},
        {"ANTICIPOS_CC", "CLIENTE_ID,FECHA,FOLIO"},
        {"LIBRES_ARTICULOS", ""},  // matched by its key, the article
    };
    for (const auto& [tabla, llave] : casos) EXPECT_EQ(llaveDeNegocio(tabla), llave) << tabla;
}

TEST_F(EsquemaErp, ReferenciasDeclaradasYLasQueElErpNoDeclara) {
    struct Caso {
        const char* tabla;
        const char* columna;
        const char* referida;  // empty: not declared
    };
    const Caso casos[] = {
        {"DOCTOS_PV_DET", "DOCTO_PV_ID", "DOCTOS_PV"},
        {"DOCTOS_PV_DET", "ARTICULO_ID", "ARTICULOS"},
        {"CLAVES_ARTICULOS", "ARTICULO_ID", "ARTICULOS"},
        {"DIRS_CLIENTES", "CLIENTE_ID", "CLIENTES"},
        {"IMPORTES_DOCTOS_CC", "DOCTO_CC_ACR_ID", "DOCTOS_CC"},
        {"DOCTOS_IN_DET", "DOCTO_IN_ID", "DOCTOS_IN"},
        {"FORMAS_COBRO", "NUM_CTA_REFER_ID", "FORMAS_COBRO_REFER"},
        {"DOCTOS_IN", "CONCEPTO_IN_ID", ""},
        {"DOCTOS_CC", "CONCEPTO_CC_ID", ""},
        {"CLAVES_ARTICULOS", "ROL_CLAVE_ART_ID", ""},
        {"PROVEEDORES", "ESTADO_ID", ""},
        {"DIRS_CLIENTES", "VIA_EMBARQUE_ID", ""},
        {"ARTICULOS_DISCRETOS", "ARTICULO_ID", ""},
    };
    for (const auto& c : casos) {
        // Finds the table a foreign key on this column points to: foreign key constraint a is
        // joined through rdb$ref_constraints to unique constraint c, and its index segments to the
        // column. texto returns an empty string when no row matches, so an empty referida asserts
        // that no foreign key is declared.
        EXPECT_EQ(texto(std::string("select c.rdb$relation_name from rdb$ref_constraints b"
                                    "  join rdb$relation_constraints a on a.rdb$constraint_name = b.rdb$constraint_name"
                                    "  join rdb$relation_constraints c on b.rdb$const_name_uq = c.rdb$constraint_name"
                                    "  join rdb$index_segments d on a.rdb$index_name = d.rdb$index_name"
                                    " where a.rdb$constraint_type = 'FOREIGN KEY' and a.rdb$relation_name = '") +
                      c.tabla + "' and d.rdb$field_name = '" + c.columna + "'"),
                  c.referida)
            << c.tabla << "." << c.columna;
    }
}

TEST_F(EsquemaErp, UnaLlaveMenosUnoRecibeUnaNuevaDeSuGenerador) {
    struct Caso {
        const char* alta;
        const char* generador;
    };
    const Caso casos[] = {
        {"insert into articulos (articulo_id, nombre) values (-1, 'Nuevo') returning articulo_id", "ID_CATALOGOS"},
        {"insert into registry (elemento_id, nombre, tipo, padre_id) values (-1, 'X', 'V', 0) returning elemento_id",
         "ID_CATALOGOS"},
        {"insert into doctos_in (docto_in_id, almacen_id, concepto_in_id, folio, naturaleza_concepto, fecha)"
         " select -1, almacen_id, (select min(concepto_in_id) from conceptos_in), 'X00000001', 'E', current_date"
         " from almacenes returning docto_in_id",
         "ID_DOCTOS"},
        {"insert into doctos_entre_sis (docto_fte_id, clave_sis_fte, docto_dest_id, clave_sis_dest)"
         " values (1, 'PV', 2, 'IN') returning docto_fte_id",
         ""},  // keyed by the documents it links
    };
    for (const auto& c : casos) {
        const std::int64_t id = entero(c.alta);
        // doctos_entre_sis has no generator: the key it returns is the source document id
        // inserted, 1.
        if (!*c.generador) {
            EXPECT_EQ(id, 1) << c.alta;
            continue;
        }
        EXPECT_GT(id, 0) << c.alta;
        // gen_id with an increment of 0 reads the generator's current value without advancing it,
        // so the key must be the last value drawn by this insert.
        EXPECT_EQ(id, entero(std::string("select gen_id(") + c.generador + ", 0) from rdb$database")) << c.alta;
    }
}

TEST_F(EsquemaErp, UnaLlaveDeNegocioRepetidaSeRechaza) {
    const char* repetidas[] = {
        "insert into articulos (articulo_id, nombre) values (-1, 'Almacén general')",  // not repeated: control
        "insert into almacenes (almacen_id, nombre) values (-1, 'Almacén general')",
        "insert into monedas (moneda_id, nombre) values (-1, 'Moneda nacional')",
        "insert into conceptos_in (concepto_in_id, nombre, naturaleza) values (-1, 'Compra', 'E')",
        "insert into clientes (cliente_id, nombre) values (-1, 'PÚBLICO EN GENERAL')",
        "insert into registry (elemento_id, nombre, tipo, padre_id) values (-1, 'PreferenciasEmpresa', 'F', 0)",
    };
    // An article may take a warehouse's name, showing that uniqueness is per table; each remaining
    // insert repeats a name the new company already has.
    EXPECT_EQ(errorDe(repetidas[0]), "");
    // subspan(1) skips the control; each repeat must raise an fb::Error carrying kDuplicado.
    for (const char* sql : std::span(repetidas).subspan(1)) {
        try {
            ejecuta(sql);
            ADD_FAILURE() << "se aceptó: " << sql;
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.tiene(fb::codigo::kDuplicado)) << sql << "\n" << e.what();
        }
    }
}

TEST_F(EsquemaErp, LasGuardasDelInstaladorEncuentranSuMarca) {
    struct Guarda {
        const char* objeto;
        const char* marca;
    };
    const Guarda guardas[] = {
        {"GENPOL_DOC_CC_ALTA_CFDI_CARGOS", "FOR SELECT"},
        {"GENPOL_DOC_CP_ALTA_CFDI_CARGOS", "FOR SELECT"},
        {"GENPOL_DOC_PV_ALTA_CFDI_CARGOS", "FOR SELECT"},
        {"REGISTRA_IMPORTE_CC", "EXCEPTION EX_ANTICIPO_INSUFICIENTE"},
        {"RECALC_ESTATUS_DOCTO_CM", "UPDATE DOCTOS_CM"},
        {"IMPTOCC_IMPTO_PAGO_CARGO", "SUSPEND;"},
        {"USOS_ANTICIPOS_CC_AFTDEL_0", "IF (OLD.TIPO_USO"},
        {"USOS_ANTICIPOS_CC_BEFDEL_0", "EXCEPTION EX_"},
        {"DOCTOS_CC_BEFUPD_0", "IF (OLD.NATURALEZA_CONCEPTO = 'R') THEN"},
        {"DOCTOS_CC_BEFDEL_0", "SELECT DEPOSITO_CC_ID"},
        {"USOS_ANTICIPOS_CC_BEFINS_0", "IF (NEW.TIPO_USO <> 'A') THEN"},
        {"DOCTOS_CM_BEFUPD_0", "NEW.USUARIO_CANCELACION = USER;"},
        {"DOCTOS_CM_BEFUPD_0", "NEW.FECHA_HORA_CANCELACION ="},
        {"DOCTOS_IN_BEFUPD_0", "NEW.USUARIO_CANCELACION ="},
        {"DOCTOS_IN_BEFUPD_0", "NEW.FECHA_HORA_CANCELACION ="},
        {"ARTICULOS_BEFUPDDEL_RI", "En este trigger verificamos"},
        {"DOCTOS_PV_BEFINSUPD_1", "IF ((NEW.ES_FAC_GLOBAL = 'S') AND (NEW.TIPO_DOCTO = 'F') AND"},
        {"PRECIOS_ARTICULOS_BEFINSUPD", "IF (NOT EXISTS (SELECT NOMBRE_PROCESO"},
        {"DOCTOS_IN_DET_BEFUPD_0", "IF (OLD.ARTICULO_ID <> NEW.ARTICULO_ID) THEN"},
    };
    for (const auto& g : guardas) {
        // Looks the name up among both procedures and triggers; texto takes the first row, and a
        // name found in neither gives an empty source that fails the marker search.
        const std::string fuente = texto(std::string("select rdb$procedure_source from rdb$procedures"
                                                     " where rdb$procedure_name = '") + g.objeto +
                                         "' union all select rdb$trigger_source from rdb$triggers"
                                         " where rdb$trigger_name = '" + g.objeto + "'");
        const auto marca = fuente.find(g.marca);
        ASSERT_NE(marca, std::string::npos) << g.objeto << " sin \"" << g.marca << "\"";
        // A newline must follow the marker, so the marker is never on the source's last line.
        EXPECT_NE(fuente.find('\n', marca), std::string::npos) << g.objeto << ": la marca está en la última línea";
    }
    // The inserted lines use these variables; an output of sub-type 0 would
    // make the installer replace the procedure instead of guarding it.
    EXPECT_EQ(entero("select count(*) from rdb$procedure_parameters where rdb$procedure_name = "
                     "'RECALC_ESTATUS_DOCTO_CM' and rdb$parameter_name = 'V_DOCTO_CM_ID'"),
              1);
    // The sub-type is read from the domain the parameter uses, reached through its field source in
    // rdb$fields.
    EXPECT_EQ(entero("select f.rdb$field_sub_type from rdb$procedure_parameters p"
                     "  join rdb$fields f on f.rdb$field_name = p.rdb$field_source"
                     " where rdb$procedure_name = 'IMPTOCC_IMPTO_PAGO_CARGO' and rdb$parameter_name = 'PCTJE_IMPTO'"),
              1);
}

TEST_F(EsquemaErp, EmpiezaConLoQueLaReplicacionLee) {
    // Reads four preferences under the root PreferenciasEmpresa node, whose padre_id is 0; sorted
    // by name, each pair is the name and its value.
    EXPECT_EQ(filas("select r.nombre, r.valor from registry r join registry p on p.elemento_id = r.padre_id"
                    " where p.padre_id = 0 and p.nombre = 'PreferenciasEmpresa'"
                    "  and r.nombre in ('INTEG_IN_PV', 'INTEG_CC_PV', 'METODO_COSTEO', 'INTEG_BA_CC')"
                    " order by 1"),
              "INTEG_BA_CC,N;INTEG_CC_PV,S;INTEG_IN_PV,S;METODO_COSTEO,P");
    // The eventual client preference holds a client id as text, cast to integer to find the
    // client's name.
    EXPECT_EQ(texto("select c.nombre from registry r join registry p on p.elemento_id = r.padre_id"
                    "  join clientes c on c.cliente_id = cast(r.valor as integer)"
                    " where p.nombre = 'PreferenciasEmpresa' and r.nombre = 'CLIENTE_EVENTUAL_PV_ID'"),
              "PÚBLICO EN GENERAL");
    EXPECT_GE(entero("select max(version_db) from versiones_db"), 1087);
    EXPECT_EQ(filas("select nombre, es_matriz from sucursales where tipo_elemento = 'S'"), "Matriz,1");
    // Ordering by es_predet descending and taking one row puts the default warehouse first.
    EXPECT_EQ(filas("select nombre from almacenes order by es_predet desc rows 1"), "Almacén general");
    // list with an empty separator concatenates the sorted id_interno values, so the expected
    // string fixes both which values exist and their order.
    EXPECT_EQ(filas("select list(id_interno, '') from (select id_interno from conceptos_in"
                    " where id_interno is not null order by id_interno)"),
              "CFMPRVcmrv");
    EXPECT_EQ(filas("select list(id_interno, '') from (select id_interno from conceptos_cc"
                    " where id_interno is not null order by id_interno)"),
              "ADFPdfp");
}

// The first company uses the default options of creaEmpresa and the second seed 7.
TEST(EsquemaErpNuevo, DosEmpresasNuevasIgualesSalvoSusLlaves) {
    BaseTemporal a("empresa_a"), b("empresa_b");
    erp::creaEmpresa(a.db());
    erp::creaEmpresa(b.db(), {.semilla = 7, .avance = {}});
    // Runs a query in its own transaction on the given database and returns the first column of
    // every row, one per line.
    auto consulta = [](fb::Database& db, const std::string& sql) {
        fb::Transaction t(db);
        fb::Statement q(t);
        q.setSQL(sql);
        std::string r;
        for (q.exec(); !q.eof(); q.next()) r += q.field(0u).asString() + "\n";
        return r;
    };
    // Fields qualified by table, triggers, procedures and the indexes not named with the RDB$
    // prefix, as one sorted list, so any structural difference shows up.
    const std::string objetos =
        "select trim(rdb$relation_name) || '.' || trim(rdb$field_name) from rdb$relation_fields"
        " union all select rdb$trigger_name from rdb$triggers union all select rdb$procedure_name from rdb$procedures"
        " union all select rdb$index_name from rdb$indices where rdb$index_name not starting with 'RDB$'"
        " order by 1";
    EXPECT_EQ(consulta(a.db(), objetos), consulta(b.db(), objetos));
    const std::string conceptos = "select nombre from conceptos_in order by concepto_in_id";
    EXPECT_EQ(consulta(a.db(), conceptos), consulta(b.db(), conceptos));
    const std::string id = "select min(concepto_in_id) from conceptos_in";
    // The lowest concept id of the seeded company minus that of the default one must equal
    // desplazamientoIds(7).
    EXPECT_EQ(std::stoll(consulta(b.db(), id)) - std::stoll(consulta(a.db(), id)), erp::desplazamientoIds(7));
}

TEST(ConfiguracionErp, ListaLasEmpresas) {
    BaseTemporal config("Config");
    // The names are given out of order; the query's order by nombre_corto sorts them.
    erp::creaConfiguracion(config.db(), {"Sucursal_Centro", "Matriz", "Peñasco"});
    fb::Transaction t(config.db());
    fb::Statement q(t);
    q.setSQL("select nombre_corto from empresas order by nombre_corto");
    std::vector<std::string> nombres;
    for (q.exec(); !q.eof(); q.next()) nombres.push_back(q.field(0u).asString());
    EXPECT_EQ(nombres, (std::vector<std::string>{"Matriz", "Peñasco", "Sucursal_Centro"}));
}
