#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>

#include "core/EncdDecd_Vexlor.h"
#include "db/ConfigCliente.h"
#include "engine/Matriz.h"
#include "engine/aplicacion/ErroresEscritura.h"
#include "erp/Demo.h"
#include "support/Consultas.h"

#include <thread>
#include <tuple>

using namespace vx;
using namespace vx::pruebas;

namespace {

// Articles with their line and group, by name: the same in every database
// whatever the ids.
const std::string kArticulosPorNombre =
    "select a.nombre, l.nombre, g.nombre from articulos a"
    "  left join lineas_articulos l on l.linea_articulo_id = a.linea_articulo_id"
    "  left join grupos_lineas g on g.grupo_linea_id = l.grupo_linea_id order by 1";

// A one-row change of GRUPOS_LINEAS with this mark and name.
std::unique_ptr<TablaMemoria> grupoConNombre(long long marca, const std::string& nombre) {
    auto datos = std::make_unique<TablaMemoria>("GRUPOS_LINEAS");
    datos->agregaCampo("VEXLOR_ORDEN", tipo::kEntero);
    datos->agregaCampo("D_TIPO", tipo::kTexto, 1);
    datos->agregaCampo("NOMBRE", tipo::kTexto, 50);
    datos->abre();
    datos->agrega();
    datos->campo(0u).setInt64(marca);
    datos->campo(1u).setString("U");
    datos->campo(2u).setString(nombre);
    datos->graba();
    return datos;
}

// The process-wide settings as they were, back when the test ends.
struct ConfigRestaurada {
    TConfigCliente anterior = ConfigCliente();
    ~ConfigRestaurada() { fijaConfigCliente(anterior); }
};

// Head office (demo data, seed 1) and a branch whose ids differ (seed 2),
// the head office answering the branch's requests.
struct DosBases : ::testing::Test {
    MotorPrueba origen{NivelEmpresa::Captura, 1};
    MotorPrueba destino{NivelEmpresa::Captura, 2};
    Matriz matriz{origen};

