#pragma once
// The replication tree as the configuration windows show it: the roots
// "Catálogos" and "Documentos", their groups (and, for catalogues, their
// sub-groups) and one node per replicated table with its send and receive
// flags. Built from ORB_SYNC_TABLAS and the tables' capture triggers; a
// choice on a node applies to all the tables beneath it; saving writes the
// flags of the tables that changed and switches their capture triggers.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"
#include "engine/configuracion/ArbolReplicacion.h"

namespace vx::configuracion {

// One table of the catalogue as it is loaded. A table without stored flags
// (ENVIA null) takes both from its capture triggers.
struct FilaArbol {
    int id = 0;
    std::string grupo, grupo2, tabla, descripcion, tipo;
    int orden = 0;
    std::optional<bool> envia, recibe;
    bool capturaActiva = false;
};

enum class Eleccion { EnviarYRecibir, SoloEnviar, SoloRecibir, NiEnviarNiRecibir };

inline constexpr int kRaizCatalogos = -1, kRaizDocumentos = -2;
inline constexpr int kEnviar = 0, kRecibir = 1;

struct NodoArbol {
    int id = 0;  // table id; kRaiz... for the roots, a running number for groups
    std::string nombre;
    std::string nomTabla;
    bool tabla = false;
    int tipo = 1;  // 1 catalogue, 2 document
    std::array<bool, 2> activo{false, false};  // [kEnviar], [kRecibir]
    std::array<bool, 2> stored{false, false};  // as loaded or last saved
    std::vector<NodoArbol> hijos;

    // A table's own flags, or whether every table beneath a group has the flag.
    bool marcado(int cual) const;
};

class ArbolTablas {
public:
    // Catalogue tables (kind "C", or any kind but "D") under "Catálogos",
    // documents under "Documentos"; ordered by group, sub-group and order.
    static ArbolTablas construye(std::vector<FilaArbol> filas);
    // Reads the catalogue with `t`, with the flag columns of `sufijo` ("" or
    // "_s"); only tables with a group and capture triggers are shown.
    static ArbolTablas carga(fb::Transaction& t, const std::string& sufijo);

    std::vector<NodoArbol>& raices() { return raices_; }
    const std::vector<NodoArbol>& raices() const { return raices_; }

    // The choice on `nodo` and every node beneath it.
    static void aplica(NodoArbol& nodo, Eleccion eleccion);

    // The tables whose flags differ from those loaded.
    std::vector<EstadoTabla> cambios() const;
    // Writes the changed tables' flags and switches their capture triggers on
    // `admin` (an administrator's connection: the triggers change); the
    // saved flags become the loaded ones.
    void guarda(fb::Database& admin, const std::string& sufijo);

private:
    std::vector<NodoArbol> raices_;
};

}  // namespace vx::configuracion
