#pragma once
// A savepoint inside a document's transaction: a step that must undo only
// itself goes back to it, never rolling back the whole document while its
// caller goes on. Released when the step ends well; otherwise the
// destructor goes back to it.
#include <string>

namespace vx {

class TorbSQL;

class PuntoGuardado {
public:
    explicit PuntoGuardado(TorbSQL& m);
    ~PuntoGuardado();
    PuntoGuardado(const PuntoGuardado&) = delete;
    PuntoGuardado& operator=(const PuntoGuardado&) = delete;

    void libera();   // the step went through
    void deshaz();   // back to the savepoint

private:
    void ejecuta(const std::string& orden);
    TorbSQL& m_;
    std::string nombre_;
    bool abierto_ = true;
};

}  // namespace vx
