#pragma once
// A loopback connection whose far end delivers the fuzzer's bytes and then
// closes, so the transport reads exactly the input and then end of stream.
#include <memory>
#include <string_view>

#include "link/Socket.h"
#include "link/Transport.h"

namespace vx::fuzz {

struct Entrada {
    std::unique_ptr<SocketTcp> lado;
    std::unique_ptr<TTransport> transporte;
};

// Sends `bytes` from the far end of a fresh connection and closes it.
Entrada entrada(std::string_view bytes);

}  // namespace vx::fuzz
