/*
 * Checks database permissions granted through a role: a test user connected with the role can
 * read, write, take folios and apply a sale, and the same user connected with no role is refused
 * even a plain read. `primerValor` runs every statement and returns the first column of its first
 * row as text, or an empty string when there is none. The role session is rolled back and
 * disconnected before the second connection opens.
 */
#include <gtest/gtest.h>

#include "erp/EmpresaCompartida.h"
#include "support/UsuarioPrueba.h"

using namespace vx;

namespace {

constexpr long kSinPermiso = 335544352;  // isc_no_priv

class RolErp : public pruebas::EmpresaCompartida {};

std::string primerValor(fb::Transaction& t, const std::string& sql) {
    fb::Statement q(t);
    q.setSQL(sql);
    q.exec();
    // Returns an empty string when the statement yields no row, so procedure calls that return
    // nothing can go through it too.
    return q.eof() ? std::string() : q.field(0u).asString();
}

}  // namespace

TEST_F(RolErp, UnUsuarioConElRolLeeEscribeYAplicaDocumentos) {
    pruebas::UsuarioPrueba usuario(db());
    // The role is granted before either connection opens, and the connection string's role name
    // decides whether it is used.
    usuario.otorgaRolErp();

    auto conRol = usuario.conecta(ruta(), "USUARIO_MICROSIP");
    // Opened as a write transaction in read-committed mode with `nowait`.
    fb::Transaction t(*conRol, {"write", "nowait", "read_committed"});
    EXPECT_EQ(primerValor(t, "select nombre from almacenes where es_predet = 'S'"), "Almacén general");
    const std::string articulo = primerValor(t, "insert into articulos (articulo_id, nombre, es_almacenable)"
                                                " values (-1, 'Desarmador', 'S') returning articulo_id");
    EXPECT_GT(std::stoll(articulo), 0);
    // The first folio taken in this session is CB0000001.
    EXPECT_EQ(primerValor(t, "select folio from gen_folio_cobros_ventas"), "CB0000001");
    const std::string venta = primerValor(t, "insert into doctos_pv (docto_pv_id, tipo_docto, folio, fecha, almacen_id)"
                                             " select -1, 'V', 'R00000001', current_date, almacen_id from almacenes"
                                             " where es_predet = 'S' returning docto_pv_id");
    primerValor(t, "insert into doctos_pv_det (docto_pv_det_id, docto_pv_id, articulo_id, unidades) values (-1, " +
                       venta + ", " + articulo + ", 2) returning docto_pv_det_id");
    // Passes 0 as the last argument instead of the walk-in customer id, and 'N' as the fourth
    // argument.
    primerValor(t, "execute procedure aplica_vta_pv " + venta + ", 'S', 'P', 'N', 0");
    // The new item starts with no stock, so selling 2 gives -2, read back as text.
    EXPECT_EQ(primerValor(t, "select existencia from exival_art(" + articulo +
                                 ", (select almacen_id from almacenes where es_predet = 'S'), current_date, 'N')"),
              "-2");
    // Rolling back discards the item, the sale and the folio taken in this session.
    t.rollback();
    conRol->disconnect();

    auto sinRol = usuario.conecta(ruta(), "");
    fb::Transaction t2(*sinRol);
    // The read must throw. If it returns, the test fails explicitly. The thrown error must carry
    // the no-privilege code.
    try {
        primerValor(t2, "select count(*) from articulos");
        ADD_FAILURE() << "sin el rol no debería leer";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.tiene(kSinPermiso)) << e.what();
    }
}
