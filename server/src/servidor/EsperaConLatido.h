#pragma once
// A wait that keeps the link alive: it sleeps in slices no longer than the
// keep-alive interval and sends "PING" between them, so a branch waiting for
// head office's answer knows the link is alive. It ends early when the link
// goes down.
#include <chrono>
#include <functional>

#include "link/Transport.h"

namespace vx::servidor {

class EsperaConLatido {
public:
    using Dormir = std::function<void(std::chrono::milliseconds)>;

    // `latido` 0: no keep-alive, one plain sleep. The default sleep is the thread's.
    EsperaConLatido(TTransport& transporte, std::chrono::milliseconds latido, Dormir dormir = {});

    void operator()(std::chrono::milliseconds espera) const;

private:
    TTransport* transporte_;
    std::chrono::milliseconds latido_;
    Dormir dormir_;
};

}  // namespace vx::servidor
