// Dataset codec: encoding + compression, and decompression + decoding, of a
// 20 000-row catalogue-like table, against zlib's own level 9 compression and
// inflate of the same dataset text in the same blocks (what the wire used
// before, and what deployed peers still use).
#include <cstdio>
#include <random>

#include "Medicion.h"
#include "core/Compresion.h"
#include "link/CodificadorDatos.h"
#include "link/TablaMemoria.h"
#include "support/Zlib.h"

using namespace vx;

namespace {

// Builds a fixed seven-column table and fills `filas` rows from a generator seeded with 42, so
// every run encodes the same data: ids from 1000 up, keys from ART-100000 up, names made of two of
// the twelve accented words plus a number, prices in hundredths up to 999.99, and date values from
// 40000 to 45999.
void llena(TablaMemoria& t, int filas) {
    t.agregaCampo("ARTICULO_ID", tipo::kEntero);
    t.agregaCampo("CLAVE", tipo::kTexto, 20);
    t.agregaCampo("NOMBRE", tipo::kTexto, 100);
    t.agregaCampo("PRECIO", tipo::kFlotante);
    t.agregaCampo("FECHA_ALTA", tipo::kFecha);
    t.agregaCampo("NOTAS", tipo::kTexto, 200);
    t.agregaCampo("IMAGEN", tipo::kBlob);
    t.abre();
    std::mt19937 azar(42);
    const char* palabras[] = {"Tornillo", "Señal", "Cañería", "Válvula", "Niño", "Pequeño", "Acción", "Mañana",
                              "Jalapeño", "Camión", "Óleo", "Búho"};
    for (int i = 0; i < filas; ++i) {
        t.agrega();
        t.campo(0u).setInt64(1000 + i);
        t.campo(1u).setTexto("ART-" + std::to_string(100000 + i));
        t.campo(2u).setTexto(std::string(palabras[azar() % 12]) + " " + palabras[azar() % 12] + " " +
                             std::to_string(azar() % 1000) + " mm");
        t.campo(3u).setDouble((azar() % 100000) / 100.0);
        t.campo(4u).setDouble(40000 + azar() % 6000);
        // NOTAS is left unset whenever i is a multiple of 10 (rows 0, 10, 20, …), so the encoder
        // also meets empty cells.
        if (i % 10) t.campo(5u).setTexto("Nota del artículo " + std::to_string(i));
        // Rows 0, 50, 100, … get a 200-byte blob of one repeated byte, which is 400 blobs in 20
        // 000 rows.
        if (i % 50 == 0) t.campo(6u).setBytes(std::string(200, static_cast<char>(azar())));
        t.graba();
    }
}

// The product path: rows to dataset text, compressed block by block.
std::vector<std::string> codifica(TablaMemoria& t, std::vector<std::string>* textos) {
    std::vector<std::string> bloques;
    EscritorDatos w;
    escribeEncabezado(w, t, 0);
    for (t.primero(); !t.eof(); t.siguiente()) {
        escribeFila(w, t, 0);
        // A block is cut only after the row that pushes the text past kUmbralBloque, so each block
        // ends on a row boundary and can exceed the threshold by one row. Only the first block
        // holds the header.
        if (w.texto.size() > kUmbralBloque) {
            // The uncompressed texts feed the byte count and the zlib baseline; the timed runs
            // pass null to skip this copy.
            if (textos) textos->push_back(w.texto);
            bloques.push_back(comprimeBytes(w.texto));
            w.texto.clear();
        }
    }
    // The remainder is always sent as a final block, even when it is empty because the last row
    // had just triggered a cut.
    if (textos) textos->push_back(w.texto);
    bloques.push_back(comprimeBytes(w.texto));
    return bloques;
}

// The receiving path into a table that is filled again and again, as the
// engine's received tables are.
std::size_t decodifica(const std::vector<std::string>& bloques, TablaMemoria& t) {
    // The same table is refilled on every timed run, so its definitions are cleared and rebuilt
    // from the header in block 0.
    t.borraDefiniciones();
    std::size_t columnas = 0, columna = 0;
    for (std::size_t i = 0; i < bloques.size(); ++i) {
        // Each block may decompress to at most 64 MiB.
        const std::string texto = descomprimeBytes(bloques[i], 64u << 20);
        LectorDatos lector(texto, t);
        if (i == 0) {
            columnas = lector.encabezado(true);
            t.abre();
        }
        // columnas and columna are kept outside the loop and passed to the reader of every block.
        lector.valores(columnas, columna);
    }
    return t.numFilas();
}

}  // namespace

int main() {
    constexpr int kFilas = 20000;
    constexpr int kRepeticiones = 15;
    TablaMemoria tabla;
    llena(tabla, kFilas);
    std::vector<std::string> textos;
    const auto bloques = codifica(tabla, &textos);
    std::size_t bytes = 0;
    for (const auto& t : textos) bytes += t.size();
    TablaMemoria recibida;
    // The decode is checked once, before any timing, by comparing its row count with the rows
    // encoded.
    if (decodifica(bloques, recibida) != static_cast<std::size_t>(kFilas)) {
        std::fprintf(stderr, "decodificación incorrecta\n");
        return 1;
    }
    std::printf("dataset: %d filas, %zu bytes de texto, %zu bloques\n", kFilas, bytes, bloques.size());

    std::vector<std::string> bloquesZlib;
    std::size_t bytesZlib = 0, bytesProducto = 0;
    // Each block's text is compressed on its own, so zlib sees the same block boundaries as the
    // product path.
    for (const auto& t : textos) bytesZlib += bloquesZlib.emplace_back(prueba::conZlib(t, 9)).size();
    for (const auto& b : bloques) bytesProducto += b.size();

    const auto [envio, zlib] = bench::mejorTiempoCpuPareado(
        kRepeticiones, [&] { (void)codifica(tabla, nullptr); },
        [&] {
            for (const auto& t : textos) (void)prueba::conZlib(t, 9);
        });
    const auto [recepcion, inflate] = bench::mejorTiempoCpuPareado(
        kRepeticiones, [&] { (void)decodifica(bloques, recibida); },
        [&] {
            for (std::size_t i = 0; i < bloquesZlib.size(); ++i)
                (void)prueba::inflaConZlib(bloquesZlib[i], textos[i].size());
        });

    std::printf("zlib nivel 9: %.1f ms, %zu bytes; codificar+comprimir: %.1f ms, %zu bytes; inflate: %.1f ms; "
                "descomprimir+decodificar: %.1f ms\n",
                zlib * 1e3, bytesZlib, envio * 1e3, bytesProducto, inflate * 1e3, recepcion * 1e3);
    // Ratios above 1 mean the product path is slower or larger than zlib.
    bench::figura("dataset_codifica_vs_zlib", envio / zlib, "x");
    bench::figura("dataset_bytes_vs_zlib", static_cast<double>(bytesProducto) / static_cast<double>(bytesZlib), "x");
    bench::figura("dataset_decodifica_vs_inflate", recepcion / inflate, "x");
    // Rates are uncompressed text per CPU second in MiB; for example, 10 MiB handled in 0.05 s
    // gives 200.
    bench::figura("dataset_codifica_rate", static_cast<double>(bytes) / envio / (1 << 20), "MB/s");
    bench::figura("dataset_decodifica_rate", static_cast<double>(bytes) / recepcion / (1 << 20), "MB/s");
    return 0;
}
