/*
 * Starts the server program as a process of its own. It picks a free loopback port, writes the
 * settings with that port into a temporary data folder, and launches the executable with --dir
 * pointing there and its output going to salida.txt. It then probes the port with a TCP connect
 * every 50 ms until one succeeds, the process stops running or the time limit runs out.
 */
#include "servidor/ServidorProceso.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "link/Socket.h"

namespace vx::pruebas {

int puertoLibre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo);
    ::close(s);
    // Binding to port 0 lets the system pick the port, and getsockname reads it back; the socket
    // is closed at once, so the port is only likely to be free when the server binds it.
    return ntohs(a.sin_port);
}

ServidorProceso::ServidorProceso(servidor::AjustesServidor ajustes, std::chrono::seconds limite)
    : puerto_(std::to_string(puertoLibre())) {
    ajustes.puerto = puerto_;
    ajustes.escribe(datos_.ruta() / servidor::AjustesServidor::kNombreArchivo);
    programa_ = std::make_unique<ProgramaPrueba>(
        std::vector<std::string>{VEXLOR_SERVIDOR_EXE, "--dir", datos_.ruta().string()}, datos_.ruta() / "salida.txt");
    for (auto fin = std::chrono::steady_clock::now() + limite;
         programa_->inicio() && !escuchando_ && std::chrono::steady_clock::now() < fin;) {
        SocketTcp sonda;
        sonda.lanzaErrores(false);
        if (!(escuchando_ = sonda.conecta("127.0.0.1", puerto_))) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace vx::pruebas
