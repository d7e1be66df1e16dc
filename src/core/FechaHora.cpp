/*
 * Converts between system-clock instants, local civil dates and day numbers, formats them as
 * fixed-width text, and writes and reads the number form of the wire. Only aCivil and deCivil
 * consult the local time zone. Day numbers come from the calendar fields through integer date
 * arithmetic. Numbers are read first by a short exact path for plain decimals, and only otherwise
 * by std::from_chars.
 */
#include "core/FechaHora.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace vx {
namespace {

constexpr const char* kMeses[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                  "jul", "ago", "sep", "oct", "nov", "dic"};

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long diasDesdeEpoca(int y, int m, int d) {
    y -= m <= 2;
    // Counts years from March so the leap day falls last, and floors negative years into 400-year
    // eras of 146097 days. Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and 4*146097 + 135080 - 719468 gives 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of diasDesdeEpoca: it shifts day 0 to 0000-03-01, then splits the count into era, day of
// era, year, day of year and a March-based month. Months past the tenth of that count are January
// and February of the next year, hence the +1 on y.
void civilDeDias(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01.
constexpr long long kDia0 = -25569;

}  // namespace

FechaCivil aCivil(Instante t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    // Division truncates toward zero, so a negative count with a remainder moves down one second.
    // For -1500 ms, s becomes -2 and milisegundo 500, which still add up.
    std::time_t s = static_cast<std::time_t>(ms / 1000);
    if (ms % 1000 < 0) --s;
    std::tm tm{};
    localtime_r(&s, &tm);
    FechaCivil f;
    f.anio = tm.tm_year + 1900;
    f.mes = tm.tm_mon + 1;
    f.dia = tm.tm_mday;
    f.hora = tm.tm_hour;
    f.minuto = tm.tm_min;
    f.segundo = tm.tm_sec;
    f.milisegundo = static_cast<int>(((ms % 1000) + 1000) % 1000);
    return f;
}

Instante deCivil(const FechaCivil& f) {
    std::tm tm{};
    tm.tm_year = f.anio - 1900;
    tm.tm_mon = f.mes - 1;
    tm.tm_mday = f.dia;
    tm.tm_hour = f.hora;
    tm.tm_min = f.minuto;
    tm.tm_sec = f.segundo;
    // -1 lets mktime decide whether daylight saving time applies.
    tm.tm_isdst = -1;
    const std::time_t s = std::mktime(&tm);
    return Reloj::from_time_t(s) + std::chrono::milliseconds(f.milisegundo);
}

// Example: 1970-01-01 12:00:00.000 gives 0 - (-25569) = 25569 days plus 43200000 / 86400000, so
// 25569.5.
double diaNumero(const FechaCivil& f) {
    const long long dias = diasDesdeEpoca(f.anio, f.mes, f.dia) - kDia0;
    const double ms = ((f.hora * 60.0 + f.minuto) * 60.0 + f.segundo) * 1000.0 + f.milisegundo;
    return static_cast<double>(dias) + ms / 86400000.0;
}

FechaCivil civilDeDiaNumero(double dias) {
    FechaCivil f;
    // Non-finite or far-out values return the default 1899-12-30 00:00:00, so the day count is in
    // range before it is cast to long long.
    if (!std::isfinite(dias) || std::fabs(dias) > 3e6) return f;
    double entero = std::floor(dias);
    // Floor keeps the fraction non-negative, so -0.25 is day -1 at 18:00, which is 29 December
    // 1899. A fraction that rounds up to a full day is carried into the next date.
    long long ms = std::llround((dias - entero) * 86400000.0);
    if (ms >= 86400000) { entero += 1; ms -= 86400000; }
    civilDeDias(static_cast<long long>(entero) + kDia0, f.anio, f.mes, f.dia);
    f.hora = static_cast<int>(ms / 3600000);
    f.minuto = static_cast<int>(ms / 60000 % 60);
    f.segundo = static_cast<int>(ms / 1000 % 60);
    f.milisegundo = static_cast<int>(ms % 1000);
    return f;
}

std::string textoFechaHora(const FechaCivil& f, bool conMilisegundos) {
    char b[48];
    const int mes = (f.mes >= 1 && f.mes <= 12) ? f.mes - 1 : 0;
    if (conMilisegundos)
        std::snprintf(b, sizeof b, "%02d-%s-%04d %02d:%02d:%02d.%03d", f.dia, kMeses[mes], f.anio, f.hora,
                      f.minuto, f.segundo, f.milisegundo);
    else
        std::snprintf(b, sizeof b, "%02d-%s-%04d %02d:%02d:%02d", f.dia, kMeses[mes], f.anio, f.hora, f.minuto,
                      f.segundo);
    return b;
}

std::string textoFecha(const FechaCivil& f) {
    char b[24];
    const int mes = (f.mes >= 1 && f.mes <= 12) ? f.mes - 1 : 0;
    std::snprintf(b, sizeof b, "%02d-%s-%04d", f.dia, kMeses[mes], f.anio);
    return b;
}

std::string textoHora(const FechaCivil& f) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", f.hora, f.minuto, f.segundo);
    return b;
}

// Negative durations show as zero, and minutes are taken modulo 60, so 3725004 ms prints as
// 02:05.004.
std::string textoTranscurrido(std::chrono::milliseconds d) {
    const long long ms = d.count() < 0 ? 0 : d.count();
    char b[32];
    std::snprintf(b, sizeof b, "%02lld:%02lld.%03lld", ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return b;
}

// to_chars/from_chars do not depend on the process locale (a desktop shell
// may set one whose decimal separator is ",").
std::string textoNumero(double valor) {
    char b[40];
    const auto r = std::to_chars(b, b + sizeof b, valor, std::chars_format::general, 15);
    return std::string(b, r.ptr);
}

namespace {

// A plain decimal ("-123.45", at most 15 digits, no exponent) is exact as an
// integer over a power of ten, and one IEEE division rounds that correctly.
bool leeDecimalCorto(const char* p, const char* fin, double& valor) {
    static constexpr double kPotencias[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Appends the digits at p to mantisa and returns how many it read. A byte below '0' wraps to a
    // large unsigned value, so the single <= 9 test rejects every non-digit.
    const auto digitos = [&](std::uint64_t& mantisa) {
        const char* inicio = p;
        for (unsigned d; p < fin && (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p) mantisa = mantisa * 10 + d;
        return p - inicio;
    };
    const bool negativo = p < fin && *p == '-';
    if (negativo) ++p;
    std::uint64_t mantisa = 0;  // wraps past 19 digits, but then it is not used
    const std::ptrdiff_t enteros = digitos(mantisa);
    std::ptrdiff_t decimales = 0;
    if (p < fin && *p == '.') {
        ++p;
        decimales = digitos(mantisa);
    }
    // Trailing text (an exponent, a second point), a bare sign and more than 15 digits fall
    // through to from_chars. Fifteen digits keep the mantissa below 2^53, and each kPotencias
    // entry is an exact double.
    if (p != fin || enteros + decimales == 0 || enteros + decimales > 15) return false;
    // Example: -123.45 gives mantisa 12345 and decimales 2, so 12345 / 100 is negated; "5." and
    // ".5" are accepted too.
    valor = static_cast<double>(mantisa) / kPotencias[decimales];
    // A zero mantissa is not negated, so "-0" reads as +0.
    if (negativo && mantisa != 0) valor = -valor;
    return true;
}

}  // namespace

bool leeNumero(std::string_view texto, double& valor) {
    if (texto.empty()) return false;
    const char* inicio = texto.data();
    const char* fin = inicio + texto.size();
    // std::from_chars does not accept a leading '+', so it is skipped once for both paths.
    if (*inicio == '+') ++inicio;
    // Ids, day numbers and prices are the common case.
    if (leeDecimalCorto(inicio, fin, valor)) return true;
    const auto r = std::from_chars(inicio, fin, valor);
    // The whole text must be consumed, and the infinities or NaN that from_chars can parse are
    // refused.
    return r.ec == std::errc() && r.ptr == fin && std::isfinite(valor);
}

}  // namespace vx
