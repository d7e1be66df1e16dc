#pragma once
// A company database with the replication structure and an engine on it,
// with the helpers the engine tests share: statements run on a connection of
// their own, changes queued with the next mark (as the commit numbering
// gives them) and rows of the replication catalogue.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/Trdata.h"
#include "engine/TorbSQL.h"
#include "support/EmpresaPrueba.h"
#include "support/Enlace.h"

namespace vx::pruebas {

// A row as column name -> value text; null values are absent.
using Fila = std::map<std::string, std::string>;

// The branch the tests send to.
inline constexpr int kSucursalPrueba = 2;

// What a capture trigger records besides table, id and kind.
struct Captura {
    std::optional<int> id2 = {};
    std::optional<std::string> nombre1 = {}, nombre2 = {};
    std::optional<int> dId1 = {}, dId2 = {};
    std::optional<int> origen = {};
};

class MotorPrueba {
public:
    // Estructura: the tests queue changes themselves; Captura: the capture
    // triggers and the commit numbering queue them.
    explicit MotorPrueba(NivelEmpresa nivel = NivelEmpresa::Estructura, std::uint32_t semilla = 0);
    ~MotorPrueba();

    EmpresaPrueba empresa;
    Trdata dm;
    std::unique_ptr<TorbSQL> sql;
    BitacoraMemoria log;

    // A new engine on the same connection (empty caches).
    void nuevoMotor();
    // The engine's connection as another user (with the ERP's role), and a
    // new engine on it.
    void conectaComo(const std::string& usuario, const std::string& password);
    // Runs one statement on a connection of its own and commits; the
    // engine's next read sees it.
    void ejecuta(const std::string& texto);
    // Rows of a statement (committed data); `parametros` fill its parameters
    // in order as texts.
    std::vector<Fila> filas(const std::string& texto, const std::vector<std::string>& parametros = {});
    // The same, with the parameters set by `prepara`.
    std::vector<Fila> filas(const std::string& texto, const std::function<void(fb::Statement&)>& prepara);
    // The names of a statement's result columns.
    std::vector<std::string> columnas(const std::string& texto);
    // The first column of the first row, as an integer (also of an insert
    // with "returning").
    std::int64_t entero(const std::string& texto);
    // An article (with its line's id or "null") and a client; their ids.
    int articulo(const std::string& nombre, const std::string& linea = "null");
    int cliente(const std::string& nombre);
    // Queues a change of `tabla` with the next mark; returns the mark.
    int encola(int tabla, int id, char tipo, const Captura& c = {});
    // The server acknowledges `marca` of `tabla` ("MAX").
    void acusa(int tabla, int marca);
    // A row of ORB_SYNC_TABLAS (and its group).
    void catalogo(int id, const std::string& nombre, const std::string& grupo = "Catálogos", int ordenGrupo = 1,
                  int orden = 1, const std::string& tipoSucursal = "", const std::string& nuevos = "");
};

// Every row of a statement (executed when not open).
std::vector<Fila> leeTodas(fb::Statement& q);
// The marks (VEXLOR_ORDEN) of rows, in order.
std::vector<int> marcasDe(const std::vector<Fila>& filas);

}  // namespace vx::pruebas
