#pragma once
// "Actualizar DB" of the configuration windows: the structure installer on
// a thread of its own while the window waits (its events still run); each
// progress line ("hh:mm:ss: text") reaches `alLinea` on the user-interface
// thread.
#include <QObject>
#include <QString>

#include <functional>

#include "db/fb/Conexion.h"

namespace vx {

struct ResultadoInstalacion {
    bool completa = false;      // the upgrade completed
    bool faltaUsuario = false;  // the replication user could not be created
};

ResultadoInstalacion actualizaEstructuraEnHilo(fb::Database& db, QObject* contexto,
                               const std::function<void(const QString&)>& alLinea);

}  // namespace vx
