#pragma once
// Tfarbol_replicacion: the replication tree on screen, over the tree of
// `configuracion::ArbolTablas`. Columns "Datos", "Enviar" and "Recibir";
// ticking a group ticks every table beneath it; the context menu applies
// one of the four choices to the selected nodes and everything beneath them;
// typing a caption's first letters finds it (incremental search). The
// configuration wizard and the configuration window both show it.
#include <QTreeWidget>

#include <map>
#include <string>

#include "db/fb/Conexion.h"
#include "engine/configuracion/ArbolTablas.h"

namespace vx {

class TfArbolReplicacion final : public QTreeWidget {
    Q_OBJECT
public:
    explicit TfArbolReplicacion(QWidget* parent = nullptr);

    // cargaNodos: the local branch's tree from the company database.
    void cargaNodos(fb::Database& db, const std::string& sufijo);
    // Shows a tree already built.
    void fijaArbol(configuracion::ArbolTablas arbol);
    // guardaReplicacion: the changed tables' flags and capture triggers, on
    // `admin` (the administrator's connection). Throws the database's error.
    void guardaReplicacion(fb::Database& admin, const std::string& sufijo);

    // The choice on every selected node and its descendants.
    void aplicaSeleccion(configuracion::Eleccion eleccion);
    configuracion::ArbolTablas& arbol() { return fArbol; }
    // The item showing the node with this caption (the first one found).
    QTreeWidgetItem* itemDe(const QString& nombre) const;

private:
    void construye();
    void agrega(QTreeWidgetItem* padre, configuracion::NodoArbol& nodo);
    void refresca();
    void marcaCambiada(QTreeWidgetItem* item, int columna);

    configuracion::ArbolTablas fArbol;
    std::map<QTreeWidgetItem*, configuracion::NodoArbol*> fNodos;
    bool fRefrescando = false;
};

}  // namespace vx
