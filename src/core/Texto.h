#pragma once
// Text conversions at the program's edges. Internal strings are UTF-8; the
// database speaks ISO8859_1 and the wire speaks Windows-1252.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// ISO8859_1 <-> UTF-8. Characters outside Latin-1 become '?'.
std::string utf8ALatin1(std::string_view utf8);
std::string latin1AUtf8(std::string_view latin1);

// Windows-1252 <-> UTF-8. The five bytes that Windows-1252 leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so
// every byte value survives the round trip. Unmappable characters become '?'.
std::string utf8ACp1252(std::string_view utf8);
std::string cp1252AUtf8(std::string_view bytes);
// Appends the Windows-1252 form of utf8 to out (no intermediate string).
void agregaCp1252(std::string& out, std::string_view utf8);
// Appends the UTF-8 form of Windows-1252 bytes to out (no intermediate string).
void agregaDeCp1252(std::string& out, std::string_view bytes);
// Writes the UTF-8 form of Windows-1252 bytes at `destino`, which has room
// for kMaximoUtf8DeCp1252 bytes per byte; returns the end of what it wrote.
inline constexpr std::size_t kMaximoUtf8DeCp1252 = 3;
char* escribeDeCp1252(std::string_view bytes, char* destino);
// The character a Windows-1252 byte stands for.
char32_t codigoCp1252(unsigned char b);

// Decodes one UTF-8 code point at s[i], advancing i. Invalid sequences yield
// the single byte as a Latin-1 character, so no input is ever rejected.
char32_t leeCodigo(std::string_view s, std::size_t& i);
void agregaUtf8(std::string& out, char32_t c);

std::string recorta(std::string_view s);          // trims blanks, tabs, CR, LF both ends
std::string recortaDerecha(std::string_view s);   // trims trailing blanks only
std::string mayusculas(std::string_view s);        // ASCII and Latin-1 letters
bool empiezaCon(std::string_view s, std::string_view prefijo);
bool terminaCon(std::string_view s, std::string_view sufijo);
bool contieneSinMayusculas(std::string_view s, std::string_view parte);

// Splits at CR LF, lone LF or lone CR, as a string list reads a text. A
// trailing line break does not produce an empty last line.
// Text from outside made safe to log: control characters become spaces and
// the result keeps at most `maximo` bytes (cut on a character boundary).
std::string textoImprimible(std::string_view texto, std::size_t maximo);
std::vector<std::string> divideLineas(std::string_view texto);
// Joins lines, each followed by CR LF.
std::string uneLineas(const std::vector<std::string>& lineas);
// Comma text of a string list: values with commas, quotes or blanks are quoted.
std::string textoComas(const std::vector<std::string>& valores);
std::vector<std::string> divideComas(std::string_view texto);

// A whole number read the forgiving way: the leading digits (with an optional
// sign) of the trimmed text, 0 when there are none; never throws.
long long numeroInicial(std::string_view texto);
// Strict parse of a whole decimal number (optional sign, digits only, within
// the range of the type); false otherwise.
bool esEntero(std::string_view texto, long long& valor);

// A whole number with "," between thousands ("1,234,567"), the "#,##0" form.
std::string textoMiles(long long valor);

}  // namespace vx
