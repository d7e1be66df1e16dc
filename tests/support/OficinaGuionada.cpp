/*
 * Plays a head office over TLS on a loopback port, serving one connection at a time on its own
 * thread. atiende accepts and secures each connection, conversa runs the handshake and then one
 * pass for every "LISTATB" the client sends, and each pass sends a word from palabrasEntrePasadas,
 * the table list, the catalogue answers and the request for the branch's tables. Every deviation
 * goes to fallas_ and every client "ERROR" to errores_, both under candado_, while the pass and
 * connection counters are atomics the test reads from its own thread.
 */
#include "support/OficinaGuionada.h"

#include "core/EncdDecd_Vexlor.h"
#include "link/Protocolo.h"
#include "support/CertificadoPrueba.h"

namespace vx::pruebas {
namespace {

using namespace std::chrono_literals;

// Every column is text of width 60, and the table is opened only after all its fields exist.
void defineTextos(TablaMemoria& t, const std::vector<const char*>& columnas) {
    for (const char* c : columnas) t.agregaCampo(c, tipo::kTexto, 60);
    t.abre();
}

// Values fill the fields by position, so fewer values leave the later fields unset.
void agregaFila(TablaMemoria& t, const std::vector<std::string>& valores) {
    t.agrega();
    for (std::size_t i = 0; i < valores.size(); ++i) t.campo(i).setString(valores[i]);
    t.graba();
}

}  // namespace

// Pass n sends entry n-1, so the fifteen entries cover passes 1 to 15; an empty answer list means
// nothing is awaited after the word.
const std::vector<PalabraServidor>& palabrasEntrePasadas() {
    static const std::vector<PalabraServidor> p = {
        {"lee-config", {}, {"si"}},
        {"updsis", {"clave cifrada"}, {"nosys"}},
        {"TRSP", {"5", "TR-000001"}, {"<FF>", "<FF>", "<FF>"}},
        {"DOCDET2", {"5", "PV-000001", ""}, {"<fin>"}},
        {"TINV_CTO", {"5"}, {"<FF>", "<FF>"}},
        {"TRMAX", {"1", "1001", "TR-1", "9", "1"}, {}},
        // Ids from the wire are whole numbers or nothing is done with them.
        {"TRSP", {"5 or 1=1", "TR-000001"}, {"<FF>", "<FF>", "<FF>"}},
        {"TRMAX", {"1", "1001", "7", "9;", "1"}, {}},
        {"REQMAX", {"1", "1017", "RQ-1", "9", "1"}, {}},
        {"PUNMAX", {"1", "1023", "0", "9", "1"}, {}},
        {"TARMAX", {"1", "1024", "0", "9", "1"}, {}},
        {"CUADRA_CxC", {"5"}, {}},
        {"syncIN", {"ayer", "hoy"}, {"response", "<FF>"}},
        {"syncPV", {"", ""}, {"response", "<FF>"}},
        {"syncCC", {"1", "x", "y"}, {"response", "<FF>"}},
    };
    return p;
}

// Reads two datasets, the word "folios", a parameter block and six datasets, dropping the rows;
// the connection flag is checked after each dataset, so a dropped link returns false.
bool leeConfiguracion(TTransport& t) {
    auto datos = [&t] {
        TablaMemoria d("CONFIG");
        t.recibeDataSet(d, true, false);
        return t.fConectado.load();
    };
    if (!datos() || !datos() || t.leeString() != "folios") return false;
    t.leeListaParams();
    for (int lista = 0; lista < 6; ++lista)
        if (!datos()) return false;
    return true;
}

OficinaGuionada::OficinaGuionada(std::string password) : password_(std::move(password)) {
    // Port "0" lets the system choose a free port, which puerto() reports; the thread starts only
    // after the listener is open.
    escucha_.escucha("127.0.0.1", "0");
    hilo_ = std::thread([this] { atiende(); });
}

OficinaGuionada::~OficinaGuionada() {
    // Closing the listener first makes the accept loop end, so join can return.
    escucha_.cierra();
    hilo_.join();
}

std::vector<std::string> OficinaGuionada::fallas() const {
    std::lock_guard l(candado_);
    return fallas_;
}

std::vector<std::string> OficinaGuionada::errores() const {
    std::lock_guard l(candado_);
    return errores_;
}

void OficinaGuionada::falla(const std::string& texto) {
    std::lock_guard l(candado_);
    // The prefix counts over all connections: the fourth pass of the second connection reads
    // "conexión 2, pasada 4: ...".
    fallas_.push_back("conexión " + std::to_string(conexiones_) + ", pasada " + std::to_string(pasadas_ + 1) +
                      ": " + texto);
}

void OficinaGuionada::atiende() {
    // The thread ends when accept comes back empty, on close or after 60 seconds without a client.
    while (auto s = escucha_.acepta(60s)) {
        ++conexiones_;
        s->usaTls(contextoServidorPrueba());
        // A connection whose TLS handshake fails within 30 seconds still counts in conexiones_ and
        // is noted.
        if (!s->abreTls(30s)) {
            falla("sin TLS: " + s->falloTls());
            s->cierra();
            continue;
        }
        TTransport t(*s);
        t.tiempos.recepcion = 10s;
        try {
            conversa(t);
        } catch (const std::exception& e) {
            falla(std::string("la conversación se rompió: ") + e.what());
        }
        s->cierra();
    }
}

void OficinaGuionada::conversa(TTransport& t) {
    if (!saludo(t)) return;
    while (true) {
        const std::string l = siguiente(t);
        if (l == "FIN" || l.empty()) return;  // the client ended the connection
        if (l != "LISTATB") {
            falla("palabra fuera de lugar: " + l);
            return;
        }
        // The pass number runs over all connections, so a client that reconnects picks up the
        // script where it stopped.
        pasada(t, pasadas_ + 1);
    }
}

// A fresh challenge each time; the client's proof must match one built from the password, and a
// match with an empty secret is noted apart from a plain mismatch.
bool OficinaGuionada::saludo(TTransport& t) {
    protocolo::Saludo s;
    if (t.leeString() != protocolo::kPalabraSaludo || !protocolo::leeSaludo(t.leeListaParams(), s)) {
        falla("saludo ilegible");
        return false;
    }
    s.reto = protocolo::nuevoReto();
    std::vector<std::string> reto{s.reto};
    t.enviaStr(protocolo::kPalabraReto, reto);
    if (!espera(t, protocolo::kPalabraPrueba, "prueba del saludo")) return false;
    const auto p = t.leeListaParams();
    const std::string prueba = p.empty() ? std::string() : p.front();
    if (!protocolo::mismaPrueba(prueba, protocolo::pruebaCliente(Secreto(password_), s))) {
        const bool vacia = protocolo::mismaPrueba(prueba, protocolo::pruebaCliente(Secreto(), s));
        falla(vacia ? "prueba del saludo con la contraseña vacía" : "prueba del saludo equivocada");
        t.enviaMsg(protocolo::kRechazoContrasena, false);
        return false;
    }
    t.enviaMsg(protocolo::pruebaServidor(Secreto(password_), s), false);
    // The status goes before "HELLO" is read, so the client's first poll finds it.
    std::vector<std::string> estatus{"N", "4.12.1.3", "ConfirmarTCP:S", "UsarAlm:N"};
    t.enviaStr("ESTATUS", estatus);
    if (!espera(t, "HELLO", "anuncio")) return false;
    // The branch is the first parameter of "HELLO"; an empty list throws out of at, and atiende
    // catches and notes it.
    sucursal_ = t.leeListaParams().at(0);
    if (!espera(t, "ESTATUS", "respuesta al estatus")) return false;
    const auto r = t.leeListaParams();
    // ConfirmarTCP is set only when the reply is exactly that one element.
    t.setConfirmarTCP(r == std::vector<std::string>{"ConfirmarTCP:S"});
    if (!t.ConfirmarTCP()) falla("el cliente no aceptó ConfirmarTCP");
    return true;
}

void OficinaGuionada::pasada(TTransport& t, int numero) {
    palabraEntrePasadas(t, numero);
    enviaLista(t);
    recibeCatalogo(t, numero);
    t.enviaStr("LISTATBCTE");
    const std::string l = siguiente(t);
    if (l == "RECIBE_DATOS") pideTablasDeLaSucursal(t);
    else if (l != "FIN") falla("respuesta a LISTATBCTE: " + l);
    // The counter goes up at the end of every pass, whatever the client answered.
    ++pasadas_;
}

void OficinaGuionada::palabraEntrePasadas(TTransport& t, int numero) {
    const auto& palabras = palabrasEntrePasadas();
    if (numero > static_cast<int>(palabras.size())) return;
    const PalabraServidor& p = palabras[static_cast<std::size_t>(numero - 1)];
    auto parametros = p.parametros;
    if (parametros.empty()) t.enviaStr(p.palabra);
    else t.enviaStr(p.palabra, parametros);
    for (const std::string& linea : p.respuesta) {
        if (!espera(t, linea, "respuesta a " + p.palabra)) return;
        // "no" is followed by a parameter block that is read and dropped; "si" is followed by the
        // configuration.
        if (linea == "no") t.leeListaParams();
        if (linea == "si" && !leeConfiguracion(t)) falla("configuración incompleta");
    }
}

void OficinaGuionada::enviaLista(TTransport& t) {
    TablaMemoria lista("LISTA");
    // Offers three families: articles (1), 1022 and the settings (2000).
    defineTextos(lista, {"ID", "NOMBRE", "COMPLETA", "MARCA", "PERMISO"});
    agregaFila(lista, {"1", "ARTICULOS", "0", "0", "S"});
    agregaFila(lista, {"1022", "USOS_ANTICIPOS_CC", "0", "0", "S"});
    agregaFila(lista, {"2000", "Configuración", "0", "0", "S"});
    t.enviaStr("LISTATB");
    t.enviaDataSet(lista, 0, 0);
}

// The client asks for the catalogue table only; its rows are empty, or carry
// a value that does not read in the chosen pass.
void OficinaGuionada::recibeCatalogo(TTransport& t, int numero) {
    // Consumes "ENVIA" and "MAX" lines until another word; MAX parameters are read and ignored,
    // 2000 and any family other than 1 get an empty dataset, and family 1 gets the unreadable row
    // only on pass kPasadaValorInvalido.
    std::string l = siguiente(t);
    for (; l == "ENVIA" || l == "MAX"; l = siguiente(t)) {
        const auto p = t.leeListaParams();
        if (l == "MAX") continue;
        if (!p.empty() && p[0] == "2000") {
            t.enviaStr("<FF>");  // no new settings for the branch
        } else if (p.empty() || p[0] != "1") {
            falla("pidió una familia que no aplica: " + (p.empty() ? std::string() : p[0]));
            t.enviaStr("<FF>");
        } else if (numero == kPasadaValorInvalido) {
            std::string texto = "3|0|VEXLOR_ORDEN|1|1|D_TIPO|1|60|NOMBRE|\x07" "siete\x02\x01U\x02\x01Pala\x02\x01";
            t.enviaData(texto, "FF", false);
        } else {
            t.enviaStr("<FF>");
        }
    }
    if (l != "LISTOENV") falla("se esperaba LISTOENV y llegó: " + l);
}

// For each table of the client's list: "ENVIA", its rows, "MAX"; then a
// family the client does not send; then "FIN".
void OficinaGuionada::pideTablasDeLaSucursal(TTransport& t) {
    TablaMemoria lista("LISTA");
    // Each row of the client's list gives id, name and its fourth column, which is echoed back in
    // "MAX"; family 1022 is appended with an empty value, so it gets no "MAX".
    t.recibeDataSet(lista, true, false);
    std::vector<std::vector<std::string>> pedidas;
    for (lista.primero(); lista.activa() && !lista.eof(); lista.siguiente())
        pedidas.push_back({lista.campo(0u).asString(), lista.campo(1u).asString(), lista.campo(3u).asString()});
    pedidas.push_back({"1022", "USOS_ANTICIPOS_CC", ""});
    for (const auto& tabla : pedidas) {
        std::vector<std::string> pide{tabla[0], tabla[1], "0"};
        t.enviaStr("ENVIA", pide);
        TablaMemoria filas(tabla[1]);
        if (tabla[0] == "2000") {
            // The branch's settings changed: its configuration answer.
            if (siguiente(t) != "si" || !leeConfiguracion(t)) falla("respuesta a ENVIA 2000");
        } else {
            t.recibeDataSet(filas, true, false);
        }
        // A stall shows as a dropped connection flag after the receive, and ends the requests
        // without "FIN".
        if (!t.fConectado) {
            falla("sin respuesta a ENVIA " + tabla[0]);
            return;
        }
        if (tabla[2].empty()) continue;
        std::vector<std::string> max{sucursal_, tabla[0], tabla[2]};
        t.enviaStr("MAX", max);
    }
    t.enviaStr("FIN");
}

std::string OficinaGuionada::siguiente(TTransport& t) {
    while (true) {
        const std::string l = t.leeString();
        // "PING" is skipped, a "MSG" block is dropped, and an "ERROR" text is decoded and kept
        // under the lock.
        if (l == "PING") continue;
        if (l == "MSG") {
            t.leeListaParams();
        } else if (l == "ERROR") {
            const auto p = t.leeListaParams();
            std::lock_guard g(candado_);
            errores_.push_back(p.empty() ? std::string() : decodificaTexto(p[0]));
        } else {
            return l;
        }
    }
}

bool OficinaGuionada::espera(TTransport& t, const std::string& palabra, const std::string& contexto) {
    const std::string l = siguiente(t);
    if (l == palabra) return true;
    falla(contexto + ": se esperaba " + palabra + " y llegó " + (l.empty() ? "nada" : l));
    // After a wrong word the transport is brought down.
    t.cae();
    return false;
}

}  // namespace vx::pruebas
