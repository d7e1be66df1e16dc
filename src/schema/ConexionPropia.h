#pragma once
// A second attachment to the database of a connection, on which the
// structure's scripts run: always ISO8859_1, so the accented texts of
// captions and messages reach the database as such (a trigger created over a
// connection without a character set fails when its text runs), and the
// caller's attachment never runs DDL, which makes an attachment run
// procedures much slower afterwards.
#include "db/fb/Conexion.h"

namespace vx::esquema {

class ConexionPropia {
public:
    explicit ConexionPropia(const fb::Database& original);
    ~ConexionPropia() { db_.disconnect(); }
    ConexionPropia(const ConexionPropia&) = delete;
    ConexionPropia& operator=(const ConexionPropia&) = delete;

    fb::Database& db() { return db_; }

private:
    fb::Database db_;
};

}  // namespace vx::esquema
