#pragma once
// The configuration exchange of one branch's session: head office delivers
// what the command line queued for the branch (settings 2000, series 2001, a
// replication tree 2002 with the branch database administrator's password,
// "rpl"; article consolidation requests 2003) when the branch asks for it
// from the table list, and takes it off the queue only when the branch
// acknowledges it; it stores the branch's
// configuration when the branch offers it (its settings changed, 2000 in its
// list) or when the command line asked for it ("lee-config" at the end of a
// pass, answered "si" or "no").
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Bitacora.h"
#include "link/Transport.h"
#include "servidor/ConfiguracionSucursales.h"
#include "servidor/SolicitudesConsolidacion.h"

namespace vx::servidor {

class IntercambioConfiguracion {
public:
    // `claves` is the file with the branches' administrator passwords.
    IntercambioConfiguracion(fb::Database& db, TTransport& transporte, int sucursal, std::filesystem::path claves,
                             Bitacora& bitacora);

    static bool esConfiguracion(long long tabla) { return tabla >= 2000 && tabla <= 2003; }

    // The branch's "ENVIA" for table 2000, 2001, 2002 or 2003: what is queued.
    void envia(int tabla);
    // The branch's "MAX" for one of them: what was sent on this connection
    // leaves the queue (of the consolidation requests, the one `marca` names).
    void confirma(int tabla, long long marca);
    // The branch offered its settings (2000 in its list): they are asked
    // for and stored, then acknowledged with `marca`.
    void recibeInforme(const std::string& marca);
    // The end of a pass: "lee-config" when the command line asked for the
    // branch's configuration.
    void finDePasada();
    // The branch's "si" or "no" (to "lee-config" or "ENVIA" 2000).
    void respuesta(const std::string& palabra);

private:
    void enviaArbol(TablaMemoria& datos);
    void enviaConsolidacion();
    void Log(const std::string& texto) { bitacora_.Log(texto); }

    ConfiguracionSucursales almacen_;
    SolicitudesConsolidacion consolidacion_;
    TTransport& tsp_;
    int sucursal_;
    std::filesystem::path claves_;
    Bitacora& bitacora_;
    std::map<int, std::string> enviadas_;  // the version of each table sent on this connection
    std::set<long long> consolidacionesEnviadas_;  // the requests sent on this connection
    bool informeSolicitado_ = false;        // "lee-config" sent, its answer not in yet
};

// The configuration answer after its "si": the settings, the replication
// tree, "folios" and the six series lists, as the parts the report keeps;
// after "no", the reason's lines. Empty when the link fell meanwhile.
std::vector<std::pair<std::string, std::unique_ptr<TablaMemoria>>> leeRespuestaConfiguracion(TTransport& t,
                                                                                           const std::string& palabra);

}  // namespace vx::servidor
