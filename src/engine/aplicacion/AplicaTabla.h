#pragma once
// The apply of one received dataset (TorbSQL::guardaDatos): the preparation
// of the table's statements, then row by row the name resolution, the
// write or deletion, the error handling and the marks reported to the
// server. Where a table's rows need no more than their own key and one
// write, the writes go many per round trip (LoteEscritura); their outcomes
// are then taken in row order, exactly as one at a time.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/fb/Sentencia.h"
#include "engine/aplicacion/AvanceMarcas.h"
#include "engine/aplicacion/LoteEscritura.h"
#include "engine/metadatos/Metadatos.h"

namespace vx {

class TorbSQL;
class TablaMemoria;

struct ParametrosAplicacion {
    int iTabla = 0;
    std::string tabla;
    std::string Indent;
    int iSucursal = 0;
    bool enviarMax = false;
    int docID = -1;
    TablaMemoria* mMaster = nullptr;
    std::string fMaster = "-";
    int Limite = 0;
};

class AplicaTabla {
public:
    AplicaTabla(TorbSQL& motor, TablaMemoria& DD, ParametrosAplicacion p);
    int ejecuta();

private:
    // A column the write sets: where its value is in DD (-1: none) and the
    // table it refers to.
    struct Columna {
        std::string nombre;
        int posicion = -1;
        std::optional<Referencia> ref;
        bool sucursalPropia = false;
    };
    // What became of a row.
    struct Desenlace {
        int resultado = -1;
        bool hecha = false;  // applied or deliberately skipped: its mark counts
        bool detiene = false;
        bool enLote = false;  // waiting in the batch (or the dataset stopped): not counted here
    };
    // A row waiting in the batch.
    struct Pendiente {
        std::size_t fila = 0;  // its position in DD
        std::int64_t marca = 0;
        std::vector<std::string> capturada, actual;  // its key value lines
    };
    // FallaFila: the row cannot be applied and trying again will not help
    // (no lookup for its reference, an owner table it may not name): it is
    // logged and passed over like a row skipped by rule.
    enum class Valor { Listo, OmiteFila, FallaFila, Fatal };

    // ---- preparation
    bool prepara();
    Columna columna(const std::string& nombre) const;
    void preparaAlmacenPropio();
    void preparaEscritura();
    void preparaBorrado();
    void preparaConsultasReferencias();
    bool admiteLote();
    void preparaLote();

    // ---- rows
    Desenlace aplicaFila();
    Desenlace escribeFila(bool porLote);
    Desenlace encolaEscritura(const std::vector<fb::Parametro>& valores);
    bool vaciaLote();
    Desenlace terminaEnLote(const Pendiente& p, const LoteEscritura::Resultado& r);
    bool cuenta(const Desenlace& d, std::int64_t marca);
    Desenlace borraFila();
    Desenlace borraDatosAdicionales(int resultado);
    Desenlace falloBorrado(const fb::Error& e, int resultado);
    Valor valorColumna(const Columna& c, fb::Parametro& p);
    Valor valorReferencia(const Columna& c, fb::Parametro& p);
    Valor valorMaestro(const Columna& c, fb::Parametro& p);
    Valor valorOrigenTraslado(const Columna& c, fb::Parametro& p);
    Valor valoresLlavePrimaria(std::vector<fb::Parametro>& valores);
    int buscaPropia();
    bool etiquetador();
    int clasificadorEtiquetador();
    void anotaIdLocal(int id);
    bool llenaLlaveCapturada(fb::Statement& q);
    void llenaLlaveActual(fb::Statement& q);
    bool llenaAlmacenPropio(std::size_t k, int valores, fb::Statement& q, std::size_t& parametro);
    bool llenaBorrado(fb::Statement& q);
    Desenlace fallaEscritura(const fb::Error& e, fb::Statement& q, int previo);
    std::string tablaPropietaria();
    const fb::Parametro& valorDe(const std::vector<fb::Parametro>& valores, const std::string& columna) const;

    // ---- transactions, marks and progress
    bool poseeTransaccion() const { return p_.enviarMax; }
    bool usaMarcas() const { return p_.enviarMax && p_.docID < 1; }
    void confirmaLote();
    void revierteLote();
    void marcaPunto(const char* orden);
    void avance();
    void reciclaConexion();
    void reportaMarca(std::int64_t filas);
    void reporteFinal(int resultado);
    std::string transcurrido() const;

    TorbSQL& m_;
    TablaMemoria& DD;
    ParametrosAplicacion p_;
    std::vector<Columna> columnas_;
    std::vector<std::string> pk_, uq_;
    std::vector<int> pkPosiciones_;
    bool libres_ = false, documento_ = false, datosAdicionales_ = false, conBorrado_ = false;
    int colTipo_ = -1, colNomTabla_ = -1, colId_ = -1;
    fb::Statement* escritura_ = nullptr;
    std::string sqlBorrado_;
    AvanceMarcas marcas_;
    int contador_ = 0;
    int idPropio_ = -1;  // the row's local key found by its own lookup
    bool conEtiquetador_ = false;           // the local classifiers have ES_ETIQUETADOR
    int llaveAlmacen_ = -1;                 // the warehouse's key column, when it is the branch's own
    std::vector<std::string> almacenPropio_;  // that warehouse's key value lines
    int paso_ = 0;
    std::chrono::steady_clock::time_point inicio_, ultimoAvance_;
    int resultado_ = -1;  // the outcome of the last row counted
    std::unique_ptr<LoteEscritura> lote_;
    std::vector<Pendiente> pendientes_;
    std::vector<LoteEscritura::Fila> filasLote_;  // the values of pendientes_
    bool detenido_ = false;                       // a row ended the dataset
};

}  // namespace vx
