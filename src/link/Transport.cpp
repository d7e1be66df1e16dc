/*
 * Carries a line-based conversation over a SocketTcp that must outlive this object. Each command
 * goes as one CP1252 line ending in CR LF, optionally followed by a parameter block: a decimal
 * byte-count line, then the parameter lines joined, compressed and encoded to text. Receiving
 * mirrors this: leeString reads the command line, then leeParams and leeListaParams read its
 * block. Any failure to stay in step clears fConectado and, through cae, closes the socket; limits
 * broken by the peer are counted in excesos_.
 */
#include "link/Transport.h"

#include <cstring>

#include "core/Compresion.h"
#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"
#include "link/CodigosSocket.h"

namespace vx {

TTransport::TTransport(SocketTcp& socket) : socket_(socket) {}

TTransport::~TTransport() {
    RTablasClear(true);
    RTablasDynClear();
    fConectado = false;
}

void TTransport::Log(const std::string& texto) { registra(fThisLog, texto); }

void TTransport::excede(const std::string& que) {
    ++excesos_;
    Log("<> El otro extremo excedió un límite (" + que + "); se cierra la conexión.");
    // Cutting the link here stops any further exchange with a peer that broke a limit.
    cae();
}

std::string TTransport::textoPar(std::string_view texto) const {
    return textoImprimible(texto, limites.textoMensaje);
}

void TTransport::cae() {
    // Closing the socket also wakes reads blocked in other threads.
    fConectado = false;
    socket_.cierra();
}

// ---- sending -----------------------------------------------------------------

void TTransport::enviaStr(const std::string& palabra) {
    // While disconnected, nothing is sent and no error is raised.
    if (!fConectado) return;
    socket_.envia(utf8ACp1252(palabra) + "\r\n");
}

void TTransport::enviaBloqueParametros(std::string& salida, const std::vector<std::string>& parametros) {
    // The block is not terminated: the count line "12\r\n" announces exactly 12 bytes, which
    // leeParams reads by length.
    const std::string bloque = codificaTexto(comprime(uneLineas(parametros)));
    salida += std::to_string(bloque.size());
    salida += "\r\n";
    salida += bloque;  // printable ASCII
}

void TTransport::enviaStr(const std::string& palabra, std::vector<std::string>& parametros) {
    // When disconnected, parametros are left uncleared. Otherwise the line and its block go out in
    // a single envia call.
    if (!fConectado) return;
    std::string salida = utf8ACp1252(palabra) + "\r\n";
    enviaBloqueParametros(salida, parametros);
    parametros.clear();
    socket_.envia(salida);
}

void TTransport::enviaMsg(const std::string& texto, bool registrar) {
    std::vector<std::string> p{texto};
    enviaStr("MSG", p);
    if (registrar) Log(texto);
}

void TTransport::enviaError(const std::string& mensaje) {
    // The message is encoded once before going into the block, which is itself compressed and
    // encoded.
    std::vector<std::string> p{codificaTexto(mensaje)};
    enviaStr("ERROR", p);
}

void TTransport::enviaMax(std::int64_t sucursal, std::int64_t tabla, std::int64_t maximo, std::int64_t filas) {
    std::vector<std::string> p{std::to_string(sucursal), std::to_string(tabla), std::to_string(maximo)};
    // MAX sends the row count only when it is positive, while TRMAX always sends it.
    if (filas > 0) p.push_back(std::to_string(filas));
    enviaStr("MAX", p);
}

void TTransport::enviaMaxTrasp(std::int64_t sucursal, std::int64_t tabla, const std::string& folio,
                               std::int64_t maximo, std::int64_t filas) {
    std::vector<std::string> p{std::to_string(sucursal), std::to_string(tabla), folio, std::to_string(maximo),
                               std::to_string(filas)};
    enviaStr("TRMAX", p);
}

void TTransport::enviaSolicitud(const std::string& id, const std::string& tabla, const std::string& dato,
                                const std::string& tipo) {
    std::vector<std::string> p{id, tabla, dato};
    if (!tipo.empty()) p.push_back(tipo);
    enviaStr("ENVIA", p);
}

// ---- receiving -----------------------------------------------------------------

std::string TTransport::leeString(int localtimeOut) {
    if (!fConectado || socket_.cerrado()) return {};
    // A read with a short time turns exceptions off, so a silent peer just gives an empty line and
    // the link stays up.
    const bool corto = localtimeOut > 0;
    if (corto) socket_.lanzaErrores(false);
    std::string linea;
    try {
        linea = socket_.leeLinea(corto ? std::chrono::milliseconds(localtimeOut) : tiempos.recepcion);
    } catch (const std::exception&) {
        linea.clear();
        // A line that never came whole (peer gone, or silent past the
        // receive time) leaves the conversation out of step: the link is
        // down, so no caller takes the empty line for an answer.
        if (!corto) fConectado = false;
    }
    // Throwing is switched back on afterwards, whatever the setting was before.
    socket_.lanzaErrores(true);
    // kWsaMsgSize marks a line longer than kLineaMaxima.
    if (socket_.ultimoError() == kWsaMsgSize) {
        // The over-long line stays unread: nothing after it can be read in step.
        Log("<> El servidor envió una línea demasiado larga; se termina la conexión.");
        cae();
        return {};
    }
    return cp1252AUtf8(linea);
}

std::string TTransport::leeParams() {
    if (!fConectado || socket_.cerrado()) return {};
    // paso records the stage reached, for the log: 1 the count line, 2 the bytes, 3 the check, 4
    // the decoding.
    int paso = 1;
    long long largo = 0;
    std::size_t recibido = 0;
    std::string texto;
    try {
        const std::string linea = recorta(socket_.leeLinea(tiempos.recepcion));
        // A count of 0 reads an empty block and decodes it.
        if (!linea.empty() && !esEntero(linea, largo)) largo = 0;  // not a number counts as 0
        const bool excedido = largo > 0 && static_cast<unsigned long long>(largo) > limites.bloqueParametros;
        excesos_ += excedido ? 1 : 0;
        // A negative or over-limit count throws; the handler below drops the link, logs it and
        // returns an empty text.
        if (largo < 0 || excedido) throw std::length_error("longitud de parámetros fuera de rango");
        paso = 2;
        const std::string bloque = socket_.leeBytes(static_cast<std::size_t>(largo), tiempos.recepcion);
        recibido = bloque.size();
        paso = 3;
        // Encoded blocks are printable ASCII, so a CR means a line was read as block bytes.
        if (bloque.find('\r') != std::string::npos) {
            // The stream has lost step with the peer.
            cae();
            return cp1252AUtf8(bloque);
        }
        paso = 4;
        texto = descomprime(decodificaTexto(bloque), limites.textoParametros);
        return texto;
    } catch (const std::exception& e) {
        // A decompressed text over textoParametros also counts as an excess.
        if (dynamic_cast<const ErrorLimiteCompresion*>(&e)) ++excesos_;
        fConectado = false;
        Log("PrmE Lv=" + std::to_string(paso) + " X=" + std::to_string(largo) + " C=" + std::to_string(recibido) +
            ": " + e.what());
        return texto;
    }
}

namespace {

// The lines divideLineas would make of the text, without making them.
std::size_t cuentaLineas(std::string_view texto) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // A CR LF pair counts once. Example: "a\r\nb" counts the pair, then adds 1 for the
        // unterminated "b", giving 2; "" gives 0.
        if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        if (texto[i] == '\r' || texto[i] == '\n') ++n;
    }
    const bool ultima = !texto.empty() && texto.back() != '\r' && texto.back() != '\n';
    return n + (ultima ? 1 : 0);
}

}  // namespace

