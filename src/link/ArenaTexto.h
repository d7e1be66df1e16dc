#pragma once
// The bytes of an in-memory table's texts, one after the other. Room is
// handed out unfilled, so a text can be converted straight into its place.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace vx {

class ArenaTexto {
public:
    std::size_t size() const { return tamano_; }
    std::string_view vista(std::size_t inicio, std::size_t largo) const {
        return std::string_view(datos_.get() + inicio, largo);
    }

    // Room for `bytes` more after the last text; what is written there
    // becomes part of the arena with avanza().
    char* espacio(std::size_t bytes) {
        if (tamano_ + bytes > capacidad_) crece(std::max(tamano_ + bytes, capacidad_ * 2));
        return datos_.get() + tamano_;
    }
    void avanza(std::size_t bytes) { tamano_ += bytes; }
    void agrega(std::string_view s) {
        std::memcpy(espacio(s.size()), s.data(), s.size());
        avanza(s.size());
    }
    void reserva(std::size_t bytes) {
        if (bytes > capacidad_) crece(bytes);
    }
    void vacia() { tamano_ = 0; }  // keeps the memory

private:
    void crece(std::size_t capacidad) {
        std::unique_ptr<char[]> nuevos(new char[capacidad]);
        if (tamano_ > 0) std::memcpy(nuevos.get(), datos_.get(), tamano_);
        datos_ = std::move(nuevos);
        capacidad_ = capacidad;
    }

    std::unique_ptr<char[]> datos_;
    std::size_t tamano_ = 0, capacidad_ = 0;
};

}  // namespace vx
