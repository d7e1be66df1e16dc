// The main window driven by the real controller over a real branch and head
// office: its states (not loaded, loaded, connected), the buttons through a
// pass, the caption; the closing questions; and a window that never hides
// itself where there is no tray (the offscreen platform has none).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <thread>

#include "../app/TiemposPrueba.h"
#include "../app/OficinaPrueba.h"
#include "db/ConfigCliente.h"
#include "support/SucursalPrueba.h"
#include "ui/Bandeja.h"
#include "ui/Escritorio.h"
#include "ui/Logs.h"
#include "ui/PanelAvisos.h"
#include "ui/SkRoundedButton2.h"

using namespace vx;
using pruebas::tiemposCortos;
using namespace std::chrono_literals;

namespace {

bool esperaQue(const std::function<bool()>& listo) {
    return QTest::qWaitFor(listo, 60000);
}

struct Botones {
    bool conecta, replica, desconecta, herramientas;
    bool operator==(const Botones&) const = default;
};

Botones botones(TfMainCliente& v) {
    return {v.bConecta->isEnabled(), v.bDoVexlor->isEnabled(), v.bStop->isEnabled(), v.bTools->isEnabled()};
}

int lineasCon(TfMainCliente& v, const QString& parte) {
    return v.log().toPlainText().count(parte);
}

}  // namespace

TEST(MainCliente, SinConfiguracionLaVentanaEsperaYNoSeOculta) {
    pruebas::SucursalPrueba sucursal;
    std::filesystem::remove(sucursal.datos() / "VexlorCliente.ini");
    TEscritorio escritorio(tiemposCortos());
    TfMainCliente& v = escritorio.ventana();
    EXPECT_EQ(v.windowTitle(), "Vexlor Cliente");
    EXPECT_EQ(v.size(), QSize(624, 729));
    EXPECT_EQ(v.minimumWidth(), 575);
    EXPECT_FALSE(v.windowFlags() & Qt::WindowMaximizeButtonHint);
    v.show();
    ASSERT_TRUE(esperaQue([&] { return v.pAvisos().cMsg() == "- Listo -"; }));
    // Nothing to connect to: "Conectar" does nothing, the tray icon stays away.
    v.bConecta->Click();
    QTest::qWait(100);
    EXPECT_FALSE(escritorio.controlador().estado().conectado);
    EXPECT_FALSE(v.bandeja().visible());
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(escritorio.cierra());
}

// Through a pass against head office: loaded and idle, connected while the
// worker runs, back to idle after "Desconectar"; the caption names the
// company; a window without a tray host never hides.
TEST(MainCliente, LosBotonesAlConectarReplicarYDesconectar) {
    pruebas::SucursalPrueba sucursal;
    pruebas::OficinaPrueba oficina(sucursal);
    sucursal.ajuste("TiempoReconexión", "3600");
    TEscritorio escritorio(tiemposCortos());
    TfMainCliente& v = escritorio.ventana();
    // Before the load the buttons are as created.
    EXPECT_EQ(botones(v), (Botones{true, true, true, true}));
    v.show();
    ASSERT_TRUE(esperaQue([&] { return lineasCon(v, "Listo.") == 1; }));
    EXPECT_EQ(v.windowTitle(), "Vexlor Cliente - empresa");
    EXPECT_EQ(v.bandeja().hint(), "Vexlor Sucursal - empresa");
    EXPECT_EQ(botones(v), (Botones{false, true, true, false}));

    v.bDoVexlor->Click();
    ASSERT_TRUE(esperaQue([&] { return lineasCon(v, "Listo.") == 2; }));

    v.bStop->Click();
    EXPECT_FALSE(v.bStop->isEnabled());
    EXPECT_FALSE(v.bDoVexlor->isEnabled());
    ASSERT_TRUE(esperaQue([&] { return !escritorio.controlador().estado().conectado; }));
    ASSERT_TRUE(esperaQue([&] { return botones(v) == Botones{true, false, false, true}; }));

    // The first load asked to hide; without a tray the window stays.
    EXPECT_FALSE(TBandeja::disponible());
    QTest::qWait(v.tHide().interval() + 200);
    EXPECT_TRUE(v.isVisible());
    v.showMinimized();
    QTest::qWait(100);
    EXPECT_TRUE(v.isVisible());

    // "Conectar" starts the next worker at once, and the window's close
    // stops it: the worker has ended when closing returns.
    v.bConecta->Click();
    ASSERT_TRUE(esperaQue([&] { return escritorio.controlador().estado().conectado && lineasCon(v, "Listo.") == 3; }));
    VentanasConfiguracion siempreSi;
    siempreSi.preguntaSalir = [](QWidget*) { return true; };
    v.fijaVentanas(siempreSi);
    EXPECT_TRUE(v.close());
    EXPECT_TRUE(escritorio.cierra());
    EXPECT_TRUE(esperaQue([&] { return oficina.log().contiene("Desconect"); })) << v.log().toPlainText().toStdString();
}

