#pragma once
// The desktop program: the main window in the tray, the controller on its
// own thread.
namespace vx {

int ejecutaConVentanas(int argc, char** argv);

}  // namespace vx
