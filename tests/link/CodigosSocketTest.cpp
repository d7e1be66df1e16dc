/*
 * Checks that POSIX socket and resolver errors are translated into Winsock numbering, and that a
 * translated code has Spanish message text.
 */
#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

#include "db/Util.h"
#include "link/CodigosSocket.h"

using namespace vx;

TEST(CodigosSocket, ErroresPosixEnNumeracionWinsock) {
    const std::pair<int, int> casos[] = {
        {0, 0},          {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {ECONNRESET, 10054}, {EPIPE, 10054},
        {ENETUNREACH, 10051}, {EHOSTUNREACH, 10065}, {EADDRINUSE, 10048}, {EACCES, 10013}, {ENOTCONN, 10057},
        {EADDRNOTAVAIL, 10049}, {ECONNABORTED, 10053}, {EMFILE, 10024},
    };
    // Streaming the errno into the failure message makes a failing case name itself; EPIPE shares
    // ECONNRESET's code, 10054.
    for (const auto& [posix, wsa] : casos) EXPECT_EQ(codigoWinsock(posix), wsa) << posix;
}

TEST(CodigosSocket, ErroresDelResolutor) {
    EXPECT_EQ(codigoWinsockResolver(EAI_NONAME), 11001);
    EXPECT_EQ(codigoWinsockResolver(EAI_AGAIN), 11002);
    EXPECT_EQ(codigoWinsockResolver(EAI_FAIL), 11003);
    // With EAI_SYSTEM, the errno passed as the second argument decides the code.
    EXPECT_EQ(codigoWinsockResolver(EAI_SYSTEM, ECONNREFUSED), 10061);
    EXPECT_EQ(TextoErrorSocket(codigoWinsockResolver(EAI_NONAME)),
              "No se encontró la dirección especificada, verifica el nombre");
}
