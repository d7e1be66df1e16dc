/*
 * These tests cover TEjecutorUI, which runs tasks on the user-interface thread. A task sent from
 * that thread runs at once. A task from another thread runs on the interface thread, and its
 * sender blocks until it has run. Inside a TEjecutorUI::SinEspera scope, senders only queue their
 * task: pendientes counts the queue and ejecutaPendientes drains it. cierra runs what is pending
 * and releases blocked senders. Tasks sent after cierra never run. Each sender keeps its own
 * order, and a task that throws still lets its sender return.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "ApoyoUI.h"
#include "ui/EjecutorUI.h"

using namespace vx;

// corrioAlVolver is read only after ejecuta returns, so true proves the sender blocked until its
// task ran; hiloTarea shows which thread ran it.
TEST(EjecutorUI, LaTareaDeOtroHiloCorreEnElHiloDeLaInterfazAntesDeQueElHiloSiga) {
    TEjecutorUI ejecutor;
    QThread* hiloTarea = nullptr;
    bool corrioAlVolver = false;
    std::atomic<bool> volvio{false};
    std::jthread hilo([&] {
        bool corrio = false;
        ejecutor.ejecuta([&] {
            corrio = true;
            hiloTarea = QThread::currentThread();
        });
        corrioAlVolver = corrio;
        volvio = true;
    });
    // The sender cannot return until this thread runs its task, so the test waits here for the
    // flag before joining; joining first would leave both threads waiting.
    pruebas::procesaHasta(volvio);
    hilo.join();
    EXPECT_TRUE(corrioAlVolver);
    EXPECT_EQ(hiloTarea, QThread::currentThread());
}

TEST(EjecutorUI, EnElHiloDeLaInterfazCorreEnSeguida) {
    TEjecutorUI ejecutor;
    bool corrio = false;
    ejecutor.ejecuta([&] { corrio = true; });
    EXPECT_TRUE(corrio);
}

// The user-interface thread waits for a thread that hands it work: the
// sender must not wait, or neither would ever go on.
TEST(EjecutorUI, MientrasLaInterfazEsperaNadieLaEspera) {
    TEjecutorUI ejecutor;
    bool corrio = false;
    {
        TEjecutorUI::SinEspera espera;
        std::jthread([&] { ejecutor.ejecuta([&] { corrio = true; }); }).join();
    }
    // The sender has returned, but its task is only queued: one pending, not yet run.
    EXPECT_FALSE(corrio);
    EXPECT_EQ(ejecutor.pendientes(), 1u);
    ejecutor.ejecutaPendientes();
    EXPECT_TRUE(corrio);
}

TEST(EjecutorUI, CerrarCorreLoPendienteYLiberaAlQueEspera) {
    auto ejecutor = std::make_unique<TEjecutorUI>();
    bool corrio = false;
    std::jthread hilo([&] { ejecutor->ejecuta([&] { corrio = true; }); });
    while (ejecutor->pendientes() == 0) std::this_thread::yield();
    ejecutor->cierra();
    hilo.join();
    EXPECT_TRUE(corrio);

    bool tarde = false;
    // After cierra the sender returns at once, yet neither destroying the executor nor processing
    // events runs this task.
    std::jthread([&] { ejecutor->ejecuta([&] { tarde = true; }); }).join();
    ejecutor.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tarde);
}

TEST(EjecutorUI, VariosHilosConservanSuOrden) {
    TEjecutorUI ejecutor;
    constexpr int kHilos = 4, kTareas = 100;
    std::vector<std::vector<int>> vistas(kHilos);
    std::atomic<int> terminados{0};
    std::atomic<bool> todos{false};
    std::vector<std::jthread> hilos;
    for (int h = 0; h < kHilos; ++h)
        hilos.emplace_back([&, h] {
            // Each task records its own index, so vistas[h] must read 0 to 99 in order; tasks from
            // different threads may still interleave.
            for (int i = 0; i < kTareas; ++i) ejecutor.ejecuta([&, h, i] { vistas[h].push_back(i); });
            if (++terminados == kHilos) todos = true;
        });
    pruebas::procesaHasta(todos);
    for (const auto& v : vistas) {
        ASSERT_EQ(v.size(), std::size_t{kTareas});
        for (int i = 0; i < kTareas; ++i) EXPECT_EQ(v[i], i);
    }
}

TEST(EjecutorUI, UnaTareaQueFallaNoDejaAlRemitenteEsperando) {
    TEjecutorUI ejecutor;
    std::atomic<bool> volvio{false};
    std::jthread hilo([&] {
        ejecutor.ejecuta([] { throw std::runtime_error("falla"); });
        volvio = true;
    });
    // This passes only if ejecuta returns although the task threw; otherwise the flag never turns
    // true.
    pruebas::procesaHasta(volvio);
}
