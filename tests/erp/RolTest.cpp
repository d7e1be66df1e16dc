#include <gtest/gtest.h>

#include <random>

#include "erp/EmpresaCompartida.h"

using namespace vx;

namespace {

constexpr long kSinPermiso = 335544352;  // isc_no_priv

std::string aleatorio(std::size_t n, std::string_view alfabeto) {
    std::random_device azar;
    std::uniform_int_distribution<std::size_t> d(0, alfabeto.size() - 1);
    std::string r;
    for (std::size_t i = 0; i < n; ++i) r += alfabeto[d(azar)];
    return r;
}

// A user of the database server made for one test, with a random password,
// dropped when the test ends.
class UsuarioTemporal {
public:
    explicit UsuarioTemporal(fb::Database& administrador)
        : administrador_(administrador),
          nombre_("VX_PRUEBA_" + aleatorio(8, "0123456789")),
          password_(aleatorio(20, "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789")) {
        administrador_.ejecutaDirecto("CREATE USER " + nombre_ + " PASSWORD '" + password_ + "'");
    }
    ~UsuarioTemporal() {
        try {
            administrador_.ejecutaDirecto("DROP USER " + nombre_);
        } catch (...) {
        }
    }
    const std::string& nombre() const { return nombre_; }

    std::unique_ptr<fb::Database> conecta(const std::string& ruta, const std::string& rol) const {
        auto db = std::make_unique<fb::Database>();
        db->fileName = ruta;
        std::vector<std::string> p{"lc_ctype=ISO8859_1", "user_name=" + nombre_, "password=" + password_};
        if (!rol.empty()) p.push_back("sql_role_name=" + rol);
        db->fijaParametros(std::move(p));
        db->connect();
        return db;
    }

private:
    fb::Database& administrador_;
    std::string nombre_;
    std::string password_;
};

class RolErp : public pruebas::EmpresaCompartida {};

std::string primerValor(fb::Transaction& t, const std::string& sql) {
    fb::Statement q(t);
    q.setSQL(sql);
    q.exec();
    return q.eof() ? std::string() : q.field(0u).asString();
}

}  // namespace

TEST_F(RolErp, UnUsuarioConElRolLeeEscribeYAplicaDocumentos) {
    UsuarioTemporal usuario(db());
    db().ejecutaDirecto("GRANT USUARIO_MICROSIP TO " + usuario.nombre());

    auto conRol = usuario.conecta(ruta(), "USUARIO_MICROSIP");
    fb::Transaction t(*conRol, {"write", "nowait", "read_committed"});
    EXPECT_EQ(primerValor(t, "select nombre from almacenes where es_predet = 'S'"), "Almacén general");
    const std::string articulo = primerValor(t, "insert into articulos (articulo_id, nombre, es_almacenable)"
                                                " values (-1, 'Desarmador', 'S') returning articulo_id");
    EXPECT_GT(std::stoll(articulo), 0);
    EXPECT_EQ(primerValor(t, "select folio from gen_folio_cobros_ventas"), "CB0000001");
    const std::string venta = primerValor(t, "insert into doctos_pv (docto_pv_id, tipo_docto, folio, fecha, almacen_id)"
                                             " select -1, 'V', 'R00000001', current_date, almacen_id from almacenes"
                                             " where es_predet = 'S' returning docto_pv_id");
    primerValor(t, "insert into doctos_pv_det (docto_pv_det_id, docto_pv_id, articulo_id, unidades) values (-1, " +
                       venta + ", " + articulo + ", 2) returning docto_pv_det_id");
    primerValor(t, "execute procedure aplica_vta_pv " + venta + ", 'S', 'P', 'N', 0");
    EXPECT_EQ(primerValor(t, "select existencia from exival_art(" + articulo +
                                 ", (select almacen_id from almacenes where es_predet = 'S'), current_date, 'N')"),
              "-2");
    t.rollback();
    conRol->disconnect();

    auto sinRol = usuario.conecta(ruta(), "");
    fb::Transaction t2(*sinRol);
    try {
        primerValor(t2, "select count(*) from articulos");
        ADD_FAILURE() << "sin el rol no debería leer";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.tiene(kSinPermiso)) << e.what();
    }
}
