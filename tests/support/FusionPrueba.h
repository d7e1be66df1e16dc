#pragma once
// Two articles that hold every kind of data a merge must carry over (prices,
// stock totals, monthly balances, point-of-sale lines with their inventory
// lines, serial units, physical counts, purchase prices, client keys), with
// collisions on the unique keys of several tables; made by name, so the same
// call on head office and on a branch gives the same data under other ids.
// And the checks of a merge: a snapshot of the database and the totals of
// the tables that add up.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::pruebas {

struct ParFusion {
    std::int64_t uno = 0;  // the survivor
    std::int64_t dos = 0;  // the duplicate
};

// `serie`: the letter of the tickets' and counts' folios (unique per database
// and call).
ParFusion preparaParFusion(fb::Database& db, const std::string& uno, const std::string& dos, char serie);

// Every row of every base table as text, sorted, leaving out the rows whose
// article columns (ARTICULO_ID, or a foreign key to ARTICULOS) hold one of
// `sin`.
std::vector<std::string> fotoBase(fb::Database& db, const std::set<std::int64_t>& sin = {});

// Rows of base tables whose article columns hold `articulo`, as "TABLE.COLUMN" -> count.
std::map<std::string, int> referenciasDe(fb::Database& db, std::int64_t articulo);

// The totals of an article that a merge adds: monthly balances by
// "SALDOS_IN warehouse/year/month" (in, out, in cost, out cost), stock totals
// by "ORB_EXISTENCIAS branch" (stock, cost) and physical-count units by
// "DOCTOS_INVFIS count", in ten-thousandths.
using Totales = std::map<std::string, std::vector<std::int64_t>>;
Totales totalesDe(fb::Database& db, std::int64_t articulo);
// The totals of both articles added key by key.
Totales suma(const Totales& a, const Totales& b);

}  // namespace vx::pruebas
