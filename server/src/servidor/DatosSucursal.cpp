#include "servidor/DatosSucursal.h"

#include "core/Texto.h"
#include "schema/CatalogoTablas.h"

namespace vx::servidor {
namespace {

// Stock totals travel with the catalogue tables.
constexpr int kIdExistencias = 1004;

}  // namespace

DatosSucursal::DatosSucursal(TorbSQL& sql, TTransport& transporte, int sucursal, Bitacora& bitacora)
    : sql_(sql), transporte_(transporte), sucursal_(sucursal), bitacora_(bitacora) {
    // What came from the branch never goes back to it: the extraction leaves
    // it out, and so does the transport's own filter of the rows it sends.
    sql_.fOrigenExcluido = sucursal;
    transporte_.setSucursal(sucursal);
    sql_.setOrigen(sucursal);
}

void DatosSucursal::listaTablas() {
    Log("Inicia pasada");
    fb::Statement& lista = sql_.ListaTablasSucursal(sucursal_);
    transporte_.enviaStr("LISTATB");
    transporte_.enviaQuery(&lista, 0, 0, false);
}

void DatosSucursal::envia(const std::vector<std::string>& prm) {
    long long id = -1;
    // Tables whose rows belong to documents go only with their documents.
    const bool catalogo = !prm.empty() && esEntero(recorta(prm[0]), id) && id >= 0 &&
                          id <= esquema::kUltimoIdCatalogo && !esquema::perteneceADocumento(static_cast<int>(id));
    if (catalogo && sql_.EnviaCatalogo(sucursal_, prm)) return;
    if (!catalogo) Log("<> La sucursal pidió una tabla que el servidor no envía: " + textoComas(prm).substr(0, 80));
    // The branch waits for a dataset: it gets an empty one.
    transporte_.enviaQuery(nullptr, 0, 0, false);
}

void DatosSucursal::marca(const std::vector<std::string>& prm) {
    long long sucursal = -1;
    if (prm.empty() || !esEntero(recorta(prm[0]), sucursal) || sucursal != sucursal_) {
        Log("<> Se ignora una marca que no es de esta sucursal: " + textoComas(prm).substr(0, 80));
        return;
    }
    sql_.MarcaMax(prm);
}

void DatosSucursal::recibe() {
    TablaMemoria lista("LISTA");
    transporte_.recibeDataSet(lista, true, false);
    if (!transporte_.fConectado) return;
    Log("La sucursal tiene cambios en " + std::to_string(lista.numFilas()) + " tablas");
    for (lista.primero(); !lista.eof() && transporte_.fConectado; lista.siguiente()) {
        long long id = -1;
        const std::string nombre = recorta(lista.campo(1u).asString());
        if (!esEntero(recorta(lista.campo(0u).asString()), id) || nombre.empty()) {
            Log("<> Renglón inválido en la lista de la sucursal");
            continue;
        }
        if (lista.numCampos() > 4 && recorta(lista.campo(4u).asString()) == "N") continue;
        if (id > esquema::kUltimoIdCatalogo && id != kIdExistencias) {
            // Documents and the other families have exchanges of their own.
            Log("  Se deja para después: " + nombre);
            continue;
        }
        const bool completa = lista.numCampos() > 2 && !lista.campo(2u).isNull() && lista.campo(2u).asDouble() != 0;
        const std::string marcaVacia = lista.numCampos() > 3 ? recorta(lista.campo(3u).asString()) : "";
        if (!recibeTabla(static_cast<int>(id), nombre, completa, marcaVacia)) return;
    }
    if (transporte_.fConectado) transporte_.enviaStr("FIN");
}

bool DatosSucursal::recibeTabla(int id, const std::string& nombre, bool completa, const std::string& marcaVacia) {
    std::string local = "ORB_EXISTENCIAS";
    if (id != kIdExistencias) {
        const auto tabla = sql_.TablaReplicada(nombre, id);
        if (!tabla) {
            Log("<> La sucursal ofreció una tabla que no se replica: [" + nombre.substr(0, 63) + "]");
            return true;
        }
        local = tabla->nombre;
    }
    std::vector<std::string> pide{std::to_string(id), nombre, completa ? "1" : "0"};
    transporte_.enviaStr("ENVIA", pide);
    Log("Recibiendo: " + local);
    transporte_.Tabla = local;
    TablaMemoria datos(local);
    transporte_.recibeDataSet(datos, true, false);
    if (!transporte_.fConectado) return false;
    if (!datos.activa() || datos.numFilas() == 0) {
        Log("  No hay datos");
        long long marca = 0;
        if (esEntero(marcaVacia, marca)) transporte_.enviaMax(sucursal_, id, marca, 0);
        return true;
    }
    return sql_.aplicaCatalogo(sucursal_, id, local, datos) != -2;
}

void DatosSucursal::enviaArticulo(const std::vector<std::string>& prm) {
    sql_.enviaArticulo(sucursal_, prm.empty() ? std::string() : prm.front());
}

void DatosSucursal::enviaCliente(const std::vector<std::string>& prm) {
    sql_.enviaCliente(sucursal_, prm.empty() ? std::string() : prm.front());
}

}  // namespace vx::servidor
