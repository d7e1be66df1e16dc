#pragma once
// "repINSuc", "repCCSuc", "repPVSuc": the server asks for documents again
// after a reconciliation; their ids go back into the change queue and the
// documents travel with the next send of their family.
#include <string>

namespace vx {

class TorbSQL;

class FaseReencolado {
public:
    explicit FaseReencolado(TorbSQL& sql);
    // `familia`: 1012 inventory, 1015 receivables, 1005 point of sale;
    // `ids`: the server's comma text of document ids.
    void ejecuta(int familia, const std::string& ids);

private:
    TorbSQL& sql_;
};

}  // namespace vx
