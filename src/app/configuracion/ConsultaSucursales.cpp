/*
 * Opens a TCP connection to head office, using TLS with the stored fingerprint unless TLS is
 * turned off. It performs the client handshake, then runs the DATOSEMP, SYNCSS and FIN exchange.
 * The received dataset becomes a list of branches. Each failure leaves a message in `error` and
 * returns nothing. Exceptions from the transport or TLS are caught at the top and turned into that
 * message.
 */
#include "app/configuracion/ConsultaSucursales.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "link/Protocolo.h"
#include "link/Socket.h"
#include "link/TablaMemoria.h"
#include "link/Transport.h"
#include "link/tls/ContextoTls.h"
#include "worker/SaludoCliente.h"

namespace vx {
namespace {

std::vector<configuracion::SucursalServidor> sucursalesDe(TablaMemoria& t) {
    std::vector<configuracion::SucursalServidor> r;
    const auto texto = [&](const char* campo) { return recorta(t.campo(campo).asString()); };
    for (t.primero(); !t.eof(); t.siguiente()) {
        configuracion::SucursalServidor s;
        long long id = 0;
        // Rows whose id is not an integer in 1..1000000 are dropped without error, for example
        // "0", "abc" or "2000000".
        if (!esEntero(texto("id"), id) || id <= 0 || id > 1000000) continue;
        s.id = static_cast<int>(id);
        s.nombre = texto("nombre");
        s.estatus = texto("estatus");
        s.tipo = texto("tipo");
        // A null registration date leaves `fechaAlta` at its default value.
        if (!t.campo("f_alta").isNull()) s.fechaAlta = t.campo("f_alta").asDouble();
        r.push_back(std::move(s));
    }
    return r;
}

std::optional<RespuestaServidor> pregunta(TTransport& t, std::string& error) {
    t.enviaStr("DATOSEMP");
    // The server must echo the command name before its data; anything else ends the exchange
    // without sending FIN.
    if (t.leeString() != "DATOSEMP") {
        error = "El servidor no envió los datos correctamente.";
        return std::nullopt;
    }
    RespuestaServidor r;
    r.datosEmpresa = t.leeListaParams();
    // An empty list, or a first entry (the server version) older than the minimum, ends the
    // session politely with FIN before failing.
    if (r.datosEmpresa.empty() || ComparaVersion(r.datosEmpresa[0], protocolo::kVersionMinimaServidor) < 0) {
        error = std::string("La versión de Vexlor Servidor debe ser al menos ") + protocolo::kVersionMinimaServidor;
        t.enviaStr("FIN");
        return std::nullopt;
    }
    t.enviaStr("SYNCSS");
    TablaMemoria sucursales("mSuc");
    t.recibeDataSet(sucursales, true, false);
    r.sucursales = sucursalesDe(sucursales);
    t.enviaStr("FIN");
    return r;
}

}  // namespace

std::optional<RespuestaServidor> consultaSucursales(const DatosServidor& servidor, const Secreto& clave,
                                                   int sucursal, std::string& error,
                                                   std::chrono::milliseconds espera) {
    SocketTcp socket;
    if (servidor.sinTls) socket.usaTls(nullptr);
    else socket.usaTls(ContextoTls::cliente(), servidor.huella);
    if (!socket.conecta(recorta(servidor.servidor), recorta(servidor.puerto), espera)) {
        error = "Desconectado: [" + std::to_string(socket.ultimoError()) + "]: " + socket.descripcionError();
        return std::nullopt;
    }
    try {
        TTransport t(socket);
        const ResultadoSaludo saludo = saludaServidor(t, clave, sucursal, std::chrono::system_clock::now());
        if (!saludo.aceptado) {
            // The transport turns the refusal code into readable text.
            error = t.textoPar(saludo.rechazo);
            return std::nullopt;
        }
        auto r = pregunta(t, error);
        // Closed after any completed exchange, including one refused by the version check inside
        // `pregunta`.
        socket.cierra();
        return r;
    } catch (const std::exception& e) {
        // A TLS failure message is preferred over the exception text, because it says why the
        // secure link failed.
        error = socket.falloTls().empty() ? e.what() : socket.falloTls();
        return std::nullopt;
    }
}

}  // namespace vx
