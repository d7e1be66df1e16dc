#include "servidor/SesionSucursal.h"

#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"
#include "core/Version.h"
#include "db/Proceso.h"
#include "link/Protocolo.h"
#include "servidor/EsperaConLatido.h"

namespace vx::servidor {

SesionSucursal::SesionSucursal(std::unique_ptr<SocketTcp> socket, const AjustesServidor& ajustes,
                               CopiasPorLotes& copias, Bitacora& bitacora)
    : socket_(std::move(socket)),
      ajustes_(ajustes),
      copias_(copias),
      bitacora_(bitacora, "[" + socket_->direccionRemota() + "] "),
      transporte_(*socket_) {
    transporte_.fThisLog = &bitacora_;
}

SesionSucursal::~SesionSucursal() {
    detiene();
    // The engine's statements go before the connection they live on.
    datos_.reset();
    sql_.reset();
}

void SesionSucursal::detiene() {
    transporte_.fConectado = false;
    socket_->cierra();
}

void SesionSucursal::Log(const std::string& texto) { bitacora_.Log(texto); }

// Tells the branch why it is refused and ends the connection.
void SesionSucursal::rechaza(const std::string& motivo) {
    Log("<> " + motivo);
    try {
        transporte_.enviaError(motivo);
    } catch (const std::exception&) {
    }
    detiene();
}

void SesionSucursal::atiende() {
    Log("Conexión entrante");
    try {
        if (saludo() && anuncio()) {
            enviaEstatus();
            ciclo();
        }
    } catch (const std::exception& e) {
        Log("<> Error en la sesión: " + std::string(e.what()));
    }
    detiene();
    Log("<i>Desconectado");
}

bool SesionSucursal::saludo() {
    const std::string palabra = transporte_.leeString();
    const auto parametros = palabra == protocolo::kPalabraSaludo ? transporte_.leeListaParams()
                                                                  : std::vector<std::string>{};
    protocolo::Saludo s;
    if (!protocolo::leeSaludo(parametros, s)) {
        Log("<> Saludo inválido; se cierra la conexión.");
        transporte_.enviaMsg(protocolo::kRechazoSaludo, false);
        return false;
    }
    if (!protocolo::mismaPrueba(s.prueba, protocolo::pruebaCliente(ajustes_.passwordAcceso, s))) {
        Log("<> La sucursal no presentó la contraseña de acceso correcta; se cierra la conexión.");
        transporte_.enviaMsg(protocolo::kRechazoContrasena, false);
        return false;
    }
    transporte_.enviaMsg(protocolo::pruebaServidor(ajustes_.passwordAcceso, s), false);
    return true;
}

bool SesionSucursal::conectaBase() {
    if (dm_.fbDB.connected()) return true;
    dm_.fbDB.fileName = ajustes_.baseDatos;
    dm_.fbDB.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + ajustes_.usuarioBase,
                             "password=" + ajustes_.passwordBase.valor(), std::string("sql_role_name=") + kRolErp});
    std::string msg;
    if (ConectaBase(dm_.fbDB, "Servidor", msg, false, false, false)) return true;
    Log("<> No fue posible abrir la base de datos del servidor: " + msg);
    return false;
}