    DosBases() {
        erp::OpcionesDemo demo;
        demo.semilla = 1;
        demo.articulos = 12;
        erp::generaDemo(origen.empresa.db(), demo);
        destino.sql->eTsp = &matriz.sucursal();
    }
    ~DosBases() override {
        if (HasFailure())
            for (const auto& l : destino.log.lineas()) std::cout << "  destino| " << l << "\n";
    }
    int aplica(int id, const std::string& tabla, TablaMemoria& datos) {
        matriz.inicia();
        const int r = destino.sql->guardaDatos(id, tabla, datos, "", kSucursalPrueba, true);
        destino.sql->TRollback();
        matriz.termina();
        return r;
    }
    // A complete copy ("1") or the queued changes ("0") of the head office.
    int copia(int id, const std::string& tabla, const char* completa = "1") {
        auto datos = extrae(origen, {std::to_string(id), tabla, completa});
        return aplica(id, tabla, *datos);
    }
    std::string en(MotorPrueba& m, const std::string& sql) { return filas(m.empresa.db(), sql); }
    // Runs the statements in both databases, then gives both new engines
    // (whose caches see the new structure).
    void enAmbas(const std::vector<std::string>& sentencias) {
        for (MotorPrueba* m : {&origen, &destino})
            for (const auto& t : sentencias) m->ejecuta(t);
        destino.nuevoMotor();
        destino.sql->eTsp = &matriz.sucursal();
        origen.nuevoMotor();
    }
    // A catalogue table VX_<nombre> with a key VX_<nombre>_ID given by its
    // insert trigger when -1, its columns and its unique index.
    void tablaDePrueba(int id, const std::string& nombre, const std::string& columnas, const std::string& unica) {
        const std::string t = "VX_" + nombre, k = t + "_ID";
        enAmbas({"create table " + t + " (" + k + " integer not null primary key, " + columnas + ")",
                 "create unique index UQ_" + t + " on " + t + " (" + unica + ")", "create generator GEN_" + t,
                 "create trigger " + t + "_BI for " + t + " before insert as begin if (new." + k + " = -1) then new." +
                     k + " = gen_id(GEN_" + t + ", 1); end"});
        for (MotorPrueba* m : {&origen, &destino}) m->catalogo(id, t);
    }
    // Only changes made from now on are sent.
    void acusaTodo(int tabla) {
        origen.acusa(tabla, static_cast<int>(origen.entero("select coalesce(max(vexlor_orden), 0) from orb_sync_id")));
    }
};

TEST_F(DosBases, CatalogoConReferenciasPorNombreEIdempotente) {
    EXPECT_GT(copia(2, "GRUPOS_LINEAS"), 0);
    EXPECT_GT(copia(3, "LINEAS_ARTICULOS"), 0);
    EXPECT_GT(copia(1, "ARTICULOS"), 0);
    const std::string esperado = en(origen, kArticulosPorNombre);
    EXPECT_EQ(en(destino, kArticulosPorNombre), esperado);
    EXPECT_NE(en(destino, "select list(articulo_id) from articulos"), en(origen, "select list(articulo_id) from articulos"))
        << "the ids must differ for the test to mean anything";
    EXPECT_EQ(matriz.maximos(1), std::vector<long long>{-1}) << "a complete copy carries no marks: its end is -1";

    const std::string ids = en(destino, "select list(articulo_id) from (select articulo_id from articulos order by 1)");
    EXPECT_GT(copia(1, "ARTICULOS"), 0);
    EXPECT_EQ(en(destino, "select list(articulo_id) from (select articulo_id from articulos order by 1)"), ids);
    EXPECT_EQ(en(destino, kArticulosPorNombre), esperado);
}

// Lines and groups the branch lacks are asked for while the articles are
// applied (the line's group from inside the line's own request).
TEST_F(DosBases, FilaReferidaFaltanteSeSolicitaYSeUsa) {
    EXPECT_GT(copia(1, "ARTICULOS"), 0);
    EXPECT_EQ(en(destino, kArticulosPorNombre), en(origen, kArticulosPorNombre));
    EXPECT_TRUE(destino.log.contiene("  -> Solicitando: LINEAS_ARTICULOS"));
    EXPECT_TRUE(destino.log.contiene("  -> Solicitando: GRUPOS_LINEAS"));
    const auto maximos = matriz.maximos(1);
    ASSERT_FALSE(maximos.empty());
}

// A key whose article the branch lacks brings the article with its keys,
// prices and taxes; the article's origin stamp is written once.
TEST_F(DosBases, ArticuloFaltanteLlegaConSusTablas) {
    EXPECT_GT(copia(33, "CLAVES_ARTICULOS"), 0);
    const std::string claves =
        "select c.clave_articulo, a.nombre from claves_articulos c join articulos a on a.articulo_id = c.articulo_id "
        "order by 1";
    EXPECT_EQ(en(destino, claves), en(origen, claves));
    const std::string precios =
        "select a.nombre, p.precio from precios_articulos p join articulos a on a.articulo_id = p.articulo_id order by 1, 2";
    EXPECT_EQ(en(destino, precios), en(origen, precios));
    EXPECT_TRUE(destino.log.contiene("** Fin recibe artículos **"));
    EXPECT_EQ(en(destino, "select count(*) from articulos where notas_ventas not like 'Sucursal origen: %'"), "0");
    EXPECT_EQ(en(destino, "select count(*) from orb_sync_id where orb_origen = -4"), "0");
    EXPECT_EQ(en(destino, "select rdb$get_context('USER_SESSION', 'orb_origen') from rdb$database"), "")
        << "a test connection of its own has no origin";
}

TEST_F(DosBases, RenombradoBorradoYBorradoRechazado) {
    copia(2, "GRUPOS_LINEAS");
    copia(3, "LINEAS_ARTICULOS");
    origen.articulo("Pala");
    origen.articulo("Rastrillo");
    origen.articulo("Carretilla");
    copia(1, "ARTICULOS");
    const auto idPala = en(destino, "select articulo_id from articulos where nombre = 'Pala'");
    // A reference the branch alone has keeps Rastrillo.
    destino.ejecuta("create table prueba_ref (articulo_id integer references articulos)");
    destino.ejecuta("insert into prueba_ref select articulo_id from articulos where nombre = 'Rastrillo'");
    acusaTodo(1);
    origen.ejecuta("update articulos set nombre = 'Pala grande' where nombre = 'Pala'");
    origen.ejecuta("delete from articulos where nombre = 'Rastrillo'");
    origen.ejecuta("delete from articulos where nombre = 'Carretilla'");

    auto cambios = extrae(origen, {"1", "ARTICULOS", "0"});
    ASSERT_EQ(cambios->numFilas(), 3u);
    EXPECT_EQ(aplica(1, "ARTICULOS", *cambios), 1);
    EXPECT_EQ(en(destino, "select articulo_id from articulos where nombre = 'Pala grande'"), idPala);
    EXPECT_EQ(en(destino, "select count(*) from articulos where nombre in ('Pala', 'Carretilla')"), "0");
    EXPECT_EQ(en(destino, "select count(*) from articulos where nombre = 'Rastrillo'"), "1");
    EXPECT_TRUE(destino.log.contiene("  <> No se elimina porque tiene referencias a otros datos"));
    cambios->irA(2);
    EXPECT_EQ(matriz.maximos(1).back(), cambios->campo(0u).asInt64())
        << "a refused deletion is final: the mark moves past it";
}

// A row that fails for a while (a lock another user holds) stops the
// dataset: only the rows before it are reported, and the next extraction
// brings it and everything after it again.
TEST_F(DosBases, FilaFallidaSeRecibeOtraVezSinPerderNada) {
    copia(2, "GRUPOS_LINEAS");
    copia(3, "LINEAS_ARTICULOS");
    acusaTodo(1);
    for (const char* n : {"Uno", "Dos", "Falla", "Cuatro"}) origen.articulo(n);
    // The failure lasts while another transaction holds the control row.
    destino.ejecuta("create table prueba_falla (x integer)");
    destino.ejecuta("insert into prueba_falla values (1)");
    destino.ejecuta("create trigger prueba_falla for articulos before insert as begin if (new.nombre = 'Falla') then "
                    "update prueba_falla set x = x + 1; end");
    fb::Transaction otro(destino.empresa.db(), kEscritura);
    fb::Statement bloqueo(otro);
    bloqueo.setSQL("update prueba_falla set x = 0");
    bloqueo.exec();

    auto cambios = extrae(origen, {"1", "ARTICULOS", "0"});
    ASSERT_EQ(cambios->numFilas(), 4u);
    EXPECT_EQ(aplica(1, "ARTICULOS", *cambios), -2);
    cambios->irA(1);
    const long long marcaDos = cambios->campo(0u).asInt64();
    EXPECT_EQ(matriz.maximos(1).back(), marcaDos);
    EXPECT_EQ(en(destino, "select list(nombre) from articulos where nombre in ('Uno', 'Dos', 'Falla', 'Cuatro')"),
              "Uno,Dos");

    otro.rollback();
    origen.acusa(1, static_cast<int>(marcaDos));
    auto otraVez = extrae(origen, {"1", "ARTICULOS", "0"});
    EXPECT_EQ(otraVez->numFilas(), 2u);
    EXPECT_GT(aplica(1, "ARTICULOS", *otraVez), 0);
    EXPECT_EQ(en(destino, "select count(*) from articulos where nombre in ('Uno', 'Dos', 'Falla', 'Cuatro')"), "4");
}

// Two tables that refer to each other: the branch asks for one, which asks
// for the other, which would ask for the first again.
TEST_F(DosBases, ReferenciaCircularTermina) {
    for (MotorPrueba* m : {&origen, &destino}) {
        for (const std::string t : {"A", "B"}) {
            const std::string otra = t == "A" ? "B" : "A";
            m->ejecuta("create table VX_CICLO_" + t + " (" + t + "_ID integer not null primary key, NOMBRE varchar(20) "
                       "not null, " + otra + "_ID integer)");
            m->ejecuta("create unique index UQ_VX_CICLO_" + t + " on VX_CICLO_" + t + " (NOMBRE)");
            m->ejecuta("create generator GEN_VX_CICLO_" + t);
            m->ejecuta("create trigger VX_CICLO_" + t + "_BI for VX_CICLO_" + t + " before insert as begin if (new." +
                       t + "_ID = -1) then new." + t + "_ID = gen_id(GEN_VX_CICLO_" + t + ", 1); end");
        }
        m->ejecuta("alter table VX_CICLO_A add constraint FK_VX_CICLO_A foreign key (B_ID) references VX_CICLO_B");
        m->ejecuta("alter table VX_CICLO_B add constraint FK_VX_CICLO_B foreign key (A_ID) references VX_CICLO_A");
        m->catalogo(951, "VX_CICLO_A");
        m->catalogo(952, "VX_CICLO_B");
    }
    origen.ejecuta("insert into VX_CICLO_A values (7, 'a1', null)");
    origen.ejecuta("insert into VX_CICLO_B values (9, 'b1', 7)");
    origen.ejecuta("update VX_CICLO_A set B_ID = 9");
    destino.nuevoMotor();
    destino.sql->eTsp = &matriz.sucursal();
    origen.nuevoMotor();

    EXPECT_GT(copia(951, "VX_CICLO_A"), 0);
    const std::string ciclo =
        "select a.nombre, b.nombre, a2.nombre from VX_CICLO_A a join VX_CICLO_B b on b.b_id = a.b_id "
        "join VX_CICLO_A a2 on a2.a_id = b.a_id";
    EXPECT_EQ(en(destino, ciclo), "a1,b1,a1");
    EXPECT_TRUE(destino.log.contiene("  <> Referencia circular: [VX_CICLO_B]"));
}

// A branch travels by name: each database stores its own id for it, in a
// complete copy and in a change alike.
TEST_F(DosBases, SucursalLlegaPorNombre) {
    tablaDePrueba(953, "CAJAS_SUC", "NOMBRE varchar(20) not null, SUCURSAL_ID integer", "NOMBRE");
    origen.ejecuta("insert into sucursales (sucursal_id, nombre) values (41, 'Norte')");
    origen.ejecuta("insert into sucursales (sucursal_id, nombre) values (42, 'Sur')");
    destino.ejecuta("insert into sucursales (sucursal_id, nombre) values (77, 'Sur')");
    destino.ejecuta("insert into sucursales (sucursal_id, nombre) values (78, 'Norte')");
    origen.ejecuta("insert into VX_CAJAS_SUC values (-1, 'Caja 1', 41)");
    EXPECT_GT(copia(953, "VX_CAJAS_SUC"), 0);
    const int caja2 = static_cast<int>(origen.entero("insert into VX_CAJAS_SUC values (-1, 'Caja 2', 42) returning VX_CAJAS_SUC_ID"));
    origen.ejecuta("update VX_CAJAS_SUC set SUCURSAL_ID = 42 where NOMBRE = 'Caja 1'");
    origen.encola(953, caja2, 'U');
    const std::string porNombre = "select c.nombre, s.nombre from VX_CAJAS_SUC c join sucursales s on "
                                  "s.sucursal_id = c.sucursal_id order by 1";
    EXPECT_EQ(en(destino, porNombre), "Caja 1,Norte");
    auto cambios = extrae(origen, {"953", "VX_CAJAS_SUC", "0"});
    ASSERT_EQ(cambios->numFilas(), 1u);
    EXPECT_GT(aplica(953, "VX_CAJAS_SUC", *cambios), 0);
    EXPECT_EQ(en(destino, "select list(sucursal_id) from (select sucursal_id from VX_CAJAS_SUC order by nombre)"), "78,77");
    EXPECT_GT(copia(953, "VX_CAJAS_SUC"), 0);
    EXPECT_EQ(en(destino, porNombre), en(origen, porNombre));
}

// A key with an id that refers to nothing: the id is part of what finds
// the row, as a plain value, in a copy and in a change.
TEST_F(DosBases, LlaveConIdQueNoEsReferencia) {
    tablaDePrueba(954, "TARIFAS", "NOMBRE varchar(20) not null, ZONA_ID integer not null, VALOR integer", "NOMBRE, ZONA_ID");
    origen.ejecuta("insert into VX_TARIFAS values (-1, 'Base', 1, 10)");
    const int zona2 = static_cast<int>(origen.entero("insert into VX_TARIFAS values (-1, 'Base', 2, 20) returning VX_TARIFAS_ID"));
    EXPECT_GT(copia(954, "VX_TARIFAS"), 0);
    const std::string tarifas = "select list(zona_id || ':' || valor) from (select * from VX_TARIFAS order by zona_id)";
    EXPECT_EQ(en(destino, tarifas), "1:10,2:20");
    origen.ejecuta("update VX_TARIFAS set VALOR = 30 where ZONA_ID = 2");
    origen.encola(954, zona2, 'U');
    auto cambios = extrae(origen, {"954", "VX_TARIFAS", "0"});
    EXPECT_GT(aplica(954, "VX_TARIFAS", *cambios), 0);
    EXPECT_EQ(en(destino, tarifas), "1:10,2:30");
}

// Stand-in triggers raise each exception the ERP's triggers raise; a
// one-row dataset of a catalogue table shows the outcome, and whether its
// mark counts.
TEST_F(DosBases, ExcepcionesDeDisparadores) {
    std::string cuerpo;
    for (const char* e : {"EX_LLAVE_DUPLICADA", "EX_FOREIGN_KEY_VIOLATION", "EX_SALDO_CARGO_EXCEDIDO",
                          "EX_ANTICIPO_INSUFICIENTE", "EX_ELIMINACION_PROHIBIDA", "EX_MODIFICACION_PROHIBIDA",
                          "EX_DESCANCELANDO", "EX_ALTA_PROHIBIDA"})
        cuerpo += std::string(" if (new.nombre = '") + e + "') then exception " + e + ";";
    destino.ejecuta("create trigger prueba_excepciones for grupos_lineas before insert or update as begin" + cuerpo +
                    " end");
    struct Caso {
        const char* nombre;
        int resultado;
        bool marcaCuenta;
        const char* linea;
    };
    // A catalogue row a trigger refuses is refused for good: logged and
    // passed over, its mark counts.
    const Caso casos[] = {
        {"EX_LLAVE_DUPLICADA", 0, true, "  <> Ya existe un registro con la misma clave"},
        {"EX_FOREIGN_KEY_VIOLATION", 0, true, "  <> El registro tiene referencias a otros datos"},
        {"EX_SALDO_CARGO_EXCEDIDO", -1, true, "      <> El importe del crédito excede al saldo del cargo."},
        {"EX_ANTICIPO_INSUFICIENTE", -1, true, "      <> El importe del crédito excede al saldo de anticipos."},
        {"EX_ELIMINACION_PROHIBIDA", -1, true, "  <> No se permite eliminar el registro"},
        {"EX_MODIFICACION_PROHIBIDA", -1, true, "      <> Se ignora"},
        {"EX_DESCANCELANDO", 0, true, nullptr},
        {"EX_ALTA_PROHIBIDA", -1, true, "  <> No se permite dar de alta el registro"},
    };
    int marca = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto datos = grupoConNombre(++marca, c.nombre);
        const auto antes = matriz.maximos(2).size();
        EXPECT_EQ(aplica(2, "GRUPOS_LINEAS", *datos), c.resultado);
        const auto maximos = matriz.maximos(2);
        if (c.marcaCuenta) {
            ASSERT_EQ(maximos.size(), antes + 1);
            EXPECT_EQ(maximos.back(), marca);
        } else {
            EXPECT_EQ(maximos.size(), antes) << "a failed row's mark is never reported";
        }
        if (c.linea) {
            EXPECT_TRUE(destino.log.contiene(c.linea));
        }
    }
    EXPECT_EQ(en(destino, "select count(*) from grupos_lineas where nombre starting with 'EX_'"), "0");
}

