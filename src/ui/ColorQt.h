#pragma once
// The program's colours (0x00BBGGRR, as the platform stores them) as Qt colours.
#include <QColor>

#include "core/Bitacora.h"

namespace vx {

inline QColor colorQt(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace vx
