#pragma once
// One stand-in company database for a whole test suite (a copy of the shared
// template); every test works inside a transaction that is rolled back, so the
// tests leave the database as they found it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/fb/Sentencia.h"
#include "erp/Esquema.h"
#include "support/EmpresaPrueba.h"

namespace vx::pruebas {

class EmpresaCompartida : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        base_ = new EmpresaPrueba(NivelEmpresa::Erp);
    }
    static void TearDownTestSuite() {
        delete base_;
        base_ = nullptr;
    }
    void SetUp() override {
        tr_ = std::make_unique<fb::Transaction>(db(), std::vector<std::string>{"write", "nowait", "read_committed"});
        tr_->start();
    }
    void TearDown() override { tr_->rollback(); }

    static fb::Database& db() { return base_->db(); }
    static const std::string& ruta() { return base_->ruta(); }
    fb::Transaction& tr() { return *tr_; }

    // Runs a statement in the test's transaction; the statement stays open on
    // its first row.
    fb::Statement& ejecuta(const std::string& sql) {
        q_ = std::make_unique<fb::Statement>(*tr_);
        q_->setSQL(sql);
        q_->exec();
        return *q_;
    }
    std::int64_t entero(const std::string& sql) {
        auto& q = ejecuta(sql);
        return q.eof() ? 0 : q.field(0u).asInt64();
    }
    double numero(const std::string& sql) {
        auto& q = ejecuta(sql);
        return q.eof() ? 0 : q.field(0u).asDouble();
    }
    std::string texto(const std::string& sql) {
        auto& q = ejecuta(sql);
        return q.eof() ? std::string() : q.field(0u).asString();
    }
    // The message of the error the statement raises, empty when it succeeds.
    std::string errorDe(const std::string& sql) {
        try {
            ejecuta(sql);
        } catch (const fb::Error& e) {
            return e.what();
        }
        return {};
    }

private:
    static inline EmpresaPrueba* base_ = nullptr;
    std::unique_ptr<fb::Transaction> tr_;
    std::unique_ptr<fb::Statement> q_;
};

}  // namespace vx::pruebas