// A row locked by another user may pass on the next try: its mark is held
// and the session ends, as for a lost connection.
TEST_F(DosBases, RegistroBloqueadoRetieneLaMarca) {
    destino.ejecuta("insert into grupos_lineas (grupo_linea_id, nombre) values (-1, 'Bloqueado')");
    fb::Transaction otro(destino.empresa.db(), kEscritura);
    fb::Statement bloqueo(otro);
    bloqueo.setSQL("update grupos_lineas set nombre = nombre where nombre = 'Bloqueado'");
    bloqueo.exec();
    const auto datos = grupoConNombre(7, "Bloqueado");
    EXPECT_EQ(aplica(2, "GRUPOS_LINEAS", *datos), -2);
    EXPECT_TRUE(destino.log.contiene("<> El registro está bloqueado por otro usuario."));
    EXPECT_TRUE(matriz.maximos(2).empty());
    otro.rollback();
}

// A deletion the branch refuses for good does not hold the table: the
// changes behind it arrive in the passes that follow, a batch each.
TEST_F(DosBases, BorradoRechazadoNoDetieneLaTabla) {
    const ConfigRestaurada restaura;
    TConfigCliente config = restaura.anterior;
    config.maximoCatalogos = 10;
    fijaConfigCliente(config);
    origen.sql->maximoCatalogos = config.maximoCatalogos;  // the engine took the setting when it was made
    origen.ejecuta("insert into grupos_lineas (grupo_linea_id, nombre) values (-1, 'Protegido')");
    copia(2, "GRUPOS_LINEAS");
    destino.ejecuta("create trigger prueba_protegido for grupos_lineas before delete as begin if (old.nombre = "
                    "'Protegido') then exception EX_ELIMINACION_PROHIBIDA; end");
    acusaTodo(2);
    origen.ejecuta("delete from grupos_lineas where nombre = 'Protegido'");
    const int cambios = 2 * config.maximoCatalogos - 1;
    for (int i = 1; i <= cambios; ++i)
        origen.ejecuta("insert into grupos_lineas (grupo_linea_id, nombre) values (-1, 'Grupo " + std::to_string(i) + "')");

    for (int pasada = 1; pasada <= 2; ++pasada) {
        SCOPED_TRACE(pasada);
        auto datos = extrae(origen, {"2", "GRUPOS_LINEAS", "0"});
        ASSERT_EQ(datos->numFilas(), 10u);
        aplica(2, "GRUPOS_LINEAS", *datos);
        datos->irA(datos->numFilas() - 1);
        ASSERT_FALSE(matriz.maximos(2).empty());
        EXPECT_EQ(matriz.maximos(2).back(), datos->campo(0u).asInt64());
        origen.acusa(2, static_cast<int>(matriz.maximos(2).back()));
    }
    EXPECT_EQ(extrae(origen, {"2", "GRUPOS_LINEAS", "0"})->numFilas(), 0u);
    EXPECT_EQ(en(destino, "select count(*) from grupos_lineas where nombre starting with 'Grupo '"),
              std::to_string(cambios));
    EXPECT_EQ(en(destino, "select count(*) from grupos_lineas where nombre = 'Protegido'"), "1");
    EXPECT_TRUE(destino.log.contiene("Error al eliminar el registro: (335544517)"));
}

