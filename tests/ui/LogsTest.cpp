/*
 * These tests cover TClienteLog, a text pane that turns each logged line into styled fragments
 * from its leading markers. The pane clears itself after 500 lines. It also writes each line,
 * without markers, to a daily file through TArchivoLog, stamped by an injected clock. Calls from
 * other threads reach the pane through TEjecutorUI, so they are shown before the caller goes on,
 * or they are queued while the interface waits. Status messages go to the pane and to a shared
 * callback on the interface thread.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QThread>

#include "ApoyoUI.h"
#include "support/LeeArchivo.h"
#include "support/ServidorPruebas.h"
#include "ui/Logs.h"

using namespace vx;

namespace {

// Fragmento holds one run of uniform character format within a block. The defaulted == lets whole
// lines be compared, and << prints a failing fragment with its colour and style.
struct Fragmento {
    QString texto;
    QColor color;
    bool negrita = false, cursiva = false;
    friend bool operator==(const Fragmento&, const Fragmento&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Fragmento& f) {
        return o << '"' << f.texto.toStdString() << "\" " << f.color.name().toStdString() << (f.negrita ? " negrita" : "")
                 << (f.cursiva ? " cursiva" : "");
    }
};

// These are the exact foreground colours that the pane's formats are expected to carry.
const QColor kNegro(0, 0, 0), kRojo(0xFF, 0, 0), kAzul(0, 0, 0xFF), kMarino(0, 0, 0x80), kMorado(0xA9, 0x22, 0x94),
    kPizarra(0x48, 0x3D, 0x8B);

class ClienteLogTest : public ::testing::Test {
protected:
    pruebas::CarpetaTemporal carpeta;
    // The fixed clock makes both the file name and each line's time prefix the same on every run.
    TClienteLog log{nullptr, TArchivoLog(carpeta.ruta() / "logs", [] { return deCivil({2026, 3, 7, 8, 5, 1}); })};

    std::vector<Fragmento> fragmentos(int linea) const {
        std::vector<Fragmento> r;
        const QTextBlock bloque = log.document()->findBlockByNumber(linea);
        for (auto it = bloque.begin(); !it.atEnd(); ++it) {
            const auto f = it.fragment();
            const auto formato = f.charFormat();
            // Any weight of QFont::Bold or heavier counts as bold.
            r.push_back({f.text(), formato.foreground().color(), formato.fontWeight() >= QFont::Bold,
                         formato.fontItalic()});
        }
        return r;
    }
    QString textoLinea(int linea) const { return log.document()->findBlockByNumber(linea).text(); }
};

}  // namespace

TEST_F(ClienteLogTest, CadaEstiloSeMuestraConSuColorYFuente) {
    struct Caso {
        std::string linea;
        std::vector<Fragmento> fragmentos;
    };
    // Only a leading marker counts. The <> and -> markers stay in the text and colour the whole
    // line, while <b> and <i> are removed. <f> mid-line starts a second fragment. A trailing time
    // splits into a blue space and a navy italic time. As the last case shows, a second marker
    // later in the line is plain text.
    const Caso casos[] = {
        {"<> Error de conexión", {{"<> Error de conexión", kRojo}}},
        {"<b>Sucursal: Centro", {{"Sucursal: Centro", kNegro, true}}},
        {"-> Enviando", {{"-> Enviando", kMorado}}},
        {"Replicando <f>hoy", {{"Replicando ", kNegro}, {"hoy", kPizarra}}},
        {"<i>Desconectado", {{"Desconectado", kNegro, false, true}}},
        {"   leidos 12 registros: 00:01.234",
         {{"   leidos 12 registros:", kNegro}, {" ", kAzul}, {"00:01.234", kMarino, false, true}}},
        {"Listo.", {{"Listo.", kNegro}}},
        {"<b>Dos <> marcas", {{"Dos <> marcas", kNegro, true}}},
    };
    for (const Caso& c : casos) log.Log(c.linea);
    ASSERT_EQ(log.lineas(), static_cast<int>(std::size(casos)));
    for (int i = 0; i < static_cast<int>(std::size(casos)); ++i)
        EXPECT_EQ(fragmentos(i), casos[i].fragmentos) << casos[i].linea;
}

TEST_F(ClienteLogTest, LaLinea501LimpiaElPanel) {
    for (int i = 1; i <= 500; ++i) log.Log("línea " + std::to_string(i));
    EXPECT_EQ(log.lineas(), 500);
    // The 501st line first clears the 500 lines already shown, then appends itself, leaving a
    // count of one.
    log.Log("línea 501");
    EXPECT_EQ(log.lineas(), 1);
    EXPECT_EQ(textoLinea(0), "línea 501");
}

TEST_F(ClienteLogTest, VariasLineasYLaLineaVacia) {
    // "\r\n" splits the text into two blocks, and the empty string still adds a block, so there
    // are three lines.
    log.Log("uno\r\ndos");
    log.Log("");
    EXPECT_EQ(log.lineas(), 3);
    EXPECT_EQ(log.toPlainText(), "uno\ndos\n\n");
}

TEST_F(ClienteLogTest, EscribeElArchivoDelDia) {
    const auto nombre = log.NombreLog("S");
    log.Log("<b>Sucursal: Centro");
    // The file line carries the clock's time prefix and drops the <b> marker.
    EXPECT_EQ(pruebas::leeArchivo(nombre), "08:05:01: Sucursal: Centro\n");
}

TEST_F(ClienteLogTest, UnaLineaDeOtroHiloSeMuestraAntesDeQueElHiloSiga) {
    std::atomic<bool> volvio{false};
    std::jthread hilo([&] {
        log.Log("desde el hilo");
        volvio = true;
    });
    pruebas::procesaHasta(volvio);
    EXPECT_EQ(textoLinea(0), "desde el hilo");
}

TEST_F(ClienteLogTest, SiLaInterfazEsperaAlHiloNoHayBloqueo) {
    {
        TEjecutorUI::SinEspera espera;
        std::jthread([&] { log.Log("al cerrar"); }).join();
    }
    // With the interface marked as waiting, the line is only queued; it is shown once events are
    // processed.
    EXPECT_EQ(log.lineas(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(textoLinea(0), "al cerrar");
}

TEST_F(ClienteLogTest, LoQueOtroHiloDejoPendienteLlegaAlArchivoAlCerrarElPanel) {
    auto panel = std::make_unique<TClienteLog>(
        nullptr, TArchivoLog(carpeta.ruta() / "logs", [] { return deCivil({2026, 3, 7, 8, 5, 1}); }));
    const auto nombre = panel->NombreLog("P");
    {
        TEjecutorUI::SinEspera espera;
        std::jthread([&] { panel->Log("pendiente"); }).join();
    }
    // Destroying the pane still writes the queued line to the file, although the line never
    // reached the panel.
    panel.reset();
    EXPECT_EQ(pruebas::leeArchivo(nombre), "08:05:01: pendiente\n");
}

TEST_F(ClienteLogTest, ElEstatusDeOtroHiloLlegaAlCallbackEnElHiloDeLaInterfaz) {
    std::string mensaje;
    Color color = 0;
    QThread* hiloCallback = nullptr;
    // The callback records what it got and the thread it ran on.
    fijaProcMsg([&](const std::string& m, Color c) {
        mensaje = m;
        color = c;
        hiloCallback = QThread::currentThread();
    });
    std::atomic<bool> volvio{false};
    std::jthread hilo([&] {
        log.Estatus("Conectando", kColorRojo);
        volvio = true;
    });
    pruebas::procesaHasta(volvio);
    EXPECT_EQ(mensaje, "Conectando");
    EXPECT_EQ(color, kColorRojo);
    EXPECT_EQ(hiloCallback, QThread::currentThread());
    EXPECT_EQ(log.Mensaje(), "Conectando");
    EXPECT_EQ(log.MsgColor(), kColorRojo);

    // The callback set by fijaProcMsg is shared, and building another pane clears it, so a later
    // setMensaje on the first pane reaches nobody.
    TClienteLog otro;  // a new pane starts without a status callback
    mensaje.clear();
    log.setMensaje("Listo");
    EXPECT_EQ(mensaje, "");
    // None of the status calls above changed the connection state from cnInactivo.
    EXPECT_EQ(log.Estado(), TCntEstatus::cnInactivo);
}
