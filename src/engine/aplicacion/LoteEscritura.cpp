/*
 * Builds one EXECUTE BLOCK text per table. The text declares a local procedure, VX_FILA, for one
 * row's lookup and write, then calls it for up to capacidad_ rows, each row with its own block
 * parameters. crea works out how many rows fit and prepares the text. ejecuta binds a batch and
 * reads one result row per call. The text is fixed by the capacity, so ejecuta binds every slot,
 * clearing the unused ones, and parameter N tells the block where to stop. The statement is
 * fetched through sentenciaAplicacion by its text each time, not held here.
 */
#include "engine/aplicacion/LoteEscritura.h"

#include <algorithm>
#include <functional>

#include "engine/TorbSQL.h"

namespace vx {
namespace {

const std::string kCrLf = "\r\n";
// The server takes statement texts of up to 64 KB.
constexpr std::size_t kTextoMaximo = 60000;

// Names and declarations joined: "K0 INTEGER, K1 VARCHAR(40) ...".
std::string declaraciones(const std::string& prefijo, const std::vector<std::string>& tipos) {
    std::string r;
    // Each entry starts with a comma, so the result follows fixed parameters directly: prefix K
    // with types {INTEGER, DATE} gives ", K0 INTEGER, K1 DATE".
    for (std::size_t i = 0; i < tipos.size(); ++i) r += ", " + prefijo + std::to_string(i) + " " + tipos[i];
    return r;
}

// The own lookup as a loop: the first row's key, -1 when none; `vista`
// tells which lookup found more than one row.
std::string busqueda(const std::string& consulta, const std::string& prefijo, int vista) {
    // The lookup's parameters are renamed :K0, :K1… (or :L…), so one query serves both keys. A
    // second found row sets AMBIGUA to vista and leaves the loop, with ID keeping the first row's
    // key; a null key becomes -1.
    return "  FOR " + fb::renombraParametros(consulta, [&](std::size_t i) { return prefijo + std::to_string(i); }) +
           kCrLf + "  INTO :X DO BEGIN" + kCrLf + "    VISTAS = VISTAS + 1;" + kCrLf +
           "    IF (VISTAS > 1) THEN BEGIN AMBIGUA = " + std::to_string(vista) + "; LEAVE; END" + kCrLf +
           "    ID = COALESCE(X, -1);" + kCrLf + "  END" + kCrLf;
}

std::vector<std::string> tiposParametros(fb::Statement& q, std::size_t n) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < n; ++i) {
        std::string t = fb::declaracionTipo(q.tipoParametro(i));
        // An empty declaration means the type cannot be declared. The whole list then comes back
        // empty, crea sees the size mismatch and returns null.
        if (t.empty()) return {};
        r.push_back(std::move(t));
    }
    return r;
}

}  // namespace

LoteEscritura::LoteEscritura(TorbSQL& motor, std::string sql, std::size_t capacidad, std::size_t porFila)
    : m_(motor), sql_(std::move(sql)), capacidad_(capacidad), porFila_(porFila) {}

std::unique_ptr<LoteEscritura> LoteEscritura::crea(TorbSQL& motor, fb::Statement& escritura, fb::Statement& consulta,
                                                   std::size_t filasMaximas) {
    const std::size_t columnas = escritura.paramCount();
    // A batch needs room for at least two rows, at least one value besides the own key, and a
    // lookup with parameters.
    if (filasMaximas < 2 || columnas < 2 || consulta.paramCount() == 0) return nullptr;
    Forma f;
    f.valores = tiposParametros(escritura, columnas - 1);
    f.llave = tiposParametros(consulta, consulta.paramCount());
    if (f.valores.size() != columnas - 1 || f.llave.size() != consulta.paramCount()) return nullptr;
    // The write's last parameter is the own key the block found.
    const std::string escribe =
        fb::renombraParametros(escritura.sql(), [&](std::size_t i) { return i + 1 < columnas ? "V" + std::to_string(i) : "ID"; });
    const std::string proc = procedimiento(f, escribe + " INTO :ID", consulta.sql());
    // fijo is the size of the block with no rows. porFila is the text of row index filasMaximas,
    // whose index has at least as many digits as any real row, so every row fits. For example,
    // fijo 4000 and porFila 700 give (60000-4000)/700 = 80 rows, capped at filasMaximas. fijo at
    // or over the limit gives 0, and crea returns null.
    const std::size_t fijo = texto(f, proc, 0).size();
    const std::size_t porFila = parametrosFila(f, filasMaximas).size() + llamada(f, filasMaximas).size();
    const std::size_t capacidad = std::min(filasMaximas, fijo < kTextoMaximo ? (kTextoMaximo - fijo) / porFila : 0);
    if (capacidad < 2) return nullptr;
    // Here the last argument is the row's parameter count, not the text size used above: two
    // flags, the key twice, then the values.
    std::unique_ptr<LoteEscritura> lote(new LoteEscritura(motor, texto(f, proc, capacidad), capacidad, f.parametros()));
    motor.sentenciaAplicacion(lote->sql_, true).prepare();
    return lote;
}

