/*
 * Makes the Firebird replication user ready on a company database and grants it the ERP role.
 * preparaUsuarioReplica first asks sec$users whether the user exists. If it does and no new
 * password is wanted, it only proves the stored password by logging in. Otherwise it adds or
 * modifies the user through the services API in accionServicio and saves a generated password to
 * the settings only after the server accepted it. preparaUsuarioComo opens the database itself as
 * an administrator, then runs the same path.
 */
#include "schema/AltaUsuarioReplica.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "core/Texto.h"
#include "db/ArchivoAjustes.h"
#include "db/Proceso.h"
#include "db/Util.h"
#include "db/fb/Api.h"
#include "db/fb/Sentencia.h"

namespace vx::esquema {
namespace {

// Owns one Firebird parameter-block builder, disposes it on destruction and checks e_ after every
// builder call. Read largo and datos only after the last insert, since the buffer belongs to the
// builder.
class ParametrosServicio {
public:
    explicit ParametrosServicio(unsigned tipo) : xpb_(fb::utilidades()->getXpbBuilder(&e_, tipo, nullptr, 0)) {
        e_.verifica();
    }
    ~ParametrosServicio() { xpb_->dispose(); }
    void etiqueta(unsigned char t) {
        xpb_->insertTag(&e_, t);
        e_.verifica();
    }
    void texto(unsigned char t, const std::string& v) {
        xpb_->insertString(&e_, t, v.c_str());
        e_.verifica();
    }
    unsigned largo() {
        const unsigned n = xpb_->getBufferLength(&e_);
        e_.verifica();
        return n;
    }
    const unsigned char* datos() {
        const unsigned char* d = xpb_->getBuffer(&e_);
        e_.verifica();
        return d;
    }

private:
    fb::Estado e_;
    Firebird::IXpbBuilder* xpb_;
};

// Runs one action of the security service to its end.
void accionServicio(const std::string& servidor, const std::string& administrador, const Secreto& password,
                    unsigned char accion, const std::string& usuario, const Secreto& passwordUsuario) {
    ParametrosServicio conexion(Firebird::IXpbBuilder::SPB_ATTACH);
    conexion.texto(isc_spb_user_name, administrador);
    conexion.texto(isc_spb_password, password.valor());
    // An empty server means the local service manager; "srv/3050" gives "srv/3050:service_mgr".
    const std::string gestor = servidor.empty() ? "service_mgr" : servidor + ":service_mgr";
    fb::Estado e;
    Firebird::IService* servicio = fb::proveedor()->attachServiceManager(&e, gestor.c_str(), conexion.largo(),
                                                                          conexion.datos());
    e.verifica();
    // Detaches on every way out of the function, exceptions included; when detach fails, release
    // still drops the interface.
    struct Libera {
        Firebird::IService* s;
        ~Libera() {
            fb::Estado e;
            s->detach(&e);
            if (e.fallo()) s->release();
        }
    } libera{servicio};

    ParametrosServicio inicio(Firebird::IXpbBuilder::SPB_START);
    inicio.etiqueta(accion);
    inicio.texto(isc_spb_sec_username, usuario);
    inicio.texto(isc_spb_sec_password, passwordUsuario.valor());
    servicio->start(&e, inicio.largo(), inicio.datos());
    e.verifica();
    // The action ends when the service has no more output.
    const unsigned char pide[] = {isc_info_svc_line};
    unsigned char respuesta[1024];
    // Polls for output lines until the service sends none or an empty one, at most 1000 rounds so
    // the loop cannot run forever.
    for (int vueltas = 0; vueltas < 1000; ++vueltas) {
        servicio->query(&e, 0, nullptr, sizeof pide, pide, sizeof respuesta, respuesta);
        e.verifica();
        if (respuesta[0] != isc_info_svc_line) break;
        // The length is little-endian in the two bytes after the tag: 0x05, 0x00 gives 5.
        const unsigned largo = respuesta[1] | (respuesta[2] << 8);
        if (largo == 0) break;
    }
}

}  // namespace

Secreto nuevaContrasenaReplica() {
    static constexpr char kSimbolos[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    unsigned char azar[24];
    if (RAND_bytes(azar, sizeof azar) != 1) throw std::runtime_error("RAND_bytes");
    std::string p;
    // Each of the 24 random bytes picks one of the 57 symbols by b % 57, so the password is 24
    // characters long and has no I, O, l, 0 or 1.
    for (const unsigned char b : azar) p.push_back(kSimbolos[b % (sizeof kSimbolos - 1)]);
    return Secreto(std::move(p));
}

std::string servidorDeRuta(const std::string& ruta) {
    const auto dos = ruta.find(':');
    // "C:\..." is a local Windows path, "host:..." or "host/port:..." a server.
    if (dos == std::string::npos || dos == 1) return {};
    return ruta.substr(0, dos);
}

ResultadoUsuario creaUsuarioReplica(const std::string& servidor, const std::string& administrador,
                                    const Secreto& passwordAdministrador, const std::string& usuario,
                                    const Secreto& password) {
    try {
        accionServicio(servidor, administrador, passwordAdministrador, isc_action_svc_add_user, usuario, password);
        return ResultadoUsuario::Creado;
    } catch (const fb::Error& e) {
        // Login and network errors are rethrown. Any other error on add is taken as the user
        // already existing, so modify is tried; if that fails too, its error propagates.
        if (e.tiene(fb::codigo::kLogin) || e.tiene(fb::codigo::kErrorRed)) throw;
        accionServicio(servidor, administrador, passwordAdministrador, isc_action_svc_modify_user, usuario, password);
        return ResultadoUsuario::Actualizado;
    }
}

bool existeUsuario(fb::Database& db, const std::string& usuario) {
    fb::Transaction t(db, {"read", "read_committed", "rec_version"});
    fb::Statement q(t, "qExisteUsuario");
    q.setSQL("select count(*) from sec$users where sec$user_name = :u");
    // The name is trimmed and uppercased before it is compared with sec$user_name.
    q.param("u").setString(mayusculas(recorta(usuario)));
    q.exec();
    const bool existe = q.field(0u).asInt() > 0;
    t.commit();
    return existe;
}

bool entraComoUsuario(const std::string& ruta, const std::string& usuario, const Secreto& password) {
    fb::Database prueba;
    prueba.fileName = ruta;
    prueba.fijaParametros({"user_name=" + usuario, "password=" + password.valor()});
    try {
        prueba.connect();
    } catch (const fb::Error& e) {
        // Only a refused login means false; any other connection error is rethrown.
        if (e.tiene(fb::codigo::kLogin)) return false;
        throw;
    }
    prueba.disconnect();
    return true;
}

UsuarioSinContrasena::UsuarioSinContrasena(const std::string& usuario, bool equivocada)
    : std::runtime_error(
          "El usuario de replicación " + usuario + " ya existe en el servidor de Firebird (otra empresa puede " +
          "usarlo) y " + (equivocada ? "la contraseña guardada para él no es la suya" : "no se conoce su contraseña") +
          ". Copie las líneas usuario y password de la sección [replicacion] del archivo de ajustes de una " +
          "empresa que ya replica con él, o elija un usuario propio para esta empresa con usuario=NOMBRE en esa " +
          "sección, o instale con --nueva-contrasena-replica para darle una contraseña nueva (las empresas que " +
          "ya lo usan la necesitarán también).") {}

ResultadoUsuario preparaUsuarioReplica(fb::Database& db, const Secreto& passwordAdministrador, bool nuevaContrasena) {
    UsuarioReplica usuario = vx::usuarioReplica();
    const bool existe = existeUsuario(db, usuario.nombre);
    ResultadoUsuario r = ResultadoUsuario::Conservado;
    // An existing user keeps its password, so a stored one must open the database; otherwise
    // UsuarioSinContrasena is thrown, whose flag tells a wrong stored password from none.
    if (existe && !nuevaContrasena) {
        if (usuario.password.vacio() || !entraComoUsuario(db.fileName, usuario.nombre, usuario.password))
            throw UsuarioSinContrasena(usuario.nombre, !usuario.password.vacio());
    } else {
        // A password is generated when the user exists (nuevaContrasena asked) or none is
        // configured. A missing user with a configured password is created with it, and the
        // settings are left untouched.
        const bool nueva = existe || usuario.password.vacio();
        if (nueva) usuario.password = nuevaContrasenaReplica();
        std::string administrador = "SYSDBA";
        // The last user_name= parameter of db names the administrator, defaulting to SYSDBA;
        // substr(10) skips the ten characters of "user_name=".
        for (const auto& p : db.parametros())
            if (p.rfind("user_name=", 0) == 0) administrador = p.substr(10);
        creaUsuarioReplica(servidorDeRuta(db.fileName), administrador, passwordAdministrador, usuario.nombre,
                           usuario.password);
        // Kept only once the server has it, so the settings never hold a
        // password the server refused.
        if (nueva) {
            ArchivoAjustes ajustes;
            ajustes.lee();
            ajustes.fijaReplica(usuario.nombre, usuario.password);
            ajustes.escribe();
            fijaUsuarioReplica(usuario);
        }
        r = existe ? ResultadoUsuario::Actualizado : ResultadoUsuario::Creado;
    }
    // Runs after both branches, so a user that kept its password also gets the role.
    otorgaRolErp(db, usuario.nombre);
    return r;
}

ResultadoUsuario preparaUsuarioComo(const std::string& rutaEmpresa, const std::string& servidor,
                                    const std::string& administrador, const Secreto& password) {
    const std::string propio = servidorDeRuta(rutaEmpresa);
    const std::string archivo = propio.empty() ? rutaEmpresa : rutaEmpresa.substr(propio.size() + 1);
    fb::Database db;
    // rutaEmpresa "a:/x.fdb" with servidor "b" gives "b:/x.fdb"; an empty servidor keeps the path
    // as it is.
    db.fileName = recorta(servidor).empty() ? rutaEmpresa : recorta(servidor) + ":" + archivo;
    const std::string usuario = "user_name=" + mayusculas(recorta(administrador));
    db.fijaParametros({"lc_ctype=ISO8859_1", usuario, "password=" + password.valor()});
    db.connect();
    // The password stays only in the open connection.
    db.fijaParametros({"lc_ctype=ISO8859_1", usuario});
    // false: this path never gives a new password to a user that already exists.
    const ResultadoUsuario r = preparaUsuarioReplica(db, password, false);
    db.disconnect();
    return r;
}

void otorgaRolErp(fb::Database& db, const std::string& usuario) {
    // The name comes from the settings; it is quoted as an identifier.
    db.ejecutaDirecto(std::string("GRANT ") + kRolErp + " TO " + citaIdentificador(mayusculas(recorta(usuario))));
}

}  // namespace vx::esquema
