// The answer to the server's "ENVIA" for a catalogue table: its queued
// changes, all its rows, or the rows with given unique-key values.
#include "core/Texto.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "link/Transport.h"

namespace vx {

bool TorbSQL::EnviaCatalogo(int iSucursal, const std::vector<std::string>& Prm) {
    long long id = -1;
    const std::string nombre = Prm.size() < 2 ? std::string() : recorta(Prm[1]);
    if (!esEntero(Prm.empty() ? "" : recorta(Prm[0]), id) || id < 0 || id > 990 || nombre.empty() ||
        nombre.size() > kLargoMaximoNombre) {
        Log("<> Solicitud de tabla inválida del servidor");
        return false;
    }
    TStart();
    const auto tabla = TablaReplicada(nombre, static_cast<int>(id));
    if (!tabla) {
        // Only the tables of the replication catalogue are ever read for the server.
        Log(ExisteTabla(nombre) ? "<> El servidor pidió una tabla que no se replica: [" + nombre + "]"
                                : "No existe la tabla: [" + nombre + "]");
        return false;
    }
    Log("");
    const bool completa = id != 0 && Prm.size() > 2 && recorta(Prm[2]) == "1";
    Log("Enviando: " + tabla->nombre + (completa ? " (Completo)" : ""));
    // Read committed: every change up to the watermark is visible whenever
    // the transaction started.
    auto q = creaQueryTemporal(false, "qEnvia");
    if (completa) q->setSQL(getSQL(tabla->nombre, "@@", 0, iSucursal));
    else if (id != 0) q->setSQL(getSQL(iSucursal, static_cast<int>(id), tabla->nombre, 0));
    else q->setSQL(getSQL(tabla->nombre, nombre, 0, iSucursal));

    bool cambios = id != 0 && !completa;
    if (id == 0) {
        const std::size_t valores = Prm.size() - 2;
        if (valores < q->paramCount()) {
            Log("Los parámetros no son equivalentes: " + tabla->nombre);
            cambios = true;
        } else {
            for (std::size_t i = 0; i < q->paramCount(); ++i)
                if (!asignaLineaDato(q->param(i), Prm[i + 2]))
                    Log("<> Valor de llave ilegible del servidor para " + tabla->nombre);
        }
    }
    if (!eTsp) return false;
    eTsp->OpenQuery(*q, true);
    eTsp->enviaQuery(q.get(), 0, cambios ? maximoCatalogos : 0, cambios,
                     cambios ? anotaFilas(id) : std::function<void(fb::Statement&)>());
    return true;
}

}  // namespace vx
