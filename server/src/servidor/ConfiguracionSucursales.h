#pragma once
// Head office's record of its branches' configuration, in its database
// (ORB_SYNC_CONFIG): what each branch last reported (its settings, its
// replication tree, its folios and document series) and what head office
// queued for it (new settings 2000, series 2001, a replication tree 2002),
// which the branch receives at its next pass. Each part is kept as one
// dataset in the wire's text. The command line writes here and the branch's
// session reads, so the two never need to run at the same time.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/fb/Conexion.h"
#include "link/TablaMemoria.h"

namespace vx::servidor {

class ConfiguracionSucursales {
public:
    static constexpr int kAjustes = 2000, kSeries = 2001, kArbol = 2002;

    explicit ConfiguracionSucursales(fb::Database& db) : db_(db) {}

    // ---- what head office sends
    // Queues `datos` for branch `sucursal` as table `tabla`, replacing what
    // was queued for that table and not delivered yet.
    void encola(int sucursal, int tabla, TablaMemoria& datos);
    // What is queued for the branch as `tabla`; `version` identifies it for
    // `entregada`. False when nothing is.
    bool encolada(int sucursal, int tabla, TablaMemoria& datos, std::string& version);
    // The branch applied that version: it leaves the queue (a newer one
    // queued meanwhile stays).
    void entregada(int sucursal, int tabla, const std::string& version);

    // ---- what the branch reports
    // Asks the branch's session to fetch its configuration at the end of its next pass.
    void pideInforme(int sucursal);
    bool informePedido(int sucursal);
    // Replaces the branch's report by these parts (name, dataset) and clears the request.
    void guardaInforme(int sucursal, const std::vector<std::pair<std::string, TablaMemoria*>>& partes);
    struct Parte {
        std::string nombre;
        std::unique_ptr<TablaMemoria> datos;
    };
    // The branch's last report and when it arrived (empty when none).
    std::vector<Parte> informe(int sucursal, std::string& fecha);

private:
    fb::Database& db_;
};

// A table's whole content as dataset text, and back.
std::string textoDeTabla(TablaMemoria& tabla);
void tablaDeTexto(const std::string& texto, TablaMemoria& tabla);

}  // namespace vx::servidor
