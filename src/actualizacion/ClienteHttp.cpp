/*
 * Runs GET transfers through libcurl, either into a string or into a file, through one shared
 * routine, `ejecuta`. A `Destino` carries the sink, the byte ceiling, the counter and the stop
 * flags; curl calls `alEscribir` for each chunk and `alAvanzar` for progress. A false return from
 * either stops the transfer. The curl result is then mapped into `ResultadoHttp`: an HTTP status
 * of 400 or more, the size limit, a cancellation or curl's own message.
 */
#include "actualizacion/ClienteHttp.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace vx {
namespace {

void iniciaCurl() {
    static std::once_flag una;
    // The global init runs once per process and before any handle exists, even with several
    // threads starting transfers.
    std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct BorraCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Curl = std::unique_ptr<CURL, BorraCurl>;

struct CierraArchivo {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Where the body goes, and what stops the transfer.
struct Destino {
    std::function<bool(const char*, std::size_t)> escribe;
    std::uint64_t recibidos = 0;
    std::uint64_t maximo = 0;
    bool excedido = false;
    const std::atomic<bool>* cancelado = nullptr;
    const std::atomic<bool>* detener = nullptr;
    const AvanceDescarga* avance = nullptr;
};

std::size_t alEscribir(char* datos, std::size_t tam, std::size_t n, void* usuario) {
    auto* d = static_cast<Destino*>(usuario);
    const std::size_t largo = tam * n;
    d->recibidos += largo;
    // Counting before writing means a chunk that would cross the ceiling is never written;
    // returning a short count makes curl abort the transfer as an error, and `excedido` records
    // why.
    if (d->recibidos > d->maximo) {
        d->excedido = true;
        return 0;
    }
    return d->escribe(datos, largo) ? largo : 0;
}

int alAvanzar(void* usuario, curl_off_t total, curl_off_t recibidos, curl_off_t, curl_off_t) {
    auto* d = static_cast<Destino*>(usuario);
    // Both callers always set `cancelado`; `detener` is optional. A non-zero return aborts with
    // CURLE_ABORTED_BY_CALLBACK.
    if (d->cancelado->load() || (d->detener && d->detener->load())) return 1;
    if (d->avance && *d->avance) (*d->avance)(static_cast<std::uint64_t>(recibidos), static_cast<std::uint64_t>(total));
    return 0;
}

ResultadoHttp ejecuta(const std::string& url, Destino& destino, const LimitesHttp& limites) {
    iniciaCurl();
    Curl curl(curl_easy_init());
    if (!curl) return {"no fue posible iniciar la conexión HTTP"};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Both the first request and every redirect are limited to http and https, at most 5 hops.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // HTTP statuses of 400 and above become CURLE_HTTP_RETURNED_ERROR, so an error page is never
    // taken as the body.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // No signals, so timeouts work in threads other than the main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // An empty string accepts every encoding curl supports; the size ceiling counts decoded bytes,
    // as `alEscribir` sees them.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limites.conexion.count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than 1 byte per second for `sinAvance` seconds (60 by default) gives up the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limites.sinAvance.count()));
    // When the server announces a larger size, curl refuses before the body arrives.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(destino.maximo));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, alEscribir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &destino);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, alAvanzar);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &destino);
    char detalle[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalle);

    const CURLcode r = curl_easy_perform(c);
    if (r == CURLE_OK) return {};
    ResultadoHttp resultado;
    if (r == CURLE_HTTP_RETURNED_ERROR) {
        long codigo = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
        resultado.noEncontrado = true;
        resultado.error = "el servidor contestó " + std::to_string(codigo);
    } else if (destino.excedido || r == CURLE_FILESIZE_EXCEEDED) {
        resultado.error = "la respuesta excede " + std::to_string(destino.maximo) + " bytes";
    } else if (r == CURLE_ABORTED_BY_CALLBACK) {
        resultado.error = "descarga cancelada";
    } else {
        resultado.error = detalle[0] ? detalle : curl_easy_strerror(r);
    }
    return resultado;
}

}  // namespace

ClienteHttp::ClienteHttp(LimitesHttp limites, const std::atomic<bool>* detener)
    : limites_(limites), detener_(detener) {}

ResultadoHttp ClienteHttp::obtieneTexto(const std::string& url, std::string& texto) {
    texto.clear();
    Destino destino;
    destino.escribe = [&texto](const char* d, std::size_t n) {
        texto.append(d, n);
        return true;
    };
    destino.maximo = limites_.maximoTexto;
    // `cancelado_` is never reset, so after `cancela` every later request on this client stops at
    // once.
    destino.cancelado = &cancelado_;
    destino.detener = detener_;
    return ejecuta(url, destino, limites_);
}

ResultadoHttp ClienteHttp::descarga(const std::string& url, const std::filesystem::path& archivo,
                                    const AvanceDescarga& avance) {
    std::unique_ptr<std::FILE, CierraArchivo> f(std::fopen(archivo.c_str(), "wb"));
    if (!f) return {"no fue posible crear " + archivo.string()};
    Destino destino;
    destino.escribe = [&f](const char* d, std::size_t n) { return std::fwrite(d, 1, n, f.get()) == n; };
    destino.maximo = limites_.maximoArchivo;
    destino.cancelado = &cancelado_;
    destino.detener = detener_;
    destino.avance = &avance;
    ResultadoHttp r = ejecuta(url, destino, limites_);
    // A flush failure only replaces a success; an earlier error message is kept. The file closes
    // when `f` goes out of scope.
    if (std::fflush(f.get()) != 0 && r.ok()) r.error = "no fue posible escribir " + archivo.string();
    return r;
}

}  // namespace vx
