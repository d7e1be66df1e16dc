// The controller's scheduler: tasks handed over from other threads, timers,
// and the ways its loop ends.
#include <gtest/gtest.h>

#include <thread>

#include "app/Planificador.h"

using namespace vx;
using namespace std::chrono_literals;

TEST(Planificador, LasTareasDeOtrosHilosCorrenEnElSuyoYEnOrden) {
    TPlanificador p;
    std::vector<int> orden;
    std::vector<std::thread::id> hilos;
    // Another thread queues 100 tasks, and each one records its index and the thread it ran on.
    std::thread otro([&] {
        for (int i = 0; i < 100; ++i)
            p.encola([&, i] {
                orden.push_back(i);
                hilos.push_back(std::this_thread::get_id());
            });
    });
    // The loop runs on this thread until all 100 tasks have run or 30 s pass; the checks below
    // require that they ran in order and all on this thread.
    ASSERT_TRUE(p.ejecutaHasta([&] { return orden.size() == 100; }, 30s));
    otro.join();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(orden[static_cast<std::size_t>(i)], i);
    for (const auto& h : hilos) EXPECT_EQ(h, std::this_thread::get_id());
}

TEST(Planificador, LosTemporizadoresSeEncadenanYSeApagan) {
    TPlanificador p;
    std::string ticks;
    // The hour-long timer never fires during the test but must still be enabled at the end.
    TTemporizador largo(p, 1h, [&] { ticks += 'H'; });
    TTemporizador segundo(p, 5ms, [&] {
        ticks += 'S';
        segundo.setEnabled(false);
    });
    // primero fires three times. On the third tick ticks reaches size 3, so it turns itself off
    // and enables segundo, which fires once and turns itself off, giving "PPPS".
    TTemporizador primero(p, 5ms, [&] {
        ticks += 'P';
        if (ticks.size() < 3) return;
        primero.setEnabled(false);
        segundo.setEnabled(true);
    });
    largo.setEnabled(true);
    primero.setEnabled(true);
    ASSERT_TRUE(p.ejecutaHasta([&] { return ticks.size() == 4; }, 30s));
    // Running 30 ms more shows that no further tick arrives after both short timers are off.
    p.ejecutaHasta([] { return false; }, 30ms);
    EXPECT_EQ(ticks, "PPPS");
    EXPECT_TRUE(largo.enabled());
}

TEST(Planificador, DetieneDesdeOtroHiloTerminaElCiclo) {
    TPlanificador p;
    bool corrio = false;
    std::thread otro([&] {
        p.encola([&] { corrio = true; });
        p.detiene();
    });
    // ejecuta returns only once detiene, called from the other thread, ends the loop.
    p.ejecuta();
    otro.join();
    EXPECT_TRUE(p.detenido());
    // What was handed over before the stop still runs when asked to.
    p.ejecutaHasta([&] { return corrio; }, 30s);
    EXPECT_TRUE(corrio);
}

TEST(Planificador, UnaTareaQueFallaNoDetieneElCiclo) {
    TPlanificador p;
    std::string error;
    // alFallar receives the exception of the failing task, and the task after it still runs.
    p.alFallar = [&](const std::exception& e) { error = e.what(); };
    bool despues = false;
    p.encola([] { throw std::runtime_error("falla"); });
    p.encola([&] { despues = true; });
    EXPECT_TRUE(p.ejecutaHasta([&] { return despues; }, 30s));
    EXPECT_EQ(error, "falla");
    // With nothing left to run, ejecutaHasta reports false once its 20 ms are up.
    EXPECT_FALSE(p.ejecutaHasta([] { return false; }, 20ms));
}
