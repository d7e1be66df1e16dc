#pragma once
// Folds duplicate articles into the surviving one inside the caller's
// transaction: every row of the database that refers to a duplicate moves to
// the survivor (PasoFusion, table by table, over the references the
// catalogue lists), the duplicates are deleted, the survivor takes the
// group's name, and the queue entries the merge produced are dropped, since
// every database runs the merge itself. The caller commits when it succeeds
// and rolls back when it fails, so a group is merged whole or not at all.
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "db/fb/Conexion.h"
#include "db/fb/Error.h"

namespace vx::fusion {

// The origin the merge's changes carry in the queue.
inline constexpr int kOrigenFusion = -4;

class FusionArticulos {
public:
    FusionArticulos(fb::Transaction& t, Bitacora* log);

    bool fusiona(const std::string& nombre, int superviviente, const std::vector<int>& duplicados);

private:
    void mueveReferencias(int superviviente, const std::vector<int>& duplicados);
    void cierra(const std::string& nombre, int superviviente, const std::vector<int>& duplicados);
    void ejecuta(const std::string& sql, int id, const std::string& nombre = {});

    fb::Transaction& t_;
    Bitacora* log_;
    std::string enCurso_;  // "[table] - [column]" of the pass that runs
};

// The tables whose rows of a duplicate go with it when it is deleted (the
// database's foreign keys decide), the survivor keeping its own.
bool quedaConElDuplicado(const std::string& tabla);

// The merge's Spanish text for a database error, chosen by its code.
std::string textoErrorFusion(const fb::Error& e);

}  // namespace vx::fusion
