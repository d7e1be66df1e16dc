#pragma once
// Small timing helpers for the benchmark programs: every figure is a ratio
// against a raw baseline measured in the same run, printed as
// "figure <name> <value> <unit>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace vx::bench {

// Best (shortest) wall time in seconds of `repeticiones` runs of `f`: the run
// least disturbed by whatever else the machine is doing.
template <typename F>
double mejorTiempo(int repeticiones, F&& f) {
    std::vector<double> tiempos;
    for (int i = 0; i < repeticiones; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        tiempos.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return *std::min_element(tiempos.begin(), tiempos.end());
}

// CPU seconds of the calling thread so far.
inline double tiempoCpuHilo() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The same in CPU seconds of the calling thread: for work that runs on one
// thread and waits for nothing, the figure then does not depend on how busy
// the machine's other cores are.
template <typename F>
double mejorTiempoCpu(int repeticiones, F&& f) {
    double mejor = 0;
    for (int i = 0; i < repeticiones; ++i) {
        const double t0 = tiempoCpuHilo();
        f();
        const double t = tiempoCpuHilo() - t0;
        if (i == 0 || t < mejor) mejor = t;
    }
    return mejor;
}

// The best CPU times of a work and its baseline run in turns, so that a
// spell of contention on the shared core (caches, a sibling thread) weighs
// on both alike instead of on whichever ran during it.
struct TiemposPareados {
    double obra = 0, base = 0;
};

template <typename F, typename G>
TiemposPareados mejorTiempoCpuPareado(int repeticiones, F&& obra, G&& base) {
    TiemposPareados mejor;
    for (int i = 0; i < repeticiones; ++i) {
        const double t0 = tiempoCpuHilo();
        base();
        const double t1 = tiempoCpuHilo();
        obra();
        const double t2 = tiempoCpuHilo();
        if (i == 0 || t1 - t0 < mejor.base) mejor.base = t1 - t0;
        if (i == 0 || t2 - t1 < mejor.obra) mejor.obra = t2 - t1;
    }
    return mejor;
}

inline void figura(const std::string& nombre, double valor, const std::string& unidad) {
    std::printf("figure %s %.3f %s\n", nombre.c_str(), valor, unidad.c_str());
    std::fflush(stdout);
}

// Peak resident memory of this process so far (VmHWM), in MiB.
inline double memoriaPicoMiB() {
    std::ifstream f("/proc/self/status");
    std::string linea;
    while (std::getline(f, linea))
        if (linea.rfind("VmHWM:", 0) == 0) return std::stod(linea.substr(6)) / 1024.0;
    return 0;
}

// Resets that peak, so that the next reading covers only what follows.
inline void reiniciaMemoriaPico() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace vx::bench
