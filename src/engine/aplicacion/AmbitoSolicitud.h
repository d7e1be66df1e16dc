#pragma once
// The transaction of a nested apply (a requested row or document).
#include "db/fb/Conexion.h"
#include "engine/TorbSQL.h"

namespace vx {

// Requested rows are applied in a transaction of their own, so the
// transaction of the apply that asked is never committed half-way. The
// transaction is swapped in for the apply statements and the previous one
// restored on every path; what was not committed is rolled back.
class AmbitoSolicitud {
public:
    explicit AmbitoSolicitud(TorbSQL& m)
        : m_(m), anterior_(m.fTranAplica_), propia_(m.fbDB, m.tranUpd().parametros) {
        m_.fTranAplica_ = &propia_;
        propia_.start();
    }
    ~AmbitoSolicitud() {
        m_.fTranAplica_ = anterior_;
        m_.reasignaTransaccion(propia_, m_.transaccionAplicacion());
        if (!propia_.active()) return;
        try {
            propia_.rollback();
        } catch (const fb::Error&) {
        }
        // Ids found meanwhile may belong to rows that are gone.
        m_.mFKdato.vacia();
    }
    AmbitoSolicitud(const AmbitoSolicitud&) = delete;
    AmbitoSolicitud& operator=(const AmbitoSolicitud&) = delete;
    void confirma() {
        if (propia_.active()) propia_.commit();
    }

private:
    TorbSQL& m_;
    fb::Transaction* anterior_;
    fb::Transaction propia_;
};

}  // namespace vx
