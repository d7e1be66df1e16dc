// Point cards (1024): a client's card is a serial unit of an article
// (ARTICULOS_DISCRETOS by its key); its dates are days without time.
#include <cmath>

#include "core/Texto.h"
#include "engine/FamiliasServidas.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/lealtad/EnvioLealtad.h"
#include "engine/lealtad/Lealtad.h"
#include "link/TablaMemoria.h"
#include "link/Transport.h"

namespace vx::lealtad {
namespace {

// Columns as sent: mark, card key, client, status, validity, plates, make,
// model, birth, then registered/cancelled/modified day and user.
constexpr std::size_t kPrimerDato = 3;
// Names of the data columns from field kPrimerDato on, in the order enviaTarjetas selects them;
// each is also the insert's parameter name, and a "f_" prefix makes asignaDato treat it as a day.
const std::vector<std::string> kColumnas = {"estatus", "f_vigencia", "placas", "marca", "modelo", "f_nacimiento",
                                            "f_alta", "u_alta", "f_cancela", "u_cancela", "f_modifica", "u_modifica"};

// A null cell clears the parameter. A "f_" column keeps only the whole day, so 45123.75 is stored
// as day 45123. Any other column goes in as trimmed text.
void asignaDato(fb::Statement& ins, const std::string& columna, const CampoMemoria& c) {
    fb::Parametro& p = ins.param(columna);
    if (c.isNull()) p.clear();
    else if (empiezaCon(columna, "f_")) p.setDiaNumero(std::floor(c.asDouble()));
    else p.setString(recorta(c.asString()));
}

// Field 0 is the queue mark, field 1 the card's article key and field 2 the client's name. Both
// must resolve to positive local ids; otherwise the row is logged, nothing is written and false is
// returned.
bool escribeTarjeta(TorbSQL& m, TablaMemoria& f) {
    const std::string clave = recorta(f.campo(1u).asString()), cliente = recorta(f.campo(2u).asString());
    m.Log("  " + clave + ": " + cliente);
    const int tarjeta = idPor(m, {"select art_discreto_id", "from articulos_discretos", "where clave=:n"}, clave);
    const int idCliente = idPor(m, {"select cliente_id", "from clientes", "where nombre=:n"}, cliente);
    if (tarjeta <= 0 || idCliente <= 0) {
        m.Log("  <> No se encontró " + std::string(tarjeta <= 0 ? "la tarjeta" : "el cliente") + ", se ignora.");
        return false;
    }
    // Deleting by article unit before inserting leaves one card row per unit, so receiving the
    // same card again replaces it instead of duplicating it.
    fb::Statement& del = sentencia(m, {"DELETE FROM orb_tarjetas", "WHERE art_discreto_id = :n"});
    del.param("n").setInt(tarjeta);
    del.exec();
    fb::Statement& ins = sentencia(
        m, {"INSERT INTO orb_tarjetas",
            "(cliente_id, art_discreto_id, estatus, f_vigencia, placas,",
            "  marca, modelo,f_nacimiento,f_alta,u_alta,f_cancela,u_cancela,f_modifica,u_modifica)",
            "VALUES ( :cliente_id, :art_discreto_id, :estatus, :f_vigencia,  :placas,",
            "  :marca, :modelo, :f_nacimiento,:f_alta,:u_alta,:f_cancela,:u_cancela,:f_modifica,:u_modifica)"});
    ins.param("cliente_id").setInt(idCliente);
    ins.param("art_discreto_id").setInt(tarjeta);
    // Stops at the shorter of the column list and the row, so a row with fewer fields leaves the
    // later parameters unassigned here.
    for (std::size_t i = 0; i < kColumnas.size() && kPrimerDato + i < f.numCampos(); ++i)
        asignaDato(ins, kColumnas[i], f.campo(kPrimerDato + i));
    ins.exec();
    return true;
}

}  // namespace

// Sends the changes queued in orb_sync_id for table 1024, oldest first. The field order is the one
// escribeTarjeta reads: the mark, then the card's key and client's name instead of their ids, then
// the columns in kColumnas order.
void enviaTarjetas(TorbSQL& m, int iSucursal) {
    enviaCambios(m, iSucursal, kIdTarjetas, "ORB_TARJETAS", "Enviando: Tarjetas de puntos",
                 {"select vexlor_orden, d.clave,c.nombre,t.estatus,t.f_vigencia,placas,marca,modelo,f_nacimiento",
                  "  ,t.f_alta,t.u_alta,t.f_cancela,t.u_cancela,t.f_modifica,t.u_modifica", "from orb_tarjetas t",
                  "  join orb_sync_id xx on xx.id=t.orb_tarjeta_id and xx.tabla_id = 1024",
                  "  join clientes c on c.cliente_id = t.cliente_id",
                  "  join articulos_discretos  d on d.art_discreto_id= t.art_discreto_id", "order by 1"});
}

// Each received row is written through escribeTarjeta. The final argument is built from "TARMAX",
// the table id and the number of received rows.
void recibeTarjetas(TorbSQL& m, int iSucursal, TablaMemoria& filas, bool registraMax) {
    recibeFilas(m, "ORB_TARJETAS", "Recibiendo Tarjetas", filas, [&](TablaMemoria& f) { return escribeTarjeta(m, f); },
                reportaPalabra(m, iSucursal, registraMax, "TARMAX", kIdTarjetas, filas.numFilas()));
}

// Returns the parameters without the fourth one, so {a,b,c,d,e} becomes {a,b,c,e}. With fewer than
// four parameters the result is empty.
std::vector<std::string> marcaDePalabra(const std::vector<std::string>& prm) {
    if (prm.size() < 4) return {};
    std::vector<std::string> r(prm.begin(), prm.begin() + 3);
    r.insert(r.end(), prm.begin() + 4, prm.end());
    return r;
}

}  // namespace vx::lealtad
