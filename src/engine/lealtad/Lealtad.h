#pragma once
// The loyalty program's tables (electronic points ORB_PUNTOS 1023, point
// cards ORB_TARJETAS 1024 and their benefits ORB_TARJETAS_BEN 1025) belong to another program and exist only
// where it is installed. They travel as plain rows with fixed statements:
// the sender's queued changes above the receiver's mark, each row written
// by its business keys (card serial key, client and article names) and
// committed before its mark is reported. Where the table is missing the
// rows are passed over and their marks reported, so they are not offered
// again.
#include <string>
#include <vector>

namespace vx {

class TorbSQL;
class TablaMemoria;

namespace lealtad {

void enviaPuntos(TorbSQL& m, int iSucursal);
void recibePuntos(TorbSQL& m, int iSucursal, TablaMemoria& filas, bool registraMax);
void enviaTarjetas(TorbSQL& m, int iSucursal);
void recibeTarjetas(TorbSQL& m, int iSucursal, TablaMemoria& filas, bool registraMax);
void enviaBeneficios(TorbSQL& m, int iSucursal);
void recibeBeneficios(TorbSQL& m, int iSucursal, TablaMemoria& filas, bool registraMax);

// "PUNMAX"/"TARMAX" carry (branch, table, mark, mark, count): the "MAX"
// parameters once the repeated mark is dropped; empty when they are fewer.
std::vector<std::string> marcaDePalabra(const std::vector<std::string>& prm);

}  // namespace lealtad
}  // namespace vx
