#include <gtest/gtest.h>

#include "db/fb/Sentencia.h"
#include "erp/Esquema.h"
#include "erp/ObjetosNombrados.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using vx::pruebas::BaseTemporal;

TEST(EsquemaErp, CreaLaEmpresaConTodoLoNombrado) {
    BaseTemporal base("empresa");
    erp::creaEmpresa(base.db());
    std::string faltan;
    for (const auto& o : erp::objetosFaltantes(base.db())) faltan += o.descripcion() + "\n";
    EXPECT_EQ(faltan, "");
}
