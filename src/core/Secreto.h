/*
 * Secreto owns a string that is overwritten with zeros through borraMemoria whenever its value is
 * replaced or the object is destroyed. Copies duplicate the value. Moves take the contents and
 * then wipe the source. valor() gives read-only access.
 */
#pragma once
// A password or key held in memory: wiped when it goes, never printed.
#include <string>
#include <string_view>
#include <utility>

namespace vx {

void borraMemoria(std::string& s) noexcept;

class Secreto {
public:
    Secreto() = default;
    explicit Secreto(std::string valor) : valor_(std::move(valor)) {}
    Secreto(const Secreto& o) : valor_(o.valor_) {}
    // The moved-from string may still hold characters in its own buffer, so it is wiped as well.
    Secreto(Secreto&& o) noexcept : valor_(std::move(o.valor_)) { borraMemoria(o.valor_); }
    Secreto& operator=(const Secreto& o) {
        if (this != &o) {
            borraMemoria(valor_);
            valor_ = o.valor_;
        }
        return *this;
    }
    Secreto& operator=(Secreto&& o) noexcept {
        if (this != &o) {
            borraMemoria(valor_);
            valor_ = std::move(o.valor_);
            borraMemoria(o.valor_);
        }
        return *this;
    }
    ~Secreto() { borraMemoria(valor_); }

    const std::string& valor() const { return valor_; }
    bool vacio() const { return valor_.empty(); }

private:
    std::string valor_;
};

}  // namespace vx
