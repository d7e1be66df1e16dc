#pragma once
// A virtual X display (Xvfb) with a tray host (trayer) for the tests of the
// tray icon: started before the application, ended with the object.
#include <string>
#include <sys/types.h>

namespace vx::pruebas {

class PantallaVirtual {
public:
    PantallaVirtual();
    ~PantallaVirtual();
    PantallaVirtual(const PantallaVirtual&) = delete;
    PantallaVirtual& operator=(const PantallaVirtual&) = delete;

    // Empty when the display and its tray host run; otherwise why not.
    const std::string& falta() const { return falta_; }
    const std::string& display() const { return display_; }

private:
    pid_t xvfb_ = -1, trayer_ = -1;
    std::string display_, falta_;
};

}  // namespace vx::pruebas
