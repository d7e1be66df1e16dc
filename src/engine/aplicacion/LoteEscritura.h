#pragma once
// Received rows of one table written many per round trip. One prepared
// EXECUTE BLOCK takes a batch of rows; for each, in order, it looks up the
// row's own key on the server (by the key the change was captured with, then
// by the key the row carries now, with the table's own lookup), writes the
// row with the table's UPDATE OR INSERT and returns the key written. A row
// the database refuses is undone alone and ends the batch: the rows before
// it are written, the caller handles it and sends the rest again.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "db/fb/Sentencia.h"

namespace vx {

class TorbSQL;

class LoteEscritura {
public:
    // A row's values: the write's (without the own key, which the block
    // finds), and the lookup's by the captured and by the current key.
    struct Fila {
        std::vector<fb::ValorParametro> valores;
        std::vector<fb::ValorParametro> capturada, actual;
        bool porCapturada = false;  // look up by the captured key first
        bool porActual = false;     // then by the current key when not found
    };
    struct Resultado {
        std::int64_t id = 0;  // the key the write returned (0: none)
        bool fallo = false;   // refused and undone; the rows after it did not run
        int ambigua = 0;      // the lookup found several rows: 1 captured key, 2 current key
    };

    // The batch of a table whose write is `escritura` (its last parameter
    // the own key, returned) and whose own lookup is `consulta`; null when
    // the two cannot be written as one block (a parameter of a type a
    // declaration cannot name, or not even two rows fit the statement).
    static std::unique_ptr<LoteEscritura> crea(TorbSQL& motor, fb::Statement& escritura, fb::Statement& consulta,
                                               std::size_t filasMaximas);

    std::size_t capacidad() const { return capacidad_; }
    // Runs up to capacidad() rows; a result per row run, in order (the last
    // one the refused row, when one was).
    std::vector<Resultado> ejecuta(const std::vector<Fila>& filas);

private:
    // The parameters of one row in the block, and their declarations.
    struct Forma {
        std::vector<std::string> valores, llave;
        std::size_t parametros() const { return 2 + 2 * llave.size() + valores.size(); }
    };
    LoteEscritura(TorbSQL& motor, std::string sql, std::size_t capacidad, std::size_t porFila);
    static std::string procedimiento(const Forma& f, const std::string& escritura, const std::string& consulta);
    static std::string parametrosFila(const Forma& f, std::size_t fila);
    static std::string llamada(const Forma& f, std::size_t fila);
    static std::string texto(const Forma& f, const std::string& procedimiento, std::size_t filas);
    void asigna(fb::Statement& q, std::size_t fila, const Fila* f);

    TorbSQL& m_;
    std::string sql_;
    std::size_t capacidad_ = 0, porFila_ = 0;
};

}  // namespace vx
