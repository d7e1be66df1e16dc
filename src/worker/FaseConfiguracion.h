#pragma once
// The branch's configuration for head office ("lee-config", or "ENVIA"
// 2000): "no" with the reason when the structure check finds a problem;
// otherwise "si", the settings (never the access password), the replication
// tree, "folios" with the next physical-count folio ("IF-"), the next
// requisition folio ("RQ-") and the general series ("GR-"), and the six
// lists of document series.
#include <string>

namespace vx {

class TorbSQL;
class TTransport;

class FaseConfiguracion {
public:
    FaseConfiguracion(TorbSQL& sql, TTransport& transporte) : sql_(sql), tsp_(transporte) {}
    void responde();

private:
    std::string ajuste(const std::string& sistema, const std::string& ventana, const std::string& dato);

    TorbSQL& sql_;
    TTransport& tsp_;
};

}  // namespace vx
