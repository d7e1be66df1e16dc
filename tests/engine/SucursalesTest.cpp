/*
 * Checks how the engine reads branches: five rows in orb_sync_sucursales differ in status, type
 * and warehouse, and Registro sets the own branch to 7. The test then compares the lists
 * SucursalesLocales builds, their caching until nuevoMotor, the mSuc map from AlmacenesXsucursal
 * and the default warehouse.
 */
#include <gtest/gtest.h>

#include "engine/MotorPrueba.h"

using namespace vx;
using vx::pruebas::MotorPrueba;

TEST(Sucursales, LocalesSusAlmacenesYElAlmacenPredeterminado) {
    MotorPrueba m;
    const int general = static_cast<int>(m.entero("select almacen_id from almacenes where nombre = 'Almacén general'"));
    // A key of -1 is replaced by a generated one, so the real id is read back through returning.
    const int norte = static_cast<int>(
        m.entero("insert into almacenes (almacen_id, nombre) values (-1, 'Bodega Norte') returning almacen_id"));
    auto sucursal = [&](int id, const std::string& nombre, const std::string& estatus, const std::string& almacen,
                        const std::string& tipo) {
        m.ejecuta("insert into orb_sync_sucursales (sucursal_id, nombre, estatus, almacen_id, tipo) values (" +
                  std::to_string(id) + ", '" + nombre + "', '" + estatus + "', " + almacen + ", '" + tipo + "')");
    };
    sucursal(7, "Centro", "A", std::to_string(general), "P");
    sucursal(8, "Norte", "A", std::to_string(norte), "L");
    sucursal(9, "Sur", "I", "null", "L");
    sucursal(10, "Lejana", "A", "null", "N");
    sucursal(11, "Bodega", "A", std::to_string(norte), "N");
    std::string propia = "7";
    m.sql->Registro("", "", "", "Sucursal", propia, false);

    // Branch 7 is the own one; of the rest only 8 is both active and of type L.
    EXPECT_EQ(m.sql->SucursalesLocales(false), "7,8") << "this branch first, then the active local ones";
    sucursal(12, "Nueva", "A", "null", "L");
    EXPECT_EQ(m.sql->SucursalesLocales(false), "7,8") << "read once per engine";
    m.nuevoMotor();
    // 9 is inactive and 10 and 12 have no warehouse, so 11 is the only one added.
    EXPECT_EQ(m.sql->SucursalesLocales(true), "7,8,11") << "every active branch with a warehouse";

    m.sql->AlmacenesXsucursal();
    // All six rows, inactive and warehouse-less ones included, are loaded and looked up by
    // sucursal_id.
    ASSERT_EQ(m.sql->mSuc.size(), 6u);
    EXPECT_EQ(m.sql->mSuc.at(7).AlmID, general);
    EXPECT_EQ(m.sql->mSuc.at(8).Nombre, "Norte");
    // A null warehouse is stored as 0.
    EXPECT_EQ(m.sql->mSuc.at(9).AlmID, 0);
    EXPECT_EQ(m.sql->AlmacenPredeterminado(), general);
}
