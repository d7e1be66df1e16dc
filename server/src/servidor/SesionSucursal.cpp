/*
 * Serves one branch connection on its own thread, from the TLS handshake to the end of the link.
 * atiende runs the steps in a fixed order: TLS, the greeting with its challenge and the two
 * proofs, the branch's "HELLO" checked against the database and the branch lock, the session slot,
 * then a loop that hands each command word to DatosSucursal, IntercambioConfiguracion or TorbSQL.
 * Each step returns false once it has refused or logged, and that ends the session. Until the
 * branch holds a session slot the transport keeps the small limits set at construction. detiene is
 * also called from the server's threads, and closing the socket ends any read that is waiting.
 */
#include "servidor/SesionSucursal.h"

#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"
#include "core/Version.h"
#include "db/Proceso.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/lealtad/Lealtad.h"
#include "link/Protocolo.h"
#include "servidor/AsistenteSucursal.h"
#include "servidor/EsperaConLatido.h"
#include "servidor/ClavesSucursales.h"

namespace vx::servidor {
namespace {

// A logged-in branch's bounds: one dataset at most `megabytesConjunto` MiB.
LimitesTransporte limitesSesion(const AjustesServidor& a) {
    LimitesTransporte l;
    // The shift turns MiB into bytes: a value of 64 gives 67108864.
    l.totalDatos = static_cast<std::size_t>(a.megabytesConjunto) << 20;
    // The block and text bounds never exceed the whole dataset bound: with a 1 MiB total, a larger
    // default block bound drops to 1 MiB.
    l.bloqueDatos = std::min(l.bloqueDatos, l.totalDatos);
    l.textoDatos = std::min(l.textoDatos, l.totalDatos);
    return l;
}

}  // namespace

// bitacora_, transporte_ and direccion_ all read socket_, so socket_ has to be constructed before
// them. The log prefix is the remote address until anuncio names the branch.
SesionSucursal::SesionSucursal(std::unique_ptr<SocketTcp> socket, const AjustesServidor& ajustes,
                               GuardiaSaludos& guardia, CopiasPorLotes& copias, Bitacora& bitacora,
                               AdmisionConexiones& admision)
    : socket_(std::move(socket)),
      ajustes_(ajustes),
      guardia_(guardia),
      copias_(copias),
      bitacora_(bitacora, "[" + socket_->direccionRemota() + "] "),
      transporte_(*socket_),
      cerrojo_(ajustes.baseDatos, ajustes.parametrosBase()),
      admision_(admision),
      direccion_(AdmisionConexiones::direccion(socket_->direccionRemota())) {
    transporte_.fThisLog = &bitacora_;
    // Until the branch has proved itself it may cost only a few kilobytes.
    transporte_.limites = LimitesTransporte::previos();
    // The read deadline also limits how long the TLS handshake may take; once the deadline passes,
    // ciclo gets an empty word.
    transporte_.tiempos.recepcion = ajustes_.plazoLectura;
}

SesionSucursal::~SesionSucursal() {
    detiene();
    // The engine's statements go before the connection they live on.
    datos_.reset();
    sql_.reset();
}

// Clearing fConectado stops ciclo's loop, and closing the socket ends a read that is blocked in
// the session's thread.
void SesionSucursal::detiene() {
    transporte_.fConectado = false;
    socket_->cierra();
}

void SesionSucursal::vencePlazo() {
    // The deadline applies only before login, so a check that comes late never cuts off a session
    // that is already identified.
    if (identificada_) return;
    ++admision_.contadores().plazosVencidos;
    Log("<> La sucursal no se identificó a tiempo; se cierra la conexión.");
    detiene();
}

void SesionSucursal::Log(const std::string& texto) { bitacora_.Log(texto); }


// Tells the branch why it is refused and ends the connection.
void SesionSucursal::rechaza(const std::string& motivo) {
    Log("<> " + motivo);
    // The link may already be gone, so a failed send is ignored; the connection is closed either
    // way.
    try {
        transporte_.enviaError(motivo);
    } catch (const std::exception&) {
    }
    detiene();
}

void SesionSucursal::atiende() {
    Log("Conexión entrante");
    try {
        // Each step logs or refuses on its own before it returns false. The key is dropped once
        // identifica is done, because anuncio still needs it to verify the branch's name.
        if (abreTls() && saludo() && anuncio() && identifica()) {
            clave_ = Secreto();  // needed no longer than the announcement
            enviaEstatus();
            ciclo();
        }
    } catch (const std::exception& e) {
        Log("<> Error en la sesión: " + std::string(e.what()));
    }
    // This cleanup runs after normal ends, refusals and exceptions alike, so the branch lock is
    // released on every path. A TLS failure is logged only here.
    admision_.contadores().limitesExcedidos += transporte_.excesos();
    if (const std::string fallo = socket_->falloTls(); !fallo.empty()) Log("<> " + fallo);
    detiene();
    cerrojo_.suelta();
    Log("<i>Desconectado");
}

bool SesionSucursal::abreTls() {
    if (socket_->abreTls(transporte_.tiempos.recepcion)) return true;
    if (socket_->falloTls().empty()) Log("<> " + socket_->descripcionError());  // else said at the end
    return false;
}

void SesionSucursal::rechazaSaludo(const std::string& registro, const char* respuesta) {
    Log("<> " + registro + "; se cierra la conexión.");
    transporte_.enviaMsg(respuesta, false);
}

// Greeting, challenge, the branch's proof and the server's: see Protocolo.h.
bool SesionSucursal::saludo() {
    // Any other first word gives an empty parameter list, which leeSaludo rejects as an invalid
    // greeting.
    const std::string palabra = transporte_.leeString();
    const auto parametros = palabra == protocolo::kPalabraSaludo ? transporte_.leeListaParams()
                                                                  : std::vector<std::string>{};
    protocolo::Saludo s;
    if (!protocolo::leeSaludo(parametros, s)) {
        rechazaSaludo("Saludo inválido", protocolo::kRechazoSaludo);
        return false;
    }
    if (!saludoAdmitido(s)) return false;
    // The greeting's ficha is confirmed in the guard only after the branch's proof passes; a
    // failed proof returns before confirma.
    ReservaFicha reserva(guardia_, s.ficha);
    if (!pruebaDeLaSucursal(s)) return false;
    reserva.confirma();
    // The server's proof uses the same key and greeting, including the challenge, so the branch
    // can check that head office knows the key.
    transporte_.enviaMsg(protocolo::pruebaServidor(clave_, s), false);
    // The greeting is kept so that anuncio can match the announced id against it and verify the
    // name.
    saludo_ = s;
    return true;
}

bool SesionSucursal::saludoAdmitido(const protocolo::Saludo& s) {
    switch (guardia_.admite(s)) {
        case GuardiaSaludos::Veredicto::Admitido:
            return true;
        case GuardiaSaludos::Veredicto::FueraDeHora:
            rechazaSaludo("La fecha y hora del saludo (" + s.fecha + " UTC) no coinciden con las del servidor",
                          protocolo::kRechazoHora);
            return false;
        case GuardiaSaludos::Veredicto::Repetido:
            rechazaSaludo("Saludo repetido de la sucursal " + s.sucursal, protocolo::kRechazoRepetido);
            return false;
        case GuardiaSaludos::Veredicto::Saturado:
            rechazaSaludo("Demasiados saludos recientes", protocolo::kRechazoSaludo);
            return false;
    }
    // Reached only for a verdict outside the four listed cases.
    return false;
}

// Sends the challenge and checks the branch's answer to it.
bool SesionSucursal::pruebaDeLaSucursal(protocolo::Saludo& s) {
    // A fresh challenge is stored in the greeting, so both proofs are tied to this connection.
    s.reto = protocolo::nuevoReto();
    std::vector<std::string> reto{s.reto};
    transporte_.enviaStr(protocolo::kPalabraReto, reto);
    const std::string palabra = transporte_.leeString();
    const auto p = palabra == protocolo::kPalabraPrueba ? transporte_.leeListaParams() : std::vector<std::string>{};
    clave_ = claveDe(protocolo::sucursalDe(s));
    // When empty keys are allowed, the proof is still checked, with the empty key.
    if (clave_.vacio() && !ajustes_.permitirPasswordVacio) {
        // A failed login counts against the address in AdmisionConexiones.
        admision_.falloLogin(direccion_);
        rechazaSaludo("La sucursal " + s.sucursal + " no tiene clave de acceso propia y no hay contraseña compartida",
                      protocolo::kRechazoContrasena);
        return false;
    }
    // Exactly one parameter is accepted, and it must match the proof computed with the branch's
    // key.
    if (p.size() != 1 || !protocolo::mismaPrueba(p[0], protocolo::pruebaCliente(clave_, s))) {
        admision_.falloLogin(direccion_);
        rechazaSaludo("La sucursal " + s.sucursal + " no presentó la contraseña de acceso correcta",
                      protocolo::kRechazoContrasena);
        return false;
    }
    return true;
}

// The branch's own key, or the shared access password when it has none.
Secreto SesionSucursal::claveDe(int sucursal) const {
    // The key file is read again on every call.
    Secreto propia = ClavesSucursales(ajustes_.archivoClaves).clave(sucursal);
    return propia.vacio() ? ajustes_.passwordAcceso : propia;
}

bool SesionSucursal::conectaBase() {
    if (dm_.fbDB.connected()) return true;
    dm_.fbDB.fileName = ajustes_.baseDatos;
    dm_.fbDB.fijaParametros(ajustes_.parametrosBase());
    std::string msg;
    if (ConectaBase(dm_.fbDB, "Servidor", msg, false, false, false)) return true;
    Log("<> No fue posible abrir la base de datos del servidor: " + msg);
    return false;
}

bool SesionSucursal::anuncio() {
    const std::string palabra = transporte_.leeString();
    // The setup assistant is served only after the proof has passed. It returns false, so the
    // session ends when the assistant is done and never takes a session slot.
    if (palabra == kPalabraDatosEmpresa) {
        if (conectaBase()) atiendeAsistente(transporte_, dm_.fbDB, bitacora_);
        else rechaza("El servidor no puede abrir su base de datos.");
        return false;
    }
    if (palabra != "HELLO") {
        rechaza("La sucursal no se anunció.");
        return false;
    }
    const auto p = transporte_.leeListaParams();
    long long id = 0;
    // At least eight parameters are needed: p[0] is the id, p[2] the version and p[7] the name
    // proof.
    if (p.size() < 8 || !esEntero(recorta(p[0]), id)) {
        rechaza("Anuncio de sucursal inválido.");
        return false;
    }
    // A branch that proved itself with its own key cannot announce itself as another branch.
    if (id != protocolo::sucursalDe(saludo_)) {
        rechaza("La sucursal " + std::to_string(id) + " se anunció con el saludo de la sucursal " + saludo_.sucursal +
                ".");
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
    // No row gives an empty name, and an empty name is reported as not registered.
    const std::string nombre = q.eof() ? std::string() : q.field(0u).asString();
    q.close();
    if (nombre.empty() || !protocolo::verificaNombreSucursal(p[7], clave_, saludo_, nombre)) {
        admision_.falloLogin(direccion_);
        // A registered branch under another name is told so, without the name.
        rechaza("La sucursal " + std::to_string(id) +
                (nombre.empty() ? " no está registrada en el servidor."
                                : " está registrada en el servidor con otro nombre; revise el nombre de la "
                                  "sucursal en su configuración o su registro en el servidor (--alta-sucursal)."));
        // The lookup's transaction is ended on refusal as well.
        dm_.TranUPD.rollback();
        return false;
    }
    dm_.TranUPD.commit();
    // The lock is taken only after the name is verified; sucursal_ and the log prefix are set only
    // after the lock is held.
    if (!tomaCerrojo(static_cast<int>(id))) return false;
    sucursal_ = static_cast<int>(id);
    bitacora_.setPrefijo("[Sucursal " + std::to_string(id) + " " + nombre + "] ");
    fb::Statement u(dm_.TranUPD, "qConexion");
    u.setSQL(std::vector<std::string>{
        "update orb_sync_sucursales set ultima_conexion = current_timestamp, ip = :ip, version = :version",
        "where sucursal_id = :id"});
    // The address is cut to 50 characters and the version to 10.
    u.param("ip").setString(socket_->direccionRemota().substr(0, 50));
    u.param("version").setString(p[2].substr(0, 10));
    u.param("id").setInt64(id);
    u.exec();
    dm_.TranUPD.commit();
    Log("Sucursal anunciada (versión " + transporte_.textoPar(p[2]) + ")");
    // The engine works over the same socket and transport as the session.
    sql_ = std::make_unique<TorbSQL>(dm_.fbDB, socket_.get(), nullptr, &transporte_);
    sql_->fThisLog = &bitacora_;
    // The branch waits for the first answer while the watermark settles:
    // the link is kept alive meanwhile.
    transporte_.tiempos.pingConsulta = ajustes_.latido;
    sql_->vigiaMarcas = VigiaMarcas(std::chrono::seconds(ajustes_.segundosMarcaSegura), {},
                                    EsperaConLatido(transporte_, ajustes_.latido));
    sql_->maximoCatalogos = ajustes_.maximoCatalogos;
    // datos_ gets a pointer to configuracion_, which this session owns; the destructor resets
    // datos_ before sql_.
    datos_ = std::make_unique<DatosSucursal>(*sql_, transporte_, sucursal_, copias_, bitacora_);
    configuracion_ = std::make_unique<IntercambioConfiguracion>(dm_.fbDB, transporte_, sucursal_, ajustes_.archivoClaves,
                                                                bitacora_);
    datos_->setConfiguracion(configuracion_.get());
    return true;
}

// A second connection of a branch that has a session, here or at another
// server process on the same database, is refused: two sessions of one
// branch would apply its rows into head office twice.
bool SesionSucursal::tomaCerrojo(int sucursal) {
    try {
        // The lock records the server's local address next to the branch.
        if (cerrojo_.toma(sucursal, socket_->direccionLocal())) return true;
        ++admision_.contadores().sesionesDuplicadas;
        rechaza("La sucursal " + std::to_string(sucursal) +
                " ya tiene una sesión abierta en el servidor; se rechaza esta conexión y la sucursal se conectará "
                "en su siguiente intento.");
    } catch (const fb::Error& e) {
        rechaza("El servidor no pudo registrar la sesión de la sucursal " + std::to_string(sucursal) + ": " +
                TraduceError(e.what()));
    }
    return false;
}

// The branch logged in: it takes a session slot, or is told the server is busy.
bool SesionSucursal::identifica() {
    // The successful login is counted before the slot check, so a branch that is refused as busy
    // is not counted as failing to log in.
    admision_.exitoLogin(direccion_);
    if (const auto rechazo = admision_.entra(direccion_)) {
        rechaza(*rechazo);
        return false;
    }
    identificada_ = true;
    // Only now are the small pre-login limits replaced by the session's bounds.
    transporte_.limites = limitesSesion(ajustes_);
    return true;
}

void SesionSucursal::enviaEstatus() {
    // Answers with the server type, the program version and then each configured option.
    std::vector<std::string> p{ajustes_.tipo, kVersionPrograma};
    p.insert(p.end(), ajustes_.opciones.begin(), ajustes_.opciones.end());
    transporte_.enviaStr("ESTATUS", p);
}

void SesionSucursal::ciclo() {
    while (transporte_.fConectado) {
        const std::string palabra = transporte_.leeString();
        // An empty word means a TLS failure, the branch closing, or the read deadline passing with
        // no data.
        if (palabra.empty()) {
            if (!socket_->falloTls().empty()) return;  // said when the session ends
            if (socket_->cerrado()) Log("La sucursal cerró la conexión.");
            else Log("<> Sin actividad de la sucursal; se cierra la conexión.");
            return;
        }
        if (!despacha(palabra)) return;
    }
}

bool SesionSucursal::despachaConfiguracion(const std::string& palabra, const std::vector<std::string>& p) {
    // "ENVIA" names the table first; "MAX" the branch, then the table.
    const std::size_t i = palabra == "ENVIA" ? 0 : 1;
    long long tabla = 0, sucursal = 0;
    // False hands the word back to despacha, which passes it to datos_ as a data table.
    if (p.size() <= i || !esEntero(recorta(p[i]), tabla) || !IntercambioConfiguracion::esConfiguracion(tabla))
        return false;
    if (palabra == "ENVIA") configuracion_->envia(static_cast<int>(tabla));
    else if (long long marca = 0; esEntero(recorta(p[0]), sucursal) && sucursal == sucursal_)
        configuracion_->confirma(static_cast<int>(tabla), p.size() > 2 && esEntero(recorta(p[2]), marca) ? marca : 0);
    return true;
}

// A pass ends with the branch's "FIN" when it has nothing to send, else
// with head office's after what it sent is applied; its time is logged.
void SesionSucursal::finPasada() {
    // A "FIN" without a preceding "LISTATB" has no start time, so only the end is logged.
    if (!enPasada_) return Log("Fin de la pasada");
    enPasada_ = false;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicioPasada_);
    Log("Fin de la pasada (" + std::to_string(ms.count()) + " ms)");
}

bool SesionSucursal::despacha(const std::string& palabra) {
    if (palabra == "PING") return true;
    if (palabra == "ESTATUS") {
        const auto p = transporte_.leeListaParams();
        // The TCP confirmation is switched on only when this server offers it and the branch's
        // status accepts it; otherwise it is switched off.
        const bool ofrecida = std::find(ajustes_.opciones.begin(), ajustes_.opciones.end(), "ConfirmarTCP:S") !=
                              ajustes_.opciones.end();
        const bool aceptada = std::find(p.begin(), p.end(), "ConfirmarTCP:S") != p.end();
        transporte_.setConfirmarTCP(ofrecida && aceptada);
        return true;
    }
    if (palabra == "LISTATB") {
        inicioPasada_ = std::chrono::steady_clock::now();
        enPasada_ = true;
        datos_->listaTablas();
        return true;
    }
    if (palabra == "PUNMAX" || palabra == "TARMAX") {
        // Loyalty marks repeat the mark: once dropped they are a "MAX".
        datos_->marca(lealtad::marcaDePalabra(transporte_.leeListaParams()));
        return true;
    }
    if (palabra == "ENVIA" || palabra == "MAX") {
        const auto p = transporte_.leeListaParams();
        // Configuration tables 2000 to 2003 go to the configuration exchange; other tables go to
        // the branch data.
        if (despachaConfiguracion(palabra, p)) return true;
        if (palabra == "ENVIA") datos_->envia(p);
        else datos_->marca(p);
        return true;
    }
    if (palabra == "si" || palabra == "no") {
        configuracion_->respuesta(palabra);
        return true;
    }
    if (palabra == "nosys") {
        Log("<> La sucursal rechazó la contraseña del administrador de su base de datos.");
        return true;
    }
    if (palabra == "LISTOENV") {
        transporte_.enviaStr("LISTATBCTE");
        return true;
    }
    if (palabra == "RECIBE_DATOS") {
        // The branch's data is applied before the configuration's end-of-pass step; after "FIN"
        // the pass is logged first.
        datos_->recibe();
        configuracion_->finDePasada();
        finPasada();
        return true;
    }
    if (palabra == "DOCDET2") {
        datos_->enviaDetalle(transporte_.leeListaParams());
        return true;
    }
    if (palabra == "TRMAX" || palabra == "REQMAX") {
        datos_->marcaTraspaso(transporte_.leeListaParams());
        return true;
    }
    if (palabra == "TINV_CTO") {
        sql_->EnviaCostosTomaInv(transporte_.leeListaParams());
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
        finPasada();
        configuracion_->finDePasada();
        return true;
    }
    if (palabra == "MSG") {
        for (const auto& l : transporte_.leeListaParams()) Log(transporte_.textoPar(l));
        return true;
    }
    if (palabra == "ERROR") {
        const auto p = transporte_.leeListaParams();
        std::string texto;
        try {
            // When the text cannot be decoded, the raw parameter is logged instead; front is
            // reached in the handler only when p is not empty.
            texto = p.empty() ? std::string() : decodificaTexto(p.front());
        } catch (const ErrorCodificacion&) {
            texto = p.front();
        }
        Log("<> Error en la sucursal: " + transporte_.textoPar(texto));
        return true;
    }
    // An unknown word returns false, which ends ciclo and the session.
    Log("<> Comando desconocido: " + textoImprimible(palabra, 40));
    return false;
}

}  // namespace vx::servidor
