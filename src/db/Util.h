#pragma once
// The program's Spanish texts for database and socket errors.
#include <string>
#include <string_view>

namespace vx {

// Turns a database error text into the line the log shows.
std::string TraduceError(std::string_view texto);

// Text of a socket error code (Winsock numbering).
std::string TextoErrorSocket(int codigo);

// An SQL identifier in double quotes, each inner quote doubled: for names that
// must be spliced into a statement (they come from the system tables or the
// settings, never straight from the wire).
std::string citaIdentificador(std::string_view nombre);

// Dotted versions: each part left-padded with "0" to four characters, the
// parts joined and the texts compared; with `partes` above 0 only the first
// parts count. -1, 0 or 1.
int ComparaVersion(std::string_view a, std::string_view b, int partes = 0);

// ERP folios: series letters followed by a zero-padded number ("A00000123").
// The display form: the leading letters and the number without its leading
// zeros ("A123"), trimmed.
std::string FolioVisible(std::string_view folio);
// The padded form: the leading capitals, zeros, then the rest, to the width.
std::string FolioRelleno(std::string_view folio, std::size_t ancho = 9);
// The next folio: the leading capitals and the number plus one, padded.
std::string SiguienteFolio(std::string_view folio, std::size_t ancho = 9);

}  // namespace vx
