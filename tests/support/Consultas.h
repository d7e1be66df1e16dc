#pragma once
// Statements of the tests in one line each: rows as text, errors as
// text, in a transaction of their own.
#include <string>
#include <vector>

#include "db/fb/Sentencia.h"

namespace vx::pruebas {

inline const std::vector<std::string> kEscritura = {"write", "nowait", "read_committed", "rec_version"};

// The rows of a statement, columns joined by "," and rows by ";" (null as "").
inline std::string filas(fb::Transaction& t, const std::string& sql) {
    fb::Statement q(t);
    q.setSQL(sql);
    q.exec();
    std::string r;
    for (; !q.eof(); q.next()) {
        if (!r.empty()) r += ";";
        for (unsigned i = 0; i < q.fieldCount(); ++i) r += (i ? "," : "") + q.field(i).asString();
    }
    return r;
}

inline std::string filas(fb::Database& db, const std::string& sql) {
    fb::Transaction t(db, kEscritura);
    std::string r = filas(t, sql);
    t.commit();
    return r;
}

// The error a statement raises in a transaction of its own (empty when none).
inline std::string error(fb::Database& db, const std::string& sql) {
    fb::Transaction t(db, kEscritura);
    fb::Statement q(t);
    q.setSQL(sql);
    try {
        q.exec();
        t.commit();
    } catch (const fb::Error& e) {
        t.rollback();
        return e.what();
    }
    return {};
}

// Runs a statement in a transaction of its own and commits it; throws on failure.
inline void ejecuta(fb::Database& db, const std::string& sql) {
    fb::Transaction t(db, kEscritura);
    fb::Statement q(t);
    q.setSQL(sql);
    q.exec();
    t.commit();
}

}  // namespace vx::pruebas