// A catalogue row whose write hits another row's unique key is skipped and
// the dataset goes on; the same in a document is fatal.
TEST_F(DosBases, DuplicadoSeIgnoraEnCatalogos) {
    copia(2, "GRUPOS_LINEAS");
    copia(3, "LINEAS_ARTICULOS");
    for (const char* n : {"Pala", "Pico", "Azadón"}) origen.articulo(n);
    copia(1, "ARTICULOS");
    destino.ejecuta("insert into articulos (articulo_id, nombre) values (-1, 'Pala grande')");
    acusaTodo(1);
    origen.ejecuta("update articulos set nombre = 'Pala grande' where nombre = 'Pala'");
    origen.ejecuta("update articulos set nombre = 'Pico fino' where nombre = 'Pico'");

    auto cambios = extrae(origen, {"1", "ARTICULOS", "0"});
    ASSERT_EQ(cambios->numFilas(), 2u);
    EXPECT_GT(aplica(1, "ARTICULOS", *cambios), 0);
    EXPECT_TRUE(destino.log.contiene("<> Duplicado, se ignora [ARTICULOS] (1)"));
    EXPECT_TRUE(destino.log.contiene("  [Pala grande]"));
    EXPECT_EQ(en(destino, "select count(*) from articulos where nombre in ('Pala', 'Pico fino')"), "2");
    cambios->irA(1);
    EXPECT_EQ(matriz.maximos(1).back(), cambios->campo(0u).asInt64());
}

// ---- rows written in batches ---------------------------------------------------------

// Changes of GRUPOS_LINEAS as the branch receives them ("U" or "D"), each
// naming its row by the key it was captured with.
struct CambioGrupo {
    long long marca;
    char tipo;
    std::string nombre;
};
std::unique_ptr<TablaMemoria> cambiosDeGrupos(const std::vector<CambioGrupo>& cambios) {
    auto datos = std::make_unique<TablaMemoria>("GRUPOS_LINEAS");
    datos->agregaCampo("VEXLOR_ORDEN", tipo::kEntero);
    datos->agregaCampo("D_TIPO", tipo::kTexto, 1);
    datos->agregaCampo("D_NOMBRE1", tipo::kTexto, 50);
    datos->agregaCampo("NOMBRE", tipo::kTexto, 50);
    datos->abre();
    for (const auto& c : cambios) {
        datos->agrega();
        datos->campo(0u).setInt64(c.marca);
        datos->campo(1u).setString(std::string(1, c.tipo));
        datos->campo(2u).setString(c.nombre);
        if (c.tipo != 'D') datos->campo(3u).setString(c.nombre);
        datos->graba();
    }
    return datos;
}

// "Grupo 0" ... with the marks 1 ...; the names in `rechazados` become
// "Rechazado <i>".
std::vector<CambioGrupo> gruposNumerados(int cuantos, const std::vector<int>& rechazados = {}) {
    std::vector<CambioGrupo> r;
    for (int i = 0; i < cuantos; ++i) {
        const bool rechazado = std::find(rechazados.begin(), rechazados.end(), i) != rechazados.end();
        r.push_back({i + 1, 'U', (rechazado ? "Rechazado " : "Grupo ") + std::to_string(i)});
    }
    return r;
}

// Rows the branch refuses for good, first, last and in the middle of
// batches of four: each is undone alone (its trigger's own write too), the
// rows around it land and every mark counts.
TEST_F(DosBases, LoteConFilasRechazadasAplicaLasDemas) {
    destino.sql->filasPorLote = 4;
    destino.ejecuta("create table prueba_vistos (nombre varchar(50))");
    destino.ejecuta("create trigger prueba_rechazo for grupos_lineas before insert as begin "
                    "insert into prueba_vistos values (new.nombre); "
                    "if (new.nombre starting with 'Rechazado') then exception EX_ALTA_PROHIBIDA; end");
    const auto datos = cambiosDeGrupos(gruposNumerados(10, {0, 3, 5, 8}));
    EXPECT_GT(aplica(2, "GRUPOS_LINEAS", *datos), 0);
    const std::string aplicados = "Grupo 1,Grupo 2,Grupo 4,Grupo 6,Grupo 7,Grupo 9";
    EXPECT_EQ(en(destino, "select list(nombre) from (select nombre from grupos_lineas where nombre starting with "
                          "'Grupo ' or nombre starting with 'Rechazado' order by 1)"),
              aplicados);
    EXPECT_EQ(en(destino, "select list(nombre) from (select nombre from prueba_vistos order by 1)"), aplicados);
    const auto lineas = destino.log.lineas();
    EXPECT_EQ(std::count_if(lineas.begin(), lineas.end(),
                            [](const std::string& l) { return l.find("[ALTA_PROHIBIDA]") != std::string::npos; }),
              4);
    ASSERT_FALSE(matriz.maximos(2).empty());
    EXPECT_EQ(matriz.maximos(2).back(), 10);
}

// A row locked by another user in the third batch, with a commit and a
// progress report after every row and the connection recycled every three:
// the server hears only marks of committed rows, in order, up to the row
// before the locked one; nothing after it is written.
TEST_F(DosBases, LoteCruzaConfirmacionesYRetieneLaMarcaDeUnaFilaBloqueada) {
    destino.sql->filasPorLote = 4;
    destino.sql->intervaloAvance = std::chrono::milliseconds(0);
    destino.sql->filasPorConexion = 3;
    destino.sql->totalIns = 0;
    destino.ejecuta("insert into grupos_lineas (grupo_linea_id, nombre) values (-1, 'Grupo 9')");
    fb::Transaction otro(destino.empresa.db(), kEscritura);
    fb::Statement bloqueo(otro);
    bloqueo.setSQL("update grupos_lineas set nombre = nombre where nombre = 'Grupo 9'");
    bloqueo.exec();

    const auto datos = cambiosDeGrupos(gruposNumerados(12));
    EXPECT_EQ(aplica(2, "GRUPOS_LINEAS", *datos), -2);
    otro.rollback();
    EXPECT_EQ(en(destino, "select count(*) from grupos_lineas where nombre starting with 'Grupo '"), "10")
        << "Grupo 0 to 8 applied and the locked Grupo 9 as it was; Grupo 10 and 11 not written";
    EXPECT_EQ(en(destino, "select count(*) from grupos_lineas where nombre in ('Grupo 10', 'Grupo 11')"), "0");
    const auto maximos = matriz.maximos(2);
    ASSERT_FALSE(maximos.empty());
    EXPECT_TRUE(std::is_sorted(maximos.begin(), maximos.end()));
    EXPECT_GE(maximos.size(), 3u) << "a report at every commit, not only at the end";
    EXPECT_EQ(maximos.back(), 9) << "the mark of Grupo 8, the last row before the locked one";
}

