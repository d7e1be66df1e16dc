/*
 * Converts raw texts into the program's display forms. TraduceError checks a database error text
 * for a validation error first, then a deadlock, then a user exception introduced by a line
 * starting "EX_", and hands it to the matching translator; any other text is returned unchanged.
 * The rest are independent helpers: version comparison through zero-padded part strings, SQL
 * identifier quoting, folio padding and increment, and a lookup of socket error texts.
 */
#include "db/Util.h"

#include <utility>

#include "core/Texto.h"

namespace vx {
namespace {

std::string traduceValidacion(std::string_view texto) {
    const auto forColumn = texto.find("FOR COLUMN");
    if (forColumn != std::string_view::npos) {
        // Skips "FOR COLUMN" and the following space (11 characters), keeps the text up to the
        // next comma, and drops any table prefix: "FOR COLUMN CLIENTES.NOMBRE, value …" yields
        // "NOMBRE". The search is case-sensitive on the original text.
        std::string campo(texto.substr(std::min(texto.size(), forColumn + 11)));
        campo = campo.substr(0, campo.find(','));
        if (const auto punto = campo.find('.'); punto != std::string::npos) campo = campo.substr(punto + 1);
        return " <> No fue posible encontrar un valor para el campo " + campo;
    }
    // TraduceError only calls this after finding "VALIDATION" in the upper-cased text, and the
    // text from that position onward is kept.
    const auto desde = mayusculas(texto).find("VALIDATION");
    return "  <> " + std::string(texto.substr(desde));
}

std::string traduceDeadlock(std::string_view texto) {
    std::string r = "  <> Hay otro proceso que impide actualizar esta información.";
    constexpr std::string_view kNumero = "transaction number is ";
    // Everything after "transaction number is " up to the end of the text is appended as the other
    // transaction's ID.
    if (const auto p = texto.find(kNumero); p != std::string_view::npos)
        r += "\r\n  <> El ID de la otra transacción es: " + std::string(texto.substr(p + kNumero.size()));
    return r;
}

// "trigger 'NAME'" or "procedure 'NAME'": from the word to the second quote after it.
std::string objetoCitado(std::string_view texto, std::string_view palabra) {
    // For "At trigger 'TR_A' line: 5" and "trigger" this returns "trigger 'TR_A'". Without a
    // second quote it returns everything from the word to the end, and without the word it returns
    // an empty string.
    const auto p = texto.find(palabra);
    if (p == std::string_view::npos) return {};
    const auto q1 = texto.find('\'', p + palabra.size());
    const auto q2 = q1 == std::string_view::npos ? q1 : texto.find('\'', q1 + 1);
    return std::string(texto.substr(p, q2 == std::string_view::npos ? std::string_view::npos : q2 - p + 1));
}

std::string traduceExcepcion(std::string_view texto, std::size_t inicio) {
    std::string resto(texto.substr(inicio + 4));  // after the line feed and "EX_"
    std::string etiqueta;
    std::string resultado = resto;
    // The exception name runs to the first CR, with dots removed and put in brackets. The
    // following CR or CR LF is skipped. Example: "\nEX_STOCK.\r\nNo hay\r\nAt trigger 'TR_A'…"
    // gives "  <> No hay\r\n[STOCK] trigger 'TR_A'". When no CR follows the name, the whole text
    // after "EX_" is returned as is.
    if (const auto cr = resto.find('\r'); cr != std::string::npos) {
        std::string nombre = resto.substr(0, cr);
        std::erase(nombre, '.');
        etiqueta = "[" + nombre + "] ";
        resto = resto.substr(cr + (cr + 1 < resto.size() && resto[cr + 1] == '\n' ? 2 : 1));
        resultado = resto;
        if (const auto cr2 = resto.find('\r'); cr2 != std::string::npos) {
            resultado = "  <> " + resto.substr(0, cr2);
            // Only the first of the two words that occurs in the message is used, and "trigger" is
            // checked first.
            for (std::string_view palabra : {"trigger", "procedure"}) {
                if (resto.find(palabra) == std::string::npos) continue;
                resultado += "\r\n" + etiqueta + objetoCitado(resto, palabra);
                break;
            }
        }
    }
    return resultado;
}

}  // namespace

std::string TraduceError(std::string_view texto) {
    const std::string mayus = mayusculas(texto);
    if (mayus.find("VALIDATION") != std::string::npos) return traduceValidacion(texto);
    if (mayus.find("DEADLOCK") != std::string::npos) return traduceDeadlock(texto);
    if (const auto p = texto.find("\nEX_"); p != std::string_view::npos) return traduceExcepcion(texto, p);
    return std::string(texto);
}

namespace {

bool esMayuscula(char c) { return c >= 'A' && c <= 'Z'; }
bool esLetra(char c) { return esMayuscula(c) || (c >= 'a' && c <= 'z'); }

}  // namespace

namespace {

// Each dotted part is left-padded to four characters, and longer parts are kept whole: "1.2.30"
// gives "000100020030". With `partes` 2 it gives "00010002", because the third part is read and
// then discarded when the counter reaches the limit.
std::string versionComparable(std::string_view v, int partes) {
    std::string r;
    int n = 0;
    std::size_t inicio = 0;
    while (true) {
        const auto punto = v.find('.', inicio);
        std::string parte(v.substr(inicio, punto == std::string_view::npos ? std::string_view::npos : punto - inicio));
        if (partes > 0 && n++ >= partes) break;
        if (parte.size() < 4) parte.insert(0, 4 - parte.size(), '0');
        r += parte;
        if (punto == std::string_view::npos) break;
        inicio = punto + 1;
    }
    return r;
}

}  // namespace

std::string citaIdentificador(std::string_view nombre) {
    std::string r = "\"";
    for (const char c : nombre) {
        // Inner double quotes are doubled: a"b becomes "a""b", including the outer quotes.
        if (c == '"') r.push_back('"');
        r.push_back(c);
    }
    r.push_back('"');
    return r;
}

int ComparaVersion(std::string_view a, std::string_view b, int partes) {
    // The padded strings are compared as plain text, so "1.2" (00010002) is less than "1.2.0"
    // (000100020000) because it is shorter.
    const int c = versionComparable(a, partes).compare(versionComparable(b, partes));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string FolioVisible(std::string_view folio) {
    const std::string f = recorta(folio);
    std::size_t i = 0;
    while (i < f.size() && esLetra(f[i])) ++i;
    std::size_t j = i;
    while (j + 1 < f.size() && f[j] == '0') ++j;
    return recorta(f.substr(0, i) + f.substr(j));
}

std::string FolioRelleno(std::string_view folio, std::size_t ancho) {
    const std::string f = recorta(folio);
    // Only upper-case letters count as the series here. Zeros are inserted between the series and
    // the rest: "A123" at width 9 gives "A00000123". Text already at or over the width is returned
    // without padding or cutting.
    std::size_t i = 0;
    while (i < f.size() && esMayuscula(f[i])) ++i;
    const std::string serie = f.substr(0, i), resto = f.substr(i);
    if (serie.size() + resto.size() >= ancho) return serie + resto;
    return serie + std::string(ancho - serie.size() - resto.size(), '0') + resto;
}

std::string SiguienteFolio(std::string_view folio, std::size_t ancho) {
    const std::string f = recorta(folio);
    std::size_t i = 0;
    while (i < f.size() && esMayuscula(f[i])) ++i;
    // The number after the capitals is read and incremented, then re-padded: "A00000123" gives
    // "A00000124".
    const long long numero = numeroInicial(f.substr(i));
    return FolioRelleno(f.substr(0, i) + std::to_string(numero + 1), ancho);
}

std::string TextoErrorSocket(int codigo) {
    static const std::pair<int, const char*> kTextos[] = {
        {10004, "Interrupted system call"},
        {10009, "Bad file number"},
        {10013, "Permiso negado, verifica que no esté bloqueado en el Firewall y que el puerto no esté en uso por otro proceso."},
        {10014, "La dirección no es correcta"},
        {10022, "El argumento no es válido"},
        {10024, "Hay demasiados archivos abiertos"},
        {10035, "Operation would block"},
        {10036, "La operación está en progreso"},
        {10037, "La operación ya está en progreso"},
        {10038, "Socket operation on nonsocket"},
        {10039, "Se necesita una dirección para conectarse"},
        {10040, "El mensaje es muy largo"},
        {10041, "Protocol wrong type for Socket"},
        {10042, "Protocol not available"},
        {10043, "Protocol not supported"},
        {10044, "Socket not supported"},
        {10045, "Operation not supported on Socket"},
        {10046, "Protocol family not supported"},
        {10047, "Address family not supported"},
        {10048, "El puerto ya está en uso"},
        {10049, "No se puede asignar la dirección especificada"},
        {10050, "La red está caida"},
        {10051, "No es posible conectarse a la red"},
        {10052, "Se perdió la conexión con la red"},
        {10053, "Se perdió la conexión de la red"},
        {10054, "Se perdió la conexión con Vexlor"},
        {10055, "No hay espacio en el buffer"},
        {10056, "Ya está conectado"},
        {10057, "No está conectado"},
        {10058, "Can't send after Socket shutdown"},
        {10059, "Too many can't splice"},
        {10060, "La conexión tardó demasiado tiempo, verifica que esté abierto el puerto en el firewall y en el servidor."},
        {10061, "No fue posible conectarse a Vexlor, verifica que el servidor esté activo, su conexión a internet y que los datos de conexión sean correctos."},
        {10062, "Too many levels of symbolic links"},
        {10063, "File name is too long"},
        {10064, "No es posible conectarse al destino"},
        {10065, "No hay ruta al destino"},
        {10066, "Directory is not empty"},
        {10067, "Too many processes"},
        {10068, "Too many users"},
        {10069, "Disk quota exceeded"},
        {10070, "Stale NFS file handle"},
        {10071, "Too many levels of remote in path"},
        {10091, "Network subsystem is unusable"},
        {10092, "Winsock DLL cannot support this application"},
        {10093, "Winsock not initialized"},
        {10101, "Disconnect"},
        {10300, "Falló la conexión segura (TLS) con Vexlor"},
        {11001, "No se encontró la dirección especificada, verifica el nombre"},
        {11002, "Non authoritative - host not found"},
        {11003, "Non recoverable error"},
        {11004, "La dirección del servidor no parece ser correcta, verifica la configuración"},
    };
    // Code 0 means no error and yields an empty string. Other codes are found by a linear search
    // of the table, and an unlisted code yields "Winsock error (n)".
    if (codigo == 0) return {};
    for (const auto& [c, t] : kTextos)
        if (c == codigo) return t;
    return "Winsock error (" + std::to_string(codigo) + ")";
}

}  // namespace vx
