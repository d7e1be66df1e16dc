/*
 * Translates POSIX socket and resolver failures into the Winsock numbering used by the program's
 * error texts. codigoWinsock looks each errno up in a fixed pair table, and codigoWinsockResolver
 * maps getaddrinfo's EAI_* results, passing EAI_SYSTEM on to codigoWinsock with the errno the
 * caller saved.
 */
#include "link/CodigosSocket.h"

#include <netdb.h>

#include <cerrno>
#include <utility>

namespace vx {

int codigoWinsock(int e) {
    // Linear search in table order; several errno values share one code (EACCES and EPERM, EMFILE
    // and ENFILE, ECONNRESET and EPIPE, ENOBUFS and ENOMEM).
    static const std::pair<int, int> kTabla[] = {
        {EINTR, 10004},        {EBADF, 10009},        {EACCES, 10013},          {EPERM, 10013},
        {EFAULT, 10014},       {EINVAL, 10022},       {EMFILE, 10024},          {ENFILE, 10024},
        {EWOULDBLOCK, 10035},  {EINPROGRESS, 10036},  {EALREADY, 10037},        {ENOTSOCK, 10038},
        {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},     {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},
        {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045}, {EPFNOSUPPORT, 10046},
        {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
        {ENETUNREACH, 10051},  {ENETRESET, 10052},    {ECONNABORTED, 10053},    {ECONNRESET, 10054},
        {EPIPE, 10054},        {ENOBUFS, 10055},      {ENOMEM, 10055},          {EISCONN, 10056},
        {ENOTCONN, 10057},     {ESHUTDOWN, 10058},    {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061}, {ELOOP, 10062},        {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},
        {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},    {EUSERS, 10068},          {EDQUOT, 10069},
        {ESTALE, 10070},       {EREMOTE, 10071},
    };
    if (e == 0) return 0;
    for (const auto& [posix, wsa] : kTabla)
        if (posix == e) return wsa;
    // A value missing from the table is offset into the Winsock range, so errno 200 becomes 10200.
    return 10000 + e;
}

int codigoWinsockResolver(int r, int errnoPosix) {
    switch (r) {
    case 0: return 0;
    // EAI_NODATA is defined only on some platforms, hence the guard; where present it is treated
    // as a missing host too.
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return 11001;  // host not found
    case EAI_AGAIN: return 11002;  // try again
    case EAI_FAIL: return 11003;   // non-recoverable
    case EAI_FAMILY: return 10047;
    case EAI_SOCKTYPE: return 10044;
    case EAI_SERVICE: return 10109;  // type not found
    case EAI_MEMORY: return 10055;
    case EAI_BADFLAGS: return 10022;
    case EAI_SYSTEM: return codigoWinsock(errnoPosix);
    // Any other resolver result is reported as non-recoverable.
    default: return 11003;
    }
}

}  // namespace vx