// Rows referring to rows of their own table: to one waiting in the same
// batch (written first, never requested) and to one the branch lacks
// (requested once, mid-batch, and the rows after it still land).
TEST_F(DosBases, LoteConReferenciasALaMismaTablaYFaltantes) {
    tablaDePrueba(955, "NODOS", "NOMBRE varchar(20) not null, PADRE_ID integer references VX_NODOS", "NOMBRE");
    destino.sql->filasPorLote = 8;
    auto nodo = [&](const std::string& nombre, const std::string& padre) {
        const std::string padreId =
            padre.empty() ? "null" : "(select VX_NODOS_ID from VX_NODOS where NOMBRE = '" + padre + "')";
        return static_cast<int>(
            origen.entero("insert into VX_NODOS values (-1, '" + nombre + "', " + padreId + ") returning VX_NODOS_ID"));
    };
    nodo("Raíz", "");
    const std::vector<std::pair<std::string, std::string>> arbol = {
        {"A", "Raíz"}, {"B", "A"}, {"C", "B"}, {"D", ""}, {"E", "D"}, {"F", "C"}};
    for (const auto& [nombre, padre] : arbol) origen.encola(955, nodo(nombre, padre), 'U');

    auto cambios = extrae(origen, {"955", "VX_NODOS", "0"});
    ASSERT_EQ(cambios->numFilas(), arbol.size());
    EXPECT_GT(aplica(955, "VX_NODOS", *cambios), 0);
    const std::string porNombre = "select list(n.nombre || '<' || coalesce(p.nombre, '-')) from (select * from VX_NODOS "
                                  "order by nombre) n left join VX_NODOS p on p.VX_NODOS_ID = n.PADRE_ID";
    EXPECT_EQ(en(destino, porNombre), en(origen, porNombre));
    const auto lineas = destino.log.lineas();
    EXPECT_EQ(std::count_if(lineas.begin(), lineas.end(),
                            [](const std::string& l) { return l.find("Solicitando: VX_NODOS") != std::string::npos; }),
              1)
        << "only the root the branch lacks is requested";
    cambios->irA(cambios->numFilas() - 1);
    ASSERT_FALSE(matriz.maximos(955).empty());
    EXPECT_EQ(matriz.maximos(955).back(), cambios->campo(0u).asInt64());
}

// Deletions among writes of the same names keep the order they came in: a
// row written and then deleted is gone, one deleted and written again is
// there.
TEST_F(DosBases, LoteRespetaElOrdenDeBorradosYEscrituras) {
    destino.sql->filasPorLote = 8;
    destino.ejecuta("insert into grupos_lineas (grupo_linea_id, nombre) values (-1, 'Viejo')");
    const auto datos = cambiosDeGrupos({{1, 'U', "Nuevo"},
                                        {2, 'U', "Efímero"},
                                        {3, 'D', "Efímero"},
                                        {4, 'D', "Viejo"},
                                        {5, 'U', "Viejo"},
                                        {6, 'U', "Otro"},
                                        {7, 'D', "Nuevo"},
                                        {8, 'U', "Nuevo"}});
    EXPECT_GT(aplica(2, "GRUPOS_LINEAS", *datos), 0);
    EXPECT_EQ(en(destino, "select list(nombre) from (select nombre from grupos_lineas where nombre in ('Nuevo', "
                          "'Efímero', 'Viejo', 'Otro') order by 1)"),
              "Nuevo,Otro,Viejo");
    EXPECT_EQ(matriz.maximos(2).back(), 8);
}

// The same changes applied in batches and one row at a time leave the same
// rows and report the same marks.
TEST_F(DosBases, LoteYFilaPorFilaDanLoMismo) {
    std::vector<std::string> resultados, marcas;
    for (const int filas : {1, 5}) {
        SCOPED_TRACE(filas);
        destino.ejecuta("delete from articulos");
        destino.ejecuta("delete from lineas_articulos");
        destino.ejecuta("delete from grupos_lineas");
        destino.nuevoMotor();
        destino.sql->eTsp = &matriz.sucursal();
        destino.sql->filasPorLote = filas;
        copia(2, "GRUPOS_LINEAS");
        copia(3, "LINEAS_ARTICULOS");
        const auto antes = matriz.maximos(1).size();
        copia(1, "ARTICULOS", "0");
        resultados.push_back(en(destino, kArticulosPorNombre));
        const auto maximos = matriz.maximos(1);
        marcas.push_back(std::to_string(maximos.size() - antes) + ":" + std::to_string(maximos.back()));
    }
    EXPECT_EQ(resultados[0], en(origen, kArticulosPorNombre));
    EXPECT_EQ(resultados[1], resultados[0]);
    EXPECT_EQ(marcas[1], marcas[0]);
}

TEST(ErroresEscritura, DuplicadoFatalEnDocumentos) {
    const fb::Error duplicado("violation of PRIMARY or UNIQUE KEY constraint", {335544665});
    for (const int id : {1005, 1014, 10050}) {
        ContextoError c;
        c.id = id;
        c.tabla = "DOCTOS";
        const auto d = decideErrorEscritura(duplicado, c);
        EXPECT_EQ(d.resultado, -2) << id;
        EXPECT_FALSE(d.ignorada) << id;
    }
    ContextoError c;
    c.id = 3;
    c.resultadoPrevio = 41;
    const auto d = decideErrorEscritura(duplicado, c);
    EXPECT_EQ(d.resultado, 41);
    EXPECT_TRUE(d.ignorada);
}

}  // namespace

namespace {

// What the head office answers to "ARTICULO": the article, then its tables.
std::vector<std::unique_ptr<TablaMemoria>> articuloDe(MotorPrueba& m, const std::string& nombre) {
    ParConexion par;
    TTransport envia(*par.servidor), recibe(par.cliente);
    recibe.tiempos.recepcion = std::chrono::seconds(20);
    m.sql->eTsp = &envia;
    m.sql->enviaArticulo(kSucursalPrueba, codificaTexto(nombre));
    m.sql->eTsp = nullptr;
    m.sql->TRollback();
    std::vector<std::unique_ptr<TablaMemoria>> r;
    r.push_back(std::make_unique<TablaMemoria>("ARTICULOS"));
    recibe.recibeDataSet(*r.back(), true, false);
    recibe.RTablasRecibeDinamico();
    for (auto& t : recibe.RTablasDyn) r.push_back(std::move(t));
    return r;
}

std::vector<std::string> columna(TablaMemoria& t, const std::string& nombre) {
    std::vector<std::string> r;
    for (t.primero(); !t.eof(); t.siguiente()) r.push_back(t.campo(nombre).asString());
    return r;
}

}  // namespace

