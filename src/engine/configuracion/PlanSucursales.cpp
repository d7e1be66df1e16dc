/*
 * Brings ORB_SYNC_SUCURSALES in line with head office's branch list in two steps.
 * planificaSucursales checks the principal branch and its warehouse. It then sorts the server's
 * branches into those to update, insert or delete, going only by the ids that sucursalesLocales
 * reads. aplicaPlanSucursales runs the deletes, updates and inserts on one transaction and ends
 * with fijaPrincipal.
 */
#include "engine/configuracion/PlanSucursales.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "db/fb/Sentencia.h"

namespace vx::configuracion {

PlanSucursales planificaSucursales(const std::vector<SucursalServidor>& servidor,
                                   const std::vector<int>& locales, int principal, int almacen) {
    const bool listada = std::any_of(servidor.begin(), servidor.end(),
                                     [&](const SucursalServidor& s) { return s.id == principal; });
    // A non-positive id fails even if the server lists it; the branch is checked before the
    // warehouse, so with both wrong the branch message is thrown.
    if (principal <= 0 || !listada)
        throw std::invalid_argument("La sucursal " + std::to_string(principal) + " no está en la lista del servidor.");
    if (almacen <= 0) throw std::invalid_argument("Seleccione el almacén principal de esta sucursal.");
    PlanSucursales plan;
    plan.principal = principal;
    plan.almacen = almacen;
    const std::set<int> aqui(locales.begin(), locales.end());
    std::set<int> listadas;
    for (const auto& s : servidor) {
        if (!listadas.insert(s.id).second) continue;  // the first row of a repeated id counts
        (aqui.count(s.id) ? plan.actualizar : plan.insertar).push_back(s);
    }
    // Walking the set gives each id to delete once, in ascending order, even when `locales`
    // repeats it.
    for (int id : aqui)
        if (!listadas.count(id)) plan.borrar.push_back(id);
    return plan;
}

std::vector<int> sucursalesLocales(fb::Transaction& t) {
    fb::Statement q(t, "qSucursalesLocales");
    q.setSQL({"select sucursal_id", "from orb_sync_sucursales"});
    std::vector<int> r;
    // No order is asked for, so ids come in the database's order.
    for (q.exec(); !q.eof(); q.next()) r.push_back(q.field(0u).asInt());
    return r;
}

namespace {

void fijaFecha(fb::Parametro& p, const std::optional<double>& dia) {
    if (dia) p.setDiaNumero(*dia);
    else p.clear();
}

}  // namespace

void aplicaPlanSucursales(fb::Transaction& t, const PlanSucursales& plan) {
    fb::Statement borra(t, "qBorraSucursal");
    borra.setSQL({"DELETE FROM orb_sync_sucursales", "WHERE sucursal_id = :suc_id"});
    for (int id : plan.borrar) {
        borra.param("suc_id").setInt(id);
        borra.exec();
    }
    fb::Statement actualiza(t, "qActualizaSucursal");
    // Updates touch only name and status; kind, warehouse and start date stay as stored.
    actualiza.setSQL({"UPDATE orb_sync_sucursales", "SET nombre=:n, estatus=:s", "WHERE sucursal_id = :id"});
    for (const auto& s : plan.actualizar) {
        actualiza.param("n").setString(s.nombre);
        actualiza.param("s").setString(s.estatus);
        actualiza.param("id").setInt(s.id);
        actualiza.exec();
    }
    fb::Statement inserta(t, "qInsertaSucursal");
    inserta.setSQL({"INSERT INTO orb_sync_sucursales (sucursal_id, nombre, estatus, fecha_alta, tipo)",
                    "VALUES (:id, :n, :s, :f, 'N')"});
    for (const auto& s : plan.insertar) {
        inserta.param("id").setInt(s.id);
        inserta.param("n").setString(s.nombre);
        inserta.param("s").setString(s.estatus);
        fijaFecha(inserta.param("f"), s.fechaAlta);
        inserta.exec();
    }
    // Last, because the principal branch may be a row just inserted, and fijaPrincipal's UPDATE
    // needs that row to exist.
    fijaPrincipal(t, plan.principal, plan.almacen);
}

void fijaPrincipal(fb::Transaction& t, int sucursal, int almacen) {
    fb::Statement principal(t, "qSucursalPrincipal");
    // coalesce keeps the stored warehouse when :a is null.
    principal.setSQL({"UPDATE orb_sync_sucursales", "SET tipo = 'P', almacen_id = coalesce(:a, almacen_id)",
                      "WHERE sucursal_id = :suc_id"});
    principal.param("suc_id").setInt(sucursal);
    // Any value below 1 clears the parameter, so the warehouse is kept.
    if (almacen > 0) principal.param("a").setInt(almacen);
    else principal.param("a").clear();
    principal.exec();
    fb::Statement otras(t, "qSucursalesNormales");
    // Demotes every other principal branch, so at most one stays 'P'; if no row has `sucursal`,
    // the first UPDATE changes nothing and this one still demotes the others.
    otras.setSQL({"UPDATE orb_sync_sucursales", "SET tipo = 'N'", "WHERE sucursal_id <> :suc_id", "  and tipo = 'P'"});
    otras.param("suc_id").setInt(sucursal);
    otras.exec();
}

}  // namespace vx::configuracion
