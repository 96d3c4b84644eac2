#pragma once
// A fresh database per test, the engine handed to the module, and small helpers to
// make parent rows and read what was stored.
#include <gtest/gtest.h>

#include "ModuleEngine.h"
#include "TestDatabase.h"

class GoodsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        transport::SetEngine(&db.engine());
        corvane::Boxes::Reset();
    }
    void TearDown() override { transport::SetEngine(nullptr); }

    // A waybill header row to hang rows under.
    int32_t NewTransport() {
        db.dl().ExecuteNonQuery("INSERT INTO docTransport (TransportDescription) VALUES ('prueba')");
        return db.dl().ExecuteScalar("SELECT MAX(TransportID) FROM docTransport").toLong();
    }
    corvane::Variant Scalar(const QString& sql, const corvane::Params& params = {}) {
        return db.dl().ExecuteScalar(sql, params);
    }
    int Count(const QString& table, const QString& where = "1=1", const corvane::Params& params = {}) {
        return db.dl().ExecuteScalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, params).toLong();
    }
    void Exec(const QString& sql, const corvane::Params& params = {}) { db.dl().ExecuteNonQuery(sql, params); }
    QStringList BoxTitles() {
        QStringList t;
        for (const auto& b : corvane::Boxes::Shown()) t << b.title;
        return t;
    }

    corvane::test::TestDatabase db;
};