// Prices go out multiplied by the factor of the most specific level that has
// one; a branch without a zone gets the plain prices, not a broken statement.
TEST_F(DosBases, PreciosConFactoresDeZona) {
    for (const std::string nivel : {"ARTS", "LINEAS", "GRUPOS"}) {
        const std::string llave = nivel == "ARTS" ? "ARTICULO_ID" : nivel == "LINEAS" ? "LINEA_ARTICULO_ID" : "GRUPO_LINEA_ID";
        origen.ejecuta("create table ORB_PRECIOS_FACTOR_" + nivel + " (SUCURSAL_ID integer, " + llave +
                       " integer, PRECIO_EMPRESA_ID integer, FACTOR double precision)");
        origen.ejecuta("create table ORB_PRECIOS_FACTOR_ZONA_" + nivel + " (ZONA_ID integer, " + llave +
                       " integer, PRECIO_EMPRESA_ID integer, FACTOR double precision)");
    }
    origen.ejecuta("insert into orb_sync_sucursales (sucursal_id, nombre, estatus, zona_id) values (2, 'Norte', 'A', 5)");
    const std::string nombre = en(origen,
        "select first 1 a.nombre from articulos a join precios_articulos p on p.articulo_id = a.articulo_id "
        "where a.linea_articulo_id is not null order by a.nombre");
    const auto precios = [&] {
        auto r = articuloDe(origen, nombre);
        for (auto& t : r)
            if (t->nombre() == "PRECIOS_ARTICULOS") return columna(*t, "PRECIO");
        return std::vector<std::string>{};
    };
    const auto base = precios();
    ASSERT_FALSE(base.empty());
    // Zone factors: 3 for the group, 2 for the line; the line's wins.
    origen.ejecuta("insert into ORB_PRECIOS_FACTOR_ZONA_GRUPOS select 5, l.grupo_linea_id, p.precio_empresa_id, 3 "
                   "from articulos a join lineas_articulos l on l.linea_articulo_id = a.linea_articulo_id, "
                   "precios_empresa p where a.nombre = '" + nombre + "'");
    origen.ejecuta("insert into ORB_PRECIOS_FACTOR_ZONA_LINEAS select 5, a.linea_articulo_id, p.precio_empresa_id, 2 "
                   "from articulos a, precios_empresa p where a.nombre = '" + nombre + "'");
    const auto conFactor = precios();
    ASSERT_EQ(conFactor.size(), base.size());
    for (std::size_t i = 0; i < base.size(); ++i) EXPECT_DOUBLE_EQ(std::stod(conFactor[i]), 2 * std::stod(base[i]));

    origen.ejecuta("update orb_sync_sucursales set zona_id = null where sucursal_id = 2");
    EXPECT_EQ(precios(), base);
}

// A client the branch lacks arrives with its keys and addresses.
TEST_F(DosBases, ClienteFaltanteLlegaConSusTablas) {
    EXPECT_GT(copia(35, "CLAVES_CLIENTES"), 0);
    const std::string claves = "select k.clave_cliente, c.nombre from claves_clientes k join clientes c on "
                               "c.cliente_id = k.cliente_id order by 1";
    EXPECT_EQ(en(destino, claves), en(origen, claves));
    const std::string dirs = "select c.nombre, d.nombre_consig from dirs_clientes d join clientes c on "
                             "c.cliente_id = d.cliente_id order by 1, 2";
    EXPECT_EQ(en(destino, dirs), en(origen, dirs));
    EXPECT_TRUE(destino.log.contiene("  -> Solicitando: CLIENTES"));
}

// The connection is recycled between rows of a catalogue apply, and the
// session's origin comes back with it.
TEST_F(DosBases, ConexionSeReciclaEntreFilas) {
    copia(2, "GRUPOS_LINEAS");
    copia(3, "LINEAS_ARTICULOS");
    destino.sql->setOrigen(kSucursalPrueba);
    destino.sql->TCommit();
    destino.sql->filasPorConexion = 3;
    destino.sql->totalIns = 0;
    EXPECT_GT(copia(1, "ARTICULOS"), 0);
    EXPECT_EQ(en(destino, kArticulosPorNombre), en(origen, kArticulosPorNombre));
    auto q = destino.sql->creaQueryTemporal(false, "qOrigen");
    q->setSQL("select rdb$get_context('USER_SESSION', 'orb_origen') from rdb$database");
    q->exec();
    EXPECT_EQ(q->field(0u).asString(), std::to_string(kSucursalPrueba));
    q->close();
    EXPECT_LE(destino.sql->totalIns, 3);
}

// A scripted head office that answers a request with garbage: the link goes
// down, the apply ends, the rows before are kept and the article request
// leaves the session's origin as it was.
TEST(Aplicacion, RespuestaIlegibleTerminaSinPerderLoAplicado) {
    MotorPrueba m(NivelEmpresa::Captura, 2);
    ParConexion par;
    TTransport sucursal(par.cliente), servidor(*par.servidor);
    sucursal.fThisLog = servidor.fThisLog = &m.log;
    sucursal.tiempos.recepcion = std::chrono::seconds(10);
    m.sql->eTsp = &sucursal;
    std::thread peer([&] {
        for (std::string l = servidor.leeString(); !l.empty(); l = servidor.leeString()) {
            if (l == "PING") continue;
            servidor.leeListaParams();
            if (l == "ENVIA" || l == "ARTICULO") {
                par.servidor->envia("12\r\nno es un bloque de datos\r\n");
                break;
            }
        }
    });
    m.sql->setOrigen(kSucursalPrueba);
    TablaMemoria lineas("LINEAS_ARTICULOS");
    lineas.agregaCampo("VEXLOR_ORDEN", tipo::kEntero);
    lineas.agregaCampo("D_TIPO", tipo::kTexto, 1);
    lineas.agregaCampo("NOMBRE", tipo::kTexto, 50);
    lineas.agregaCampo("GRUPO_LINEA_ID_1", tipo::kTexto, 50);
    lineas.abre();
    for (auto [marca, nombre, grupo] : {std::tuple{1, "Sin grupo", ""}, {2, "Con grupo", "Grupo que falta"}}) {
        lineas.agrega();
        lineas.campo(0u).setInt64(marca);
        lineas.campo(1u).setString("U");
        lineas.campo(2u).setString(nombre);
        if (*grupo) lineas.campo(3u).setString(grupo);
        lineas.graba();
    }
    EXPECT_EQ(m.sql->guardaDatos(3, "LINEAS_ARTICULOS", lineas, "", kSucursalPrueba, true), -2);
    peer.join();
    EXPECT_EQ(filas(m.empresa.db(), "select list(nombre) from lineas_articulos where nombre in ('Sin grupo', 'Con grupo')"),
              "Sin grupo");
    EXPECT_EQ(filas(m.empresa.db(), "select count(*) from grupos_lineas where nombre = 'Grupo que falta'"), "0");
    m.sql->TRollback();

    // A requested article whose apply fails: the origin of the session and
    // the queue are as they were.
    m.sql->fConectado = true;
    m.ejecuta("create exception EX_PRUEBA 'prueba'");
    m.ejecuta("create trigger prueba_falla for articulos before insert as begin if (new.nombre = 'Falla') then "
              "exception EX_PRUEBA; end");
    ParConexion par2;
    TTransport sucursal2(par2.cliente), servidor2(*par2.servidor);
    sucursal2.tiempos.recepcion = std::chrono::seconds(10);
    m.sql->eTsp = &sucursal2;
    std::thread peer2([&] {
        if (servidor2.leeString() == "ARTICULO") servidor2.leeListaParams();
        TablaMemoria articulo("ARTICULOS");
        articulo.agregaCampo("NOMBRE", tipo::kTexto, 200);
        articulo.abre();
        articulo.agrega();
        articulo.campo(0u).setString("Falla");
        articulo.graba();
        servidor2.enviaDataSet(articulo, 0, 0);
        servidor2.enviaStr("<fin>");
    });
    m.sql->dato = {codificaTexto("Falla")};
    EXPECT_LT(m.sql->SolicitaArticulos(kSucursalPrueba), 0);
    peer2.join();
    EXPECT_TRUE(m.log.contiene("** Fin recibe artículos **"));
    EXPECT_EQ(filas(m.empresa.db(), "select count(*) from orb_sync_id where orb_origen = -4"), "0");
    m.sql->eTsp = nullptr;
    auto q = m.sql->creaQueryTemporal(false, "qOrigen");
    q->setSQL("select rdb$get_context('USER_SESSION', 'orb_origen') from rdb$database");
    q->exec();
    EXPECT_EQ(q->field(0u).asString(), std::to_string(kSucursalPrueba));
    q->close();
}