bool SesionSucursal::anuncio() {
    const std::string palabra = transporte_.leeString();
    if (palabra != "HELLO") {
        rechaza("La sucursal no se anunció.");
        return false;
    }
    const auto p = transporte_.leeListaParams();
    long long id = 0;
    if (p.size() < 8 || !esEntero(recorta(p[0]), id)) {
        rechaza("Anuncio de sucursal inválido.");
        return false;
    }
    if (!conectaBase()) {
        rechaza("El servidor no puede abrir su base de datos.");
        return false;
    }
    fb::Statement q(dm_.TranUPD, "qSucursal");
    q.setSQL("select nombre from orb_sync_sucursales where sucursal_id = :id");
    q.param("id").setInt64(id);
    q.exec();
    const std::string nombre = q.eof() ? std::string() : q.field(0u).asString();
    q.close();
    if (nombre.empty() || !protocolo::verificaNombreSucursal(p[7], nombre)) {
        rechaza("La sucursal " + std::to_string(id) + " no está registrada en el servidor.");
        dm_.TranUPD.rollback();
        return false;
    }
    sucursal_ = static_cast<int>(id);
    bitacora_.setPrefijo("[Sucursal " + std::to_string(id) + " " + nombre + "] ");
    fb::Statement u(dm_.TranUPD, "qConexion");
    u.setSQL(std::vector<std::string>{
        "update orb_sync_sucursales set ultima_conexion = current_timestamp, ip = :ip, version = :version",
        "where sucursal_id = :id"});
    u.param("ip").setString(socket_->direccionRemota().substr(0, 50));
    u.param("version").setString(p[2].substr(0, 10));
    u.param("id").setInt64(id);
    u.exec();
    dm_.TranUPD.commit();
    Log("Sucursal anunciada (versión " + p[2] + ")");
    sql_ = std::make_unique<TorbSQL>(dm_.fbDB, socket_.get(), nullptr, &transporte_);
    sql_->fThisLog = &bitacora_;
    // The branch waits for the first answer while the watermark settles:
    // the link is kept alive meanwhile.
    transporte_.tiempos.pingConsulta = ajustes_.latido;
    sql_->vigiaMarcas = VigiaMarcas(std::chrono::seconds(ajustes_.segundosMarcaSegura), {},
                                    EsperaConLatido(transporte_, ajustes_.latido));
    sql_->maximoCatalogos = ajustes_.maximoCatalogos;
    datos_ = std::make_unique<DatosSucursal>(*sql_, transporte_, sucursal_, copias_, bitacora_);
    return true;
}

void SesionSucursal::enviaEstatus() {
    std::vector<std::string> p{ajustes_.tipo, kVersionPrograma};
    p.insert(p.end(), ajustes_.opciones.begin(), ajustes_.opciones.end());
    transporte_.enviaStr("ESTATUS", p);
}

void SesionSucursal::ciclo() {
    while (transporte_.fConectado) {
        const std::string palabra = transporte_.leeString();
        if (palabra.empty()) {
            if (socket_->cerrado()) Log("La sucursal cerró la conexión.");
            else Log("<> Sin actividad de la sucursal; se cierra la conexión.");
            return;
        }
        if (!despacha(palabra)) return;
    }
}

bool SesionSucursal::despacha(const std::string& palabra) {
    if (palabra == "PING") return true;
    if (palabra == "ESTATUS") {
        const auto p = transporte_.leeListaParams();
        const bool ofrecida = std::find(ajustes_.opciones.begin(), ajustes_.opciones.end(), "ConfirmarTCP:S") !=
                              ajustes_.opciones.end();
        const bool aceptada = std::find(p.begin(), p.end(), "ConfirmarTCP:S") != p.end();
        transporte_.setConfirmarTCP(ofrecida && aceptada);
        return true;
    }
    if (palabra == "LISTATB") {
        datos_->listaTablas();
        return true;
    }
    if (palabra == "ENVIA") {
        datos_->envia(transporte_.leeListaParams());
        return true;
    }
    if (palabra == "MAX") {
        datos_->marca(transporte_.leeListaParams());
        return true;
    }
    if (palabra == "LISTOENV") {
        transporte_.enviaStr("LISTATBCTE");
        return true;
    }
    if (palabra == "RECIBE_DATOS") {
        datos_->recibe();
        return true;
    }
    if (palabra == "ARTICULO") {
        datos_->enviaArticulo(transporte_.leeListaParams());
        return true;
    }
    if (palabra == "CLIENTE") {
        datos_->enviaCliente(transporte_.leeListaParams());
        return true;
    }
    if (palabra == "FIN") {
        Log("Fin de la pasada");
        return true;
    }
    if (palabra == "MSG") {
        for (const auto& l : transporte_.leeListaParams()) Log(l);
        return true;
    }
    if (palabra == "ERROR") {
        const auto p = transporte_.leeListaParams();
        std::string texto;
        try {
            texto = p.empty() ? std::string() : decodificaTexto(p.front());
        } catch (const ErrorCodificacion&) {
            texto = p.front();
        }
        Log("<> Error en la sucursal: " + texto);
        return true;
    }
    Log("<> Comando desconocido: " + palabra.substr(0, 40));
    return false;
}

}  // namespace vx::servidor