std::vector<std::string> TTransport::leeListaParams() {
    const std::string texto = leeParams();
    // Lines are counted before splitting, so an oversized block never builds its vector.
    if (const std::size_t n = cuentaLineas(texto); n > limites.lineasParametros) {
        excede("bloque de parámetros de " + std::to_string(n) + " líneas");
        return {};
    }
    return divideLineas(texto);
}

std::string TTransport::leeMsg() {
    const std::string linea = leeString();
    // Any other line marks the link down and returns the text "Error".
    if (linea != "MSG") {
        fConectado = false;
        return "Error";
    }
    const auto p = leeListaParams();
    return p.empty() ? std::string() : p.front();
}

std::int32_t TTransport::LeeInt() {
    try {
        const std::string b = socket_.leeBytes(4, tiempos.recepcion);
        if (b.size() != 4) return 0;
        const auto* u = reinterpret_cast<const unsigned char*>(b.data());
        // The value is little-endian: bytes 01 02 00 00 give 513. A short read or error gives 0,
        // which looks like a real 0.
        const std::uint32_t v = u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
        return static_cast<std::int32_t>(v);
    } catch (const std::exception&) {
        return 0;
    }
}

bool TTransport::checkError() {
    // The error code is logged but not cleared, so later calls report it again.
    if (socket_.ultimoError() == 0) return false;
    Log(socket_.descripcionError());
    return true;
}

}  // namespace vx
