/*
 * Keeps the ORB_SYNC_CONFIG rows where head office queues configuration for a branch (sentido
 * "E"), flags a pending report request ("L") and stores the branch's reported parts ("R"). Each
 * dataset is held as wire text through textoDeTabla and tablaDeTexto. Every change runs in its own
 * committed transaction, and reads use read-committed transactions.
 */
#include "servidor/ConfiguracionSucursales.h"

#include <chrono>
#include <random>

#include "db/fb/Sentencia.h"
#include "link/CodificadorDatos.h"

namespace vx::servidor {
namespace {

// Write transactions use nowait, so a locked row fails at once instead of blocking.
const std::vector<std::string> kEscritura{"write", "nowait", "read_committed", "rec_version"};

// A token that tells one queued configuration from the next.
std::string nuevaVersion() {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // A microsecond timestamp plus a random suffix of 0 to 9999, for example
    // "V1700000000123456-42", keeps two queuings in the same microsecond apart.
    return "V" + std::to_string(us) + "-" + std::to_string(std::random_device{}() % 10000);
}

// One statement in a transaction of its own, committed.
template <typename F>
void enTransaccion(fb::Database& db, F&& trabajo) {
    // On any exception the transaction is rolled back if it is still active, and the exception is
    // rethrown, so a half-done delete and insert is never committed.
    fb::Transaction t(db, kEscritura);
    try {
        trabajo(t);
        t.commit();
    } catch (...) {
        if (t.active()) t.rollback();
        throw;
    }
}

void ejecuta(fb::Transaction& t, const std::string& sql, int sucursal, int tabla, const std::string& sentido,
             const std::string& parte = {}, const std::string* datos = nullptr) {
    fb::Statement q(t);
    q.setSQL(sql);
    q.param("suc").setInt(sucursal);
    q.param("tabla").setInt(tabla);
    q.param("sentido").setString(sentido);
    // Only statements that use :parte or :datos set them, so the same helper serves both the
    // delete and the insert.
    if (!parte.empty()) q.param("parte").setString(parte);
    if (datos) q.param("datos").setBytes(*datos);
    q.exec();
}

// Deletes every row of one branch, table and direction, whatever its version.
const char* kBorra = "delete from orb_sync_config where sucursal_id = :suc and tabla_id = :tabla and sentido = :sentido";
const char* kInserta =
    "insert into orb_sync_config (sucursal_id, sentido, tabla_id, parte, datos) values (:suc, :sentido, :tabla, :parte, :datos)";

}  // namespace

std::string textoDeTabla(TablaMemoria& tabla) {
    EscritorDatos w;
    escribeEncabezado(w, tabla, 0);
    // A table that is not open becomes just a header, with no rows.
    if (tabla.activa())
        for (tabla.primero(); !tabla.eof(); tabla.siguiente()) escribeFila(w, tabla, 0);
    return w.texto;
}

void tablaDeTexto(const std::string& texto, TablaMemoria& tabla) {
    // The target's columns are discarded and rebuilt from the header in the text, so any
    // TablaMemoria can receive any dataset.
    tabla.cierra();
    tabla.borraDefiniciones();
    LectorDatos lector(texto, tabla);
    const std::size_t columnas = lector.encabezado(true);
    tabla.abre();
    std::size_t columna = 0;
    lector.valores(columnas, columna);
}

void ConfiguracionSucursales::encola(int sucursal, int tabla, TablaMemoria& datos) {
    const std::string texto = textoDeTabla(datos);
    enTransaccion(db_, [&](fb::Transaction& t) {
        // The delete comes first, so at most one version is ever queued for each branch and table.
        ejecuta(t, kBorra, sucursal, tabla, "E");
        ejecuta(t, kInserta, sucursal, tabla, "E", nuevaVersion(), &texto);
    });
}

bool ConfiguracionSucursales::encolada(int sucursal, int tabla, TablaMemoria& datos, std::string& version) {
    fb::Transaction t(db_, {"read", "read_committed", "rec_version"});
    fb::Statement q(t);
    q.setSQL("select parte, datos from orb_sync_config where sucursal_id = :suc and tabla_id = :tabla and sentido = 'E'");
    q.param("suc").setInt(sucursal);
    q.param("tabla").setInt(tabla);
    q.exec();
    // Nothing queued leaves `datos` and `version` untouched.
    if (q.eof()) return false;
    version = q.field(0u).asString();
    tablaDeTexto(q.field(1u).asBytes(), datos);
    return true;
}

void ConfiguracionSucursales::entregada(int sucursal, int tabla, const std::string& version) {
    enTransaccion(db_, [&](fb::Transaction& t) {
        // Deleting only the matching version means that if head office queued again after this one
        // was fetched, the newer version stays queued.
        ejecuta(t, std::string(kBorra) + " and parte = :parte", sucursal, tabla, "E", version);
    });
}

void ConfiguracionSucursales::pideInforme(int sucursal) {
    const std::string vacio;
    enTransaccion(db_, [&](fb::Transaction& t) {
        // The request row reuses the settings table id with an empty dataset. informePedido checks
        // only the direction, not the table id.
        ejecuta(t, kBorra, sucursal, kAjustes, "L");
        ejecuta(t, kInserta, sucursal, kAjustes, "L", "LEE", &vacio);
    });
}

bool ConfiguracionSucursales::informePedido(int sucursal) {
    fb::Transaction t(db_, {"read", "read_committed", "rec_version"});
    fb::Statement q(t);
    q.setSQL("select 1 from orb_sync_config where sucursal_id = :suc and sentido = 'L'");
    q.param("suc").setInt(sucursal);
    q.exec();
    return !q.eof();
}

void ConfiguracionSucursales::guardaInforme(int sucursal, const std::vector<std::pair<std::string, TablaMemoria*>>& partes) {
    std::vector<std::pair<std::string, std::string>> textos;
    for (const auto& [nombre, tabla] : partes) textos.emplace_back(nombre, textoDeTabla(*tabla));
    enTransaccion(db_, [&](fb::Transaction& t) {
        ejecuta(t, kBorra, sucursal, kAjustes, "R");
        // Saving a report also deletes the pending request, so the branch is not asked again until
        // pideInforme runs once more.
        ejecuta(t, kBorra, sucursal, kAjustes, "L");
        for (const auto& [nombre, texto] : textos) ejecuta(t, kInserta, sucursal, kAjustes, "R", nombre, &texto);
    });
}

std::vector<ConfiguracionSucursales::Parte> ConfiguracionSucursales::informe(int sucursal, std::string& fecha) {
    fb::Transaction t(db_, {"read", "read_committed", "rec_version"});
    fb::Statement q(t);
    // Parts come ordered by name. `fecha` ends as the date of the last row, and stays empty when
    // there is none.
    q.setSQL("select parte, datos, fecha from orb_sync_config where sucursal_id = :suc and sentido = 'R' order by parte");
    q.param("suc").setInt(sucursal);
    std::vector<Parte> r;
    fecha.clear();
    for (q.exec(); !q.eof(); q.next()) {
        Parte p{q.field(0u).asString(), std::make_unique<TablaMemoria>(q.field(0u).asString())};
        tablaDeTexto(q.field(1u).asBytes(), *p.datos);
        fecha = q.field(2u).asString();
        r.push_back(std::move(p));
    }
    return r;
}

}  // namespace vx::servidor
