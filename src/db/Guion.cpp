/*
 * Splits isql-style scripts into statements in one forward scan and runs them in order.
 * LectorGuion keeps a cursor, the current line, the active terminator and the statement being
 * built. At each position divide() tries a comment first, then the terminator, then a quoted text,
 * and otherwise takes one character. Closing a statement trims it and either records it with its
 * starting line or, for SET TERM, swaps the terminator. EjecutorGuion::ejecuta sends the
 * statements to ejecutaDirecto in order and heads each error with its line.
 */
#include "db/Guion.h"

#include <cctype>
#include <optional>
#include <regex>

#include "core/Texto.h"

namespace vx {
namespace {

// Walks a script character by character, knowing whether the position is
// inside a quoted string, a quoted identifier or a comment.
class LectorGuion {
public:
    explicit LectorGuion(std::string_view t) : t_(t) {}

    std::vector<SentenciaGuion> divide() {
        while (i_ < t_.size()) {
            // Comments are tested before the terminator, so a ';' inside a comment never ends a
            // statement.
            if (saltaComentario()) continue;
            if (enTerminador()) {
                avanzaHasta(i_ + terminador_.size());
                cierraSentencia();  // may change the terminator
                continue;
            }
            const char c = t_[i_];
            if (c == '\'' || c == '"') {
                copiaEntreComillas(c);
                continue;
            }
            agrega(c);
        }
        // Text after the last terminator still becomes a statement.
        cierraSentencia();
        return std::move(sentencias_);
    }

private:
    // A multi-character terminator such as '^^' must match in full at the cursor.
    bool enTerminador() const { return t_.compare(i_, terminador_.size(), terminador_) == 0; }

    // Comments are kept inside a statement (PSQL bodies) but never start one.
    bool saltaComentario() {
        std::size_t fin;
        if (t_.compare(i_, 2, "--") == 0) {
            fin = t_.find('\n', i_);
            // A line comment stops before its newline, so the newline is then read as ordinary
            // text and counted.
            fin = fin == std::string_view::npos ? t_.size() : fin;
        } else if (t_.compare(i_, 2, "/*") == 0) {
            fin = t_.find("*/", i_ + 2);
            // An unclosed block comment swallows the rest of the script.
            fin = fin == std::string_view::npos ? t_.size() : fin + 2;
        } else {
            return false;
        }
        if (!actual_.empty()) actual_.append(t_.substr(i_, fin - i_));
        avanzaHasta(fin);
        return true;
    }

    // A quoted text, with the quote doubled inside it, is copied whole.
    void copiaEntreComillas(char comilla) {
        std::size_t j = i_ + 1;
        while (j < t_.size()) {
            if (t_[j] == comilla) {
                // A doubled quote is an escaped quote, not the end: 'it''s' is copied as one text.
                // An unclosed quote runs to the end of the script.
                if (j + 1 < t_.size() && t_[j + 1] == comilla) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            ++j;
        }
        // A statement that starts with a quote takes its starting line from here.
        if (actual_.empty()) lineaActual_ = linea_;
        actual_.append(t_.substr(i_, j - i_));
        avanzaHasta(j);
    }

    void agrega(char c) {
        // Blanks before a statement are dropped, so lineaActual_ is the line of its first visible
        // character.
        if (actual_.empty() && std::isspace(static_cast<unsigned char>(c))) {
            avanzaHasta(i_ + 1);
            return;
        }
        if (actual_.empty()) lineaActual_ = linea_;
        actual_ += c;
        avanzaHasta(i_ + 1);
    }

    void avanzaHasta(std::size_t fin) {
        // Every consumed character passes through here, so linea_ stays one more than the newlines
        // passed.
        for (; i_ < fin; ++i_)
            if (t_[i_] == '\n') ++linea_;
    }

    void cierraSentencia() {
        std::string texto = recorta(actual_);
        actual_.clear();
        if (texto.empty()) return;
        // Example: 'SET TERM ^ ;' read with ';' closes as 'SET TERM ^', which matches, so '^'
        // becomes the terminator and nothing is recorded; 'SET TERM ; ^' later switches back the
        // same way.
        if (auto nuevo = terminadorNuevo(texto)) {
            terminador_ = *nuevo;
            return;
        }
        sentencias_.push_back({std::move(texto), lineaActual_});
    }

    static std::optional<std::string> terminadorNuevo(const std::string& texto) {
        // Case-insensitive, and the whole trimmed text must be SET TERM plus one token.
        static const std::regex setTerm(R"(^SET\s+TERM\s+(\S+)$)", std::regex::icase);
        std::smatch m;
        if (!std::regex_match(texto, m, setTerm)) return std::nullopt;
        return m[1].str();
    }

    std::string_view t_;
    std::size_t i_ = 0;
    int linea_ = 1;
    int lineaActual_ = 1;
    std::string terminador_ = ";";
    std::string actual_;
    std::vector<SentenciaGuion> sentencias_;
};

}  // namespace

std::vector<SentenciaGuion> divideGuion(std::string_view guion) { return LectorGuion(guion).divide(); }

void EjecutorGuion::ejecuta(std::string_view guion) {
    const auto sentencias = divideGuion(guion);
    std::size_t hechas = 0;
    for (const auto& s : sentencias) {
        try {
            db_.ejecutaDirecto(s.texto);
        } catch (const fb::Error& e) {
            // With no ignora callback every error is rethrown; the error codes are carried over so
            // callers can still test them.
            if (!ignora || !ignora(e, s))
                throw fb::Error("Línea " + std::to_string(s.linea) + ": " + e.what(), e.codigos());
        }
        // Skipped statements also count toward progress.
        if (progreso) progreso(++hechas, sentencias.size());
    }
}

}  // namespace vx
