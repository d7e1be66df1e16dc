/*
 * Shows a configuracion::ArbolTablas as a three-column checkable tree and writes the user's ticks
 * back into its nodes. construye builds one item per node through the recursive agrega and records
 * each item's node pointer in fNodos. refresca then sets the Enviar and Recibir boxes from each
 * node's marcado state. A tick (marcaCambiada) or a context-menu choice (aplicaSeleccion) changes
 * the nodes first and redraws afterwards. fRefrescando keeps the itemChanged signals raised by
 * that redraw from being read as user edits.
 */
#include "ui/ArbolReplicacion.h"

#include <QHeaderView>
#include <QMenu>


namespace vx {
namespace {

using configuracion::Eleccion;

// Column 0 holds the caption; only these two columns carry check boxes.
constexpr int kColEnviar = 1, kColRecibir = 2;

// Maps a check-box column to the flag index used with marcado and activo; any column other than
// kColEnviar yields kRecibir.
int bandera(int columna) { return columna == kColEnviar ? configuracion::kEnviar : configuracion::kRecibir; }

struct Opcion {
    const char* texto;
    Eleccion eleccion;
};
// The context menu's entries, in menu order, each tied to the choice it applies.
constexpr Opcion kOpciones[] = {{"Enviar y Recibir", Eleccion::EnviarYRecibir},
                                {"Solo Enviar", Eleccion::SoloEnviar},
                                {"Solo Recibir", Eleccion::SoloRecibir},
                                {"No enviar ni recibir", Eleccion::NiEnviarNiRecibir}};

}  // namespace

TfArbolReplicacion::TfArbolReplicacion(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(3);
    setHeaderLabels({"Datos", "Enviar", "Recibir"});
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(kColEnviar, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(kColRecibir, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int columna) {
        marcaCambiada(item, columna);
    });
    // The menu lives only for this call. Each action captures its Opcion by value, so the choice
    // is still valid when the action fires.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& punto) {
        QMenu menu(this);
        for (const Opcion& o : kOpciones)
            connect(menu.addAction(o.texto), &QAction::triggered, this, [this, o] { aplicaSeleccion(o.eleccion); });
        menu.exec(viewport()->mapToGlobal(punto));
    });
}

// The tree is read in a read-only, read-committed transaction that is committed before the widget
// is rebuilt. If carga throws, the widget keeps the tree it had.
void TfArbolReplicacion::cargaNodos(fb::Database& db, const std::string& sufijo) {
    fb::Transaction lectura(db, {"read", "read_committed", "rec_version"});
    auto arbol = configuracion::ArbolTablas::carga(lectura, sufijo);
    lectura.commit();
    fijaArbol(std::move(arbol));
}

void TfArbolReplicacion::fijaArbol(configuracion::ArbolTablas arbol) {
    // Replacing fArbol leaves the node pointers in fNodos dangling, so construye must follow at
    // once.
    fArbol = std::move(arbol);
    construye();
}

void TfArbolReplicacion::guardaReplicacion(fb::Database& admin, const std::string& sufijo) {
    // The redraw afterwards shows the flags as they stand after guarda.
    fArbol.guarda(admin, sufijo);
    refresca();
}

void TfArbolReplicacion::construye() {
    // Clearing and setting up new items raise itemChanged; the flag makes marcaCambiada ignore
    // them.
    fRefrescando = true;
    clear();
    fNodos.clear();
    for (auto& raiz : fArbol.raices()) agrega(nullptr, raiz);
    fRefrescando = false;
    refresca();
    // Only top-level items are expanded; deeper levels start collapsed.
    for (int i = 0; i < topLevelItemCount(); ++i) topLevelItem(i)->setExpanded(true);
}

void TfArbolReplicacion::agrega(QTreeWidgetItem* padre, configuracion::NodoArbol& nodo) {
    // Each new item hangs either under padre or at the top level of this tree, so the widget owns
    // it and clear deletes it.
    auto* item = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(nodo.nombre));
    // Only table nodes get the table name as tooltip; group nodes have none.
    if (nodo.tabla) item->setToolTip(0, QString::fromStdString(nodo.nomTabla));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The pointer stays valid while fArbol is not replaced, because the nodes live inside its
    // tree.
    fNodos[item] = &nodo;
    for (auto& h : nodo.hijos) agrega(item, h);
}

void TfArbolReplicacion::refresca() {
    fRefrescando = true;
    for (const auto& [item, nodo] : fNodos)
        for (int columna : {kColEnviar, kColRecibir})
            item->setCheckState(columna, nodo->marcado(bandera(columna)) ? Qt::Checked : Qt::Unchecked);
    fRefrescando = false;
}

// A tick on a node sets that flag on every table beneath it.
void TfArbolReplicacion::marcaCambiada(QTreeWidgetItem* item, int columna) {
    // Returns early for changes made by refresca and for edits in the caption column.
    if (fRefrescando || (columna != kColEnviar && columna != kColRecibir)) return;
    const auto it = fNodos.find(item);
    if (it == fNodos.end()) return;
    const bool marcado = item->checkState(columna) == Qt::Checked;
    // std::function lets the lambda call itself. Only table nodes store the flag; groups just pass
    // it down. For example, unticking Enviar on a group clears activo[kEnviar] on every table
    // beneath it, and refresca then shows the group as marcado reports it.
    std::function<void(configuracion::NodoArbol&)> fija = [&](configuracion::NodoArbol& n) {
        if (n.tabla) n.activo[bandera(columna)] = marcado;
        for (auto& h : n.hijos) fija(h);
    };
    fija(*it->second);
    refresca();
}

void TfArbolReplicacion::aplicaSeleccion(configuracion::Eleccion eleccion) {
    // Each selected item's node gets the choice through ArbolTablas::aplica. The item and all its
    // descendants are then expanded so the change is visible; unknown items are skipped.
    for (QTreeWidgetItem* item : selectedItems()) {
        const auto it = fNodos.find(item);
        if (it == fNodos.end()) continue;
        configuracion::ArbolTablas::aplica(*it->second, eleccion);
        std::function<void(QTreeWidgetItem*)> expande = [&](QTreeWidgetItem* i) {
            i->setExpanded(true);
            for (int c = 0; c < i->childCount(); ++c) expande(i->child(c));
        };
        expande(item);
    }
    // There is one redraw after all the selected nodes have been changed.
    refresca();
}

QTreeWidgetItem* TfArbolReplicacion::itemDe(const QString& nombre) const {
    // Matches the caption column exactly at any depth. With duplicate captions, the first match is
    // returned.
    const auto hallados = findItems(nombre, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return hallados.isEmpty() ? nullptr : hallados.front();
}

}  // namespace vx
