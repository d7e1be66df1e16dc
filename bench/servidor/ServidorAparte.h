#pragma once
// The server program in a process of its own on a free loopback port, serving
// the hub's head office (stamped as installed), for the end-to-end
// benchmarks: a timed run of a branch's passes, and the peak memory of both
// ends.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "Medicion.h"
#include "schema/VerificaBase.h"
#include "servidor/Hub.h"
#include "servidor/ServidorProceso.h"
#include "support/AjustesServidorPrueba.h"
#include "support/Consultas.h"
#include "support/ProgramaPrueba.h"
#include "support/ServidorPruebas.h"

namespace vx::bench {

class ServidorAparte {
public:
    explicit ServidorAparte(pruebas::Hub& hub) : puerto_(std::to_string(pruebas::puertoLibre())) {
        // The program serves only a database stamped as head office's, as its installer leaves it.
        pruebas::estampaOficina(hub.oficina.db());
        auto ajustes = hub.ajustesServidor();
        ajustes.puerto = puerto_;
        ajustes.escribe(datos_.ruta() / servidor::AjustesServidor::kNombreArchivo);
        programa_.emplace(std::vector<std::string>{VEXLOR_SERVIDOR_EXE, "--dir", datos_.ruta().string()},
                          datos_.ruta() / "salida.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    const std::string& puerto() const { return puerto_; }
    std::string salida() { return programa_->salida(); }

    // Peak resident memory of the server process so far (VmHWM), in MiB.
    double memoriaPicoMiB() const {
        std::ifstream f("/proc/" + std::to_string(programa_->pid()) + "/status");
        std::string linea;
        while (std::getline(f, linea))
            if (linea.rfind("VmHWM:", 0) == 0) return std::stod(linea.substr(6)) / 1024.0;
        return 0;
    }

    void termina() {
        programa_->senal(SIGTERM);
        programa_->espera(std::chrono::seconds(30));
    }

    struct Medida {
        double segundos, memoriaCliente, memoriaServidor;
    };

    // Passes of the branch until `listo` holds (at most 30 minutes), timed;
    // then the peak memory of both ends and the server stopped. Nothing (and
    // both logs on standard error) when it never held.
    std::optional<Medida> replicaHasta(pruebas::Hub& hub, pruebas::EmpresaPrueba& sucursal,
                                       const std::function<bool()>& listo) {
        const auto t0 = std::chrono::steady_clock::now();
        pruebas::BitacoraMemoria cliente;
        if (!hub.replicaHasta(sucursal, listo, puerto_, std::chrono::seconds(1800), cliente, nullptr)) {
            std::cerr << salida();
            for (const auto& l : cliente.lineas()) std::cerr << "cliente: " << l << "\n";
            return std::nullopt;
        }
        Medida m{std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                 bench::memoriaPicoMiB(), memoriaPicoMiB()};
        termina();
        return m;
    }

    // The figures of an end-to-end run of `n` items against the raw pipeline's `base` seconds.
    static void figuras(const std::string& prefijo, const std::string& tasa, int n, const std::string& unidad,
                        const Medida& m, double base) {
        bench::figura(prefijo + tasa, n / m.segundos, unidad);
        bench::figura(prefijo + "vs_crudo", base / m.segundos, "x");
        bench::figura(prefijo + "memoria_cliente", m.memoriaCliente, "MiB");
        bench::figura(prefijo + "memoria_servidor", m.memoriaServidor, "MiB");
    }

private:
    pruebas::CarpetaTemporal datos_;
    std::string puerto_;
    std::optional<pruebas::ProgramaPrueba> programa_;
};

}  // namespace vx::bench
