/*
 * Wraps OpenSSL's EVP calls for Ed25519 keys and signatures and for streaming SHA-256 of files.
 * OpenSSL objects are held by unique_ptr with their matching free function, so every throw path
 * releases them. The private key travels only as PEM text inside Secreto and is parsed again by
 * privadaDe for each use. Public keys and signatures cross the interface as Base64 of raw bytes;
 * decodifica decodes them and their exact length is checked before OpenSSL sees them.
 */
#include "actualizacion/Firma.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"

namespace vx {
namespace {

// Raw Ed25519 sizes in bytes, before Base64, of a public key and of a signature.
constexpr std::size_t kLargoPublica = 32;
constexpr std::size_t kLargoFirma = 64;

struct BorraLlave {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BorraCtx {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BorraBio {
    void operator()(BIO* b) const { BIO_free(b); }
};
using Llave = std::unique_ptr<EVP_PKEY, BorraLlave>;
using Ctx = std::unique_ptr<EVP_MD_CTX, BorraCtx>;
using Bio = std::unique_ptr<BIO, BorraBio>;

std::string hexadecimal(const unsigned char* d, std::size_t n) {
    static const char* kDigitos = "0123456789abcdef";
    std::string r;
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first: the byte 0xA5 becomes "a5".
        r += kDigitos[d[i] >> 4];
        r += kDigitos[d[i] & 0xF];
    }
    return r;
}

Llave privadaDe(const Secreto& pem) {
    Bio bio(BIO_new_mem_buf(pem.valor().data(), static_cast<int>(pem.valor().size())));
    Llave k(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // Any key type may parse from the PEM; anything other than Ed25519 is refused here.
    if (!k || EVP_PKEY_get_base_id(k.get()) != EVP_PKEY_ED25519)
        throw ErrorFirma("la llave privada no es una llave Ed25519");
    return k;
}

std::string publicaCruda(EVP_PKEY* k) {
    std::array<unsigned char, kLargoPublica> cruda{};
    std::size_t largo = cruda.size();
    if (EVP_PKEY_get_raw_public_key(k, cruda.data(), &largo) != 1 || largo != cruda.size())
        throw ErrorFirma("no fue posible leer la llave pública");
    return base64Codifica(std::string_view(reinterpret_cast<const char*>(cruda.data()), largo));
}

std::string decodifica(std::string_view base64) {
    try {
        // Surrounding whitespace, such as the newline publica writes after the signature, is
        // trimmed first; a decoding error gives an empty string, which the callers' length checks
        // refuse.
        return base64Decodifica(recorta(std::string(base64)));
    } catch (const ErrorCodificacion&) {
        return {};
    }
}

}  // namespace

std::string sha256Archivo(const std::filesystem::path& archivo) {
    std::ifstream f(archivo, std::ios::binary);
    if (!f) throw ErrorFirma("no fue posible leer " + archivo.string());
    Ctx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) throw ErrorFirma("SHA-256 no disponible");
    std::vector<char> bloque(1 << 16);
    // Reads 64 KiB blocks until the stream fails; the last partial block is still hashed through
    // gcount, and bad() then tells a read error from the normal end of file.
    while (f) {
        f.read(bloque.data(), static_cast<std::streamsize>(bloque.size()));
        if (f.gcount() > 0) EVP_DigestUpdate(ctx.get(), bloque.data(), static_cast<std::size_t>(f.gcount()));
    }
    if (f.bad()) throw ErrorFirma("no fue posible leer " + archivo.string());
    std::array<unsigned char, EVP_MAX_MD_SIZE> resumen{};
    unsigned int largo = 0;
    EVP_DigestFinal_ex(ctx.get(), resumen.data(), &largo);
    return hexadecimal(resumen.data(), largo);
}

LlavesPublicador generaLlaves() {
    Llave k(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!k) throw ErrorFirma("no fue posible generar la llave");
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), k.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw ErrorFirma("no fue posible escribir la llave");
    char* datos = nullptr;
    // The PEM bytes live in the BIO's buffer; they are copied into the Secreto and then wiped with
    // OPENSSL_cleanse before the BIO is freed.
    const long largo = BIO_get_mem_data(bio.get(), &datos);
    LlavesPublicador r{Secreto(std::string(datos, static_cast<std::size_t>(largo))), publicaCruda(k.get())};
    OPENSSL_cleanse(datos, static_cast<std::size_t>(largo));
    return r;
}

void guardaLlavePrivada(const std::filesystem::path& archivo, const Secreto& pem) {
    // O_EXCL makes creation fail when anything already exists at the path, so an existing key file
    // is never overwritten; the umask can only narrow the 0600 mode.
    const int fd = ::open(archivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw ErrorFirma("no fue posible crear " + archivo.string() + " (¿ya existe?)");
    const std::string& t = pem.valor();
    // A short write counts as failure, and the key counts as written only once fsync succeeds.
    const bool escrito = ::write(fd, t.data(), t.size()) == static_cast<ssize_t>(t.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!escrito) throw ErrorFirma("no fue posible escribir " + archivo.string());
}

Secreto leeLlavePrivada(const std::filesystem::path& archivo) {
    struct stat st {};
    if (::stat(archivo.c_str(), &st) != 0) throw ErrorFirma("no existe la llave " + archivo.string());
    // Any group or other permission bit refuses the key: mode 0640 fails, while 0600 or 0400
    // passes.
    if ((st.st_mode & 077) != 0)
        throw ErrorFirma("la llave " + archivo.string() + " deben poder leerla solo su dueño (chmod 600)");
    std::ifstream f(archivo, std::ios::binary);
    Secreto pem(std::string(std::istreambuf_iterator<char>(f), {}));
    // Parsed only to check that it is an Ed25519 key; the parsed key is discarded and the PEM text
    // is returned.
    privadaDe(pem);
    return pem;
}

std::string llavePublicaDe(const Secreto& privadaPem) { return publicaCruda(privadaDe(privadaPem).get()); }

std::string firma(const Secreto& privadaPem, std::string_view datos) {
    Llave k = privadaDe(privadaPem);
    Ctx ctx(EVP_MD_CTX_new());
    std::array<unsigned char, kLargoFirma> f{};
    std::size_t largo = f.size();
    // Ed25519 signs the whole message in one call, so no digest is named and EVP_DigestSign
    // replaces the update and final steps.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1 ||
        EVP_DigestSign(ctx.get(), f.data(), &largo, reinterpret_cast<const unsigned char*>(datos.data()),
                       datos.size()) != 1)
        throw ErrorFirma("no fue posible firmar");
    return base64Codifica(std::string_view(reinterpret_cast<const char*>(f.data()), largo));
}

bool verificaFirma(const std::string& publicaBase64, std::string_view datos, std::string_view firmaBase64) {
    const std::string cruda = decodifica(publicaBase64);
    // A bad public key throws, while a bad signature only returns false, so callers can tell a
    // misconfigured key from a rejected list.
    if (cruda.size() != kLargoPublica) throw ErrorFirma("la llave pública del publicador no es válida");
    Llave k(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(cruda.data()), cruda.size()));
    if (!k) throw ErrorFirma("la llave pública del publicador no es válida");
    const std::string f = decodifica(firmaBase64);
    // A signature that does not decode to exactly 64 bytes is refused without calling OpenSSL.
    if (f.size() != kLargoFirma) return false;
    Ctx ctx(EVP_MD_CTX_new());
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(f.data()), f.size(),
                            reinterpret_cast<const unsigned char*>(datos.data()), datos.size()) == 1;
}

}  // namespace vx
