#pragma once
// SQL scripts in the isql style: statements ended by ";" (or by the terminator
// chosen with "SET TERM x ;"), run one by one on a connection.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/fb/Conexion.h"
#include "db/fb/Error.h"

namespace vx {

struct SentenciaGuion {
    std::string texto;
    int linea;  // 1-based line where the statement starts

    bool operator==(const SentenciaGuion&) const = default;
};

// Splits a script into statements. The terminator ends a statement only
// outside quoted strings, quoted identifiers and comments; "SET TERM x ;"
// lines change the terminator and are not statements themselves. Leading
// blanks and comments are not part of a statement.
std::vector<SentenciaGuion> divideGuion(std::string_view guion);

class EjecutorGuion {
public:
    explicit EjecutorGuion(fb::Database& db) : db_(db) {}

    // Called when a statement fails; returning true skips it and goes on
    // (for example an "object exists" error, recognised by its code).
    std::function<bool(const fb::Error&, const SentenciaGuion&)> ignora;
    // Called after each statement with the count done and the total.
    std::function<void(std::size_t hechas, std::size_t total)> progreso;

    // Runs each statement in its own transaction and commits it. Parameters
    // are not parsed, so PSQL bodies keep their ":variable". Throws the first
    // error that `ignora` does not skip, its message headed by the line.
    void ejecuta(std::string_view guion);

private:
    fb::Database& db_;
};

}  // namespace vx
