#pragma once
// One branch connection at head office: the TLS handshake, the opening
// handshake, the branch's announcement, the status, and the commands of its
// passes. Runs on a thread of its own; `detiene` from another thread ends it
// at once.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "core/Bitacora.h"
#include "db/Trdata.h"
#include "link/Socket.h"
#include "link/Protocolo.h"
#include "link/Transport.h"
#include "engine/TorbSQL.h"
#include "servidor/AdmisionConexiones.h"
#include "servidor/AjustesServidor.h"
#include "servidor/BitacoraSucursal.h"
#include "servidor/CerrojoSucursal.h"
#include "servidor/DatosSucursal.h"
#include "servidor/GuardiaSaludos.h"
#include "servidor/IntercambioConfiguracion.h"

namespace vx::servidor {

class SesionSucursal {
public:
    // `admision` already counted the connection as not logged in; `copias` is
    // the server's: where each branch's complete copies stand.
    SesionSucursal(std::unique_ptr<SocketTcp> socket, const AjustesServidor& ajustes, GuardiaSaludos& guardia,
                   CopiasPorLotes& copias, Bitacora& bitacora, AdmisionConexiones& admision);
    ~SesionSucursal();

    void atiende();
    void detiene();
    int sucursal() const { return sucursal_; }
    // The branch proved the password and announced itself.
    bool identificada() const { return identificada_; }
    // From another thread: the greeting and the announcement took longer
    // than allowed; the connection ends.
    void vencePlazo();

private:
    bool abreTls();
    bool saludo();
    bool saludoAdmitido(const protocolo::Saludo& s);
    bool pruebaDeLaSucursal(protocolo::Saludo& s);
    Secreto claveDe(int sucursal) const;
    void rechazaSaludo(const std::string& registro, const char* respuesta);
    bool anuncio();
    bool tomaCerrojo(int sucursal);
    bool identifica();
    bool conectaBase();
    void enviaEstatus();
    void ciclo();
    bool despacha(const std::string& palabra);
    // "ENVIA" and "MAX" of the configuration tables go to their exchange.
    bool despachaConfiguracion(const std::string& palabra, const std::vector<std::string>& p);
    void finPasada();
    void rechaza(const std::string& motivo);
    void Log(const std::string& texto);

    std::unique_ptr<SocketTcp> socket_;
    const AjustesServidor& ajustes_;
    GuardiaSaludos& guardia_;
    protocolo::Saludo saludo_;  // the values of the handshake that admitted the branch
    Secreto clave_;             // the key it proved
    CopiasPorLotes& copias_;
    BitacoraSucursal bitacora_;
    TTransport transporte_;
    Trdata dm_;
    std::unique_ptr<TorbSQL> sql_;
    std::unique_ptr<DatosSucursal> datos_;
    std::unique_ptr<IntercambioConfiguracion> configuracion_;
    CerrojoSucursal cerrojo_;  // this branch's one session, held from the announcement on
    AdmisionConexiones& admision_;
    std::string direccion_;
    std::atomic<int> sucursal_{-1};
    std::atomic<bool> identificada_{false};
    std::chrono::steady_clock::time_point inicioPasada_;  // the branch's last "LISTATB"
    bool enPasada_ = false;
};

}  // namespace vx::servidor