// A DATOS_ADICIONALES row names its owner table; only the owner tables are
// accepted, anything else is refused with a log line.
TEST(Aplicacion, DatosAdicionalesSoloDeTablasPropietarias) {
    MotorPrueba m(NivelEmpresa::Captura, 2);
    m.articulo("Pala");
    TablaMemoria datos("DATOS_ADICIONALES");
    for (const char* c : {"NOM_TABLA", "ELEM_ID_1", "TIPO_REG", "CLAVE"}) datos.agregaCampo(c, tipo::kTexto, 50);
    datos.abre();
    for (const char* tabla : {"ORB_REGISTRO", "ARTICULOS"}) {
        datos.agrega();
        datos.campo(0u).setString(tabla);
        datos.campo(1u).setString("Pala");
        datos.campo(2u).setString("X");
        datos.campo(3u).setString(std::string("clave de ") + tabla);
        datos.graba();
    }
    m.sql->guardaDatos(63, "DATOS_ADICIONALES", datos, "", kSucursalPrueba, false);
    m.sql->TCommit();
    EXPECT_EQ(filas(m.empresa.db(), "select list(d.nom_tabla || ':' || a.nombre) from datos_adicionales d join articulos a "
                                    "on a.articulo_id = d.elem_id"),
              "ARTICULOS:Pala");
    EXPECT_TRUE(m.log.contiene("Se rechaza el registro: tabla propietaria no válida"));
}

// A deletion of additional data removes, at the branch, the data of that
// kind of the owner row of that name; other kinds stay.
TEST_F(DosBases, DatosAdicionalesBorrados) {
    for (MotorPrueba* m : {&origen, &destino}) {
        const int pala = m->articulo("Pala");
        for (const char* tipo : {"1", "2"})
            m->ejecuta("insert into datos_adicionales (datos_adicionales_id, nom_tabla, elem_id, tipo_reg, clave) values ((select coalesce(max(datos_adicionales_id), 0) + 1 from datos_adicionales), 'ARTICULOS', " +
                       std::to_string(pala) + ", '" + tipo + "', 'dato " + tipo + "')");
    }
    acusaTodo(63);
    origen.ejecuta("delete from datos_adicionales where clave = 'dato 1'");
    auto cambios = extrae(origen, {"63", "DATOS_ADICIONALES", "0"});
    ASSERT_EQ(cambios->numFilas(), 1u);
    EXPECT_EQ(aplica(63, "DATOS_ADICIONALES", *cambios), 1);
    EXPECT_EQ(en(destino, "select list(d.tipo_reg || ':' || a.nombre) from datos_adicionales d join articulos a on "
                          "a.articulo_id = d.elem_id where a.nombre = 'Pala'"),
              "2:Pala");
}

namespace {

// The article "Pala" with its serial unit "S-1"; the unit's id.
std::string discretoDePala(MotorPrueba& m) {
    const int pala = m.articulo("Pala");
    m.ejecuta("insert into articulos_discretos (art_discreto_id, articulo_id, clave) values (-1, " + std::to_string(pala) +
              ", 'S-1')");
    return filas(m.empresa.db(), "select art_discreto_id from articulos_discretos");
}

// Applied document lines: the sender's line 55 is the local line 9001.
void lineaDeDetalle(TablaMemoria& det) {
    det.agregaCampo("DET_ID", tipo::kEntero);
    det.agregaCampo("ID", tipo::kEntero);
    det.abre();
    det.agrega();
    det.campo(0u).setInt64(55);
    det.campo(1u).setInt64(9001);
    det.graba();
}

}  // namespace

// The serial units of an applied line: found by article name and serial
// key; an entry ("E") of a unit first clears its stock rows.
TEST(Aplicacion, DesgloseEnDiscretos) {
    MotorPrueba m(NivelEmpresa::Captura, 2);
    const auto discreto = discretoDePala(m);
    m.ejecuta("insert into exis_discretos (art_discreto_id, almacen_id, existencia) select " + discreto +
              ", min(almacen_id), 1 from almacenes");
    m.ejecuta("create table prueba_desglose (desglose_id integer, det_id integer, art_discreto_id integer, unidades "
              "numeric(18,5))");
    TablaMemoria det("DET"), dis("DIS");
    lineaDeDetalle(det);
    for (const char* c : {"LINEA", "ARTICULO", "CLAVE", "UNIDADES", "TIPO"}) dis.agregaCampo(c, tipo::kTexto, 50);
    dis.abre();
    for (const char* linea : {"55", "56"}) {
        dis.agrega();
        for (auto [i, v] : {std::pair{0u, linea}, {1u, "Pala"}, {2u, "S-1"}, {3u, "1"}, {4u, "S"}}) dis.campo(i).setString(v);
        dis.graba();
    }
    EXPECT_TRUE(m.sql->GuardaDiscretos(dis, det, "E", "PRUEBA_DESGLOSE", "DESGLOSE_ID", "DET_ID", kSucursalPrueba));
    m.sql->TCommit();
    EXPECT_EQ(filas(m.empresa.db(), "select desglose_id, det_id, art_discreto_id, unidades from prueba_desglose"),
              "-1,9001," + discreto + ",1");
    EXPECT_EQ(filas(m.empresa.db(), "select count(*) from exis_discretos"), "0");
}

// A key the database does not keep unique finds two rows: the first by id
// is taken, the ambiguity is logged once and the session goes on.
TEST(Aplicacion, LlaveAmbiguaTomaElPrimero) {
    MotorPrueba m(NivelEmpresa::Captura, 2);
    m.ejecuta("drop index UQ_PUNTOS_MONEDERO");
    m.ejecuta("insert into puntos_monedero (puntos_id, clave_cliente, puntos) values (6, 'C-1', 1)");
    m.ejecuta("insert into puntos_monedero (puntos_id, clave_cliente, puntos) values (5, 'C-1', 1)");
    TablaMemoria puntos("PUNTOS_MONEDERO");
    puntos.agregaCampo("CLAVE_CLIENTE", tipo::kTexto, 30);
    puntos.agregaCampo("PUNTOS", tipo::kTexto, 10);
    puntos.abre();
    for (const char* valor : {"8", "9"}) {
        if (puntos.numFilas() == 0) puntos.agrega();
        else puntos.primero(), puntos.edita();
        puntos.campo(0u).setString("C-1");
        puntos.campo(1u).setString(valor);
        puntos.graba();
        EXPECT_EQ(m.sql->guardaDatos(905, "PUNTOS_MONEDERO", puntos, "", kSucursalPrueba, false), 5);
        m.sql->TCommit();
    }
    EXPECT_TRUE(m.sql->fConectado);
    EXPECT_EQ(filas(m.empresa.db(), "select list(puntos_id || ':' || cast(puntos as integer)) from (select * from puntos_monedero order by 1)"),
              "5:9,6:1");
    const auto lineas = m.log.lineas();
    EXPECT_EQ(std::count(lineas.begin(), lineas.end(),
                         "<> Varios registros de [PUNTOS_MONEDERO] tienen la misma llave; se usa el primero:"),
              1);
}

