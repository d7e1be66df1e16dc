#pragma once
// Small helpers of the desktop tests.
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <atomic>
#include <thread>

namespace vx::pruebas {

// Processes events until the flag is set (another thread sets it).
inline void procesaHasta(const std::atomic<bool>& listo) {
    while (!listo) {
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
}

inline QImage captura(QWidget& w) { return w.grab().toImage(); }

// Each channel within `tolerancia` of the expected colour.
inline bool colorCercano(QColor real, QColor esperado, int tolerancia = 2) {
    return std::abs(real.red() - esperado.red()) <= tolerancia &&
           std::abs(real.green() - esperado.green()) <= tolerancia &&
           std::abs(real.blue() - esperado.blue()) <= tolerancia;
}

}  // namespace vx::pruebas
