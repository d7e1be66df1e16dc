#pragma once
// A prepared insert of the demo data that returns the new row's key (its
// RETURNING column) and counts the rows it writes.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/fb/Sentencia.h"
#include "erp/Demo.h"

namespace vx::erp::demo {

class Alta {
public:
    Alta(fb::Transaction& t, ResumenDemo& resumen, const std::string& tabla, const std::string& sql)
        : q_(t), filas_(resumen.filas[tabla]) {
        q_.setSQL(sql);
    }
    fb::Parametro& operator[](std::string_view nombre) { return q_.param(nombre); }
    std::int64_t ejecuta() {
        q_.exec();
        ++filas_;
        return q_.open() ? q_.field(0u).asInt64() : 0;
    }

private:
    fb::Statement q_;
    std::size_t& filas_;
};

}  // namespace vx::erp::demo
