#pragma once
// The Qt resources compiled into vx_ui (fonts and pictures under ":/vexlor").
namespace vx {

// Makes them available; a static library's resources must be registered by
// hand. Safe to call more than once.
void inicializaRecursosUI();

}  // namespace vx
