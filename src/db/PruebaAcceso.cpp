/*
 * Checks a login by reconnecting the given database with the ERP's role, and turns failures into
 * Spanish message texts.
 */
#include "db/PruebaAcceso.h"

#include <algorithm>

#include "db/Proceso.h"
#include "db/fb/Error.h"

namespace vx {

std::string textoErrorAcceso(long codigo, const std::string& mensaje, const std::string& archivo) {
    // Known codes get a fixed text; any other shows the code and the engine's message.
    switch (codigo) {
    case 335544344: return "No fue posible encontrar la base de datos: \r\r" + archivo;
    case 335544375: return "Verifica que el servidor de Firebird esté activo.";
    case 335544472: return "El nombre de usuario o la contraseña no son válidos";
    case 335544706:
    case 335544721: return "Verifica que el servidor de Firebird esté disponible en la red.";
    default: return "Error " + std::to_string(codigo) + "\r" + mensaje;
    }
}

ResultadoAcceso pruebaAcceso(fb::Database& db, const std::string& archivo, const std::string& usuario,
                             const Secreto& password) {
    std::string nombre = usuario;
    // Whitespace is removed everywhere in the name, not only at its ends: 'juan perez' becomes
    // 'juanperez'.
    std::erase_if(nombre, [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; });
    // Any earlier connection is dropped so that the new file and parameters take effect.
    db.disconnect();
    db.fileName = archivo;
    db.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + nombre, "password=" + password.valor(),
                       std::string("sql_role_name=") + kRolErp});
    ResultadoAcceso r;
    try {
        db.connect();
        // aceptado follows connected() after connect, not merely the absence of an exception.
        r.aceptado = db.connected();
    } catch (const fb::Error& e) {
        r.titulo = "Error al conectar";
        r.texto = "(" + std::to_string(e.codigo()) + ") " + textoErrorAcceso(e.codigo(), e.what(), archivo);
    } catch (const std::exception& e) {
        r.titulo = "Aviso del sistema";
        r.texto = std::string("Ocurrió un error al conectar a la base de datos:\r") + e.what();
    }
    // The parameters held the password only for the attempt.
    db.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + nombre, std::string("sql_role_name=") + kRolErp});
    // When accepted, titulo and texto stay empty.
    return r;
}

}  // namespace vx