// The work of one row: its own key looked up, then the write.
std::string LoteEscritura::procedimiento(const Forma& f, const std::string& escritura, const std::string& consulta) {
    // C enables the lookup by the captured key (K). When that leaves ID at or below 0 and A is
    // set, the lookup by the current key (L) runs with ID and the count reset. The write always
    // runs, with ID as the own key (-1 when neither lookup found one), and its returned value goes
    // into ID.
    return "DECLARE PROCEDURE VX_FILA (C BOOLEAN, A BOOLEAN" + declaraciones("K", f.llave) +
           declaraciones("L", f.llave) + declaraciones("V", f.valores) + ")" + kCrLf +
           "RETURNS (ID BIGINT, AMBIGUA SMALLINT)" + kCrLf + "AS" + kCrLf + "DECLARE VARIABLE X BIGINT;" + kCrLf +
           "DECLARE VARIABLE VISTAS INTEGER = 0;" + kCrLf + "BEGIN" + kCrLf + "  ID = -1;" + kCrLf +
           "  AMBIGUA = 0;" + kCrLf + "  IF (C) THEN" + kCrLf + busqueda(consulta, "K", 1) +
           "  IF (ID <= 0 AND A) THEN BEGIN" + kCrLf + "  ID = -1;" + kCrLf + "  VISTAS = 0;" + kCrLf +
           busqueda(consulta, "L", 2) + "  END" + kCrLf + escritura + ";" + kCrLf + "END" + kCrLf;
}

std::string LoteEscritura::parametrosFila(const Forma& f, std::size_t fila) {
    const std::string n = std::to_string(fila);
    // Every parameter is bound by position, so this order (C, A, K…, L…, V…) must match the order
    // asigna binds in.
    std::string r = "," + kCrLf + "C" + n + " BOOLEAN = ?, A" + n + " BOOLEAN = ?";
    auto agrega = [&](const std::string& prefijo, const std::vector<std::string>& tipos) {
        for (std::size_t i = 0; i < tipos.size(); ++i)
            r += ", " + prefijo + n + "_" + std::to_string(i) + " " + tipos[i] + " = ?";
    };
    agrega("K", f.llave);
    agrega("L", f.llave);
    agrega("V", f.valores);
    return r;
}

// One row's call: a refusal undoes the call alone and ends the block.
std::string LoteEscritura::llamada(const Forma& f, std::size_t fila) {
    const std::string n = std::to_string(fila);
    std::string argumentos = ":C" + n + ", :A" + n;
    auto agrega = [&](const std::string& prefijo, std::size_t cuantos) {
        for (std::size_t i = 0; i < cuantos; ++i) argumentos += ", :" + prefijo + n + "_" + std::to_string(i);
    };
    agrega("K", f.llave.size());
    agrega("L", f.llave.size());
    agrega("V", f.valores.size());
    // Row n runs only while n < N. WHEN ANY catches the call's error, and only that call's work is
    // undone. SUSPEND sends the row's result before a failure exits, so a refused row is always
    // the last result.
    return "IF (N <= " + n + ") THEN EXIT;" + kCrLf + "FILA = " + n + "; ID = NULL; AMBIGUA = 0; FALLO = FALSE;" +
           kCrLf + "BEGIN EXECUTE PROCEDURE VX_FILA(" + argumentos + ") RETURNING_VALUES :ID, :AMBIGUA;" + kCrLf +
           "WHEN ANY DO FALLO = TRUE; END" + kCrLf + "SUSPEND;" + kCrLf + "IF (FALLO) THEN EXIT;" + kCrLf;
}

std::string LoteEscritura::texto(const Forma& f, const std::string& procedimiento, std::size_t filas) {
    // Parameter 0 is N; row i's parameters start at 1 + i × porFila_.
    std::string r = "EXECUTE BLOCK (N INTEGER = ?";
    for (std::size_t i = 0; i < filas; ++i) r += parametrosFila(f, i);
    r += ")" + kCrLf + "RETURNS (FILA INTEGER, ID BIGINT, FALLO BOOLEAN, AMBIGUA SMALLINT)" + kCrLf + "AS" + kCrLf +
         procedimiento + "BEGIN" + kCrLf;
    for (std::size_t i = 0; i < filas; ++i) r += llamada(f, i);
    return r + "END";
}

void LoteEscritura::asigna(fb::Statement& q, std::size_t fila, const Fila* f) {
    // With porFila_ 7, row 0 uses parameters 1 to 7 and row 2 uses 15 to 21. Unused slots are
    // cleared to null.
    std::size_t p = 1 + fila * porFila_;
    if (!f) {
        for (std::size_t i = 0; i < porFila_; ++i) q.param(p + i).clear();
        return;
    }
    q.param(p++).setBool(f->porCapturada);
    q.param(p++).setBool(f->porActual);
    // The captured key, current key and values go in the order parametrosFila declared them. Their
    // sizes must match the Forma, or every later parameter shifts.
    for (const auto* valores : {&f->capturada, &f->actual, &f->valores})
        for (const auto& v : *valores) q.param(p++).setValor(v);
}

std::vector<LoteEscritura::Resultado> LoteEscritura::ejecuta(const std::vector<Fila>& filas) {
    fb::Statement& q = m_.sentenciaAplicacion(sql_, true);
    // Rows beyond capacidad_ are not sent, so the number of results is at most capacidad_.
    const std::size_t n = std::min(filas.size(), capacidad_);
    q.param(0u).setInt(static_cast<int>(n));
    for (std::size_t i = 0; i < capacidad_; ++i) asigna(q, i, i < n ? &filas[i] : nullptr);
    std::vector<Resultado> r;
    // Every result is read before anything else runs: the block writes a
    // row only when its result is fetched.
    for (q.exec(); !q.eof(); q.next())
        r.push_back({q.field(1u).isNull() ? 0 : q.field(1u).asInt64(), q.field(2u).asBool(), q.field(3u).asInt()});
    q.close();
    // Sending at least one row and getting no result back is raised as an fb::Error.
    if (r.empty() && n > 0) throw fb::Error("El lote de escritura no devolvió resultados", {});
    return r;
}

}  // namespace vx
