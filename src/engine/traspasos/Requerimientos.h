#pragma once
// Requisitions between branches: one branch asks another for goods; head
// office routes it like a transfer. What a database sends (the queued
// requisitions of the branches it serves, their detail queries registered
// for "DOCDET2", their clarifications), the mark of one as sent, and the
// receive: each requisition one transaction, stored under its local copy
// (origin and folio), acknowledged ("REQMAX") only once committed; a
// cancelled one takes no changes, a served one goes back to pending only
// when one of its transfers was cancelled.
#include <map>
#include <string>

#include "engine/FamiliasServidas.h"

namespace vx {
class TorbSQL;
class TablaMemoria;
class TRTabla;
}  // namespace vx

namespace vx::traspasos {

void enviaRequerimientos(TorbSQL& m, int iSucursal);
void marcaRequerimiento(TorbSQL& m, int id);
void enviaAclaracionesRequerimientos(TorbSQL& m, int iSucursal);

class RecepcionRequerimientos {
public:
    RecepcionRequerimientos(TorbSQL& m, int iSucursal, TablaMemoria& requerimientos);
    ~RecepcionRequerimientos();
    RecepcionRequerimientos(const RecepcionRequerimientos&) = delete;
    RecepcionRequerimientos& operator=(const RecepcionRequerimientos&) = delete;

    void ejecuta();

private:
    // One requisition: false stops the receive (it is not acknowledged).
    bool requerimiento();
    // How many lines were stored (1 when none or the changes were ignored).
    std::size_t aplica(const std::string& visible);
    bool ignorado(int idLocal, const std::string& estatusLocal, const std::string& estatusDoc);

    TorbSQL& m_;
    int iSucursal_;
    TablaMemoria& req_;
    std::map<std::string, TRTabla*> tablas_;
};

}  // namespace vx::traspasos