TEST(MainCliente, PreguntasAlCerrar) {
    struct Caso {
        const char* nombre;
        bool respuesta, cerrarVexlor, acceso, esFin;
        bool cierra;
        int preguntas, accesos;
    };
    const Caso casos[] = {
        {"No", false, false, true, false, false, 1, 0},
        {"Sí", true, false, true, false, true, 1, 0},
        {"Sí con acceso rechazado", true, true, false, false, false, 1, 1},
        {"Sí con acceso aceptado", true, true, true, false, true, 1, 1},
        {"actualización o fin de sesión", false, true, false, true, true, 0, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TConfigCliente config = ConfigCliente();
        config.cerrarVexlor = caso.cerrarVexlor;
        fijaConfigCliente(config);
        TfMainCliente v;
        int preguntas = 0, accesos = 0, cierres = 0;
        QString titulo;
        VentanasConfiguracion ventanas;
        ventanas.acceso = [&](QWidget*, const QString& t) {
            ++accesos;
            titulo = t;
            return caso.acceso;
        };
        ventanas.preguntaSalir = [&](QWidget*) {
            ++preguntas;
            return caso.respuesta;
        };
        v.fijaVentanas(ventanas);
        AccionesVentana acciones;
        acciones.cierra = [&] { ++cierres; };
        v.fijaAcciones(acciones);
        v.show();
        if (caso.esFin) v.terminaSinPreguntar();
        else v.close();
        EXPECT_EQ(v.isVisible(), !caso.cierra);
        EXPECT_EQ(cierres, caso.cierra ? 1 : 0);
        EXPECT_EQ(preguntas, caso.preguntas);
        EXPECT_EQ(accesos, caso.accesos);
        if (accesos) {
            EXPECT_EQ(titulo, "Cerrar Vexlor");
        }
    }
    fijaConfigCliente({});
}

// The configuration windows: the database retries wait while one is open;
// the configuration asks for the ERP login once the company is open, the
// wizard does not; an accepted window loads the system again.
TEST(MainCliente, LasVentanasDeConfiguracionPausanLaReconexion) {
    struct Caso {
        const char* nombre;
        QAction* TfMainCliente::*item;
        bool cargado, acceso, aceptada;
        std::vector<std::string> pasos;
    };
    const Caso casos[] = {
        {"asistente", &TfMainCliente::bWizard, true, true, true, {"pausa", "ventana", "recarga", "reanuda"}},
        {"configuración sin cargar", &TfMainCliente::bConfig, false, true, false, {"pausa", "ventana", "reanuda"}},
        {"configuración cargada", &TfMainCliente::bConfig, true, true, true,
         {"pausa", "acceso", "ventana", "recarga", "reanuda"}},
        {"acceso rechazado", &TfMainCliente::bConfig, true, false, true, {"pausa", "acceso", "reanuda"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::vector<std::string> pasos;
        TfMainCliente v;
        const auto ventana = [&](QWidget*) {
            pasos.push_back("ventana");
            return caso.aceptada;
        };
        VentanasConfiguracion ventanas;
        ventanas.asistente = ventanas.configuracion = ventana;
        ventanas.acceso = [&](QWidget*, const QString&) {
            pasos.push_back("acceso");
            return caso.acceso;
        };
        v.fijaVentanas(ventanas);
        AccionesVentana acciones;
        acciones.recarga = [&] { pasos.push_back("recarga"); };
        acciones.pausaReconexion = [&] { pasos.push_back("pausa"); };
        acciones.reanudaReconexion = [&] { pasos.push_back("reanuda"); };
        acciones.empresaConectada = [] { return false; };
        v.fijaAcciones(acciones);
        EstadoControlador estado;
        estado.cargado = caso.cargado;
        v.muestraEstado(estado);
        (v.*caso.item)->trigger();
        EXPECT_EQ(pasos, caso.pasos);
    }
}

// The status messages that the worker gives its log reach the banner.
TEST(MainCliente, LosMensajesDeEstadoLleganAlBanner) {
    TfMainCliente v;
    std::thread worker([&] { v.log().Estatus("Recibiendo: ARTICULOS", kColorAzul); });
    ASSERT_TRUE(esperaQue([&] { return v.pAvisos().cMsg() == "Recibiendo: ARTICULOS"; }));
    worker.join();
}
