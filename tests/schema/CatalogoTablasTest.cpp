// The table-id catalogue, the capture script's statements and the
// replication user's name in the scripts, without a database.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "schema/CatalogoTablas.h"
#include "schema/UsuarioReplica.h"
#include "schema/captura/CapturaEstandar.h"
#include "schema/captura/DisparadoresCaptura.h"

using namespace vx::esquema;

// buscaTabla gives the entry or null, claseTabla the class and nombreVisible the display name. Ids
// 338 and 10005 have no entry and no display name, yet claseTabla still classes them as Catalogo
// and Documento.
TEST(CatalogoTablas, IdsNombresClasesYNombresVisibles) {
    struct Caso {
        int id;
        std::string_view nombre;  // "" when unknown
        ClaseTabla clase;
        std::string_view visible;
    };
    const Caso casos[] = {
        {1, "ARTICULOS", ClaseTabla::Catalogo, "ARTICULOS"},
        {900, "ORB_SYNC_SUCURSALES", ClaseTabla::Catalogo, "ORB_SYNC_SUCURSALES"},
        {325, "USOS_FOLIOS_FISCALES_CANCELADOS", ClaseTabla::Catalogo, "USOS_FOLIOS_FISCALES_CANCELADOS"},
        {338, "", ClaseTabla::Catalogo, ""},
        {1004, "EXISTENCIAS", ClaseTabla::Especial, "Existencias"},
        {1005, "DOCTOS_PV", ClaseTabla::Documento, "Punto de Venta"},
        {1016, "FORMAS_COBRO_DOCTOS", ClaseTabla::Especial, "FORMAS_COBRO_DOCTOS"},
        {1024, "ORB_TARJETAS", ClaseTabla::Documento, "Documentos Orbana"},
        {1026, "OFERTAS_MM", ClaseTabla::Especial, "Ofertas Mix & Match"},
        {1027, "DOCTOS_TR", ClaseTabla::Documento, "DOCTOS_TR"},
        {2000, "CONFIG", ClaseTabla::Especial, "Configuración de Vexlor"},
        {2002, "REPLICACION", ClaseTabla::Especial, "Configuración de la replicación"},
        {10005, "", ClaseTabla::Documento, ""},
    };
    for (const auto& c : casos) {
        const auto* t = buscaTabla(c.id);
        EXPECT_EQ(t ? t->nombre : std::string_view(), c.nombre) << c.id;
        EXPECT_EQ(claseTabla(c.id), c.clase) << c.id;
        EXPECT_EQ(nombreVisible(c.id), c.visible) << c.id;
    }
}

