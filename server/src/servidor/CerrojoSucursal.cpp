#include "servidor/CerrojoSucursal.h"

#include "db/fb/Error.h"
#include "db/fb/Sentencia.h"

namespace vx::servidor {
namespace {

// Never waits for a lock: a second session is refused at once.
const std::vector<std::string> kSinEspera = {"write", "nowait", "read_committed", "rec_version"};

}  // namespace

CerrojoSucursal::CerrojoSucursal(std::string base, std::vector<std::string> parametros) {
    db_.fileName = std::move(base);
    db_.fijaParametros(std::move(parametros));
}

CerrojoSucursal::~CerrojoSucursal() {
    suelta();
    db_.disconnect();
}

// The row a branch's sessions lock, created (and committed) the first time.
void CerrojoSucursal::aseguraFila(int sucursal) {
    fb::Transaction t(db_, kSinEspera);
    fb::Statement q(t, "qFilaSesion");
    q.setSQL("insert into orb_sync_sesiones (sucursal_id) select :id from rdb$database"
             " where not exists (select 1 from orb_sync_sesiones where sucursal_id = :id)");
    q.param("id").setInt64(sucursal);
    try {
        q.exec();
        t.commit();
    } catch (const fb::Error& e) {
        // Another session is creating it at this moment: the lock decides.
        if (!fb::esBloqueo(e) && !e.tiene(fb::codigo::kLlaveUnica) && !e.tiene(fb::codigo::kDuplicado)) throw;
    }
}

bool CerrojoSucursal::toma(int sucursal, const std::string& servidor) {
    suelta();
    if (!db_.connected()) db_.connect();
    aseguraFila(sucursal);
    auto t = std::make_unique<fb::Transaction>(db_, kSinEspera);
    fb::Statement q(*t, "qCerrojoSesion");
    q.setSQL("update orb_sync_sesiones set servidor = :servidor, inicio = current_timestamp where sucursal_id = :id");
    q.param("servidor").setString(servidor.substr(0, 100));
    q.param("id").setInt64(sucursal);
    try {
        q.exec();
    } catch (const fb::Error& e) {
        if (fb::esBloqueo(e)) return false;
        throw;
    }
    transaccion_ = std::move(t);
    return true;
}

void CerrojoSucursal::suelta() noexcept {
    if (!transaccion_) return;
    try {
        transaccion_->commit();
    } catch (const std::exception&) {
        // The connection went: the server rolled the lock back already.
    }
    transaccion_.reset();
}

}  // namespace vx::servidor
