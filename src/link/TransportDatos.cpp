// Datasets: statements and in-memory tables to dataset blocks and back, and
// the slow-statement runner that keeps the link alive.
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/ArchivoDepuracion.h"
#include "core/Compresion.h"
#include "core/FechaHora.h"
#include "core/Texto.h"
#include "db/ReporteSentencia.h"
#include "db/fb/Sentencia.h"
#include "link/CodificadorDatos.h"
#include "link/Transport.h"

namespace vx {
namespace {

using Cronometro = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How a statement column travels: its type code and how its value is written.
enum class Forma { Texto, Numero, Doble, Dia, Booleano, Blob };

// indice is the statement column read, codigo the type code written into the dataset header,
// tamano the declared length, and forma picks how escribeValor writes each value of that column.
struct ColumnaEnvio {
    unsigned indice;
    int codigo;
    int tamano;
    Forma forma;
};

// Scaled SMALLINT or INTEGER columns announce the float code but still go as the statement's own
// text; for example a kLong with a nonzero escala yields {indice, kFlotante, longitud, Numero}.
// kDouble and kDFloat announce the text code yet are written through textoNumero, and any type not
// listed travels as text.
ColumnaEnvio columnaEnvio(const fb::Columna& c, unsigned indice) {
    using namespace fb::sql;
    const int tamano = static_cast<int>(c.longitud);
    switch (c.tipo) {
    case kShort: return {indice, c.escala ? tipo::kFlotante : tipo::kSmallint, tamano, Forma::Numero};
    case kLong: return {indice, c.escala ? tipo::kFlotante : tipo::kEntero, tamano, Forma::Numero};
    case kInt64: return {indice, tipo::kMoneda, tamano, Forma::Numero};
    case kFloat: return {indice, tipo::kFlotante, tamano, Forma::Doble};
    case kBoolean: return {indice, tipo::kBooleano, tamano, Forma::Booleano};
    case kDate: return {indice, tipo::kFecha, tamano, Forma::Dia};
    case kTime: return {indice, tipo::kHora, tamano, Forma::Dia};
    case kTimestamp: return {indice, tipo::kFechaHora, tamano, Forma::Dia};
    case kBlob: return {indice, tipo::kBlob, tamano, Forma::Blob};
    case kDouble:
    case kDFloat: return {indice, tipo::kTexto, tamano, Forma::Doble};
    default: return {indice, tipo::kTexto, tamano, Forma::Texto};
    }
}

// A null value writes only the writer's null mark, whatever the column's form.
void escribeValor(EscritorDatos& w, fb::Statement& q, const ColumnaEnvio& c) {
    const fb::Campo f = q.field(c.indice);
    if (f.isNull()) return w.nulo();
    switch (c.forma) {
    case Forma::Texto:
        if (f.columna().esTexto()) {
            std::string b = f.asBytes();
            // Trailing blanks are cut for every text column when the statement asks for it, and
            // always for kText columns: "ABC  " becomes "ABC", and an all-blank value becomes
            // empty because find_last_not_of gives npos and npos + 1 is zero.
            if (q.opciones.recortaTexto || f.columna().tipo == fb::sql::kText)
                b.erase(b.find_last_not_of(' ') + 1);
            return w.valorLatin1(b);
        }
        // Columns that reach Forma::Texto without being text columns, the default case of
        // columnaEnvio, are written as their UTF-8 string.
        return w.valorUtf8(f.asString());
    case Forma::Numero: return w.valorAscii(f.asString());
    case Forma::Doble: return w.valorAscii(textoNumero(f.asDouble()));
    // Dates, times and timestamps travel as the number that asDiaNumero returns, not as formatted
    // text.
    case Forma::Dia: return w.valorAscii(textoNumero(f.asDiaNumero()));
    case Forma::Booleano: return w.valorAscii(f.asBool() ? "1" : "0");
    case Forma::Blob: return w.valorBlob(f.asBytes());
    }
}

// Only exactly one takes the singular; zero uses the plural.
std::string palabraRegistros(std::size_t n) { return n == 1 ? " registro: " : " registros: "; }

// The rows of a statement collapsed by grouped mode: consecutive changes that
// agree in every later column go out once, with the last queue id.
class Agrupador {
public:
    // True while a group is waiting to be written by vuelca.
    bool pendiente() const { return hay_; }
    // Returns true when the row joined the pending one.
    bool une(const std::string& id, const std::string& cola, const std::string& clave) {
        // A row joins only when a group is pending and its key text is identical; the later row's
        // id and value text replace the earlier ones, so the group goes out with the last sync id
        // and the last row's values.
        if (hay_ && clave == clave_) {
            id_ = id;
            cola_ = cola;
            return true;
        }
        return false;
    }
    // Starts a new pending group; callers flush the previous one with vuelca first, or it is
    // overwritten.
    void toma(std::string id, std::string cola, std::string clave) {
        id_ = std::move(id);
        cola_ = std::move(cola);
        clave_ = std::move(clave);
        hay_ = true;
    }
    // Writes the id as plain ASCII followed by the already encoded row text, then clears the
    // pending mark, so a second call adds nothing.
    void vuelca(EscritorDatos& w) {
        if (!hay_) return;
        w.valorAscii(id_);
        w.agregaCodificado(cola_);
        hay_ = false;
    }

private:
    bool hay_ = false;
    std::string id_, cola_, clave_;
};

}  // namespace

// ---- sending -----------------------------------------------------------------

void TTransport::enviaData(std::string& datos, const std::string& strCC, bool confirmar) {
    // While the link is down nothing is sent and datos is left as it was.
    if (!fConectado) return;
    const std::string comprimido = comprimeBytes(datos);
    // A block is a line with the compressed length, the compressed bytes, then the trailer word
    // and CRLF: 1500 compressed bytes with "CC" go as "1500\r\n", the bytes, "CC\r\n".
    std::string salida = std::to_string(comprimido.size()) + "\r\n";
    salida += comprimido;
    salida += strCC + "\r\n";
    socket_.envia(salida);
    datos.clear();
    // The receiver confirms "CC" blocks only: the last block of a transfer,
    // "FF" or "ZZ", is never confirmed.
    if (confirmar && strCC == "CC") {
        // The peer answers with the compressed length it received, which recibeDataSet writes as
        // four little-endian bytes; any other value throws and leaves the stream to the caller.
        const std::int32_t recibido = LeeInt();
        if (recibido != static_cast<std::int32_t>(comprimido.size()))
            throw std::runtime_error("TCP error de confirmación: " + std::to_string(comprimido.size()) + " - " +
                                     std::to_string(recibido));
    }
}

// paso is the step enviaQuery had reached, so the log shows where the send stopped.
void TTransport::envioDatosFallido(int paso, const std::exception& e, fb::Statement* q) {
    Log(" Error al enviar: (" + std::to_string(paso) + ") " + e.what());
    if (q) DebugQuery(*q, std::string("Transport error: ") + e.what());
}

std::size_t TTransport::enviaQuery(fb::Statement* q, int colInicio, int limite, bool esCatalogo,
                                   const std::function<void(fb::Statement&)>& alEnviar) {
    int paso = 2;
    // Reset first so a "ZZ" from an earlier send is not reported for this one.
    envioIncompleto_ = false;
    try {
        // An unopened statement is run through OpenQuery with the time limit, which sends PING
        // lines while it runs.
        if (q && q->tieneTexto() && !q->open()) OpenQuery(*q, true);
        // No statement, no text, an empty result, or a statement still closed because the link
        // fell during OpenQuery all send the lone "<FF>" line that recibeDataSet takes as "no
        // dataset".
        if (!q || !q->tieneTexto() || (q->open() && q->eof()) || !q->open()) {
            enviaStr("<FF>");
            checkError();
            return 0;
        }
        paso = 3;
        const auto inicio = Cronometro::now();
        auto ultimoAviso = inicio;
        bool avisado = false;
        EscritorDatos w;
        std::vector<ColumnaEnvio> columnas;
        paso = 4;
        // A negative colInicio counts as zero; each sent column is also announced in the header
        // with its code, size and name.
        for (unsigned i = static_cast<unsigned>(std::max(colInicio, 0)); i < q->fieldCount(); ++i) {
            columnas.push_back(columnaEnvio(q->column(i), i));
            w.columna(columnas.back().codigo, columnas.back().tamano, q->column(i).nombre);
        }
        paso = 7;
        w.finEncabezado();

        // Filtering by origin needs ORB_ORIGEN at an index above zero and a branch set above zero
        // (sucursal_ starts at -1).
        const int iOrigen = q->fieldIndex("ORB_ORIGEN");
        const bool filtraOrigen = iOrigen > 0 && sucursal_ > 0;
        const int iSync = q->fieldIndex("ORB_SYNC_ID");
        // Grouped mode also needs ORB_SYNC_ID to be the first sent column and the first row's id
        // to be at least 1; this is decided once, before the loop.
        const bool agrupado = filtraOrigen && iSync >= 0 && iSync == colInicio && q->field(iSync).asInt64() >= 1;
        Agrupador grupo;
        std::size_t escritas = 0;
        bool ultimoEnviado = false;

        paso = 10;
        while (!q->eof() && fConectado) {
            paso = 11;
            bool omitir = false;
            // With sucursal_ 5, rows whose origin is 5 or -5 are left out; a null origin is always
            // sent.
            if (filtraOrigen && !q->field(iOrigen).isNull()) {
                const std::int64_t origen = q->field(iOrigen).asInt64();
                omitir = origen == sucursal_ || origen == -sucursal_;
            }
            if (!omitir) {
                paso = 12;
                if (alEnviar) alEnviar(*q);
                if (agrupado) {
                    EscritorDatos cola, clave;
                    // k starts at 1 to leave out the sync id, which is columnas[0]; blobs go into
                    // the row text but not the key, so rows that differ only in a blob are merged
                    // and the later blob travels.
                    for (std::size_t k = 1; k < columnas.size(); ++k) {
                        escribeValor(cola, *q, columnas[k]);
                        if (columnas[k].forma != Forma::Blob) escribeValor(clave, *q, columnas[k]);
                    }
                    // A row that does not join closes the pending group, which is counted, written
                    // and replaced. Keys A, A, B: the first A is taken, the second joins it, B
                    // writes the A group (count 1) and is taken; the final flush writes B (count
                    // 2).
                    if (!grupo.une(q->field(iSync).asString(), cola.texto, clave.texto)) {
                        if (grupo.pendiente()) ++escritas;
                        grupo.vuelca(w);
                        grupo.toma(q->field(iSync).asString(), std::move(cola.texto), std::move(clave.texto));
                    }
                } else {
                    for (const auto& c : columnas) escribeValor(w, *q, c);
                    ++escritas;
                }
            }
            paso = 13;
            // Advancing before the checks below lets eof() tell, at the row limit, whether rows
            // remain.
            q->next();
            const auto ahora = Cronometro::now();
            if (ahora - ultimoAviso >= tiempos.progreso) {
                ultimoAviso = ahora;
                avisado = true;
                Log("   leidos " + std::to_string(escritas) + palabraRegistros(escritas) +
                    textoTranscurrido(std::chrono::duration_cast<milliseconds>(ahora - inicio)));
            }
            // Text past kUmbralBloque leaves as a "CC" block, confirmed only when confirmar_ is
            // set.
            if (w.texto.size() > kUmbralBloque) {
                paso = 14;
                enviaData(w.texto, "CC", confirmar_);
            }
            // The limit counts written rows, which in grouped mode are closed groups only.
            // Catalogs end here with "ZZ" when rows remain, otherwise "FF"; other statements fall
            // through to the final "FF", so they never send "ZZ" and envioIncompleto_ stays false.
            if (limite > 0 && static_cast<int>(escritas) >= limite) {
                paso = 16;
                if (esCatalogo) {
                    grupo.vuelca(w);
                    envioIncompleto_ = !q->eof();
                    enviaData(w.texto, envioIncompleto_ ? "ZZ" : "FF", confirmar_);
                    ultimoEnviado = true;
                }
                break;
            }
        }
        paso = 17;
        // The last pending group is counted and written; after a catalog stop it has already been
        // cleared.
        if (grupo.pendiente()) ++escritas;
        grupo.vuelca(w);
        // The closing "FF" block is skipped when the catalog branch already sent the last block or
        // the link is down.
        if (fConectado && !ultimoEnviado) enviaData(w.texto, "FF", confirmar_);
        paso = 18;
        if (avisado)
            Log("  * total " + std::to_string(escritas) + palabraRegistros(escritas) +
                textoTranscurrido(std::chrono::duration_cast<milliseconds>(Cronometro::now() - inicio)));
        paso = 19;
        // The result is the statement's fetched() count, not escritas.
        return q->fetched();
    } catch (const std::exception& e) {
        // The failure is logged, with a statement report when there is one, and rethrown
        // unchanged.
        envioDatosFallido(paso, e, q);
        throw;
    }
}

// Returns true only when every row went out and the table is at its end; a row limit reached with
// rows left, or a link that fell, gives false. An inactive table sends just its header.
bool TTransport::enviaDataSet(TablaMemoria& tabla, int colInicio, int limite) {
    EscritorDatos w;
    const std::size_t desde = static_cast<std::size_t>(std::max(colInicio, 0));
    escribeEncabezado(w, tabla, desde);
    std::size_t filas = 0;
    bool completa = true;
    if (tabla.activa()) {
        for (tabla.primero(); !tabla.eof() && fConectado; tabla.siguiente()) {
            if (limite > 0 && static_cast<int>(filas) >= limite) {
                completa = false;
                break;
            }
            escribeFila(w, tabla, desde);
            ++filas;
            // Large tables go in several blocks; a confirmation is read for
            // each when the peer confirms blocks.
            if (w.texto.size() > kUmbralBloque) enviaData(w.texto, "CC", confirmar_);
        }
    }
    if (!fConectado) return false;
    // The last block never waits for a confirmation, matching the receiver, which confirms only
    // "CC" blocks.
    enviaData(w.texto, "FF", false);
    checkError();
    return completa && tabla.eof();
}

// ---- receiving -----------------------------------------------------------------

std::string TTransport::leeLineaDatos() {
    // A socket error becomes ErrorDatos step 2; the line arrives in Windows-1252 and is returned
    // as UTF-8.
    std::string linea = socket_.leeLinea(tiempos.recepcion);
    if (socket_.ultimoError() != 0) throw ErrorDatos(2, "Sin respuesta: " + socket_.descripcionError());
    return cp1252AUtf8(linea);
}

// Reads one block: its length line, the compressed bytes; returns the text.
std::string TTransport::leeBloque(std::size_t& largo) {
    const std::string linea = recorta(leeLineaDatos());
    long long n = 0;
    // The length must be an integer from 1 to limites.bloqueDatos, so "0", "-5" or a length over
    // the bound fail, quoting at most 30 characters of the line.
    if (!esEntero(linea, n) || n <= 0 || static_cast<unsigned long long>(n) > limites.bloqueDatos)
        throw ErrorDatos(2, "Longitud de bloque inválida: " + linea.substr(0, 30));
    largo = static_cast<std::size_t>(n);
    const std::string comprimido = socket_.leeBytes(largo, tiempos.recepcion);
    if (comprimido.size() != largo) throw ErrorDatos(2, "Bloque incompleto");
    return inflaBloque(comprimido);
}

// Text over limites.textoDatos counts as an excess and takes the link down before ErrorDatos step
// 3; other decompression errors give step 3 without it.
std::string TTransport::inflaBloque(const std::string& comprimido) {
    try {
        return descomprimeBytes(comprimido, limites.textoDatos);
    } catch (const ErrorLimiteCompresion& e) {
        excede("bloque de datos de más de " + std::to_string(limites.textoDatos) + " bytes");
        throw ErrorDatos(3, e.what());
    } catch (const ErrorCompresion& e) {
        throw ErrorDatos(3, e.what());
    }
}

void TTransport::recibeDataSet(TablaMemoria& tabla, bool clearFields, bool addID) {
    // When the link is already down the table is not even closed.
    if (!fConectado) return;
    int paso = 1;
    try {
        // Closing first means any failure below leaves the table closed.
        tabla.cierra();
        std::string linea = leeLineaDatos();
        // With the previos() bounds pingsSeguidos is 0, so the first PING already fails; with the
        // default 1000 the 1001st does.
        for (int n = 1; linea == "PING"; ++n) {
            if (n > limites.pingsSeguidos) {
                excede(std::to_string(n) + " PING seguidos");
                throw ErrorDatos(1, "Demasiados PING seguidos");
            }
            Log("  La base de datos remota está lenta (" + std::to_string(n) + ")");
            linea = leeLineaDatos();
        }
        // "<FF>" alone means no dataset: the table stays closed and pendiente_ keeps its value.
        if (linea == "<FF>") return;
        paso = 2;
        // The first block is read here rather than through leeBloque because its length line has
        // already been consumed.
        long long n = 0;
        if (!esEntero(recorta(linea), n) || n <= 0 || static_cast<unsigned long long>(n) > limites.bloqueDatos)
            throw ErrorDatos(2, "Longitud de bloque inválida: " + linea.substr(0, 30));
        std::size_t largo = static_cast<std::size_t>(n);
        const std::string comprimido = socket_.leeBytes(largo, tiempos.recepcion);
        if (comprimido.size() != largo) throw ErrorDatos(2, "Bloque incompleto");
        paso = 3;
        std::string bloque = inflaBloque(comprimido);
        std::size_t total = bloque.size();
        paso = 4;
        std::string trailer = leeLineaDatos();
        paso = 5;
        if (clearFields) tabla.borraDefiniciones();
        // Fields are defined from the header only when the table has none, after the optional
        // clearing; otherwise the header is read against the existing fields.
        const bool define = tabla.numCampos() == 0;
        paso = 10;
        LectorDatos lector(bloque, tabla);
        const std::size_t recibidas = lector.encabezado(define);
        if (define && addID && tabla.numCampos() > 0) {
            paso = 15;
            tabla.agregaCampo("ID", tipo::kEntero);
        }
        paso = 20;
        // A header with no fields, or a link that fell, leaves the table closed with no error.
        if (tabla.numCampos() == 0 || !fConectado) return;
        tabla.abre();
        pendiente_ = trailer == "ZZ";
        std::size_t columna = 0;
        std::string errorValor;  // the first value that did not read; the rest is read past
        while (fConectado) {
            if (trailer != "FF" && trailer != "ZZ" && trailer != "CC")
                throw ErrorDatos(4, "Fin de bloque desconocido: " + trailer.substr(0, 30));
            // The confirmation is the compressed length in four little-endian bytes: 1500 (0x5DC)
            // goes as DC 05 00 00; it is sent only for "CC" blocks, as enviaData expects.
            if (confirmar_ && trailer == "CC") {
                const std::int32_t l = static_cast<std::int32_t>(largo);
                char b[4] = {static_cast<char>(l & 0xFF), static_cast<char>((l >> 8) & 0xFF),
                             static_cast<char>((l >> 16) & 0xFF), static_cast<char>((l >> 24) & 0xFF)};
                socket_.envia(std::string_view(b, 4));
            }
            paso = 30;
            // After the first bad value the remaining blocks are still read, confirmed and
            // size-checked, so the stream stays in step, but their values are not parsed.
            if (errorValor.empty()) {
                try {
                    lector.valores(recibidas, columna);
                } catch (const ErrorDatos& e) {
                    if (e.paso() != kPasoValor) throw;
                    errorValor = e.what();
                }
            }
            paso = 50;
            // Each block must end on a row boundary; the check is skipped once a value has failed,
            // since parsing stopped mid-row.
            if (errorValor.empty() && columna != 0) throw ErrorDatos(50, "El bloque termina a mitad de un registro");
            if (trailer != "CC") break;
            paso = 55;
            bloque = leeBloque(largo);
            total += bloque.size();
            // total counts the decoded text of all blocks, the first included.
            if (total > limites.totalDatos) {
                excede("conjunto de datos de más de " + std::to_string(limites.totalDatos) + " bytes");
                throw ErrorDatos(55, "Conjunto de datos demasiado grande");
            }
            paso = 60;
            trailer = leeLineaDatos();
            pendiente_ = trailer == "ZZ";
            lector.siguienteBloque(bloque);
        }
        paso = 70;
        // Every block has been read, so only this table fails: it is logged, closed and tagged -1
        // while the link stays up.
        if (!errorValor.empty()) {
            registraFalloRecepcion(kPasoValor, tabla, errorValor);
            throw ErrorValorDatos("Valor inválido en [" + tabla.nombre() + "]: " + errorValor);
        }
    } catch (const ErrorValorDatos&) {
        throw;
    } catch (const std::exception& e) {
        // The step reported is the greater of the local step and the ErrorDatos step: a failed
        // trailer read at paso 4 throwing step 2 reports 4, a failure in leeBloque at paso 55
        // reports 55.
        const int pasoError = [&] {
            if (const auto* d = dynamic_cast<const ErrorDatos*>(&e)) return std::max(paso, d->paso());
            return paso;
        }();
        registraFalloRecepcion(pasoError, tabla, e.what());
        // The stream is out of step with the peer: nothing more can be read.
        cae();
        throw OrbTransportException("Error de datos [" + tabla.nombre() + "] LV: " + std::to_string(pasoError));
    }
}

// The failed table's log lines; the table is left closed.
void TTransport::registraFalloRecepcion(int paso, TablaMemoria& tabla, const std::string& error) {
    Log("Error al recibir los datos: (" + std::to_string(paso) + ")");
    if (tabla.activa())
        Log("[" + tabla.nombre() + "] Total registros: " + std::to_string(tabla.numFilas()) +
            " campos: " + std::to_string(tabla.numCampos()));
    else
        Log("[" + tabla.nombre() + "] Dataset vacio");
    Log(error);
    // A tag of -1 marks the table whose reception failed.
    tabla.tag = -1;
    tabla.cierra();
}

// ---- slow statements -----------------------------------------------------------

void TTransport::OpenQuery(fb::Statement& q, bool conTimeOut, const std::string&) {
    std::mutex candado;
    std::condition_variable aviso;
    bool terminado = false;
    std::exception_ptr error;
    // The statement runs on a helper thread while this thread waits, pings and enforces the time
    // limit.
    std::thread ayudante([&] {
        try {
            q.exec();
        } catch (...) {
            // The statement's exception is kept and rethrown on the calling thread once the helper
            // has been joined.
            error = std::current_exception();
        }
        // terminado is set under the mutex so the waiting thread cannot check it between the
        // change and the notification.
        std::lock_guard l(candado);
        terminado = true;
        aviso.notify_all();
    });
    // If Log or enviaStr throws, this joins the helper on the way out; destroying a joinable
    // std::thread would call std::terminate.
    struct Union {
        std::thread& t;
        ~Union() {
            if (t.joinable()) t.join();
        }
    } union_{ayudante};

    const auto inicio = Cronometro::now();
    auto ultimoPing = inicio;
    // The wait grows 15, 50, 85, 120, 270, 420 and so on to 1020 ms, then stays there, so quick
    // statements are noticed quickly and slow ones are checked about once a second.
    milliseconds tramo(15);
    std::unique_lock l(candado);
    while (!terminado && fConectado) {
        // A wake-up without terminado set, spurious or timed out, simply runs the checks below.
        aviso.wait_for(l, tramo);
        if (terminado) break;
        tramo += tramo < milliseconds(100) ? milliseconds(35) : tramo < milliseconds(1000) ? milliseconds(150)
                                                                                            : milliseconds(0);
        const auto ahora = Cronometro::now();
        if (ahora - ultimoPing > tiempos.pingConsulta) {
            ultimoPing = ahora;
            // The lock is released while logging and sending so the helper can mark itself
            // finished without waiting on the socket.
            l.unlock();
            Log("    Calculando - " + textoTranscurrido(std::chrono::duration_cast<milliseconds>(ahora - inicio)));
            enviaStr("PING");
            l.lock();
        }
        if (conTimeOut && ahora - inicio > tiempos.limiteConsulta) {
            l.unlock();
            Log("");
            Log("  <> Parece que la base de datos está lenta.");
            // Marking the link down before the cancel makes every later send and read do nothing,
            // so the callers' loops end.
            fConectado = false;
            // Stop the statement so the helper thread lets go of the connection.
            q.database().cancelaOperacion();
            ayudante.join();
            throw std::runtime_error("Firebird query timeout");
        }
    }
    // Leaving the loop unfinished means the link fell: the statement is cancelled and joined, and
    // any error it raised is dropped.
    if (!terminado) {
        // The link went down while the statement ran.
        l.unlock();
        q.database().cancelaOperacion();
        ayudante.join();
        return;
    }
    l.unlock();
    ayudante.join();
    if (error) std::rethrow_exception(error);
}

// nota goes into the report along with the statement.
void TTransport::DebugQuery(fb::Statement& q, const std::string& nota) {
    agregaReporteDepuracion(reporteSentencia(q, nota));
}

}  // namespace vx
