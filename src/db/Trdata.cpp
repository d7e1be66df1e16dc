/*
 * Sets up and opens the program's Firebird connections. Trdata wires the company database to a
 * read transaction (tag 1) and an update transaction (tag 2), and the configuration database to
 * one transaction used for both roles. Each of its statements is bound to one of those
 * transactions. ConectaBase and ConectaReplica disconnect, reset the dialect and parameters, then
 * connect. On failure they return false with a Spanish message; ConectaBase also records a
 * process-wide failure kind that separates server or network problems from rejections.
 */
#include "db/Trdata.h"

#include "core/Avisos.h"
#include "core/Texto.h"
#include "db/Proceso.h"

namespace vx {
namespace {

const std::vector<std::string> kParametrosActualizacion = {"write", "nowait", "rec_version", "read_committed"};

fb::OpcionesSentencia opciones(bool iniciaSola, bool confirmaSola) {
    fb::OpcionesSentencia o;
    o.iniciaTransaccion = iniciaSola;
    o.confirmaSola = confirmaSola;
    o.recortaTexto = true;
    return o;
}

// Drops spaces, tabs, CR and LF anywhere in the text, so a stored password " ab c\r\n" is sent as
// "abc".
std::string sinBlancos(const std::string& s) {
    std::string r;
    for (const char c : s)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') r.push_back(c);
    return r;
}

struct ErrorConexion {
    std::string texto;
    int tipo;
};

// I/O and login errors count as a rejection, while an unavailable server or a network or host
// failure counts as a server failure. Any other code is also a rejection, reported with its number
// and the library text.
ErrorConexion textoDeError(const fb::Error& e, const std::string& archivo) {
    switch (e.codigo()) {
    case fb::codigo::kErrorIO:
        return {"No fue posible encontrar la base de datos en el disco: \r\n" + archivo, kFallaRechazo};
    case fb::codigo::kNoDisponible:
        return {"Verifica que el servidor de Firebird esté activo.", kFallaServidor};
    case fb::codigo::kLogin:
        return {"El nombre de usuario o la contraseña no son válidos", kFallaRechazo};
    case fb::codigo::kHostDesconocido:
    case fb::codigo::kErrorRed:
        return {"Verifica que el servidor de Firebird esté disponible en la red.", kFallaServidor};
    default:
        return {"Error " + std::to_string(e.codigo()) + "\r" + e.what() + "\r\n" + archivo, kFallaRechazo};
    }
}

}  // namespace

std::vector<std::string> parametrosUsuarioReplica() {
    const UsuarioReplica u = usuarioReplica();
    return {"lc_ctype=ISO8859_1", "user_name=" + u.nombre, "password=" + sinBlancos(u.password.valor()),
            std::string("sql_role_name=") + kRolErp};
}

// The members are declared databases first, so both exist before each Transaction constructor
// registers itself with its database. Each Statement is bound to the transaction named here.
Trdata::Trdata()
    : TranView(fbDB, {}, 1),
      TranUPD(fbDB, kParametrosActualizacion, 2),
      fbConfigTrans(fbConfig, kParametrosActualizacion, 0),
      qConfig(fbConfigTrans, "qConfig", opciones(true, true)),
      Query(TranView, "Query", opciones(false, false)),
      QueryU(TranUPD, "QueryU", opciones(true, true)),
      qUpd(TranUPD, "qUpd", opciones(true, false)) {
    fbDB.transaccionLectura = &TranView;
    fbDB.transaccionActualizacion = &TranUPD;
    fbConfig.transaccionLectura = &fbConfigTrans;
    fbConfig.transaccionActualizacion = &fbConfigTrans;
}

bool Trdata::Conectar(fb::Database& db, const std::string& proceso, std::string& msg, bool, bool mismaDB,
                      bool usuario) {
    return ConectaBase(db, proceso, msg, false, mismaDB, usuario);
}

bool ConectaBase(fb::Database& db, const std::string& proceso, std::string& msg, bool dialogo, bool mismaDB,
                 bool usuario) {
    // The failure kind is reset before any work, so a stale failure from an earlier attempt is not
    // left behind while this one runs.
    fijaTipoFallaConexion(kSinFalla);
    db.disconnect();
    db.dialect = 3;
    if (mismaDB) db.fileName = rutaEmpresa();
    if (usuario) {
        db.fijaParametros(parametrosUsuarioReplica());
        db.tag = 1;
    } else {
        db.tag = 0;
    }
    if (db.transaccionLectura && db.transaccionActualizacion) {
        // Only a database with two distinct transactions gets a read-only reader. fbConfig uses
        // one transaction for both roles, so it keeps the write parameters set on the next line.
        if (db.transaccionLectura != db.transaccionActualizacion) db.transaccionLectura->parametros = {"read"};
        db.transaccionActualizacion->parametros = kParametrosActualizacion;
    }
    try {
        db.connect();
        fijaTipoFallaConexion(kSinFalla);
        return true;
    } catch (const fb::Error& e) {
        // An update transaction still active on the failed attachment is rolled back; errors from
        // that rollback are swallowed so the connection error is the one reported.
        if (db.transaccionActualizacion && db.transaccionActualizacion->active()) {
            try {
                db.transaccionActualizacion->rollback();
            } catch (const fb::Error&) {
            }
        }
        const ErrorConexion r = textoDeError(e, db.fileName);
        msg = r.texto;
        fijaTipoFallaConexion(r.tipo);
        if (dialogo) muestraAviso("Error", msg, IconoAviso::Error);
        return false;
    } catch (const std::exception& e) {
        fijaTipoFallaConexion(kFallaRechazo);
        msg = "(P: " + proceso + ") Ocurrió un error al conectar a la base de datos:\r" + e.what();
        muestraAviso("Aviso del sistema", msg, IconoAviso::Informacion, true);
        return false;
    }
}

bool ConectaReplica(fb::Database& db, std::string& msg, bool mismaDB, bool info) {
    db.disconnect();
    db.dialect = 3;
    // An empty file name also falls back to the company path. Unlike ConectaBase, this routine
    // leaves the tag, the transaction parameters and the process-wide failure kind untouched.
    if (mismaDB || db.fileName.empty()) db.fileName = rutaEmpresa();
    if (info) db.fijaParametros(parametrosUsuarioReplica());
    try {
        db.connect();
        return true;
    } catch (const fb::Error& e) {
        switch (e.codigo()) {
        case fb::codigo::kErrorIO:
            msg = "No fue posible encontrar la base de datos: \r\r" + db.fileName;
            break;
        case fb::codigo::kNoDisponible:
        case fb::codigo::kHostDesconocido:
        case fb::codigo::kErrorRed:
            msg = "No fue posible conectar al servidor de firebird";
            break;
        case fb::codigo::kLogin:
            msg = "El nombre de usuario o la contraseña no son válidos";
            break;
        default:
            msg = "Error " + std::to_string(e.codigo()) + "\r\n" + e.what();
            break;
        }
        return false;
    } catch (const std::exception& e) {
        msg = std::string("(M) Ocurrió un error al conectar a la base de datos:\r") + e.what();
        return false;
    }
}

}  // namespace vx
