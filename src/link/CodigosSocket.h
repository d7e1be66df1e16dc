#pragma once
// Socket errors in the Winsock numbering that the program's error texts use.
namespace vx {

inline constexpr int kWsaTimedOut = 10060;
inline constexpr int kWsaConnRefused = 10061;
inline constexpr int kWsaConnReset = 10054;
inline constexpr int kWsaNotConn = 10057;
inline constexpr int kWsaHostNotFound = 11001;
// A line longer than the socket's limit: the stream is out of step.
inline constexpr int kWsaMsgSize = 10040;
// Not Winsock's: the secure link (TLS) failed; the socket's description
// says why.
inline constexpr int kErrorTls = 10300;

// A POSIX errno value as a Winsock code (0 stays 0; unknown values give 10000 + errno
// only when nothing closer exists).
int codigoWinsock(int errnoPosix);
// A getaddrinfo() failure (EAI_*) as a Winsock resolver code.
int codigoWinsockResolver(int errorResolver, int errnoPosix = 0);

}  // namespace vx
