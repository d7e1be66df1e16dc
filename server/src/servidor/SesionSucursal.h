#pragma once
// One branch connection at head office: the opening handshake, the branch's
// announcement, the status, and the commands of its passes. Runs on a thread
// of its own; `detiene` from another thread ends it at once.
#include <atomic>
#include <memory>
#include <string>

#include "core/Bitacora.h"
#include "db/Trdata.h"
#include "link/Socket.h"
#include "link/Protocolo.h"
#include "link/Transport.h"
#include "engine/TorbSQL.h"
#include "servidor/AjustesServidor.h"
#include "servidor/BitacoraSucursal.h"
#include "servidor/DatosSucursal.h"
#include "servidor/GuardiaSaludos.h"

namespace vx::servidor {

class SesionSucursal {
public:
    SesionSucursal(std::unique_ptr<SocketTcp> socket, const AjustesServidor& ajustes, GuardiaSaludos& guardia,
                   Bitacora& bitacora);
    ~SesionSucursal();

    void atiende();
    void detiene();
    int sucursal() const { return sucursal_; }

private:
    bool saludo();
    bool saludoAdmitido(const protocolo::Saludo& s);
    bool pruebaDeLaSucursal(protocolo::Saludo& s);
    Secreto claveDe(int sucursal) const;
    void rechazaSaludo(const std::string& registro, const char* respuesta);
    bool anuncio();
    bool conectaBase();
    void enviaEstatus();
    void ciclo();
    bool despacha(const std::string& palabra);
    void rechaza(const std::string& motivo);
    void Log(const std::string& texto);

    std::unique_ptr<SocketTcp> socket_;
    const AjustesServidor& ajustes_;
    GuardiaSaludos& guardia_;
    protocolo::Saludo saludo_;  // the values of the handshake that admitted the branch
    Secreto clave_;             // the key it proved
    BitacoraSucursal bitacora_;
    TTransport transporte_;
    Trdata dm_;
    std::unique_ptr<TorbSQL> sql_;
    std::unique_ptr<DatosSucursal> datos_;
    std::atomic<int> sucursal_{-1};
};

}  // namespace vx::servidor
