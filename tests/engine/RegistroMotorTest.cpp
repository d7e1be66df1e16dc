/*
 * Checks `TorbSQL::Registro` against a real connection. A read creates the missing path with an
 * empty value and commits it, a write returns the same entry id without adding rows, and an
 * encrypted server password written through it is read back decrypted by `LeeContrasenaServidor`.
 */
#include <gtest/gtest.h>

#include "db/ContrasenaServidor.h"
#include "db/Registro.h"
#include "db/Trdata.h"
#include "engine/TorbSQL.h"
#include "support/EmpresaPrueba.h"

using namespace vx;
using vx::pruebas::EmpresaPrueba;

TEST(RegistroMotor, LeerCreaLoQueFaltaYEscribirConfirma) {
    EmpresaPrueba empresa;
    Trdata dm;
    dm.fbDB.fileName = empresa.ruta();
    dm.fbDB.fijaParametros(pruebas::ServidorPruebas::actual().parametrosAdministrador());
    dm.fbDB.connect();
    TorbSQL sql(dm.fbDB, nullptr, nullptr, nullptr);
    std::string valor = "x";
    // When the last argument is true the call reads; the value passed in is overwritten with the
    // stored one, which is empty for a new entry.
    const int id = sql.Registro("", "Vexlor", "replicación", "usar_todos_los_almacenes", valor, true);
    EXPECT_GT(id, 0);
    EXPECT_EQ(valor, "");

    // Seen committed by another connection.
    auto cuenta = [&] {
        fb::Transaction t(empresa.db());
        fb::Statement q(t);
        q.setSQL("select count(*), max(case when nombre = 'replicación' then tipo end) from orb_registro");
        q.exec();
        return std::to_string(q.field(0u).asInt()) + q.field(1u).asString();
    };
    // The result reads as three rows in orb_registro, with the "replicación" entry of type F.
    EXPECT_EQ(cuenta(), "3F");

    valor = "Si";
    EXPECT_EQ(sql.Registro("", "Vexlor", "replicación", "usar_todos_los_almacenes", valor, false), id);
    std::string leido;
    sql.Registro("", "Vexlor", "replicación", "usar_todos_los_almacenes", leido, true);
    EXPECT_EQ(leido, "Si");
    // The same count shows that the write changed the existing entry and added no rows.
    EXPECT_EQ(cuenta(), "3F");

    // The password is stored encrypted, and `LeeContrasenaServidor` returns it in plain text.
    std::string guardada = CifraContrasena(Secreto("acceso-123"));
    sql.Registro("", "Vexlor", "Config_Cliente", "Vexlor_password", guardada, false);
    EXPECT_EQ(sql.LeeContrasenaServidor().valor(), "acceso-123");
}
