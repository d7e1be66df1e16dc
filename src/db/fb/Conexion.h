#pragma once
// A database connection and its transactions, shaped like the program's
// database components: a file name, connection parameter lines
// ("lc_ctype=ISO8859_1", "user_name=...", "password=...",
// "sql_role_name=..."), a tag, and transactions with parameter words
// ("write", "nowait", "read_committed", "rec_version", "read" ...).
#include <memory>
#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
}  // namespace Firebird

namespace vx::fb {

class Transaction;

// Something that holds server handles of a connection and must let them go
// before the connection detaches (transactions, statements).
class Dependiente {
public:
    virtual void liberaManejadores() noexcept = 0;
    // The transaction is about to commit or roll back: close what runs in it.
    virtual void transaccionTermina(Transaction&) noexcept {}

protected:
    ~Dependiente() = default;
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "host/port:path", "host:path" or a local path.
    std::string fileName;
    int tag = 0;
    int dialect = 3;
    // The read and the update transaction of this connection, when it has them.
    Transaction* transaccionLectura = nullptr;
    Transaction* transaccionActualizacion = nullptr;

    // Connection parameter lines; replacing them wipes the old text from memory.
    void fijaParametros(std::vector<std::string> lineas);
    const std::vector<std::string>& parametros() const { return parametros_; }

    void connect();
    // Rolls back active transactions, frees statements, detaches. Never throws.
    void disconnect() noexcept;
    bool connected() const { return attachment_ != nullptr; }

    // Creates the database file named by fileName with the parameters (and the
    // default character set and page size given), leaving it connected.
    void crea(const std::string& charsetPorOmision = "ISO8859_1", int tamanoPagina = 8192);
    // Drops the connected database.
    void elimina();

    Firebird::IAttachment* attachment();
    // Asks the server to stop the statement running on this connection (from
    // another thread); the statement fails with a cancellation error.
    void cancelaOperacion() noexcept;

    void registra(Dependiente* d);
    void olvida(Dependiente* d) noexcept;
    void avisaFinTransaccion(Transaction& t) noexcept;

    // Runs one statement with no parameters and no result in its own
    // transaction (DDL and maintenance); commits.
    void ejecutaDirecto(const std::string& sql);

private:
    std::vector<unsigned char> dpb(bool creando, const std::string& charset, int pagina) const;
    void liberaDependientes() noexcept;

    Firebird::IAttachment* attachment_ = nullptr;
    std::vector<std::string> parametros_;
    std::vector<Dependiente*> dependientes_;
};

class Transaction final : public Dependiente {
public:
    Transaction(Database& db, std::vector<std::string> parametros = {}, int tag = 0);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& database() const { return *db_; }
    std::vector<std::string> parametros;
    int tag;

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    // Starts the transaction when it is not active.
    void asegura() {
        if (!active()) start();
    }
    bool active() const { return handle_ != nullptr; }
    Firebird::ITransaction* handle();

    void liberaManejadores() noexcept override;

private:
    std::vector<unsigned char> tpb() const;
    Database* db_;
    Firebird::ITransaction* handle_ = nullptr;
};

}  // namespace vx::fb