// A labelling classifier is one per object kind: a received one is the
// local one of its kind, whatever its name; other classifiers go by their key.
TEST(Aplicacion, ClasificadorEtiquetadorPorTipoDeObjeto) {
    MotorPrueba m(NivelEmpresa::Captura, 2);
    m.ejecuta("insert into clasificadores_cat (clasificador_id, tipo_objeto, nombre, es_etiquetador) values "
              "(-1, 'ART', 'Etiquetas', true)");
    TablaMemoria cat("CLASIFICADORES_CAT");
    cat.agregaCampo("TIPO_OBJETO", tipo::kTexto, 10);
    cat.agregaCampo("NOMBRE", tipo::kTexto, 50);
    cat.agregaCampo("ES_ETIQUETADOR", tipo::kBooleano);
    cat.abre();
    for (auto [nombre, etiquetador] : {std::pair{"Etiquetas de matriz", true}, {"Colores", false}}) {
        cat.agrega();
        cat.campo(0u).setString("ART");
        cat.campo(1u).setString(nombre);
        cat.campo(2u).setBool(etiquetador);
        cat.graba();
    }
    EXPECT_GT(m.sql->guardaDatos(335, "CLASIFICADORES_CAT", cat, "", kSucursalPrueba, false), 0);
    m.sql->TCommit();
    EXPECT_EQ(filas(m.empresa.db(), "select list(nombre || ':' || case when es_etiquetador then 'S' else 'N' end) "
                                    "from (select * from clasificadores_cat order by nombre)"),
              "Colores:N,Etiquetas de matriz:S");
}

// A serial unit's line: the unit's local id goes into the line's ID, where
// the rows applied after it find it.
TEST(Aplicacion, DiscretoAnotaSuIdLocal) {
    MotorPrueba m(NivelEmpresa::Captura, 2);
    const auto discreto = discretoDePala(m);
    m.ejecuta("create table VX_LINEAS_DISCRETOS (VX_LINEA_ID integer not null primary key, DET_ID integer, "
              "ART_DISCRETO_ID integer references ARTICULOS_DISCRETOS)");
    m.ejecuta("create generator GEN_VX_LINEAS_DISCRETOS");
    m.ejecuta("create trigger VX_LINEAS_DISCRETOS_BI for VX_LINEAS_DISCRETOS before insert as begin if "
              "(new.VX_LINEA_ID = -1) then new.VX_LINEA_ID = gen_id(GEN_VX_LINEAS_DISCRETOS, 1); end");
    TablaMemoria maestro("DET"), lineas("VX_LINEAS_DISCRETOS");
    lineaDeDetalle(maestro);
    for (const char* c : {"DET_ID", "ART_DISCRETO_ID_1", "ART_DISCRETO_ID_2"}) lineas.agregaCampo(c, tipo::kTexto, 50);
    lineas.agregaCampo("ID", tipo::kEntero);
    lineas.abre();
    lineas.agrega();
    for (auto [i, v] : {std::pair{0u, "55"}, {1u, "Pala"}, {2u, "S-1"}}) lineas.campo(i).setString(v);
    lineas.graba();
    EXPECT_GT(m.sql->guardaDatos(10123, "VX_LINEAS_DISCRETOS", lineas, "", kSucursalPrueba, false, 1, &maestro, "DET_ID"),
              0);
    m.sql->TCommit();
    lineas.primero();
    EXPECT_EQ(lineas.campo(3u).asString(), discreto);
    EXPECT_EQ(filas(m.empresa.db(), "select det_id, art_discreto_id from VX_LINEAS_DISCRETOS"), "55," + discreto);
}

// The lines of an offer, by article, by a classifier's value and by a whole
// classifier, are found again when they arrive a second time.
TEST(Aplicacion, LineasDeOfertaSeEncuentranPorSuClase) {
    MotorPrueba m(NivelEmpresa::Captura, 2);
    m.articulo("Pala");
    m.ejecuta("insert into ofertas_mm (oferta_mm_id, nombre) values (9101, 'Verano')");
    m.ejecuta("insert into clasificadores_cat (clasificador_id, tipo_objeto, nombre) values (9102, 'ART', 'Color')");
    m.ejecuta("insert into clasificadores_cat_valores (valor_clasif_id, clasificador_id, valor) values (9103, 9102, 'Rojo')");
    TablaMemoria det("OFERTAS_MM_DET");
    for (const char* c : {"OFERTA_MM_ID_1", "ARTICULO_ID_1", "ES_REQUISITO", "TIPO_DSCTO", "CLASIFICADOR_ID_1",
                          "CLASIFICADOR_ID_2", "VALOR_CLASIF_ID_1", "VALOR_CLASIF_ID_2", "VALOR_CLASIF_ID_3", "UNIDADES"})
        det.agregaCampo(c, tipo::kTexto, 50);
    det.abre();
    using Linea = std::array<const char*, 9>;
    for (const Linea& l : {Linea{"Verano", "Pala", "N", "P", nullptr, nullptr, nullptr, nullptr, nullptr},
                           Linea{"Verano", nullptr, "N", "P", "ART", "Color", "ART", "Color", "Rojo"},
                           Linea{"Verano", nullptr, "N", "P", "ART", "Color", nullptr, nullptr, nullptr}}) {
        det.agrega();
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i]) det.campo(i).setString(l[i]);
        det.graba();
    }
    for (const char* unidades : {"1", "2"}) {
        SCOPED_TRACE(unidades);
        for (det.primero(); !det.eof(); det.siguiente()) {
            det.edita();
            det.campo(9u).setString(unidades);
            det.graba();
        }
        EXPECT_GT(m.sql->guardaDatos(0, "OFERTAS_MM_DET", det, "", kSucursalPrueba, false), 0);
        m.sql->TCommit();
        EXPECT_EQ(filas(m.empresa.db(), "select count(*), cast(sum(unidades) as integer) from ofertas_mm_det"),
                  std::string("3,") + std::to_string(3 * std::stoi(unidades)));
    }
}

// With warehouses not replicated, a row naming another warehouse is stored
// under the branch's own, and found there when it changes again.
TEST(Aplicacion, SinAlmacenesReplicadosUsaElDeLaSucursal) {
    MotorPrueba m(NivelEmpresa::Captura, 2);
    m.articulo("Pala");
    m.ejecuta("insert into almacenes (almacen_id, nombre) values (-1, 'Propio')");
    m.ejecuta("insert into orb_sync_sucursales (sucursal_id, nombre, estatus, almacen_id) select 2, 'Norte', 'A', "
              "almacen_id from almacenes where nombre = 'Propio'");
    m.sql->fUsarAlmacenes = false;
    TablaMemoria niveles("NIVELES_ARTICULOS");
    for (const char* c : {"ARTICULO_ID_1", "ALMACEN_ID_1", "INVENTARIO_MINIMO"}) niveles.agregaCampo(c, tipo::kTexto, 50);
    niveles.abre();
    for (const char* minimo : {"5", "6", "7"}) {
        SCOPED_TRACE(minimo);
        if (niveles.numFilas() == 0) niveles.agrega();
        else niveles.primero(), niveles.edita();
        for (auto [i, v] : {std::pair{0u, "Pala"}, {1u, "Almacén de otra sucursal"}, {2u, minimo}})
            niveles.campo(i).setString(v);
        niveles.graba();
        EXPECT_GT(m.sql->guardaDatos(49, "NIVELES_ARTICULOS", niveles, "", kSucursalPrueba, false), 0);
        m.sql->TCommit();
        EXPECT_EQ(filas(m.empresa.db(), "select w.nombre, n.inventario_minimo from niveles_articulos n join almacenes w "
                                        "on w.almacen_id = n.almacen_id"),
                  std::string("Propio,") + minimo);
    }
}
