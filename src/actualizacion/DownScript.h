#pragma once
// The download list of a published build, one command per line:
//   ver <version>                          the build the list belongs to
//   dwn <remoto>,<local>,<sha256>[,<modo>]  download a file (octal mode, 644 by default)
//   del <local>                            delete a local file
//   exe <texto>                            kept, never acted on
// The word is read in any case; one separator follows it; anything else is
// dropped. Without a comma the local name is the remote one. The list is what
// the publisher signs, so it names the build's version and every file's hash.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum ComandoDescarga : int { kNinguno = 0, kDescarga = 1, kBorra = 2, kEjecuta = 3 };

struct TDown {
    int CMD = kNinguno;
    std::string Remoto;
    std::string Local;
    std::string sha256;
    unsigned modo = 0644;
};

class tDownScript {
public:
    explicit tDownScript(std::string_view texto = {});

    std::size_t size() const { return lineas_.size(); }
    const TDown& operator[](std::size_t i) const { return lineas_[i]; }
    const std::vector<TDown>& lineas() const { return lineas_; }
    // 0 and an empty text past the end.
    int getCMD(std::size_t i) const { return i < size() ? lineas_[i].CMD : kNinguno; }
    std::string getLocal(std::size_t i) const { return i < size() ? lineas_[i].Local : std::string(); }
    const std::string& version() const { return version_; }

    // Why the list cannot be installed as the build `version` (empty when it
    // can): another version, a download without its hash, a name that leaves
    // the program's folder.
    std::string revisa(std::string_view version) const;

    // The list's text, as the publisher writes it.
    static std::string texto(std::string_view version, const std::vector<TDown>& lineas);

private:
    std::vector<TDown> lineas_;
    std::string version_;
};

// A relative path that stays inside its folder: no root, no "..", no control
// characters, not the update's own work folder.
bool nombreSeguro(std::string_view nombre);

// The folder beside the program where an update prepares its files.
inline constexpr const char* kCarpetaActualizacion = ".actualizacion";

}  // namespace vx
