// Electronic points (1023): the points a document line gave or took, held
// by a client or by a card (a serial unit, ARTICULOS_DISCRETOS by its key).
// A row is identified by folio, nature and line number.
#include <cmath>

#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"
#include "db/ConfigCliente.h"
#include "engine/FamiliasServidas.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "engine/documentos/Consultas.h"
#include "engine/lealtad/EnvioLealtad.h"
#include "engine/lealtad/Lealtad.h"
#include "link/TablaMemoria.h"

namespace vx::lealtad {
namespace {

// Columns as sent: mark, holder, article, document kind, folio, nature,
// units, points value, module, date, change kind, origin, holder kind
// (1 client, 2 card), line number.
enum Columna : std::size_t {
    kMarca, kTitular, kArticulo, kTipoDocto, kFolio, kNaturaleza, kUnidades, kValor, kSistema, kFecha,
    kTipoCambio, kOrigen, kTipoTitular, kPartida
};

// The points rows of one kind of holder: `titular` is the holder's column,
// `union_` its join, `tipo` its kind.
std::string seleccionPuntos(const std::string& titular, const std::string& union_, int tipo) {
    return uneLineas({"  select xx.vexlor_orden, " + titular + " titular, a.nombre articulo, p.tipo_docto, p.folio,"
                      " p.naturaleza, p.unidades,",
                      "    p.valor_puntos, p.sistema, p.fecha, xx.d_tipo, xx.orb_origen, " + std::to_string(tipo) +
                          " as s_tipo, p.partida",
                      "  from orb_puntos p", "    join orb_sync_id xx on xx.id=p.orb_puntos_id and xx.tabla_id = 1023",
                      union_, "    left join articulos a on a.articulo_id=p.articulo_id"});
}

std::string texto(TablaMemoria& f, std::size_t i) {
    return i < f.numCampos() && !f.campo(i).isNull() ? recorta(f.campo(i).asString()) : std::string();
}

// The local id of a row by one name, asked for from the server when
// missing (`tabla` and the values it is asked with); 0 when it is still missing.
int idPedido(TorbSQL& m, int iSucursal, const std::vector<std::string>& sql, const std::string& valor,
             const std::string& tabla, std::vector<std::string> valores) {
    const int id = idPor(m, sql, valor);
    if (id > 0) return id;
    int pedido = 0;
    m.dato = std::move(valores);
    m.SolicitaDatos(pedido, 0, iSucursal, tabla, "  ", nullptr);
    return pedido > 0 ? pedido : idPor(m, sql, valor);
}

// The holder's local id: a client, or a card of the article; 0 when not found.
int titular(TorbSQL& m, int iSucursal, TablaMemoria& f, int articulo) {
    const std::string nombre = texto(f, kTitular);
    if (f.campo(kTipoTitular).asInt() == 1)
        return idPedido(m, iSucursal, {"select cliente_id", "from clientes", "where nombre=:n"}, nombre, "CLIENTES",
                        {codificaTexto(nombre)});
    if (articulo <= 0) return 0;
    const std::string clave = nombre.substr(0, 20);
    return idPedido(m, iSucursal, {"select art_discreto_id", "from articulos_discretos", "where clave=:n"}, clave,
                    "ARTICULOS_DISCRETOS", {codificaTexto(texto(f, kArticulo)), codificaTexto(clave)});
}

// The document the points came from: a ticket of that folio, else an inventory document.
int documento(TorbSQL& m, const std::string& folio) {
    const int pv = idPor(m, {"SELECT docto_pv_id", "FROM doctos_pv", "WHERE folio = :n"}, folio);
    return pv > 0 ? pv : idPor(m, {"SELECT docto_in_id", "FROM doctos_in", "WHERE folio = :n"}, folio);
}

void asignaTexto(fb::Parametro& p, TablaMemoria& f, std::size_t i) {
    if (f.campo(i).isNull()) p.clear();
    else p.setString(recorta(f.campo(i).asString()));
}

void asignaNumero(fb::Parametro& p, TablaMemoria& f, std::size_t i) {
    if (f.campo(i).isNull()) p.clear();
    else p.setDouble(f.campo(i).asDouble());
}

bool escribePuntos(TorbSQL& m, int iSucursal, TablaMemoria& f) {
    fb::Statement& del = sentencia(m, {"DELETE FROM orb_puntos", "WHERE folio = :n", "  and naturaleza = :nat",
                                       "  and partida = :partida"});
    asignaTexto(del.param("n"), f, kFolio);
    asignaTexto(del.param("nat"), f, kNaturaleza);
    asignaNumero(del.param("partida"), f, kPartida);
    del.exec();
    const std::string nombreArticulo = texto(f, kArticulo);
    const int articulo = nombreArticulo.empty()
                             ? 0
                             : idPedido(m, iSucursal, {"select articulo_id", "from articulos", "where nombre=:n"},
                                        nombreArticulo, "ARTICULOS", {codificaTexto(nombreArticulo)});
    const int idTitular = titular(m, iSucursal, f, articulo);
    if (idTitular <= 0) {
        m.Log("  <> No fue posible localizar la serie/lote para guardar el beneficio");
        m.Log("     [" + texto(f, kTitular) + "]");
        m.Log("  <> Se ignora");
        return false;
    }
    fb::Statement& ins = sentencia(
        m, {"INSERT INTO orb_puntos", "(orb_puntos_id, cliente_id, docto_id, articulo_id, tipo_docto,",
            "  folio, naturaleza, unidades, valor_puntos, sistema,fecha,partida)",
            "VALUES (gen_id(GEN_ORB_PUNTOS,1), :cliente_id, :docto_id, :articulo_id, :tipo_docto,",
            "  :folio, :naturaleza, :unidades, :valor_puntos, :sistema,:fecha,:partida)"});
    ins.param("cliente_id").setInt(idTitular);
    if (const int docto = documento(m, texto(f, kFolio)); docto > 0) ins.param("docto_id").setInt(docto);
    else ins.param("docto_id").clear();
    if (articulo > 0) ins.param("articulo_id").setInt(articulo);
    else ins.param("articulo_id").clear();
    asignaTexto(ins.param("tipo_docto"), f, kTipoDocto);
    asignaTexto(ins.param("folio"), f, kFolio);
    asignaTexto(ins.param("naturaleza"), f, kNaturaleza);
    asignaNumero(ins.param("unidades"), f, kUnidades);
    asignaNumero(ins.param("valor_puntos"), f, kValor);
    asignaTexto(ins.param("sistema"), f, kSistema);
    if (f.campo(kFecha).isNull()) ins.param("fecha").clear();
    else ins.param("fecha").setDiaNumero(std::floor(f.campo(kFecha).asDouble()));
    asignaNumero(ins.param("partida"), f, kPartida);
    ins.exec();
    const std::string valor = texto(f, kValor);
    m.Log("  " + valor + (f.campo(kValor).isNull() || f.campo(kValor).asDouble() != 1 ? " puntos" : " punto"));
    return true;
}

}  // namespace

// Rows held by clients and by cards go together in mark order: a later
// client's row acknowledged first would leave an earlier card's row below
// the mark, never sent.
void enviaPuntos(TorbSQL& m, int iSucursal) {
    enviaCambios(m, iSucursal, kIdPuntos, "ORB_PUNTOS", "Enviando: Puntos electrónicos",
                 {"select first " + std::to_string(ConfigCliente().maximoExistencias) + " * from (",
                  seleccionPuntos("c.nombre", "    join clientes c on c.cliente_id=p.cliente_id", 1), "  union all",
                  seleccionPuntos("c.clave", "    join articulos_discretos c on c.art_discreto_id=p.cliente_id", 2),
                  ") xx", "order by 1"});
}

void recibePuntos(TorbSQL& m, int iSucursal, TablaMemoria& filas, bool registraMax) {
    recibeFilas(m, "ORB_PUNTOS", "Recibiendo Puntos electrónicos.", filas,
                [&](TablaMemoria& f) { return escribePuntos(m, iSucursal, f); },
                reportaPalabra(m, iSucursal, registraMax, "PUNMAX", kIdPuntos, filas.numFilas()));
}

}  // namespace vx::lealtad
