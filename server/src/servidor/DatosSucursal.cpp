#include "servidor/DatosSucursal.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/FamiliasServidas.h"
#include "schema/CatalogoTablas.h"

namespace vx::servidor {
namespace {

// Stock totals travel with the catalogue tables.
constexpr int kIdExistencias = 1004;

// The column that orders a complete copy in batches: the table's primary key
// when it is one integer column the copy carries as it is (not by name).
std::optional<std::string> llaveDeLotes(TorbSQL& sql, const std::string& tabla) {
    const auto pk = sql.get_PK(tabla);
    if (pk.size() != 1) return std::nullopt;
    for (const auto& r : sql.get_FK(tabla))
        if (mayusculas(r.campo) == mayusculas(pk[0])) return std::nullopt;
    for (const auto& c : sql.tiposCampos(tabla))
        if (mayusculas(c.nombre) == mayusculas(pk[0]) && (c.tipo == 7 || c.tipo == 8 || c.tipo == 16)) return pk[0];
    return std::nullopt;
}

}  // namespace

DatosSucursal::DatosSucursal(TorbSQL& sql, TTransport& transporte, int sucursal, CopiasPorLotes& copias,
                             Bitacora& bitacora)
    : sql_(sql), transporte_(transporte), sucursal_(sucursal), copias_(copias), bitacora_(bitacora),
      traspasos_(sql, sucursal) {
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
    transporte_.enviaQuery(&lista, 0, 0, false, sql_.anotaLista());
}

void DatosSucursal::envia(const std::vector<std::string>& prm) {
    long long id = -1;
    if (!prm.empty() && esEntero(recorta(prm[0]), id) && esFamiliaDocumentos(id) &&
        enviaDocumentos(static_cast<int>(id), prm))
        return;
    // Tables whose rows belong to documents go only with their documents.
    const bool catalogo = !prm.empty() && esEntero(recorta(prm[0]), id) && id >= 0 &&
                          id <= esquema::kUltimoIdCatalogo && !esquema::perteneceADocumento(static_cast<int>(id));
    const bool completa = catalogo && id > 0 && prm.size() > 2 && recorta(prm[2]) == "1";
    if (completa ? enviaCopia(static_cast<int>(id), recorta(prm[1])) : catalogo && sql_.EnviaCatalogo(sucursal_, prm))
        return;
    if (!catalogo) Log("<> La sucursal pidió una tabla que el servidor no envía: " + textoComas(prm).substr(0, 80));
    // The branch waits for a dataset: it gets an empty one.
    transporte_.enviaQuery(nullptr, 0, 0, false);
}

// A document family's changes head office holds for the branch (none of its
// own), or the one document a branch missing a linked document asks for.
bool DatosSucursal::enviaDocumentos(int familia, const std::vector<std::string>& prm) {
    const auto documento = documentoPedido(prm);
    if (!documento) {
        Log("<> La sucursal pidió un documento inválido: " + textoImprimible(prm[2], 40));
        return false;
    }
    return sql_.EnviaDocumentos(familia, sucursal_, *documento, &prm);
}

void DatosSucursal::enviaDetalle(const std::vector<std::string>& prm) { sql_.EnviaRDetalle(prm); }

bool DatosSucursal::enviaCopia(int id, const std::string& nombre) {
    sql_.TStart();
    const auto tabla = nombre.size() <= kLargoMaximoNombre ? sql_.TablaReplicada(nombre, id) : std::nullopt;
    if (!tabla) {
        Log("<> La sucursal pidió una tabla que no se replica: [" + nombre.substr(0, 63) + "]");
        return false;
    }
    Log("");
    Log("Enviando: " + tabla->nombre + " (Completo)");
    std::string texto = sql_.getSQL(tabla->nombre, "@@", 0, sucursal_);
    const auto llave = llaveDeLotes(sql_, tabla->nombre);
    const auto guardado = sql_.mUQ_sql.find("SID-" + tabla->nombre);
    const bool porLotes = llave && guardado != sql_.mUQ_sql.end() && guardado->second.sql == texto;
    const auto desde = porLotes ? copias_.desde(sucursal_, id) : std::nullopt;
    if (porLotes) {
        const std::string columna = guardado->second.alias + "." + citaIdentificador(*llave);
        if (desde) texto += "\r\nwhere " + columna + " >= :desde";
        texto += "\r\norder by " + columna;
    }
    // Read committed: every change up to the watermark is visible.
    auto q = sql_.creaQueryTemporal(false, "qCopia");
    q->setSQL(texto);
    if (desde) q->param("desde").setInt64(*desde);
    transporte_.OpenQuery(*q, true);
    const int iLlave = porLotes && q->open() ? q->fieldIndex(*llave) : -1;
    transporte_.enviaQuery(q.get(), 0, iLlave >= 0 ? sql_.maximoCatalogos : 0, true);
    if (!transporte_.fConectado) return true;
    const bool quedan = iLlave >= 0 && q->open() && !q->eof();
    copias_.enviado(sucursal_, id, quedan ? std::optional(q->field(static_cast<unsigned>(iLlave)).asInt64()) : std::nullopt);
    return true;
}

void DatosSucursal::marca(const std::vector<std::string>& prm) {
    long long sucursal = -1, tabla = -1, marca = 0;
    if (prm.empty() || !esEntero(recorta(prm[0]), sucursal) || sucursal != sucursal_) {
        Log("<> Se ignora una marca que no es de esta sucursal: " + textoComas(prm).substr(0, 80));
        return;
    }
    // "-1" ends a complete copy, unless only a batch of it has gone.
    if (prm.size() > 2 && esEntero(recorta(prm[1]), tabla) && esEntero(recorta(prm[2]), marca) && marca == -1 &&
        tabla > 0 && tabla <= esquema::kUltimoIdCatalogo && copias_.aplicado(sucursal_, static_cast<int>(tabla))) {
        Log("  La copia completa sigue en la siguiente pasada");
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
        const std::string marcaVacia = lista.numCampos() > 3 ? recorta(lista.campo(3u).asString()) : "";
        if (esFamiliaDocumentos(id)) {
            if (!recibeDocumentos(static_cast<int>(id), nombre, marcaVacia)) return;
            continue;
        }
        if (id == ConfiguracionSucursales::kAjustes && configuracion_) {
            configuracion_->recibeInforme(marcaVacia);
            continue;
        }
        if (id > esquema::kUltimoIdCatalogo && id != kIdExistencias) {
            // Documents and the other families have exchanges of their own.
            Log("  Se deja para después: " + nombre);
            continue;
        }
        const bool completa = lista.numCampos() > 2 && !lista.campo(2u).isNull() && lista.campo(2u).asDouble() != 0;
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
    TablaMemoria datos(local);
    if (!pide(id, nombre, local, completa, marcaVacia, datos)) return transporte_.fConectado;
    return sql_.aplicaCatalogo(sucursal_, id, local, datos) != -2;
}

// The branch's documents, applied at head office one by one with the same
// receive code as a branch: each document is one transaction, its detail is
// asked with "DOCDET2" and "MAX" follows each committed one.
bool DatosSucursal::recibeDocumentos(int id, const std::string& nombre, const std::string& marcaVacia) {
    TablaMemoria datos(nombre);
    if (!pide(id, nombre, nombre, false, marcaVacia, datos)) return transporte_.fConectado;
    sql_.RecibeDocumentos(id, sucursal_, datos, true);
    return transporte_.fConectado;
}

bool DatosSucursal::pide(int id, const std::string& nombre, const std::string& local, bool completa,
                         const std::string& marcaVacia, TablaMemoria& datos) {
    std::vector<std::string> pide{std::to_string(id), nombre, completa ? "1" : "0"};
    transporte_.enviaStr("ENVIA", pide);
    Log("Recibiendo: " + local);
    transporte_.Tabla = local;
    transporte_.recibeDataSet(datos, true, false);
    if (!transporte_.fConectado) return false;
    if (datos.activa() && datos.numFilas() > 0) return true;
    Log(esFamiliaDocumentos(id) ? " " + local + ":  No hay datos" : std::string("  No hay datos"));
    long long marca = 0;
    if (esEntero(marcaVacia, marca)) transporte_.enviaMax(sucursal_, id, marca, 0);
    return false;
}

void DatosSucursal::enviaArticulo(const std::vector<std::string>& prm) {
    sql_.enviaArticulo(sucursal_, prm.empty() ? std::string() : prm.front());
}

void DatosSucursal::enviaCliente(const std::vector<std::string>& prm) {
    sql_.enviaCliente(sucursal_, prm.empty() ? std::string() : prm.front());
}

}  // namespace vx::servidor