// Rows of document details, taxes, amounts and free data travel only with
// their documents; the catalogues next to them (and their own free data) do not.
TEST(CatalogoTablas, TablasQuePertenecenADocumentos) {
    const std::pair<int, bool> casos[] = {
        {189, true},   // IMPUESTOS_DOCTOS_PV
        {181, true},   // IMPORTES_DOCTOS_CC
        {95, true},    // DOCTOS_PV_DET
        {218, true},   // LIBRES_FAC_VE
        {307, true},   // SUB_MOVTOS_PV
        {302, true},   // SALDOS_IN
        {1, false},    // ARTICULOS
        {72, false},   // DIRS_CLIENTES
        {186, false},  // IMPUESTOS
        {202, false},  // LIBRES_ARTICULOS
        {206, false},  // LIBRES_CLIENTES
        {1005, false}, // DOCTOS_PV is a document family, not a catalogue table
    };
    for (const auto& [id, documento] : casos) EXPECT_EQ(perteneceADocumento(id), documento) << id;
    // The list must be sorted and hold only ids that buscaTabla knows and that are of class
    // Catalogo, so document families such as 1005 cannot appear in it.
    const auto ids = tablasDeDocumentos();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (int id : ids) {
        const auto* t = buscaTabla(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(claseTabla(id), ClaseTabla::Catalogo) << t->nombre;
    }
}

// Every group a replicated table names must be one of the 16 distinct names from
// gruposReplicacion. Of the tables from tablasReplicadas, 333 are seeded and 231 carry a group. Id
// 13 is checked in detail: description, type 'C' and no orden.
TEST(CatalogoTablas, FilasSembradasYSusGrupos) {
    std::set<std::string_view> grupos;
    for (const auto& g : gruposReplicacion()) grupos.insert(g.nombre);
    EXPECT_EQ(grupos.size(), 16u);
    std::size_t sembradas = 0, conGrupo = 0;
    for (const auto& t : tablasReplicadas()) {
        // sembrada adds 0 or 1, and conGrupo counts tables with a non-empty group name.
        sembradas += t.sembrada;
        conGrupo += !t.grupo.empty();
        EXPECT_TRUE(t.grupo.empty() || grupos.count(t.grupo)) << t.id << " " << t.grupo;
    }
    EXPECT_EQ(sembradas, 333u);  // with the consolidation requests (2003)
    EXPECT_EQ(conGrupo, 231u);
    const auto* activos = buscaTabla(13);
    ASSERT_NE(activos, nullptr);
    EXPECT_EQ(activos->descripcion, "Activos fijos");
    EXPECT_EQ(activos->tipo, 'C');
    EXPECT_FALSE(activos->orden.has_value());
}

TEST(GuionCaptura, CadaSentenciaCreaUnDisparadorDeCapturaConNombreValido) {
    const auto sentencias = sentenciasCaptura(guionCaptura());
    std::set<std::string> nombres;
    for (const auto& s : sentencias) {
        // Names start with TR_S or tr_s, fit 31 characters and are unique across the whole script.
        EXPECT_TRUE(s.disparador.rfind("TR_S", 0) == 0 || s.disparador.rfind("tr_s", 0) == 0) << s.disparador;
        EXPECT_LE(s.disparador.size(), 31u) << s.disparador;
        EXPECT_TRUE(nombres.insert(s.disparador).second) << "repetido: " << s.disparador;
        // posicionActivo points just past the newline that precedes INACTIVE in the text
        // textoCon(false) produces.
        EXPECT_EQ(s.textoCon(false).find("\nINACTIVE "), s.posicionActivo - 1) << s.disparador;
    }
    // Two per standard table, the rest with rules of their own.
    EXPECT_EQ(sentencias.size(), 2 * capturasEstandar().size() + 37);
    // TR_SDEL_CLIENTES serves as a sample: it queues table 11 with OLD.CLIENTE_ID, the name cut to
    // 100 characters, 'D' and VX_ORIGEN().
    const auto clientes = std::find_if(sentencias.begin(), sentencias.end(),
                                       [](const SentenciaCaptura& s) { return s.disparador == "TR_SDEL_CLIENTES"; });
    ASSERT_NE(clientes, sentencias.end());
    EXPECT_EQ(clientes->tabla, "CLIENTES");
    EXPECT_NE(clientes->texto.find("VALUES (11, OLD.CLIENTE_ID, SUBSTRING(OLD.NOMBRE FROM 1 FOR 100), 'D', VX_ORIGEN())"),
              std::string::npos)
        << clientes->texto;
}

TEST(GuionCaptura, NombresDeLaReglaYDelCatalogo) {
    const auto& capturas = capturasEstandar();
    auto de = [&](std::string_view tabla) {
        return *std::find_if(capturas.begin(), capturas.end(),
                             [&](const CapturaEstandar& c) { return c.tabla == tabla; });
    };
    // Changes get TR_SYNC_ and deletes TR_SDEL_; a long table name is shortened, as
    // POLITICAS_DSCTOS_MAXIMOS shows, and BANCOS comes out in lower case, which the tr_s prefix
    // check allows.
    EXPECT_EQ(nombreDisparador(de("ARTICULOS"), Operacion::Cambio), "TR_SYNC_ARTICULOS");
    EXPECT_EQ(nombreDisparador(de("ARTICULOS"), Operacion::Baja), "TR_SDEL_ARTICULOS");
    EXPECT_EQ(nombreDisparador(de("POLITICAS_DSCTOS_MAXIMOS"), Operacion::Cambio), "TR_SYNC_POLITCS_DSCTS_MXMS");
    EXPECT_EQ(nombreDisparador(de("BANCOS"), Operacion::Baja), "tr_sdel_bancos");
}

TEST(UsuarioReplica, NombreComoLiteralYEnLosGuiones) {
    // A valid name is upper-cased and quoted; an empty name, one with a quote or a space, or one
    // longer than 31 characters throws std::invalid_argument.
    EXPECT_EQ(literalUsuarioReplica("ORB_SYNC_USER"), "'ORB_SYNC_USER'");
    EXPECT_EQ(literalUsuarioReplica("replica$2"), "'REPLICA$2'");
    for (const char* malo : {"", "O'BRIEN", "DOS PALABRAS", "X' OR '1'='1", "UN_NOMBRE_DE_MAS_DE_TREINTA_Y_UNO"})
        EXPECT_THROW(literalUsuarioReplica(malo), std::invalid_argument) << malo;
    // Only quoted 'ORB_SYNC_USER' literals are replaced, with the new name upper-cased; the bare
    // word in the SQL comment stays.
    EXPECT_EQ(conUsuarioReplica("a <> 'ORB_SYNC_USER' or b = 'ORB_SYNC_USER' -- ORB_SYNC_USER", "vx"),
              "a <> 'VX' or b = 'VX' -- ORB_SYNC_USER");
    // Given a name, the script keeps no ORB_SYNC_USER anywhere and compares CURRENT_USER against
    // the new literal.
    const std::string guion = guionCaptura("VX_REPLICA");
    EXPECT_EQ(guion.find("ORB_SYNC_USER"), std::string::npos);
    EXPECT_NE(guion.find("CURRENT_USER <> 'VX_REPLICA'"), std::string::npos);
}
