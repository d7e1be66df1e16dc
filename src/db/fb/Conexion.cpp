/*
 * Wraps the Firebird client's attachment and transaction interfaces. A Database turns its
 * "name=value" parameter lines into a DPB and attaches or creates the file. Transactions register
 * with their Database and are told of its life-cycle: before detaching or dropping, the Database
 * makes every registered dependant release its handles. Ending any transaction is announced to all
 * dependants first through avisaFinTransaccion. Every library call goes through an Estado, which
 * turns a failed status into vx::fb::Error when verified.
 */
#include "db/fb/Conexion.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/Texto.h"
#include "db/fb/Api.h"

namespace vx::fb {
namespace {

// Writing through a volatile pointer keeps the zeroing from being optimised away before the string
// is cleared; used on connection lines that may hold a password.
void borra(std::string& s) noexcept {
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

struct ParametroDpb {
    const char* nombre;
    unsigned char etiqueta;
    bool entero;
};

constexpr ParametroDpb kParametrosDpb[] = {
    {"lc_ctype", isc_dpb_lc_ctype, false},
    {"user_name", isc_dpb_user_name, false},
    {"password", isc_dpb_password, false},
    {"sql_role_name", isc_dpb_sql_role_name, false},
    {"sql_dialect", isc_dpb_sql_dialect, true},
    {"connect_timeout", isc_dpb_connect_timeout, true},
    {"force_write", isc_dpb_force_write, true},
};

struct PalabraTpb {
    const char* nombre;
    unsigned char etiqueta;
};

constexpr PalabraTpb kPalabrasTpb[] = {
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
    {"wait", isc_tpb_wait},
    {"nowait", isc_tpb_nowait},
    {"concurrency", isc_tpb_concurrency},
    {"consistency", isc_tpb_consistency},
    {"read_committed", isc_tpb_read_committed},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
};

// Builds a parameter buffer with the library's builder.
class Constructor {
public:
    // The builder is created empty for the given kind (DPB or TPB). Each insert is verified
    // immediately, so a failure throws at the faulty item, and the destructor disposes the builder
    // either way.
    Constructor(unsigned tipo) : xpb_(utilidades()->getXpbBuilder(&estado_, tipo, nullptr, 0)) {
        estado_.verifica();
    }
    ~Constructor() { xpb_->dispose(); }
    void cadena(unsigned char etiqueta, const std::string& valor) {
        xpb_->insertString(&estado_, etiqueta, valor.c_str());
        estado_.verifica();
    }
    void entero(unsigned char etiqueta, int valor) {
        xpb_->insertInt(&estado_, etiqueta, valor);
        estado_.verifica();
    }
    void etiqueta(unsigned char etiqueta) {
        xpb_->insertTag(&estado_, etiqueta);
        estado_.verifica();
    }
    // The bytes are copied out because the builder's buffer is freed when the builder is disposed.
    std::vector<unsigned char> buffer() {
        const unsigned n = xpb_->getBufferLength(&estado_);
        const unsigned char* b = xpb_->getBuffer(&estado_);
        estado_.verifica();
        return std::vector<unsigned char>(b, b + n);
    }

private:
    Estado estado_;
    Firebird::IXpbBuilder* xpb_;
};

}  // namespace

Database::Database() = default;

Database::~Database() {
    disconnect();
    for (auto& p : parametros_) borra(p);
}

// The old lines, which may hold a password, are overwritten before being replaced.
void Database::fijaParametros(std::vector<std::string> lineas) {
    for (auto& p : parametros_) borra(p);
    parametros_ = std::move(lineas);
}

std::vector<unsigned char> Database::dpb(bool creando, const std::string& charset, int pagina) const {
    Constructor c(Firebird::IXpbBuilder::DPB);
    // The dialect is always written first, so a "sql_dialect=" line in the parameters adds a
    // second entry after it.
    c.entero(isc_dpb_sql_dialect, dialect);
    for (const auto& linea : parametros_) {
        // A line without "=" gives an empty value, and a blank name is skipped. Integer parameters
        // take the leading number of the value, so "connect_timeout=15" inserts 15. String values
        // are converted to Latin-1.
        const auto igual = linea.find('=');
        const std::string nombre = recorta(linea.substr(0, igual));
        if (nombre.empty()) continue;
        const std::string valor = igual == std::string::npos ? std::string() : linea.substr(igual + 1);
        const auto* p = std::find_if(std::begin(kParametrosDpb), std::end(kParametrosDpb),
                                     [&](const ParametroDpb& d) { return nombre == d.nombre; });
        if (p == std::end(kParametrosDpb))
            throw std::invalid_argument("parámetro de conexión desconocido: " + nombre);
        if (p->entero) c.entero(p->etiqueta, static_cast<int>(numeroInicial(valor)));
        else c.cadena(p->etiqueta, utf8ALatin1(valor));
    }
    // Only database creation adds the page size, the default character set and the database
    // dialect.
    if (creando) {
        c.entero(isc_dpb_page_size, pagina);
        c.cadena(isc_dpb_set_db_charset, charset);
        c.entero(isc_dpb_set_db_sql_dialect, dialect);
    }
    return c.buffer();
}

void Database::connect() {
    disconnect();
    // The DPB is built before attaching, so an unknown parameter throws before any attach.
    // attachment_ is set only after the status is verified, so a failed attach leaves the object
    // disconnected.
    const auto b = dpb(false, {}, 0);
    Estado e;
    auto* a = proveedor()->attachDatabase(&e, utf8ALatin1(fileName).c_str(), static_cast<unsigned>(b.size()),
                                          b.data());
    e.verifica();
    attachment_ = a;
}

void Database::crea(const std::string& charsetPorOmision, int tamanoPagina) {
    disconnect();
    const auto b = dpb(true, charsetPorOmision, tamanoPagina);
    Estado e;
    auto* a = proveedor()->createDatabase(&e, utf8ALatin1(fileName).c_str(), static_cast<unsigned>(b.size()),
                                          b.data());
    e.verifica();
    attachment_ = a;
}

void Database::elimina() {
    if (!attachment_) return;
    // Dependants are released before the drop. If the drop fails, verifica throws and attachment_
    // stays set.
    liberaDependientes();
    Estado e;
    attachment_->dropDatabase(&e);
    if (e.fallo()) e.verifica();
    attachment_ = nullptr;
}

void Database::liberaDependientes() noexcept {
    // Copy: a dependant may unregister itself while releasing.
    const auto lista = dependientes_;
    for (auto* d : lista) d->liberaManejadores();
}

void Database::disconnect() noexcept {
    if (!attachment_) return;
    // Transactions are released, and so rolled back, before the attachment is detached.
    liberaDependientes();
    Estado e;
    attachment_->detach(&e);
    if (e.fallo()) attachment_->release();  // a lost connection cannot detach; drop the handle
    attachment_ = nullptr;
}

Firebird::IAttachment* Database::attachment() {
    if (!attachment_) throw Error("La base de datos no está conectada", {});
    return attachment_;
}

void Database::cancelaOperacion() noexcept {
    if (!attachment_) return;
    Estado e;
    // The status of the cancel request is never verified, so a failed cancel is silent.
    attachment_->cancelOperation(&e, fb_cancel_raise);
}

// Registration does not check for duplicates; olvida removes every copy of the pointer.
void Database::registra(Dependiente* d) { dependientes_.push_back(d); }

void Database::avisaFinTransaccion(Transaction& t) noexcept {
    const auto lista = dependientes_;
    for (auto* d : lista) d->transaccionTermina(t);
}

void Database::olvida(Dependiente* d) noexcept {
    dependientes_.erase(std::remove(dependientes_.begin(), dependientes_.end(), d), dependientes_.end());
}

void Database::ejecutaDirecto(const std::string& sql) {
    // A one-off write transaction runs the statement. On failure it is rolled back before the
    // error is thrown; otherwise it is committed, and the destructor unregisters it.
    Transaction t(*this, {"write", "nowait", "read_committed", "rec_version"});
    t.start();
    Estado e;
    attachment()->execute(&e, t.handle(), 0, utf8ALatin1(sql).c_str(), static_cast<unsigned>(dialect), nullptr,
                          nullptr, nullptr, nullptr);
    if (e.fallo()) {
        t.rollback();
        e.verifica();
    }
    t.commit();
}

Transaction::Transaction(Database& db, std::vector<std::string> params, int tag_)
    : parametros(std::move(params)), tag(tag_), db_(&db) {
    db_->registra(this);
}

Transaction::~Transaction() {
    liberaManejadores();
    db_->olvida(this);
}

// Each word is trimmed and looked up, and an unknown word throws std::invalid_argument before the
// transaction starts. An empty list builds a TPB with no items, leaving the server's defaults.
std::vector<unsigned char> Transaction::tpb() const {
    Constructor c(Firebird::IXpbBuilder::TPB);
    for (const auto& p : parametros) {
        const std::string palabra = recorta(p);
        const auto* w = std::find_if(std::begin(kPalabrasTpb), std::end(kPalabrasTpb),
                                     [&](const PalabraTpb& t) { return palabra == t.nombre; });
        if (w == std::end(kPalabrasTpb))
            throw std::invalid_argument("parámetro de transacción desconocido: " + palabra);
        c.etiqueta(w->etiqueta);
    }
    return c.buffer();
}

void Transaction::start() {
    if (handle_) throw Error("La transacción ya está activa", {});
    const auto b = tpb();
    Estado e;
    auto* t = db_->attachment()->startTransaction(&e, static_cast<unsigned>(b.size()), b.data());
    e.verifica();
    handle_ = t;
}

void Transaction::commit() {
    if (!handle_) return;
    // Dependants are told before the commit. If the commit fails, verifica throws and handle_
    // stays set, so the transaction is still active.
    db_->avisaFinTransaccion(*this);
    Estado e;
    handle_->commit(&e);
    e.verifica();
    handle_ = nullptr;
}

// The handle is kept and no dependant is told, because the transaction continues after the commit.
void Transaction::commitRetaining() {
    if (!handle_) return;
    Estado e;
    handle_->commitRetaining(&e);
    e.verifica();
}

void Transaction::rollback() {
    if (!handle_) return;
    db_->avisaFinTransaccion(*this);
    Estado e;
    handle_->rollback(&e);
    if (e.fallo()) {
        // A transaction of a lost connection cannot be rolled back by the server.
        handle_->release();
        handle_ = nullptr;
        e.verifica();
    }
    handle_ = nullptr;
}

Firebird::ITransaction* Transaction::handle() {
    if (!handle_) throw Error("La transacción no está activa", {});
    return handle_;
}

// Used by the destructor and by Database when releasing dependants. Being noexcept, it rolls back
// and, if that fails, only releases the handle instead of throwing.
void Transaction::liberaManejadores() noexcept {
    if (!handle_) return;
    db_->avisaFinTransaccion(*this);
    Estado e;
    handle_->rollback(&e);
    if (e.fallo()) handle_->release();
    handle_ = nullptr;
}

}  // namespace vx::fb
