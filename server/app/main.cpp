// VexlorServidor: the head-office replication server.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/Avisos.h"
#include "core/Carpeta.h"
#include "core/Version.h"
#include "core/log/BitacoraConsola.h"
#include "servidor/ClavesSucursales.h"
#include "servidor/InstalaServidor.h"
#include "servidor/ServidorVexlor.h"

namespace {

volatile std::sig_atomic_t gSenal = 0;

void alSenal(int s) { gSenal = s; }

const char* kAyuda =
    "Uso: VexlorServidor [opciones]\n"
    "  --dir CARPETA          carpeta de datos (VexlorServidor.ini, logs); por omisión VEXLOR_HOME\n"
    "  --direccion DIR        dirección donde escucha (por omisión la del archivo, o 0.0.0.0)\n"
    "  --puerto N             puerto donde escucha (por omisión 4445)\n"
    "  --base-datos RUTA      base de datos de la oficina central (host/puerto:ruta)\n"
    "  --usuario-base USUARIO usuario propio con el que el servidor trabaja su base de datos\n"
    "                         (por omisión VEXLOR_SERVIDOR; --instalar lo crea con el rol del ERP)\n"
    "  --guarda-config        escribe las opciones en VexlorServidor.ini y termina; las contraseñas\n"
    "                         se toman de VEXLOR_PASSWORD_BASE y VEXLOR_PASSWORD_ACCESO (contraseña\n"
    "                         compartida para las sucursales que no tienen clave propia)\n"
    "  --instalar             crea o actualiza la estructura de replicación de la base de datos del\n"
    "                         servidor como administrador (--usuario, por omisión SYSDBA; contraseña de\n"
    "                         ISC_PASSWORD o pedida sin eco) y termina\n"
    "  --usuario USUARIO      administrador de la base de datos para --instalar\n"
    "  --alta-sucursal ID NOMBRE  registra (o renombra) una sucursal, emite su clave de acceso\n"
    "                         (se muestra una sola vez; la anterior deja de valer) y termina\n"
    "  --help                 esta ayuda\n";

std::string siguiente(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size()) throw std::invalid_argument("falta el valor de " + args[i]);
    return args[++i];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vx;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::filesystem::path> dir;
    std::optional<std::string> direccion, puerto, base, usuario;
    bool guardar = false, instalar = false;
    std::string administrador = "SYSDBA";
    std::optional<std::pair<std::string, std::string>> alta;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--help" || args[i] == "-h") {
                std::cout << kAyuda;
                return 0;
            }
            if (args[i] == "--dir") dir = siguiente(args, i);
            else if (args[i] == "--direccion") direccion = siguiente(args, i);
            else if (args[i] == "--puerto") puerto = siguiente(args, i);
            else if (args[i] == "--base-datos") base = siguiente(args, i);
            else if (args[i] == "--usuario-base") usuario = siguiente(args, i);
            else if (args[i] == "--guarda-config") guardar = true;
            else if (args[i] == "--instalar") instalar = true;
            else if (args[i] == "--usuario") administrador = siguiente(args, i);
            else if (args[i] == "--alta-sucursal") {
                const std::string id = siguiente(args, i);
                alta.emplace(id, siguiente(args, i));
            }
            else throw std::invalid_argument("opción desconocida: " + args[i]);
        }
        fijaCarpetaDatos(resuelveCarpetaDatos(dir, "vexlor-servidor"));
        const auto archivo = carpetaDatos() / servidor::AjustesServidor::kNombreArchivo;
        auto ajustes = servidor::AjustesServidor::lee(archivo);
        if (direccion) ajustes.direccion = *direccion;
        if (puerto) ajustes.puerto = *puerto;
        if (base) ajustes.baseDatos = *base;
        if (usuario) ajustes.usuarioBase = *usuario;
        ajustes.archivoClaves = carpetaDatos() / servidor::ClavesSucursales::kNombreArchivo;
        if (guardar) {
            if (const char* p = std::getenv("VEXLOR_PASSWORD_BASE")) ajustes.passwordBase = Secreto(p);
            if (const char* p = std::getenv("VEXLOR_PASSWORD_ACCESO")) ajustes.passwordAcceso = Secreto(p);
            ajustes.escribe(archivo);
            std::cout << "Configuración guardada en " << archivo.string() << "\n";
            return 0;
        }
        if (ajustes.baseDatos.empty()) throw std::invalid_argument("falta la base de datos (--base-datos)");

        TBitacoraConsola bitacora(std::cout);
        bitacora.NombreLog("Servidor");
        if (instalar) return servidor::instalaServidor(ajustes, archivo, administrador, bitacora);
        if (alta)
            return servidor::altaSucursal(ajustes, std::atoi(alta->first.c_str()), alta->second, bitacora, std::cout);
        fijaBitacoraProceso(&bitacora);
        bitacora.Log("<b>Vexlor Servidor " + std::string(kVersionPrograma));
        std::signal(SIGINT, alSenal);
        std::signal(SIGTERM, alSenal);
        servidor::ServidorVexlor s(ajustes, bitacora);
        s.inicia();
        while (!gSenal) ::pause();
        s.detiene();
        fijaBitacoraProceso(nullptr);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "VexlorServidor: " << e.what() << "\n";
        return 2;
    }
}
