// The database's own rules, written around every caller: plain statements through the data
// layer, as a forgetful caller would write them, are refused for each table a rule covers.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFile>

#include <algorithm>
#include <functional>
#include <optional>

#include "ForeignWriter.h"
#include "HostDatabase.h"
#include "RowRules.h"
#include "TestDatabase.h"

namespace corvane {
namespace {

using test::TestDatabase;

// Two of everything: the rows of 901 belong to a stamped document, those of 902 to an open
// one; 903 is a row to be deleted. The stamped waybill states the addresses 901 (its origin's),
// 905 (its catalogue location's) and 904 (its figure's): the stamp, in the fixture's
// transaction, gives it the copies 906, 907 and 908 of them.
const char* const kFixture[] = {
    "INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (901, 'Uno'), (902, 'Dos'), (903, 'Tres')",
    "INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (902, 'AAA010101AAA')",
    "INSERT INTO orgBusinessEntityCFD (BusinessEntityID, LugarExpedicion, CFDIBusinessEntityID) VALUES (902, '64000', 902)",
    "INSERT INTO orgContact (ContactID, FirstName) VALUES (901, 'Uno'), (902, 'Dos'), (903, 'Tres')",
    "INSERT INTO orgContactMainInfo (ContactID, OfficialNumber) VALUES (902, 'AAA010101AAA')",
    "INSERT INTO orgIdentificationKey (IdentificationKeyID, ContactID, IdentificationTypeID, IdentificationValue) "
    "VALUES (902, 902, 5, 'LIC-1')",
    "INSERT INTO orgEmployee (EmployeeID, BusinessEntityID, ContactID) VALUES (902, 902, 902)",
    "INSERT INTO orgVehicle (VehicleID, VehicleName) VALUES (901, 'Uno'), (902, 'Dos'), (903, 'Tres')",
    "INSERT INTO orgProduct (ProductID, ProductName) VALUES (901, 'Uno'), (902, 'Dos'), (903, 'Tres')",
    "INSERT INTO orgProductUnit (ProductUnitID, ProductID, UnitName, Factor) VALUES (902, 902, 'Caja', 12)",
    "INSERT INTO orgAddressDetail (AddressDetailID, Street) VALUES (901, 'Uno'), (902, 'Dos'), (903, 'Tres'), "
    "(904, 'Cuatro'), (905, 'Cinco')",
    "INSERT INTO orgDepot (DepotID, DepotName) VALUES (903, 'Tres')",
    "INSERT INTO cEstrava (UbicacionID, UbicacionNombre, AddressDetailID) VALUES (901, 'Uno', 905), (902, 'Dos', 902), "
    "(903, 'Tres', 902)",
    "INSERT INTO docDocument (DocumentID, Title) VALUES (901, 'Uno'), (902, 'Dos'), (903, 'Tres')",
    "INSERT INTO docDocumentItem (DocumentItemID, DocumentID, Description) VALUES (901, 901, 'Uno'), (902, 902, 'Dos')",
    "INSERT INTO docDocumentCFD (DocumentCFDID, DocumentID, CFDStatusID) VALUES (901, 901, 3), (902, 902, 1)",
    "INSERT INTO docTransport (TransportID, DocumentID, TransportDescription) VALUES (901, 901, 'Uno'), (902, 902, 'Dos')",
    "INSERT INTO docTransportUbicacion (TransportUbicacionID, TransportID, AddressDetailID) VALUES (901, 901, 901), "
    "(902, 902, 902)",
    "INSERT INTO docTransportUbicacion (TransportUbicacionID, TransportID, UbicacionID) VALUES (911, 901, 901)",
    "INSERT INTO docTransportMercancia (TransportMercanciaID, TransportID) VALUES (901, 901), (902, 902)",
    "INSERT INTO docTransportMercanciaPedimento (TransportMercanciaPedimentoID, TransportMercanciaID) VALUES (901, 901), "
    "(902, 902)",
    "INSERT INTO docTransportMercanciaGuia (TransportMercanciaGuiaID, TransportMercanciaID) VALUES (901, 901), (902, 902)",
    "INSERT INTO docTransportMercanciaCantidadTransporta (TransportMercanciaCantidadTransportaID, TransportMercanciaID) "
    "VALUES (901, 901), (902, 902)",
    "INSERT INTO docTransportAutotransporte (TransportID) VALUES (901), (902)",
    "INSERT INTO docTransportTransporteMaritimo (TransportID) VALUES (901), (902)",
    "INSERT INTO docTransportTransporteMaritimoContenedor (TransportTransporteMaritimoContenedorID, TransportID) "
    "VALUES (901, 901), (902, 902)",
    "INSERT INTO docTransportTransporteAereo (TransportID) VALUES (901), (902)",
    "INSERT INTO docTransportTransporteFerroviario (TransportID) VALUES (901), (902)",
    "INSERT INTO docTransportTransporteFerroviarioCarro (TransportTransporteFerroviarioCarroID, TransportID) "
    "VALUES (901, 901), (902, 902)",
    "INSERT INTO docTransportTransporteFerroviarioCarroContenedor (TransportTransporteFerroviarioCarroContenedorID, "
    "TransportTransporteFerroviarioCarroID) VALUES (901, 901), (902, 902)",
    "INSERT INTO docTransportTransporteFerroviarioDerechoDePaso (TransportTransporteFerroviarioDerechoDePasoID, "
    "TransportID) VALUES (901, 901), (902, 902)",
    "INSERT INTO docTransportFigura (TransportFiguraID, TransportID, AddressDetailID) VALUES (901, 901, 904), "
    "(902, 902, 902)",
    "INSERT INTO docTransportFiguraParte (TransportFiguraParteID, TransportFiguraID) VALUES (901, 901), (902, 902)",
    // A listed CFDI is its document's: the open one's was taken off the list.
    "INSERT INTO docDocumentCFDiSAT (DocSATID, DocumentID, XMLFileName, UUID, Total, DeletedOn) VALUES "
    "(901, 901, 'CFDI_901.xml', 'AAAAAAAA-0000-0000-0000-000000000901', 10, NULL), "
    "(902, 902, 'CFDI_902.xml', NULL, 20, '2026-01-01')",
};

// Whether the database holds the rules as this build makes them for its schema, each as its text.
bool rulesIntact(DataLayer& dl) {
    for (const corvane::RowRules::Trigger& t : corvane::RowRules::Triggers(dl))
        if (dl.ExecuteScalar("SELECT COUNT(*) FROM sqlite_master WHERE name=? AND sql=?", {Variant(t.name), Variant(t.sql)})
                .toLong() != 1)
            return false;
    return true;
}

class RowRules : public ::testing::Test {
protected:
    void SetUp() override {
        // One transaction: the records it adds are its own to complete.
        TransactionScope tx(dl());
        for (const char* st : kFixture) dl().ExecuteNonQuery(st);
        tx.Commit();
        // Deleted afterwards, as a clerk deletes: each in its own claim.
        for (const auto& [table, key] : std::initializer_list<std::pair<QString, QString>>{
                 {"orgBusinessEntity", "BusinessEntityID"}, {"orgContact", "ContactID"},  {"orgVehicle", "VehicleID"},
                 {"orgProduct", "ProductID"},               {"orgAddressDetail", "AddressDetailID"},
                 {"cEstrava", "UbicacionID"},               {"docDocument", "DocumentID"}}) {
            TransactionScope del(dl());
            ClaimRow(dl(), table, 903);
            dl().ExecuteNonQuery("UPDATE " + table + " SET DeletedOn=GetDate() WHERE " + key + "=903");
            del.Commit();
        }
        dl().ExecuteNonQuery("UPDATE orgDepot SET DeletedOn=GetDate() WHERE DepotID=903");
    }
    DataLayer& dl() { return db_.dl(); }

    // The rule that refused the statement; nullopt when it ran.
    std::optional<RuleError> refusal(const QString& statement) {
        try {
            dl().ExecuteNonQuery(statement);
        } catch (const RuleError& e) {
            return e;
        }
        return std::nullopt;
    }
    qint64 version(const QString& table, int id) { return StoredVersion(dl(), table, id); }

    bool intact() { return rulesIntact(dl()); }
    // A row a file written before the rules may hold (one of no stored record), written as
    // another program would have: without the rules and the schema's foreign keys.
    void leaveAsBefore(const QString& statement) {
        dl().ExecuteNonQuery("PRAGMA foreign_keys = OFF");
        test::WithoutRules(dl(), statement);
        dl().ExecuteNonQuery("PRAGMA foreign_keys = ON");
    }
    // The rules the database holds, by name.
    QList<corvane::RowRules::Trigger> storedRules() {
        QList<corvane::RowRules::Trigger> out;
        RecordsetPtr rs = dl().GetRecordset("SELECT name, sql FROM sqlite_master WHERE type IN ('trigger', 'view') AND "
                                            "name LIKE 'regla!_%' ESCAPE '!' ORDER BY name");
        for (; !rs->Eof(); rs->MoveNext()) out.append({rs->Value("name").text(), rs->Value("sql").text()});
        dl().Dispose(rs);
        return out;
    }
    // The mark another build leaves once it made what the database holds, for its schema as it is.
    void markAsAnotherBuild() {
        dl().ExecuteNonQuery("UPDATE engRowRulesMark SET SchemaVersion=(SELECT schema_version FROM pragma_schema_version), "
                             "Fingerprint=?, Build='compilación anterior'",
                             {Variant(corvane::RowRules::Fingerprint(storedRules()))});
    }
    static constexpr const char* kAnotherBuild = "otra compilación";

    TestDatabase db_;
};

struct Versioned {
    const char* table;
    const char* key;
    const char* column;
};
const Versioned kVersionedTables[] = {
    {"docDocument", "DocumentID", "Title"},          {"docTransport", "TransportID", "TransportDescription"},
    {"cEstrava", "UbicacionID", "UbicacionNombre"},   {"orgVehicle", "VehicleID", "VehicleName"},
    {"orgBusinessEntity", "BusinessEntityID", "OfficialName"}, {"orgContact", "ContactID", "FirstName"},
    {"orgProduct", "ProductID", "ProductName"},      {"orgAddressDetail", "AddressDetailID", "Street"},
};

TEST_F(RowRules, AnUpdateOfAVersionedRecordMovesItsVersionByOneOrHoldsItsClaim) {
    for (const Versioned& v : kVersionedTables) {
        SCOPED_TRACE(v.table);
        const QString t = v.table, key = v.key, col = v.column;
        const QString where = " WHERE " + key + "=902";
        const qint64 before = version(t, 902);
        // Forgotten: neither moved nor claimed.
        auto refused = refusal("UPDATE " + t + " SET " + col + "='x'" + where);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->rule, RuleError::Rule::Version);
        EXPECT_TRUE(refused->Description().contains("No se guardaron los cambios")) << refused->Description().toStdString();
        EXPECT_TRUE(refusal("UPDATE " + t + " SET RowVersion=RowVersion+2" + where));
        EXPECT_TRUE(refusal("DELETE FROM " + t + where));
        EXPECT_EQ(version(t, 902), before);
        // Moved by exactly one in the statement itself.
        EXPECT_FALSE(refusal("UPDATE " + t + " SET " + col + "='y', RowVersion=RowVersion+1" + where));
        EXPECT_EQ(version(t, 902), before + 1);
        // Claimed: checked against the version read, moved once for the whole transaction.
        {
            TransactionScope tx(dl());
            try {
                ClaimRow(dl(), t, 902, before);
                ADD_FAILURE() << "a stale version was claimed";
            } catch (const RuleError& e) {
                EXPECT_TRUE(e.Description().contains("Otra sesión guardó")) << e.Description().toStdString();
            }
            EXPECT_EQ(ClaimRow(dl(), t, 902, before + 1), before + 2);
            EXPECT_FALSE(refusal("UPDATE " + t + " SET " + col + "='z'" + where));
            EXPECT_FALSE(refusal("UPDATE " + t + " SET " + col + "='zz'" + where));
            EXPECT_EQ(ClaimRow(dl(), t, 902, before + 1), before + 2);  // claimed already: not moved again
            tx.Commit();
        }
        EXPECT_EQ(version(t, 902), before + 2);
        // The claim ended with its transaction.
        EXPECT_TRUE(refusal("UPDATE " + t + " SET " + col + "='w'" + where));
        // Whoever holds the record only marks it: no version, no refusal.
        if (dl().TableColumns(t).contains("UserID")) EXPECT_FALSE(refusal("UPDATE " + t + " SET UserID=1" + where));
    }
}

TEST_F(RowRules, TheRulesCoverAColumnAddedLater) {
    dl().ExecuteNonQuery("ALTER TABLE docTransport ADD COLUMN Nueva TEXT");
    corvane::RowRules::Install(dl());
    EXPECT_TRUE(refusal("UPDATE docTransport SET Nueva='x' WHERE TransportID=902"));
    // A database already in order is only read.
    const Variant schema = dl().ExecuteScalar("PRAGMA schema_version");
    corvane::RowRules::Install(dl());
    EXPECT_EQ(dl().ExecuteScalar("PRAGMA schema_version").toLong(), schema.toLong());
}

// Rules taken off for a work are back as this schema asks them when it ends, and marked so (the
// next start only reads the mark): put back as they were when the work left the schema as it was,
// made again for it when the work changed it (a column added meanwhile is covered).
TEST_F(RowRules, RulesTakenOffForAWorkAreBackAsTheSchemaAsksThem) {
    const struct {
        const char* what;
        const char* work;
        const char* refused;  // after it
    } cases[] = {
        {"a write", "UPDATE docDocument SET Title='sin reglas' WHERE DocumentID=901",
         "UPDATE docDocument SET Title='x' WHERE DocumentID=901"},
        {"a column added", "ALTER TABLE docTransport ADD COLUMN Otra TEXT",
         "UPDATE docTransport SET Otra='x' WHERE TransportID=902"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::RowRules::Install(dl());
        ASSERT_TRUE(intact());
        {
            TransactionScope tx(dl());
            corvane::RowRules::WithoutRules(dl(), [&] { dl().ExecuteNonQuery(c.work); });
            tx.Commit();
        }
        EXPECT_TRUE(intact());
        const qlonglong schema = dl().ExecuteScalar("PRAGMA schema_version").toLong();
        corvane::RowRules::Install(dl());
        EXPECT_EQ(dl().ExecuteScalar("PRAGMA schema_version").toLong(), schema);
        EXPECT_TRUE(refusal(c.refused));
    }
}

// Rules switched off for a work of rows are off for that work only, on this connection only, and
// on again however it ends; nothing of the schema moves. What needs a trigger that is no rule (a
// name's key) or changes the schema is refused inside it. Each statement runs once before the
// switch too, so that a statement kept prepared with its triggers is the one the work runs.
TEST_F(RowRules, RulesSwitchedOffAreOffForTheWorkOnlyAndWhatNeedsATriggerIsRefused) {
    const QString stampedTitle = "UPDATE docDocument SET Title='sin reglas' WHERE DocumentID=901";
    const struct {
        const char* what;
        QString work;
        bool passes;        // inside the work
        bool fails = false;  // the work itself throws after its statement
    } cases[] = {
        {"a write the rules refuse", stampedTitle, true},
        {"the same, the work failing after it", stampedTitle, true, true},
        {"a name keyed by its own trigger", "UPDATE orgAddress SET AddressName='x'", false},
        {"a change of the schema", "ALTER TABLE docTransport ADD COLUMN Otra TEXT", false},
    };
    corvane::RowRules::Install(dl());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Variant title = dl().ExecuteScalar("SELECT Title FROM docDocument WHERE DocumentID=901");
        EXPECT_TRUE(refusal(stampedTitle));
        const qlonglong schema = dl().ExecuteScalar("PRAGMA schema_version").toLong();
        bool passed = false, threw = false;
        try {
            TransactionScope tx(dl());
            corvane::RowRules::WithoutRules(
                dl(),
                [&] {
                    try {
                        dl().ExecuteNonQuery(c.work);
                        passed = true;
                    } catch (const std::exception&) {
                    }
                    if (c.fails) throw corvane::RuntimeError(1, "falla");
                },
                corvane::RowRules::RulesOff::Switched);
            tx.Commit();
        } catch (const corvane::RuntimeError&) {
            threw = true;
        }
        EXPECT_EQ(passed, c.passes);
        EXPECT_EQ(threw, c.fails);
        // On again for this connection, and the schema as it was.
        EXPECT_TRUE(refusal(stampedTitle));
        EXPECT_EQ(dl().ExecuteScalar("PRAGMA schema_version").toLong(), schema);
        EXPECT_TRUE(intact());
        EXPECT_EQ(dl().ExecuteScalar("SELECT Title FROM docDocument WHERE DocumentID=901").text(),
                  c.passes && !c.fails ? QString("sin reglas") : title.text());
        if (c.passes && !c.fails) test::WithoutRules(dl(), "UPDATE docDocument SET Title=? WHERE DocumentID=901", {title});
    }
    // Only inside a transaction, as the rules are taken off.
    EXPECT_THROW(corvane::RowRules::WithoutRules(dl(), [] {}, corvane::RowRules::RulesOff::Switched),
                 corvane::RuntimeError);
}

// A rule looks up what it asks of a row written by keys, never by reading a table whole: the
// plans SQLite makes of every rule, for a row added, changed (every column) and deleted in each
// table the rules cover, read no claim of the transaction but the row's and build no index of
// their own (a transaction that writes many records claims many rows).
TEST_F(RowRules, NoRuleReadsTheTransactionsClaimsWholeForARowWritten) {
    corvane::RowRules::Install(dl());
    sqlite3* db = DataLayer::Handle(dl().database());
    ASSERT_NE(db, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRIGGER_EQP, 1, nullptr);
    QStringList tables;
    {
        RecordsetPtr rs = dl().GetRecordset("SELECT DISTINCT t.tbl_name FROM sqlite_master t JOIN sqlite_master r ON "
                                            "r.name = t.tbl_name AND r.type = 'table' WHERE t.type = 'trigger' AND "
                                            "t.name LIKE 'regla!_%' ESCAPE '!' ORDER BY 1");
        for (; !rs->Eof(); rs->MoveNext()) tables << rs->Value("tbl_name").text();
        dl().Dispose(rs);
    }
    ASSERT_GT(tables.size(), 20);
    for (const QString& t : tables) {
        QStringList same;
        for (const QString& c : dl().TableColumns(t)) same << "[" + c + "]=[" + c + "]";
        for (const QString& statement : {"INSERT INTO [" + t + "] DEFAULT VALUES",
                                         "UPDATE [" + t + "] SET " + same.join(", ") + " WHERE rowid=1",
                                         "DELETE FROM [" + t + "] WHERE rowid=1"}) {
            SCOPED_TRACE(statement.left(120).toStdString());
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + statement).toUtf8().constData(), -1, &st, nullptr),
                      SQLITE_OK)
                << sqlite3_errmsg(db);
            QStringList found;
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
                if (line == "SCAN c" || line.contains("AUTOMATIC")) found << line;
            }
            sqlite3_finalize(st);
            EXPECT_TRUE(found.isEmpty()) << found.join("; ").toStdString();
        }
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRIGGER_EQP, 0, nullptr);
}

// A start that finds the rules made for this schema by this code only reads their mark;
// any change of the schema (a trigger another program dropped, a view of the rules it
// replaced by one that finds nothing, whatever else it marked) or of the code that writes
// them has them made again.
TEST_F(RowRules, TheRulesAreMadeAgainWhenTheSchemaOrTheirCodeChanged) {
    const struct {
        const char* change;
        const char* mark;  // kAnotherBuild: marked by another build that made what is there
    } cases[] = {
        // the mark left as it was: the change moved the schema's version past it
        {"DROP TRIGGER regla_timbrado_docDocument", ""},
        {"DROP TRIGGER regla_timbrado_docDocument", kAnotherBuild},
        {"DROP TRIGGER regla_timbrado_docDocument", "DELETE FROM engRowRulesMark"},
        {"DROP VIEW regla_v_documento_sellado", ""},
        {"CREATE VIEW regla_v_documento_sellado AS SELECT 0 AS DocumentID WHERE 0", ""},
        // a view of its own rules' trigger, made again with that trigger as it was
        {"CREATE VIEW regla_v_alta_docTransportMercanciaGuia AS SELECT TransportMercanciaID, TransportMercanciaGuiaID "
         "FROM docTransportMercanciaGuia WHERE 1 = 0",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        corvane::RowRules::Install(dl());
        ASSERT_TRUE(intact());
        QStringList itsTriggers;
        if (const QString change = c.change; change.startsWith("CREATE VIEW")) {
            const QString view = change.section(' ', 2, 2);
            RecordsetPtr rs =
                dl().GetRecordset("SELECT sql FROM sqlite_master WHERE type='trigger' AND tbl_name=?", true, {Variant(view)});
            for (; !rs->Eof(); rs->MoveNext()) itsTriggers << rs->Value("sql").text();
            dl().Dispose(rs);
            dl().ExecuteNonQuery("DROP VIEW " + view);
        }
        dl().ExecuteNonQuery(c.change);
        for (const QString& t : itsTriggers) dl().ExecuteNonQuery(t);
        if (c.mark == kAnotherBuild) markAsAnotherBuild();
        else if (*c.mark) dl().ExecuteNonQuery(c.mark);
        EXPECT_FALSE(intact());
        corvane::RowRules::Install(dl());
        EXPECT_TRUE(intact());
        EXPECT_TRUE(refusal("UPDATE docDocument SET Title='x' WHERE DocumentID=901"));
    }
}

struct PartTable {
    const char* table;
    const char* key;
    const char* owner;
    int ownerId;
    const char* insert;  // a new row of the owner 902
    const char* update;  // a column the rule covers
};
const PartTable kParts[] = {
    {"docDocumentItem", "DocumentItemID", "docDocument", 902, "INSERT INTO docDocumentItem (DocumentID) VALUES (902)", "Description"},
    {"docDocumentCFD", "DocumentCFDID", "docDocument", 902, "INSERT INTO docDocumentCFD (DocumentID) VALUES (902)", "MetodoPago"},
    {"docTransportUbicacion", "TransportUbicacionID", "docTransport", 902,
     "INSERT INTO docTransportUbicacion (TransportID) VALUES (902)", "TipoTransporteID"},
    {"docTransportMercancia", "TransportMercanciaID", "docTransport", 902,
     "INSERT INTO docTransportMercancia (TransportID) VALUES (902)", "ProductID"},
    {"docTransportMercanciaPedimento", "TransportMercanciaPedimentoID", "docTransport", 902,
     "INSERT INTO docTransportMercanciaPedimento (TransportMercanciaID) VALUES (902)", "TransportMercanciaID"},
    {"docTransportMercanciaGuia", "TransportMercanciaGuiaID", "docTransport", 902,
     "INSERT INTO docTransportMercanciaGuia (TransportMercanciaID) VALUES (902)", "TransportMercanciaID"},
    {"docTransportMercanciaCantidadTransporta", "TransportMercanciaCantidadTransportaID", "docTransport", 902,
     "INSERT INTO docTransportMercanciaCantidadTransporta (TransportMercanciaID) VALUES (902)", "TransportMercanciaID"},
    {"docTransportAutotransporte", "TransportID", "docTransport", 902, nullptr, "VehicleID"},
    {"docTransportTransporteMaritimo", "TransportID", "docTransport", 902, nullptr, "VehicleID"},
    {"docTransportTransporteMaritimoContenedor", "TransportTransporteMaritimoContenedorID", "docTransport", 902,
     "INSERT INTO docTransportTransporteMaritimoContenedor (TransportID) VALUES (902)", "VehicleID"},
    {"docTransportTransporteAereo", "TransportID", "docTransport", 902, nullptr, "VehicleID"},
    {"docTransportTransporteFerroviario", "TransportID", "docTransport", 902, nullptr, "TransportID"},
    {"docTransportTransporteFerroviarioCarro", "TransportTransporteFerroviarioCarroID", "docTransport", 902,
     "INSERT INTO docTransportTransporteFerroviarioCarro (TransportID) VALUES (902)", "TransportID"},
    {"docTransportTransporteFerroviarioCarroContenedor", "TransportTransporteFerroviarioCarroContenedorID", "docTransport",
     902, "INSERT INTO docTransportTransporteFerroviarioCarroContenedor (TransportTransporteFerroviarioCarroID) VALUES (902)",
     "TransportTransporteFerroviarioCarroID"},
    {"docTransportTransporteFerroviarioDerechoDePaso", "TransportTransporteFerroviarioDerechoDePasoID", "docTransport", 902,
     "INSERT INTO docTransportTransporteFerroviarioDerechoDePaso (TransportID) VALUES (902)", "TransportID"},
    {"docTransportFigura", "TransportFiguraID", "docTransport", 902, "INSERT INTO docTransportFigura (TransportID) VALUES (902)",
     "ContactID"},
    {"docTransportFiguraParte", "TransportFiguraParteID", "docTransport", 902,
     "INSERT INTO docTransportFiguraParte (TransportFiguraID) VALUES (902)", "TransportFiguraID"},
    {"orgBusinessEntityMainInfo", "BusinessEntityID", "orgBusinessEntity", 902, nullptr, "OfficialNumber"},
    {"orgBusinessEntityCFD", "BusinessEntityID", "orgBusinessEntity", 902, nullptr, "LugarExpedicion"},
    {"orgBusinessEntityCFD", "BusinessEntityID", "orgBusinessEntity", 902, nullptr, "CFDIBusinessEntityID"},
    {"orgContactMainInfo", "ContactID", "orgContact", 902, nullptr, "OfficialNumber"},
    {"orgIdentificationKey", "IdentificationKeyID", "orgContact", 902,
     "INSERT INTO orgIdentificationKey (ContactID, IdentificationTypeID) VALUES (902, 5)", "IdentificationValue"},
    {"orgEmployee", "EmployeeID", "orgContact", 902, "INSERT INTO orgEmployee (BusinessEntityID, ContactID) VALUES (902, 902)",
     "DeletedOn"},
    {"orgProductUnit", "ProductUnitID", "orgProduct", 902,
     "INSERT INTO orgProductUnit (ProductID, UnitName) VALUES (902, 'Tarima')", "Factor"},
};

TEST_F(RowRules, ThePartsOfAVersionedRecordAreWrittenOnlyUnderItsClaim) {
    // The refusal names the record the row is part of, as the clerk calls it.
    const QHash<QString, QString> nouns{{"docDocument", "el documento"}, {"docTransport", "la carta porte"},
                                        {"orgBusinessEntity", "la empresa"}, {"orgContact", "el contacto"},
                                        {"orgProduct", "el producto"}};
    for (const PartTable& p : kParts) {
        SCOPED_TRACE(p.table);
        const QString t = p.table, key = p.key, col = p.update;
        const QString row = QString(" WHERE %1=%2").arg(key).arg(p.ownerId);
        const QString update = "UPDATE " + t + " SET " + col + "=" + col + row;
        const qint64 before = version(p.owner, p.ownerId);
        for (const QString& st : {update, QString(p.insert ? p.insert : ""), "DELETE FROM " + t + row}) {
            if (st.isEmpty()) continue;
            const auto refused = refusal(st);
            ASSERT_TRUE(refused) << st.toStdString();
            EXPECT_EQ(refused->rule, RuleError::Rule::Version);
            EXPECT_TRUE(refused->Description().contains("guardar " + nouns.value(p.owner) + " sin comprobar"))
                << refused->Description().toStdString();
        }
        TransactionScope tx(dl());
        ClaimRow(dl(), p.owner, p.ownerId, before);
        EXPECT_FALSE(refusal(update));
        if (p.insert) EXPECT_FALSE(refusal(p.insert));
        tx.Commit();
        EXPECT_EQ(version(p.owner, p.ownerId), before + 1);
    }
    // A row moved from its claimed record to another stored one: under the other's claim only.
    TransactionScope tx(dl());
    ClaimRow(dl(), "docDocument", 902);
    const QString moved = "UPDATE docDocumentItem SET DocumentID=903 WHERE DocumentItemID=902";
    const auto refused = refusal(moved);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->rule, RuleError::Rule::Version);
    ClaimRow(dl(), "docDocument", 903);
    EXPECT_FALSE(refusal(moved));
}

TEST_F(RowRules, WhatAStampedCfdiSaysIsNeitherChangedNorDeleted) {
    // Every row of the stamped document and its waybill, even under a claim of its record.
    for (const PartTable& p : kParts) {
        const QString t = p.table;
        if (!QString(p.owner).startsWith("doc")) continue;
        SCOPED_TRACE(p.table);
        const QString row = QString(" WHERE %1=901").arg(p.key);
        TransactionScope tx(dl());
        ClaimRow(dl(), p.owner, 901);
        ClaimRow(dl(), p.owner, 902);
        QStringList statements{"UPDATE " + t + " SET " + p.update + "=" + p.update + row, "DELETE FROM " + t + row};
        if (p.insert) statements << QString(p.insert).replace("902", "901");
        // A row of the open record moved into the stamped one (both claimed: only the stamp refuses it).
        if (const QString parent = PartParentColumn(t); !parent.isEmpty() && parent.compare(p.key, Qt::CaseInsensitive) != 0)
            statements << QString("UPDATE %1 SET %2=901 WHERE %3=902").arg(t, parent, p.key);
        for (const QString& st : statements) {
            const auto refused = refusal(st);
            ASSERT_TRUE(refused) << st.toStdString();
            EXPECT_EQ(refused->rule, RuleError::Rule::Stamped) << st.toStdString();
        }
        tx.Commit();
    }
    struct Case {
        const char* statement;
        const char* says;
    };
    const Case records[] = {
        {"UPDATE docDocument SET Title='x' WHERE DocumentID=901", "El documento ya está timbrado"},
        {"UPDATE docDocument SET BusinessEntityID=902 WHERE DocumentID=901", "El documento ya está timbrado"},
        {"UPDATE docDocument SET DeletedOn=GetDate() WHERE DocumentID=901", "El documento ya está timbrado"},
        {"DELETE FROM docDocument WHERE DocumentID=901", "El documento ya está timbrado"},
        {"UPDATE docTransport SET TransportDescription='x' WHERE TransportID=901", "La carta porte es de un documento ya timbrado"},
        {"UPDATE docTransport SET DeletedOn=GetDate() WHERE TransportID=901", "La carta porte es de un documento ya timbrado"},
        {"DELETE FROM docTransport WHERE TransportID=901", "La carta porte es de un documento ya timbrado"},
        // An open waybill is not related to a stamped document afterwards.
        {"UPDATE docTransport SET DocumentID=901 WHERE TransportID=902", "La carta porte es de un documento ya timbrado"},
        // The stamped waybill's copies of the addresses it states: its location's, its
        // catalogue location's, its figure's.
        {"UPDATE orgAddressDetail SET ZipCode='06600' WHERE AddressDetailID=906", "La dirección es la copia que guarda"},
        {"UPDATE orgAddressDetail SET Street='x' WHERE AddressDetailID=907", "La dirección es la copia que guarda"},
        {"UPDATE orgAddressDetail SET CityCode='0002' WHERE AddressDetailID=908", "La dirección es la copia que guarda"},
        {"UPDATE orgAddressDetail SET StampedTransportID=902 WHERE AddressDetailID=908", "La dirección es la copia que guarda"},
        {"DELETE FROM orgAddressDetail WHERE AddressDetailID=906", "La dirección es la copia que guarda"},
    };
    for (const Case& c : records) {
        SCOPED_TRACE(c.statement);
        TransactionScope tx(dl());
        for (const char* t : {"docDocument", "docTransport", "orgAddressDetail"})
            for (int id : {901, 902, 904, 905, 906, 907, 908})
                if (!dl().ExecuteScalar(QString("SELECT 1 FROM %1 WHERE %2=%3").arg(t, corvane::RowRules::VersionedKey(t)).arg(id)).isNull())
                    ClaimRow(dl(), t, id);
        const auto refused = refusal(c.statement);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->rule, RuleError::Rule::Stamped);
        EXPECT_TRUE(refused->Description().startsWith(QString::fromUtf8(c.says))) << refused->Description().toStdString();
        tx.Commit();
    }
    // Who has it open, its version, and its cancellation may still change.
    TransactionScope tx(dl());
    EXPECT_FALSE(refusal("UPDATE docTransport SET UserID=1, UserSessionID=1 WHERE TransportID=901"));
    EXPECT_NO_THROW(ClaimRow(dl(), "docTransport", 901));
    EXPECT_NO_THROW(ClaimRow(dl(), "docDocument", 901));
    EXPECT_FALSE(refusal("UPDATE docDocument SET CancelledOn=GetDate() WHERE DocumentID=901"));
    tx.Commit();
}

TEST_F(RowRules, NoNewReferenceToADeletedRow) {
    struct Reference {
        const char* table;
        const char* column;
        const char* target;
        const char* update;  // names the deleted 903 in a stored row
        const char* insert;  // a new row naming it
    };
    const Reference references[] = {
        {"docDocument", "BusinessEntityID", "orgBusinessEntity", "UPDATE docDocument SET BusinessEntityID=903 WHERE DocumentID=902",
         "INSERT INTO docDocument (BusinessEntityID) VALUES (903)"},
        {"docDocument", "DepotID", "orgDepot", "UPDATE docDocument SET DepotID=903 WHERE DocumentID=902", nullptr},
        {"docDocument", "SourceDocumentID", "docDocument", nullptr, "INSERT INTO docDocument (SourceDocumentID) VALUES (903)"},
        {"docDocumentItem", "ProductID", "orgProduct", "UPDATE docDocumentItem SET ProductID=903 WHERE DocumentItemID=902",
         "INSERT INTO docDocumentItem (DocumentID, ProductID) VALUES (902, 903)"},
        {"docTransport", "DocumentID", "docDocument", "UPDATE docTransport SET DocumentID=903 WHERE TransportID=902",
         "INSERT INTO docTransport (DocumentID) VALUES (903)"},
        {"docTransportUbicacion", "UbicacionID", "cEstrava",
         "UPDATE docTransportUbicacion SET UbicacionID=903 WHERE TransportUbicacionID=902",
         "INSERT INTO docTransportUbicacion (TransportID, UbicacionID) VALUES (902, 903)"},
        {"docTransportUbicacion", "BusinessEntityID", "orgBusinessEntity", nullptr,
         "INSERT INTO docTransportUbicacion (TransportID, BusinessEntityID) VALUES (902, 903)"},
        {"docTransportUbicacion", "AddressDetailID", "orgAddressDetail",
         "UPDATE docTransportUbicacion SET AddressDetailID=903 WHERE TransportUbicacionID=902", nullptr},
        {"docTransportMercancia", "ProductID", "orgProduct",
         "UPDATE docTransportMercancia SET ProductID=903 WHERE TransportMercanciaID=902", nullptr},
        {"docTransportAutotransporte", "Remolque2VehicleID", "orgVehicle",
         "UPDATE docTransportAutotransporte SET Remolque2VehicleID=903 WHERE TransportID=902", nullptr},
        {"docTransportTransporteMaritimo", "LineaNavieraBusinessEntityID", "orgBusinessEntity",
         "UPDATE docTransportTransporteMaritimo SET LineaNavieraBusinessEntityID=903 WHERE TransportID=902", nullptr},
        {"docTransportTransporteMaritimoContenedor", "VehicleID", "orgVehicle", nullptr,
         "INSERT INTO docTransportTransporteMaritimoContenedor (TransportID, VehicleID) VALUES (902, 903)"},
        {"docTransportTransporteAereo", "EmbarcadorBusinessEntityID", "orgBusinessEntity",
         "UPDATE docTransportTransporteAereo SET EmbarcadorBusinessEntityID=903 WHERE TransportID=902", nullptr},
        {"docTransportFigura", "ContactID", "orgContact", "UPDATE docTransportFigura SET ContactID=903 WHERE TransportFiguraID=902",
         "INSERT INTO docTransportFigura (TransportID, ContactID) VALUES (902, 903)"},
        {"docTransportFigura", "AddressDetailID", "orgAddressDetail",
         "UPDATE docTransportFigura SET AddressDetailID=903 WHERE TransportFiguraID=902", nullptr},
        {"cEstrava", "BusinessEntityID", "orgBusinessEntity", "UPDATE cEstrava SET BusinessEntityID=903 WHERE UbicacionID=902",
         "INSERT INTO cEstrava (BusinessEntityID) VALUES (903)"},
        {"orgAddress", "ContactID", "orgContact", nullptr, "INSERT INTO orgAddress (ContactID, AddressDetailID) VALUES (903, 902)"},
        {"orgAddress", "AddressDetailID", "orgAddressDetail", nullptr,
         "INSERT INTO orgAddress (BusinessEntityID, AddressDetailID) VALUES (902, 903)"},
        {"orgEmployee", "ContactID", "orgContact", nullptr, "INSERT INTO orgEmployee (BusinessEntityID, ContactID) VALUES (902, 903)"},
        {"orgVehicle", "BusinessEntityID", "orgBusinessEntity", "UPDATE orgVehicle SET BusinessEntityID=903 WHERE VehicleID=902",
         "INSERT INTO orgVehicle (BusinessEntityID) VALUES (903)"},
        {"orgBusinessEntityMainInfo", "AddressDeliveryDetailID", "orgAddressDetail",
         "UPDATE orgBusinessEntityMainInfo SET AddressDeliveryDetailID=903 WHERE BusinessEntityID=902", nullptr},
    };
    for (const Reference& r : references) {
        SCOPED_TRACE(std::string(r.table) + "." + r.column);
        TransactionScope tx(dl());
        // Under the claims the writers take, so that only the deleted row refuses.
        for (const char* t : {"docDocument", "docTransport", "orgBusinessEntity", "cEstrava", "orgVehicle"}) ClaimRow(dl(), t, 902);
        for (const char* st : {r.update, r.insert}) {
            if (!st) continue;
            const auto refused = refusal(st);
            ASSERT_TRUE(refused) << st;
            EXPECT_EQ(refused->rule, RuleError::Rule::Deleted);
            EXPECT_EQ(refused->column, r.column);
            EXPECT_EQ(refused->target, r.target);
            EXPECT_TRUE(refused->Description().contains("eliminad")) << refused->Description().toStdString();
        }
        tx.Commit();
    }
    // A reference made before the row was deleted stays, and its row may still be written.
    TransactionScope tx(dl());
    ClaimRow(dl(), "docTransport", 902);
    dl().ExecuteNonQuery("UPDATE docTransportUbicacion SET UbicacionID=902 WHERE TransportUbicacionID=902");
    tx.Commit();
    TransactionScope claim(dl());
    ClaimRow(dl(), "cEstrava", 902);
    dl().ExecuteNonQuery("UPDATE cEstrava SET DeletedOn=GetDate() WHERE UbicacionID=902");
    ClaimRow(dl(), "docTransport", 902);
    EXPECT_FALSE(refusal("UPDATE docTransportUbicacion SET TipoTransporteID=1 WHERE TransportUbicacionID=902"));
    claim.Commit();
    // A writer that claimed the deleted row names it on purpose (the waybill of a deleted
    // document, kept deleted with it).
    TransactionScope named(dl());
    ClaimRow(dl(), "docDocument", 903);
    EXPECT_FALSE(refusal("INSERT INTO docTransport (DocumentID) VALUES (903)"));
    named.Commit();
}

// A writer of a part claims its record through the one helper, whichever way it names the
// part: by its parent (a row to be added, a mode's row keyed by its waybill) or by a column
// of the stored rows (the rows it will update or delete, a grandchild's owner found through
// its parent).
TEST_F(RowRules, APartsWriterClaimsItsRecordThroughTheHelpers) {
    const auto claims = [&] {
        return dl().ExecuteScalar("SELECT group_concat(TableName || ':' || RowID) FROM engRowClaim").text();
    };
    struct Case {
        const char* what;
        std::function<void()> claim;
        const char* statement;
        const char* claimed;
    };
    const Case cases[] = {
        {"a new location, by its waybill",
         [&] { ClaimOwnerOfNewPart(dl(), "docTransportUbicacion", "TransportID", 902); },
         "INSERT INTO docTransportUbicacion (TransportID) VALUES (902)", "docTransport:902"},
        {"a new part of transport, through its figure",
         [&] { ClaimOwnerOfNewPart(dl(), "docTransportFiguraParte", "TransportFiguraID", 902); },
         "INSERT INTO docTransportFiguraParte (TransportFiguraID) VALUES (902)", "docTransport:902"},
        {"a mode's row, keyed by its waybill",
         [&] { ClaimOwnerOfNewPart(dl(), "docTransportAutotransporte", PartParentColumn("docTransportAutotransporte"), 902); },
         "UPDATE docTransportAutotransporte SET PermSCT='TPAF01' WHERE TransportID=902", "docTransport:902"},
        {"a document's lines, by their document",
         [&] { ClaimOwnersOfParts(dl(), "docDocumentItem", "DocumentID", 902); },
         "DELETE FROM docDocumentItem WHERE DocumentID=902", "docDocument:902"},
        {"a pedimento, through its goods line",
         [&] { ClaimOwnersOfParts(dl(), "docTransportMercanciaPedimento", "TransportMercanciaPedimentoID", 902); },
         "DELETE FROM docTransportMercanciaPedimento WHERE TransportMercanciaPedimentoID=902", "docTransport:902"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransactionScope tx(dl());
        ASSERT_TRUE(refusal(c.statement)) << "refused without the claim";
        c.claim();
        EXPECT_EQ(claims(), c.claimed);
        EXPECT_FALSE(refusal(c.statement));
        tx.Commit();
    }
    // A table that is no record's part: nothing claimed.
    {
        TransactionScope tx(dl());
        ClaimOwnersOfParts(dl(), "orgDepot", "DepotID", 903);
        EXPECT_EQ(claims(), "");
        tx.Commit();
    }
    // The same parent asked again after its claim ended (with its transaction, or with a
    // savepoint rolled back) is claimed again.
    const QString guide = "INSERT INTO docTransportMercanciaGuia (TransportMercanciaID) VALUES (902)";
    const auto claimGuides = [&] { ClaimOwnerOfNewPart(dl(), "docTransportMercanciaGuia", "TransportMercanciaID", 902); };
    for (const char* transaction : {"first", "next"}) {
        SCOPED_TRACE(transaction);
        TransactionScope tx(dl());
        claimGuides();
        EXPECT_EQ(claims(), "docTransport:902");
        tx.Commit();
    }
    TransactionScope outer(dl());
    {
        TransactionScope inner(dl());
        claimGuides();
        EXPECT_FALSE(refusal(guide));
    }
    EXPECT_EQ(claims(), "");
    claimGuides();
    EXPECT_EQ(claims(), "docTransport:902");
    EXPECT_FALSE(refusal(guide));
    outer.Commit();
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

using Foreign = test::ForeignWriter;

// A row the rules keep from a writer without its claim: a stamped one (901, or an address
// or catalogue location a stamped waybill names) or an open versioned one (902).
struct Kept {
    const char* table;
    const char* key;     // names the row (for a company's tax rows, their company)
    int id;
    const char* parent;  // the column that names its record, for a new row and a moved one
    const char* set;     // a change of its data
    const char* claimOf; // the record a claim of it would be of ("" for itself)
    bool versioned;      // a versioned table: a moved key moves its version too, as the rule asks
};
const Kept kKept[] = {
    // Stamped: the document, its lines, CFDI data and issued file, its waybill with every row.
    {"docDocument", "DocumentID", 901, "", "Total=999", "", true},
    {"docDocumentItem", "DocumentItemID", 901, "DocumentID", "Description='x'", "docDocument", false},
    {"docDocumentCFD", "DocumentCFDID", 901, "DocumentID", "CFDStatusID=1", "docDocument", false},
    {"docDocumentCFDiSAT", "DocSATID", 901, "DocumentID", "XMLFileName='CFDI_902.xml'", "docDocument", false},
    {"docTransport", "TransportID", 901, "DocumentID", "TransportDescription='x'", "", true},
    {"docTransportUbicacion", "TransportUbicacionID", 901, "TransportID", "TipoTransporteID=9", "docTransport", false},
    {"docTransportMercancia", "TransportMercanciaID", 901, "TransportID", "ProductID=902", "docTransport", false},
    {"docTransportMercanciaPedimento", "TransportMercanciaPedimentoID", 901, "TransportMercanciaID",
     "Pedimento='x'", "docTransport", false},
    {"docTransportMercanciaGuia", "TransportMercanciaGuiaID", 901, "TransportMercanciaID", "NumeroGuiaIdentificacion='x'",
     "docTransport", false},
    {"docTransportMercanciaCantidadTransporta", "TransportMercanciaCantidadTransportaID", 901, "TransportMercanciaID",
     "Cantidad=9", "docTransport", false},
    {"docTransportAutotransporte", "TransportID", 901, "", "PermSCT='x'", "docTransport", false},
    {"docTransportTransporteMaritimo", "TransportID", 901, "", "VehicleID=902", "docTransport", false},
    {"docTransportTransporteMaritimoContenedor", "TransportTransporteMaritimoContenedorID", 901, "TransportID",
     "VehicleID=902", "docTransport", false},
    {"docTransportTransporteAereo", "TransportID", 901, "", "VehicleID=902", "docTransport", false},
    {"docTransportTransporteFerroviario", "TransportID", 901, "", "TransportID=TransportID", "docTransport", false},
    {"docTransportTransporteFerroviarioCarro", "TransportTransporteFerroviarioCarroID", 901, "TransportID",
     "TransportID=TransportID", "docTransport", false},
    {"docTransportTransporteFerroviarioCarroContenedor", "TransportTransporteFerroviarioCarroContenedorID", 901,
     "TransportTransporteFerroviarioCarroID", "TransportTransporteFerroviarioCarroID=TransportTransporteFerroviarioCarroID",
     "docTransport", false},
    {"docTransportTransporteFerroviarioDerechoDePaso", "TransportTransporteFerroviarioDerechoDePasoID", 901, "TransportID",
     "TransportID=TransportID", "docTransport", false},
    {"docTransportFigura", "TransportFiguraID", 901, "TransportID", "ContactID=902", "docTransport", false},
    {"docTransportFiguraParte", "TransportFiguraParteID", 901, "TransportFiguraID", "TransportFiguraID=TransportFiguraID",
     "docTransport", false},
    // The stamped waybill's copies of its location's, its catalogue location's and its figure's
    // addresses.
    {"orgAddressDetail", "AddressDetailID", 906, "", "Street='Calle Falsa', ZipCode='06600'", "", true},
    {"orgAddressDetail", "AddressDetailID", 907, "", "Street='Calle Falsa'", "", true},
    {"orgAddressDetail", "AddressDetailID", 908, "", "Street='Calle Falsa'", "", true},
    // Open records, without their claim.
    {"docDocument", "DocumentID", 902, "", "Title='x'", "", true},
    {"docTransport", "TransportID", 902, "", "TransportDescription='x'", "", true},
    {"cEstrava", "UbicacionID", 902, "", "UbicacionNombre='x'", "", true},
    {"orgVehicle", "VehicleID", 902, "", "VehicleName='x'", "", true},
    {"orgBusinessEntity", "BusinessEntityID", 902, "", "OfficialName='x'", "", true},
    {"orgContact", "ContactID", 902, "", "FirstName='x'", "", true},
    {"orgProduct", "ProductID", 902, "", "ProductName='x'", "", true},
    {"orgAddressDetail", "AddressDetailID", 902, "", "Street='x'", "", true},
    {"docTransportMercancia", "TransportMercanciaID", 902, "TransportID", "ProductID=901", "docTransport", false},
    // What the company's CFDIs are issued with: its RFC, tax regime and place of issue.
    {"orgBusinessEntityMainInfo", "BusinessEntityID", 902, "", "OfficialNumber='XAXX010101000'", "orgBusinessEntity", false},
    {"orgBusinessEntityCFD", "BusinessEntityID", 902, "", "LugarExpedicion='06600'", "orgBusinessEntity", false},
    // Which company's CFDI data the stamp issues them with.
    {"orgBusinessEntityCFD", "BusinessEntityID", 902, "", "CFDIBusinessEntityID=901", "orgBusinessEntity", false},
    // Which company issues the CFDIs: the issuer (1) not cleared, another one not made it, even
    // moving the version.
    {"orgBusinessEntity", "BusinessEntityID", 1, "", "IsOwned=0, RowVersion=RowVersion+1", "", true},
    {"orgBusinessEntity", "BusinessEntityID", 902, "", "IsOwned=-1, RowVersion=RowVersion+1", "", true},
    // A contact's RFC, licence and driver flag: what the next waybill's figure takes.
    {"orgContactMainInfo", "ContactID", 902, "", "OfficialNumber='XAXX010101000'", "orgContact", false},
    {"orgIdentificationKey", "IdentificationKeyID", 902, "ContactID", "IdentificationValue='LIC-9'", "orgContact", false},
    {"orgEmployee", "EmployeeID", 902, "ContactID", "DeletedOn='2026-01-01'", "orgContact", false},
};

QStringList keptTables() {
    QStringList out;
    for (const Kept& k : kKept)
        if (!out.contains(k.table)) out << k.table;
    return out;
}

// Each way a statement can change a row, as another program would write it: each is refused
// and leaves every kept row as it was. A few need a row of their own first: a new record, which
// the rules let through (`before`), or a row of no stored record, which they do not and which is
// left as a file written before them would hold it.
TEST_F(RowRules, EveryWayOfWritingAKeptRowIsRefusedToAnotherProgram) {
    const QStringList tables = keptTables();
    struct Form {
        QString what, before, statement;
        bool committed = false;  // `before` committed on its own, as another program leaves it
    };
    for (const Kept& k : kKept) {
        const QString t = k.table, key = k.key, id = QString::number(k.id), parent = k.parent;
        const QString row = " WHERE " + key + "=" + id;
        const QString version = k.versioned ? QStringLiteral(", RowVersion=RowVersion+1") : QString();
        const QString claim = QString(k.claimOf).isEmpty() ? t : QString(k.claimOf);
        // A row of no stored record: parent 99999, or a key of its own that names none; a
        // registration of a CFDI names a document there is or none.
        const bool registration = t.startsWith("docDocumentCFD");
        // A company or contact is stored only with a name, which the rules here do not look at.
        const bool company = t == "orgBusinessEntity", contact = t == "orgContact";
        const QString named = company ? QStringLiteral(", OfficialName") : contact ? QStringLiteral(", FirstName") : QString();
        const QString name = company || contact ? QStringLiteral(", 'x'") : QString();
        const QString orphan = parent.isEmpty() ? "(" + key + named + ") VALUES (99901" + name + ")"
                                                : "(" + key + ", " + parent + ") VALUES (99901, " +
                                                      (registration ? "NULL" : "99999") + ")";
        const QString replacing = parent.isEmpty() ? "(" + key + named + ") VALUES (" + id + name + ")"
                                                   : "(" + key + ", " + parent + ") VALUES (" + id + ", 99999)";
        if ((!k.versioned || !parent.isEmpty()) && !registration) leaveAsBefore("INSERT OR IGNORE INTO " + t + " " + orphan);
        const bool leftBefore = dl().ExecuteScalar("SELECT COUNT(*) FROM " + t + " WHERE " + key + "=99901").toLong() > 0;
        QList<Form> forms{
            {"UPDATE", {}, "UPDATE " + t + " SET " + k.set + row},
            {"DELETE", {}, "DELETE FROM " + t + row},
            {"INSERT OR REPLACE", {}, "INSERT OR REPLACE INTO " + t + " " + replacing},
            {"REPLACE", {}, "REPLACE INTO " + t + " " + replacing},
            {"UPDATE OR REPLACE", leftBefore ? QString() : "INSERT INTO " + t + " " + orphan,
             "UPDATE OR REPLACE " + t + " SET " + key + "=" + id + version + " WHERE " + key + "=99901"},
            {"a stale claim",
             "INSERT INTO engRowClaim (Token, TableName, RowID, Inserted) VALUES (0, '" + claim + "', " + id + ", 1)",
             "UPDATE " + t + " SET " + k.set + row, true},
            {"a cascade with foreign keys on", "PRAGMA foreign_keys = ON", "REPLACE INTO " + t + " " + replacing, true},
        };
        if (!parent.isEmpty()) forms.append({"INSERT", {}, "INSERT INTO " + t + " (" + parent + ") VALUES (" + id + ")"});
        // A stamped row's key, or a company's tax rows moved to another company.
        if (k.id == 901 || !QString(k.claimOf).compare("orgBusinessEntity"))
            forms.append({"a key change", {}, "UPDATE " + t + " SET " + key + "=99902" + version + row});
        for (const Form& f : forms) {
            SCOPED_TRACE((t + " " + id + ": " + f.what + ": " + f.statement).toStdString());
            Foreign writer(db_.path());
            if (f.committed) ASSERT_EQ(writer.run(f.before), "");
            ASSERT_EQ(writer.run("BEGIN"), "");
            if (!f.committed && !f.before.isEmpty()) ASSERT_EQ(writer.run(f.before), "");
            const std::string was = writer.rows(tables);
            const std::string refused = writer.run(f.statement);
            EXPECT_EQ(refused.rfind("corvane-regla:", 0), 0u) << "ran: " << refused;
            EXPECT_EQ(writer.rows(tables), was);
            ASSERT_EQ(writer.run("ROLLBACK"), "");
            ASSERT_EQ(writer.run("DELETE FROM engRowClaim"), "");
        }
    }
}

// A key change takes a row from every record that names it, as a deletion does: it is refused
// wherever a deletion is, for every versioned table, even moving the version as the rule asks;
// under the record's claim, where a deletion passes, it passes too. Another program's statements,
// and this program's.
TEST_F(RowRules, AKeyChangeIsRefusedWhereverADeletionIs) {
    {
        TransactionScope tx(dl());
        dl().ExecuteNonQuery("INSERT INTO engModuleExtraField (ModuleExtraFieldID, ModuleID, FieldName) VALUES (902, (SELECT "
                             "MIN(ModuleID) FROM engModule), 'Placa')");
        tx.Commit();
    }
    struct KeyChange {
        const char* table;
        const char* key;
    };
    const KeyChange tables[] = {
        {"docDocument", "DocumentID"},         {"docTransport", "TransportID"},       {"cEstrava", "UbicacionID"},
        {"orgVehicle", "VehicleID"},           {"orgBusinessEntity", "BusinessEntityID"}, {"orgContact", "ContactID"},
        {"orgProduct", "ProductID"},           {"orgAddressDetail", "AddressDetailID"},
        {"engModuleExtraField", "ModuleExtraFieldID"},
    };
    QStringList covered;
    for (const KeyChange& k : tables) covered << k.table;
    EXPECT_EQ(covered, corvane::RowRules::VersionedTables());
    for (const KeyChange& k : tables) {
        const QString t = k.table, key = k.key, row = " WHERE " + key + "=902";
        const QString forms[] = {
            "UPDATE " + t + " SET " + key + "=99902, RowVersion=RowVersion+1" + row,
            "UPDATE " + t + " SET " + key + "=" + key + "+90000, RowVersion=RowVersion+1" + row,
            "UPDATE OR REPLACE " + t + " SET " + key + "=99903, RowVersion=RowVersion+1" + row,
        };
        for (const QString& change : forms) {
            SCOPED_TRACE(change.toStdString());
            Foreign writer(db_.path());
            const std::string was = writer.rows({t});
            EXPECT_EQ(writer.run("DELETE FROM " + t + row).rfind("corvane-regla:version:" + t.toStdString(), 0), 0u);
            EXPECT_EQ(writer.run(change).rfind("corvane-regla:version:" + t.toStdString(), 0), 0u);
            EXPECT_EQ(writer.rows({t}), was);
            // This program's writer, without the claim and with it.
            const auto refused = refusal(change);
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->rule, RuleError::Rule::Version);
            TransactionScope tx(dl());
            const qint64 read = version(t, 902);
            ClaimRow(dl(), t, 902, read);
            try {
                dl().ExecuteNonQuery(change);
            } catch (const RuleError& e) {
                // The rows that belong to the row may refuse it, as they would the deletion.
                if (e.rule != RuleError::Rule::Missing)
                    ADD_FAILURE() << "refused under the claim: " << e.Description().toStdString();
            } catch (const std::exception&) {
                // The schema's own foreign keys may refuse it, as they would the deletion.
            }
            tx.Rollback();
        }
    }
    // The address of the open waybill's figure still names its row.
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportFigura f INNER JOIN orgAddressDetail a ON a.AddressDetailID "
                                 "= f.AddressDetailID WHERE f.TransportFiguraID=902")
                  .toLong(),
              1);
}

// A registration of a CFDI (a stamp's CFDI row, a listed CFDI) names a document there is, or none:
// one for a document to come would stamp that document at its birth. Another program's statements
// for a missing document, document 0, the next document this program will add, or moving a row
// to one, are refused and leave the rows as they were; one without a document, one of a document
// there is, and taking a row off the list pass. The next document made is not stamped.
TEST_F(RowRules, ACfdiIsRegisteredForADocumentThereIsOrForNone) {
    {
        TransactionScope tx(dl());
        dl().ExecuteNonQuery("INSERT INTO docDocument (DocumentID, Title) VALUES (904, 'Sin carta porte')");
        tx.Commit();
    }
    const QString next = dl().ExecuteScalar("SELECT seq + 1 FROM sqlite_sequence WHERE name='docDocument'").text();
    ASSERT_FALSE(next.isEmpty());
    ASSERT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docDocument WHERE DocumentID=" + next).toLong(), 0);
    const auto listed = [](const QString& document) {
        return "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, XMLFolder, TipoDeComprobante) VALUES (" + document +
               ", 'CFDI_5.xml', '/tmp/Procesado', 'T')";
    };
    const QString refused[] = {
        listed(next),
        listed("98"),
        listed("0"),
        "INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (99, 3)",
        "INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (" + next + ", 1)",
        "INSERT OR REPLACE INTO docDocumentCFD (DocumentCFDID, DocumentID, CFDStatusID) VALUES (99990, 0, 3)",
        "UPDATE docDocumentCFDiSAT SET DocumentID=" + next + " WHERE DocSATID=902",
    };
    const QStringList tables{"docDocumentCFD", "docDocumentCFDiSAT"};
    for (const QString& st : refused) {
        SCOPED_TRACE(st.toStdString());
        Foreign writer(db_.path());
        const std::string was = writer.rows(tables);
        EXPECT_EQ(writer.run(st).rfind("corvane-regla:falta:docDocumentCFD", 0), 0u);
        EXPECT_EQ(writer.rows(tables), was);
        // This program's writers too, in Spanish.
        const auto refusedHere = refusal(st);
        ASSERT_TRUE(refusedHere);
        EXPECT_EQ(refusedHere->rule, RuleError::Rule::Missing);
        EXPECT_EQ(refusedHere->target, "docDocument");
        EXPECT_TRUE(refusedHere->Description().contains("no existe")) << refusedHere->Description().toStdString();
    }
    {
        Foreign writer(db_.path());
        for (const QString& st : {listed("NULL"), listed("904"), QString("UPDATE docDocumentCFDiSAT SET DocumentID=NULL WHERE "
                                                                          "DocSATID=902")}) {
            SCOPED_TRACE(st.toStdString());
            EXPECT_EQ(writer.run(st), "");
        }
        // A row left for a document there is not (written before the rule) is still taken off the list.
        ASSERT_EQ(writer.run("DROP TRIGGER regla_referencia_docDocumentCFDiSAT_alta"), "");
        ASSERT_EQ(writer.run(listed("97")), "");
        EXPECT_EQ(writer.run("UPDATE docDocumentCFDiSAT SET DeletedOn='2026-01-01' WHERE DocumentID=97"), "");
    }
    corvane::RowRules::Install(dl());
    EXPECT_TRUE(rulesIntact(dl()));
    EXPECT_TRUE(DocumentStamped(dl(), 904));
    TransactionScope tx(dl());
    dl().ExecuteNonQuery("INSERT INTO docDocument (Title) VALUES ('Nuevo')");
    const int32_t made = dl().ExecuteScalar("SELECT last_insert_rowid()").toLong();
    tx.Commit();
    EXPECT_EQ(QString::number(made), next);
    EXPECT_FALSE(DocumentStamped(dl(), made));
}

// A row that belongs to a record names one there is, whoever writes it: one left for the number
// the program gives next (a goods line for the next waybill, a waybill or lines for the next
// document, a contact's RFC row for the next contact) would be read as that record's. Another
// program's rows for such a number, or for 0, and its moves of a row to one, are refused naming
// the table and column and leave the rows as they were; this program's too, in Spanish. The
// records made next have no rows but their own.
TEST_F(RowRules, ARowThatBelongsToARecordNamesOneThereIs) {
    const auto next = [&](const QString& table) {
        return dl().ExecuteScalar("SELECT IFNULL(MAX(seq), 0) + 1 FROM sqlite_sequence WHERE name=?", {Variant(table)}).text();
    };
    // Rows a file written before the rule may hold: a goods line of no waybill, with its customs document.
    leaveAsBefore("INSERT INTO docTransportMercancia (TransportMercanciaID, TransportID) VALUES (99901, 99999)");
    leaveAsBefore(
        "INSERT INTO docTransportMercanciaPedimento (TransportMercanciaPedimentoID, TransportMercanciaID, "
        "Pedimento) VALUES (99901, 99901, 'P')");
    const QString waybill = next("docTransport"), document = next("docDocument"), goods = next("docTransportMercancia"),
                  figure = next("docTransportFigura"), car = next("docTransportTransporteFerroviarioCarro"),
                  contact = next("orgContact"), company = next("orgBusinessEntity"), product = next("orgProduct");
    struct Case {
        const char* table;
        const char* column;
        const char* target;
        QString statement;
    };
    const Case cases[] = {
        {"docTransportMercancia", "TransportID", "docTransport",
         "INSERT INTO docTransportMercancia (TransportID, Descripcion, Cantidad) VALUES (" + waybill +
             ", 'MERCANCIA PLANTADA', 7)"},
        {"docTransportMercancia", "TransportID", "docTransport", "INSERT INTO docTransportMercancia (TransportID) VALUES (0)"},
        {"docTransportUbicacion", "TransportID", "docTransport",
         "INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion) VALUES (" + waybill + ", 'Origen')"},
        {"docTransportFigura", "TransportID", "docTransport",
         "INSERT INTO docTransportFigura (TransportID, TipoFigura) VALUES (" + waybill + ", '01')"},
        {"docTransportAutotransporte", "TransportID", "docTransport",
         "INSERT INTO docTransportAutotransporte (TransportID, PermSCT) VALUES (" + waybill + ", 'TPAF01')"},
        {"docTransportTransporteFerroviarioCarro", "TransportID", "docTransport",
         "INSERT INTO docTransportTransporteFerroviarioCarro (TransportID) VALUES (" + waybill + ")"},
        {"docTransportMercanciaCantidadTransporta", "TransportMercanciaID", "docTransportMercancia",
         "INSERT INTO docTransportMercanciaCantidadTransporta (TransportMercanciaID, Cantidad) VALUES (" + goods + ", 7)"},
        {"docTransportTransporteFerroviarioCarroContenedor", "TransportTransporteFerroviarioCarroID",
         "docTransportTransporteFerroviarioCarro",
         "INSERT INTO docTransportTransporteFerroviarioCarroContenedor (TransportTransporteFerroviarioCarroID) VALUES (" + car +
             ")"},
        {"docTransportFiguraParte", "TransportFiguraID", "docTransportFigura",
         "INSERT INTO docTransportFiguraParte (TransportFiguraID, ParteTransporte) VALUES (" + figure + ", 'PT01')"},
        {"docTransport", "DocumentID", "docDocument", "INSERT INTO docTransport (DocumentID) VALUES (" + document + ")"},
        {"docDocumentItem", "DocumentID", "docDocument",
         "INSERT INTO docDocumentItem (DocumentID, Description, Quantity) VALUES (" + document + ", 'Plantada', 7)"},
        {"orgContactMainInfo", "ContactID", "orgContact",
         "INSERT INTO orgContactMainInfo (ContactID, OfficialNumber) VALUES (" + contact + ", 'PLA010101AAA')"},
        {"orgEmployee", "ContactID", "orgContact",
         "INSERT INTO orgEmployee (BusinessEntityID, ContactID) VALUES (902, " + contact + ")"},
        {"orgBusinessEntityMainInfo", "BusinessEntityID", "orgBusinessEntity",
         "INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (" + company + ", 'PLA010101AAA')"},
        {"orgAddress", "BusinessEntityID", "orgBusinessEntity",
         "INSERT INTO orgAddress (BusinessEntityID, AddressDetailID) VALUES (" + company + ", 902)"},
        {"orgCustomer", "BusinessEntityID", "orgBusinessEntity",
         "INSERT INTO orgCustomer (BusinessEntityID, MetodoPago) VALUES (" + company + ", 'PPD')"},
        {"orgProductUnit", "ProductID", "orgProduct",
         "INSERT INTO orgProductUnit (ProductID, UnitName, Factor) VALUES (" + product + ", 'Caja', 12)"},
        // A row moved to a number there is no row of: one left before the rule, and a waybill's.
        {"docTransportMercanciaPedimento", "TransportMercanciaID", "docTransportMercancia",
         "UPDATE docTransportMercanciaPedimento SET TransportMercanciaID=" + goods +
             " WHERE TransportMercanciaPedimentoID=99901"},
        {"docTransport", "DocumentID", "docDocument",
         "UPDATE docTransport SET DocumentID=" + document + ", RowVersion=RowVersion+1 WHERE TransportID=902"},
    };
    const QStringList tables{"docTransport", "docTransportMercancia", "docTransportMercanciaPedimento", "docTransportUbicacion",
                             "docDocumentItem", "orgContactMainInfo", "orgAddress", "orgCustomer", "orgProductUnit"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        {
            Foreign writer(db_.path());
            const std::string was = writer.rows(tables);
            EXPECT_EQ(writer.run(c.statement)
                          .rfind(QString("corvane-regla:falta:%1:%2:%3").arg(c.table, c.column, c.target).toStdString(), 0),
                      0u);
            EXPECT_EQ(writer.rows(tables), was);
        }
        // This program's writer, under the claim of the waybill it moves.
        TransactionScope tx(dl());
        ClaimRow(dl(), "docTransport", 902);
        const auto refused = refusal(c.statement);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->rule, RuleError::Rule::Missing);
        EXPECT_EQ(refused->table, c.table);
        EXPECT_EQ(refused->column, c.column);
        EXPECT_EQ(refused->target, c.target);
        EXPECT_TRUE(refused->Description().startsWith(QString("La fila de %1 nombra en %2 ").arg(c.table, c.column)) &&
                    refused->Description().contains("que no existe"))
            << refused->Description().toStdString();
        tx.Rollback();
    }
    {
        Foreign writer(db_.path());
        // What names none passes: a waybill without a document, the generic units, an address of no
        // company; and a row left before the rule is still written and deleted.
        for (const char* st :
             {"INSERT INTO docTransport (DocumentID) VALUES (0)", "INSERT INTO docTransport (DocumentID) VALUES (NULL)",
              "INSERT INTO orgProductUnit (UnitName) VALUES ('Bulto')",
              "INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID) VALUES (0, NULL, 902)",
              "UPDATE docTransportMercanciaPedimento SET Pedimento='Q' WHERE TransportMercanciaPedimentoID=99901"}) {
            SCOPED_TRACE(st);
            EXPECT_EQ(writer.run(st), "");
        }
        // A row is not deleted while a row that belongs to it is left: first its customs document.
        const QStringList left{"docTransportMercancia", "docTransportMercanciaPedimento"};
        const std::string was = writer.rows(left);
        EXPECT_EQ(writer.run("DELETE FROM docTransportMercancia WHERE TransportMercanciaID=99901")
                      .rfind("corvane-regla:partes:docTransportMercancia:docTransportMercanciaPedimento:TransportMercanciaID", 0),
                  0u);
        EXPECT_EQ(writer.rows(left), was);
        EXPECT_EQ(writer.run("DELETE FROM docTransportMercanciaPedimento WHERE TransportMercanciaPedimentoID=99901"), "");
        EXPECT_EQ(writer.run("DELETE FROM docTransportMercancia WHERE TransportMercanciaID=99901"), "");
    }
    // This program deletes a goods line with the rows the schema's cascade takes along, and no
    // document whose lines and waybill are left.
    {
        TransactionScope tx(dl());
        ClaimRow(dl(), "docTransport", 902);
        EXPECT_FALSE(refusal("DELETE FROM docTransportMercancia WHERE TransportMercanciaID=902"));
        tx.Commit();
        EXPECT_EQ(
            dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportMercanciaPedimento WHERE TransportMercanciaID=902").toLong(), 0);
    }
    {
        TransactionScope tx(dl());
        ClaimRow(dl(), "docDocument", 902);
        const auto refused = refusal("DELETE FROM docDocument WHERE DocumentID=902");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->rule, RuleError::Rule::Missing);
        EXPECT_EQ(refused->table, "docDocument");
        EXPECT_TRUE(refused->Description().contains("no se elimina")) << refused->Description().toStdString();
    }
    // The waybill made next (another program's, without a document) and the document made next
    // have only their own rows.
    TransactionScope tx(dl());
    dl().ExecuteNonQuery("INSERT INTO docDocument (Title) VALUES ('Nuevo')");
    EXPECT_EQ(QString::number(dl().LastInsertID()), document);
    tx.Commit();
    ASSERT_EQ(dl().ExecuteScalar("SELECT DocumentID FROM docTransport WHERE TransportID=" + waybill).text(), "0");
    for (const char* t : {"docTransportMercancia", "docTransportUbicacion", "docTransportFigura", "docTransportAutotransporte",
                          "docTransportTransporteFerroviarioCarro"})
        EXPECT_EQ(dl().ExecuteScalar(QString("SELECT COUNT(*) FROM %1 WHERE TransportID=%2").arg(t, waybill)).toLong(), 0) << t;
    for (const char* t : {"docDocumentItem", "docTransport"})
        EXPECT_EQ(dl().ExecuteScalar(QString("SELECT COUNT(*) FROM %1 WHERE DocumentID=%2").arg(t, document)).toLong(), 0) << t;
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgContactMainInfo WHERE ContactID=" + contact).toLong(), 0);
}

// Which company issues the CFDIs changes only under the company's claim: another program can
// neither switch it nor add a second issuer, while its other columns, moving the version, and
// this program's writers (the company window's recordset, a claim, a new company) still pass.
TEST_F(RowRules, WhichCompanyIssuesTheCfdisChangesOnlyUnderItsClaim) {
    const auto issuers = [&] {
        return dl().ExecuteScalar("SELECT group_concat(BusinessEntityID) FROM orgBusinessEntity WHERE IFNULL(IsOwned, 0) <> 0")
            .text();
    };
    ASSERT_EQ(issuers(), "1");
    {
        Foreign writer(db_.path());
        for (const char* st : {"INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, IsOwned) VALUES (99950, 'Otra', -1)",
                               "UPDATE orgBusinessEntity SET IsOwned=0, RowVersion=RowVersion+1 WHERE BusinessEntityID=1"}) {
            SCOPED_TRACE(st);
            EXPECT_EQ(writer.run(st).rfind("corvane-regla:version:orgBusinessEntity", 0), 0u);
        }
        EXPECT_EQ(writer.run("UPDATE orgBusinessEntity SET OfficialName='Nueva', RowVersion=RowVersion+1 WHERE "
                             "BusinessEntityID=1"),
                  "");
        EXPECT_EQ(writer.run("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (99951, 'Otra')"), "");
    }
    EXPECT_EQ(issuers(), "1");
    // The company window saves the issuer through its recordset, which writes what it changed.
    RecordsetPtr rs = dl().GetRecordset("SELECT * FROM orgBusinessEntity WHERE BusinessEntityID=1", false);
    rs->Fields("OfficialName") = Variant("Empresa Nueva");
    rs->Update();
    dl().Dispose(rs);
    // A claim of the company writes it; and a company this program adds may be the issuer.
    TransactionScope tx(dl());
    ClaimRow(dl(), "orgBusinessEntity", 902);
    EXPECT_FALSE(refusal("UPDATE orgBusinessEntity SET IsOwned=-1 WHERE BusinessEntityID=902"));
    EXPECT_FALSE(refusal("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, IsOwned) VALUES (99952, 'Nueva', -1)"));
    tx.Commit();
    EXPECT_EQ(issuers(), "1,902,99952");
}

// A document whose CFDI was issued elsewhere and registered from its file (its issued-CFDI
// row listed, its status never 3 here) has its CFDI as a stamped one has: its listing, the
// document, its waybill and goods are kept, from this program under claims and from another.
TEST_F(RowRules, ADocumentWhoseCfdiWasRegisteredIsKeptAsAStampedOne) {
    {
        TransactionScope tx(dl());
        for (const char* st : {
                 "INSERT INTO docDocument (DocumentID, Title) VALUES (906, 'Registrado')",
                 "INSERT INTO docDocumentCFD (DocumentCFDID, DocumentID, CFDStatusID) VALUES (906, 906, 1)",
                 "INSERT INTO docDocumentCFDiSAT (DocSATID, DocumentID, XMLFileName, XMLFolder) VALUES (906, 906, "
                 "'externo1.xml', '/otra/Procesado')",
                 "INSERT INTO docTransport (TransportID, DocumentID) VALUES (906, 906)",
                 "INSERT INTO docTransportMercancia (TransportMercanciaID, TransportID, Cantidad) VALUES (906, 906, 2)",
             })
            dl().ExecuteNonQuery(st);
        tx.Commit();
    }
    EXPECT_TRUE(DocumentStamped(dl(), 906));
    EXPECT_TRUE(DocumentStamped(dl(), 901));
    EXPECT_FALSE(DocumentStamped(dl(), 902));
    EXPECT_EQ(StampedRefusal(dl(), 906).toStdString(),
              "El documento con ID 906 ya tiene su CFDI («externo1.xml», en la lista de CFDI emitidos): no se timbró otra vez.");
    const char* const statements[] = {
        "UPDATE docDocumentCFDiSAT SET DeletedOn='2026-01-01' WHERE DocSATID=906",
        "DELETE FROM docDocumentCFDiSAT WHERE DocSATID=906",
        "UPDATE docDocumentCFDiSAT SET DocumentID=902 WHERE DocSATID=906",
        "UPDATE docDocument SET Title='x', RowVersion=RowVersion+1 WHERE DocumentID=906",
        "UPDATE docTransportMercancia SET Cantidad=5 WHERE TransportMercanciaID=906",
        "DELETE FROM docTransport WHERE TransportID=906",
        "INSERT INTO docTransport (DocumentID) VALUES (906)",
    };
    for (const char* st : statements) {
        SCOPED_TRACE(st);
        Foreign writer(db_.path());
        const bool listing = QString(st).contains("docDocumentCFDiSAT");
        EXPECT_EQ(writer.run(st).rfind(listing ? "corvane-regla:timbrado:" : "corvane-regla:", 0), 0u);
        // This program's own writers, under the records' claims, are refused as well.
        TransactionScope tx(dl());
        ClaimRow(dl(), "docDocument", 906);
        ClaimRow(dl(), "docTransport", 906);
        const auto refused = refusal(st);
        if (listing) {
            EXPECT_FALSE(refused);  // the stamp's own transaction lists its file under the claim
        } else {
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->rule, RuleError::Rule::Stamped);
        }
    }
    EXPECT_TRUE(DocumentStamped(dl(), 906));
}

// A unique key of any shape is a key the replacing forms take: the extra-field definition's
// name is unique per module as lower-case, among the definitions not deleted. Taking it from
// another program deletes the stored definition as surely as taking its ID would.
TEST_F(RowRules, AKeyOfAPartialOrExpressionIndexIsTakenFromNoStoredRow) {
    const QString module = dl().ExecuteScalar("SELECT MIN(ModuleID) FROM engModule").text();
    ASSERT_FALSE(module.isEmpty());
    const QString other = dl().ExecuteScalar("SELECT MAX(ModuleID) FROM engModule").text();
    ASSERT_NE(module, other);
    {
        TransactionScope tx(dl());
        dl().ExecuteNonQuery("INSERT INTO engModuleExtraField (ModuleExtraFieldID, ModuleID, FieldName, Label) VALUES "
                             "(902, " + module + ", 'Placa', 'Placa del tractor'), (903, " + module + ", 'Sello', 'Sello')");
        tx.Commit();
    }
    {  // 904: a definition deleted since, of the same name
        TransactionScope tx(dl());
        dl().ExecuteNonQuery("INSERT INTO engModuleExtraField (ModuleExtraFieldID, ModuleID, FieldName, DeletedOn) VALUES "
                             "(904, " + module + ", 'placa', '2026-01-01')");
        tx.Commit();
    }
    const QString m = module;
    const struct {
        const char* what;
        QString statement;
        bool refused;
    } cases[] = {
        {"INSERT OR REPLACE, another case", "INSERT OR REPLACE INTO engModuleExtraField (ModuleID, FieldName) VALUES (" + m + ", 'PLACA')", true},
        {"REPLACE", "REPLACE INTO engModuleExtraField (ModuleID, FieldName) VALUES (" + m + ", 'placa')", true},
        {"UPDATE OR REPLACE onto the name", "UPDATE OR REPLACE engModuleExtraField SET FieldName='Placa', RowVersion=RowVersion+1 "
                                            "WHERE ModuleExtraFieldID=903", true},
        {"UPDATE OR REPLACE undeleting a namesake", "UPDATE OR REPLACE engModuleExtraField SET DeletedOn=NULL, "
                                                    "RowVersion=RowVersion+1 WHERE ModuleExtraFieldID=904", true},
        // No stored row of that key: the forms write as a plain statement would.
        {"the name in another module", "INSERT OR REPLACE INTO engModuleExtraField (ModuleID, FieldName) VALUES (" + other + ", 'Placa')", false},
        {"a name of its own", "REPLACE INTO engModuleExtraField (ModuleID, FieldName) VALUES (" + m + ", 'Caja')", false},
        {"a deleted namesake, left deleted", "UPDATE OR REPLACE engModuleExtraField SET Label='x', RowVersion=RowVersion+1 "
                                             "WHERE ModuleExtraFieldID=904", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Foreign writer(db_.path());
        ASSERT_EQ(writer.run("BEGIN"), "");
        const std::string was = writer.rows({"engModuleExtraField"});
        const std::string result = writer.run(c.statement);
        if (c.refused) {
            EXPECT_EQ(result.rfind("corvane-regla:version:engModuleExtraField", 0), 0u) << "ran: " << result;
            EXPECT_EQ(writer.rows({"engModuleExtraField"}), was);
        } else {
            EXPECT_EQ(result, "");
        }
        ASSERT_EQ(writer.run("ROLLBACK"), "");
    }
}

// A row of a record this transaction adds is its own to write, but for a stored row's key:
// a part written with a stamped row's key (901) or an open record's (902) under the new record
// would replace that row, and is refused as a write of that row would be.
TEST_F(RowRules, ARowOfARecordAddedHereTakesNoStoredRowsKey) {
    const char* const added[] = {
        "INSERT INTO docDocument (DocumentID, Title) VALUES (950, 'Nuevo')",
        "INSERT INTO docTransport (TransportID, DocumentID) VALUES (950, 950)",
        "INSERT INTO docTransportMercancia (TransportMercanciaID, TransportID) VALUES (950, 950)",
        "INSERT INTO docTransportTransporteFerroviarioCarro (TransportTransporteFerroviarioCarroID, TransportID) "
        "VALUES (950, 950)",
        "INSERT INTO docTransportFigura (TransportFiguraID, TransportID) VALUES (950, 950)",
    };
    for (const Kept& k : kKept) {
        const QString claim = k.claimOf, parent = k.parent;
        // The parts of a document or waybill that name it (a row keyed by its waybill is no other's).
        if ((claim != "docTransport" && claim != "docDocument") || parent.isEmpty()) continue;
        for (const QString& form : {QStringLiteral("INSERT OR REPLACE"), QStringLiteral("REPLACE")}) {
            const QString st = QStringLiteral("%1 INTO %2 (%3, %4) VALUES (%5, 950)")
                                   .arg(form, k.table, k.key, parent, QString::number(k.id));
            SCOPED_TRACE(st.toStdString());
            TransactionScope tx(dl());
            for (const char* a : added) dl().ExecuteNonQuery(a);
            const auto refused = refusal(st);
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->rule, k.id == 901 ? RuleError::Rule::Stamped : RuleError::Rule::Version);
            // A key of its own is the new record's to write.
            EXPECT_FALSE(refusal(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (960, 950)").arg(k.table, k.key, parent)));
        }
    }
}

// A claim counts only within this program's open transaction: one another writer leaves (by
// hand, or through the record it adds) or one of a level rolled back never lets a write
// through, and ClaimRow checks the version of a row whatever claim rows it finds.
TEST_F(RowRules, OnlyAClaimOfThisProgramsOpenTransactionCounts) {
    Foreign other(db_.path());
    const auto count = [&](const QString& table) { return dl().ExecuteScalar("SELECT COUNT(*) FROM " + table).toLong(); };
    // Another program adds a record: no claim stays, and the record is no more its to change
    // than any other without its version.
    ASSERT_EQ(other.run("INSERT INTO docDocument (DocumentID, Title) VALUES (950, 'Ajeno')"), "");
    EXPECT_EQ(count("engRowClaim"), 0);
    EXPECT_EQ(other.run("UPDATE docDocument SET Total=999 WHERE DocumentID=950").rfind("corvane-regla:", 0), 0u);
    EXPECT_EQ(other.run("DELETE FROM docDocument WHERE DocumentID=950").rfind("corvane-regla:", 0), 0u);
    // Claims it wrote on purpose, with a token of its own, and left committed.
    ASSERT_EQ(other.run("INSERT INTO engRowClaimToken (Only, Token) VALUES (1, 7); INSERT INTO engRowClaim (Token, "
                        "TableName, RowID, Inserted) VALUES (7, 'docDocument', 901, 1), (7, 'docDocument', 902, 0)"),
              "");
    const qint64 before = version("docDocument", 902);
    {
        TransactionScope tx(dl());
        try {
            ClaimRow(dl(), "docDocument", 902, before - 1);
            ADD_FAILURE() << "another writer's claim was taken for this transaction's own";
        } catch (const RuleError& e) {
            EXPECT_TRUE(e.Description().contains("Otra sesión guardó")) << e.Description().toStdString();
        }
        EXPECT_EQ(ClaimRow(dl(), "docDocument", 902, before), before + 1);
        // The stamped document stays sealed, claimed or not.
        const auto refused = refusal("UPDATE docDocument SET Total=999 WHERE DocumentID=901");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->rule, RuleError::Rule::Stamped);
        tx.Commit();
    }
    EXPECT_EQ(version("docDocument", 902), before + 1);
    EXPECT_EQ(count("engRowClaim"), 0);
    EXPECT_EQ(count("engRowClaimToken"), 0);
    // A claim of a level rolled back is gone with it, and the next claim is counted.
    {
        TransactionScope tx(dl());
        {
            TransactionScope inner(dl());
            ClaimRow(dl(), "docDocument", 902);
        }
        ClaimRow(dl(), "docDocument", 902);
        EXPECT_FALSE(refusal("UPDATE docDocument SET Title='Propio' WHERE DocumentID=902"));
        tx.Commit();
    }
    EXPECT_EQ(dl().ExecuteScalar("SELECT Title FROM docDocument WHERE DocumentID=902").text(), "Propio");
    // A transaction that claims nothing leaves the claims as they are: it writes none of them.
    ASSERT_EQ(other.run("INSERT INTO engRowClaim (Token, TableName, RowID) VALUES (0, 'orgDepot', 903)"), "");
    {
        TransactionScope tx(dl());
        dl().ExecuteNonQuery("UPDATE orgDepot SET DepotName='Tres' WHERE DepotID=903");
        tx.Commit();
    }
    EXPECT_EQ(count("engRowClaim"), 1);
}

// Rules another build made and marked for the schema as it is, a build that differs from this
// one by one source: by the prefix of the rules' messages (its texts all differ), by its dialect
// rewriter (one text differs), or by a source the texts do not show. The next start makes the
// texts again and the rules again where they differ; the same texts are only marked again, and
// a start after it reads only the mark.
TEST_F(RowRules, AnotherBuildsRulesAreMadeAgainWhereTheirTextsDiffer) {
    using corvane::RowRules::Trigger;
    const QString prefix = corvane::RowRules::kPrefix;
    const auto isView = [](const Trigger& t) { return t.sql.startsWith("CREATE VIEW"); };
    const struct {
        const char* source;  // the one source that build had otherwise
        std::function<QString(const Trigger&)> text;  // each rule as that build made it
        bool madeAgain;
    } cases[] = {
        {"RowRules.h", [&](const Trigger& t) { return QString(t.sql).replace(prefix, "corvane-regla-1:"); }, true},
        {"SqlDialect.cpp",
         [](const Trigger& t) {
             return t.name == "regla_timbrado_docDocument" ? QString(t.sql).replace("SELECT RAISE", "select raise") : t.sql;
         },
         true},
        {"Printing.cpp", [](const Trigger& t) { return t.sql; }, false},
    };
    const auto schema = [&] { return dl().ExecuteScalar("PRAGMA schema_version").toLong(); };
    const auto start = [&] { HostEngine next(db_.path(), 1, HostDatabase::LargeCatalogues::LeaveOut); };
    const auto markCount = [&](const QString& where) {
        return dl().ExecuteScalar("SELECT COUNT(*) FROM engRowRulesMark WHERE " + where).toLong();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = QString(c.source) + "=";
        // The build is named by each of its sources.
        ASSERT_EQ(markCount("instr(Build, ' " + source + "') > 0"), 1);
        {
            TransactionScope tx(dl());
            for (const Trigger& t : storedRules())
                dl().ExecuteNonQuery((isView(t) ? "DROP VIEW IF EXISTS " : "DROP TRIGGER IF EXISTS ") + t.name);
            const QList<Trigger> mine = corvane::RowRules::Triggers(dl());
            for (const bool views : {true, false})
                for (const Trigger& t : mine)
                    if (isView(t) == views) dl().ExecuteNonQuery(c.text(t));
            dl().ExecuteNonQuery("UPDATE engRowRulesMark SET SchemaVersion=(SELECT schema_version FROM pragma_schema_version), "
                                 "Build=replace(Build, ' " + source + "', ' " + source + "x')");
            tx.Commit();
        }
        ASSERT_EQ(intact(), !c.madeAgain);
        const auto before = schema();
        start();
        EXPECT_TRUE(intact());
        EXPECT_EQ(schema() != before, c.madeAgain);
        EXPECT_EQ(markCount("instr(Build, ' " + source + "x') > 0"), 0);
        Foreign writer(db_.path());
        EXPECT_EQ(writer.run("UPDATE docDocument SET Title='x', RowVersion=RowVersion+1 WHERE DocumentID=901")
                      .rfind((prefix + "timbrado:docDocument").toStdString(), 0),
                  0u);
        const auto marked = schema();
        start();
        EXPECT_EQ(schema(), marked);
    }
}

// A stamped document's cancellation is for good: its date is written once, over no date, and
// neither taken back nor changed, whatever the form of the statement; a document not stamped
// keeps only the version rule.
TEST_F(RowRules, AStampedDocumentsCancellationGoesOnlyFromNoneToADate) {
    const QString version = QStringLiteral(", RowVersion=RowVersion+1");
    const struct {
        const char* what;
        const char* was;  // its cancellation before the statement
        QString statement;
        bool refused;
    } cases[] = {
        {"cancelled", nullptr, "UPDATE docDocument SET CancelledOn='2026-03-01 10:00:00'" + version, false},
        {"cancelled over an empty text", "", "UPDATE docDocument SET CancelledOn='2026-03-01 10:00:00'" + version, false},
        {"taken back", "2026-03-01 10:00:00", "UPDATE docDocument SET CancelledOn=NULL" + version, true},
        {"emptied", "2026-03-01 10:00:00", "UPDATE docDocument SET CancelledOn=''" + version, true},
        {"another date", "2026-03-01 10:00:00", "UPDATE docDocument SET CancelledOn='2026-04-01 10:00:00'" + version, true},
        {"taken back, replacing", "2026-03-01 10:00:00", "UPDATE OR REPLACE docDocument SET CancelledOn=NULL" + version, true},
        {"no date", nullptr, "UPDATE docDocument SET CancelledOn='mañana'" + version, true},
        {"written again as it was", "2026-03-01 10:00:00", "UPDATE docDocument SET CancelledOn=CancelledOn" + version, false},
    };
    int document = 920;
    for (const auto& c : cases) {
        for (const bool stamped : {true, false}) {
            ++document;
            SCOPED_TRACE((QString(stamped ? "stamped: " : "not stamped: ") + c.what).toStdString());
            {  // a document of its own, stamped or not, as the case has its cancellation
                TransactionScope tx(dl());
                dl().ExecuteNonQuery("INSERT INTO docDocument (DocumentID, Title, CancelledOn) VALUES (?, 'Cancelable', ?)",
                                     {Variant(document), c.was ? Variant(QString::fromUtf8(c.was)) : Variant::Null()});
                dl().ExecuteNonQuery("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (?, ?)",
                                     {Variant(document), Variant(stamped ? 3 : 1)});
                tx.Commit();
            }
            Foreign writer(db_.path());
            const std::string result = writer.run(c.statement + " WHERE DocumentID=" + QString::number(document));
            if (c.refused && stamped) EXPECT_EQ(result.rfind("corvane-regla:timbrado:docDocument", 0), 0u) << "ran: " << result;
            else EXPECT_EQ(result, "");
        }
    }
    // Taken back by this program's own writer, under the document's claim: refused as well.
    TransactionScope tx(dl());
    ClaimRow(dl(), "docDocument", 921);  // stamped, and cancelled by the first case
    const auto refused = refusal("UPDATE docDocument SET CancelledOn=NULL WHERE DocumentID=921");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->rule, RuleError::Rule::Stamped);
}

// Each way a waybill becomes stamped gives it, in that transaction, its own copy of each
// address it states, one for each row however many of its rows state it: a location's own,
// the catalogue location's one of them reads, a figure's. The rows it named before stay
// ordinary rows, changed under their claim; its copies are not.
TEST_F(RowRules, EachWayOfStampingGivesTheWaybillItsOwnCopies) {
    struct Way {
        const char* name;
        bool madeStamped;  // the waybill is made for a document that has its CFDI already
        const char* stamp;
    };
    const Way ways[] = {
        {"timbrado aquí", false, "UPDATE docDocumentCFD SET CFDStatusID=3 WHERE DocumentID=%1"},
        {"timbrado sin datos del CFDI", false, "INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (%1, 3)"},
        {"CFDI registrado", false, "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName) VALUES (%1, 'R.xml')"},
        {"hecha de un CFDI registrado", true, "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName) VALUES (%1, 'R.xml')"},
        {"migrada timbrada", true, "INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (%1, 3)"},
    };
    int n = 0;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // The addresses below those made before: each copy takes the next key after the highest.
        const int id = 950 + n, own = 990 - 2 * n, catalogue = own + 1;
        const auto arg = [&](const char* sql) {
            return QString::fromUtf8(sql)
                .replace("%1", QString::number(id))
                .replace("%2", QString::number(own))
                .replace("%3", QString::number(catalogue));
        };
        {
            TransactionScope tx(dl());
            dl().ExecuteNonQuery(arg("INSERT INTO orgAddressDetail (AddressDetailID, Street) VALUES (%2, 'Propia'), (%3, 'Del catálogo')"));
            dl().ExecuteNonQuery(arg("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, AddressDetailID) VALUES (%1, 'Patio', %3)"));
            dl().ExecuteNonQuery(arg("INSERT INTO docDocument (DocumentID, Title) VALUES (%1, 'x')"));
            if (QString(w.stamp).startsWith("UPDATE"))
                dl().ExecuteNonQuery(arg("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (%1, 1)"));
            if (w.madeStamped) dl().ExecuteNonQuery(arg(w.stamp));
            dl().ExecuteNonQuery(arg("INSERT INTO docTransport (TransportID, DocumentID) VALUES (%1, %1)"));
            dl().ExecuteNonQuery(arg("INSERT INTO docTransportUbicacion (TransportID, AddressDetailID) VALUES (%1, %2)"));
            dl().ExecuteNonQuery(arg("INSERT INTO docTransportUbicacion (TransportID, UbicacionID) VALUES (%1, %1)"));
            dl().ExecuteNonQuery(arg("INSERT INTO docTransportFigura (TransportID, AddressDetailID) VALUES (%1, %2)"));
            tx.Commit();
        }
        if (!w.madeStamped) {
            TransactionScope tx(dl());
            ClaimRow(dl(), "docDocument", id);
            dl().ExecuteNonQuery(arg(w.stamp));
            tx.Commit();
        }
        ASSERT_TRUE(DocumentStamped(dl(), id));
        const auto copyOf = [&](int source) {
            return int(dl().ExecuteScalar("SELECT IFNULL(MAX(AddressDetailID), 0) FROM orgAddressDetail WHERE StampedTransportID=? "
                                          "AND StampedFromAddressDetailID=?",
                                          {Variant(id), Variant(source)})
                           .toLong());
        };
        const int ownCopy = copyOf(own), catalogueCopy = copyOf(catalogue);
        EXPECT_GT(ownCopy, 991);
        EXPECT_GT(catalogueCopy, 991);
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail WHERE StampedTransportID=?", {Variant(id)}).toLong(), 2);
        EXPECT_EQ(dl().ExecuteScalar("SELECT group_concat(AddressDetailID) FROM (SELECT AddressDetailID FROM docTransportUbicacion "
                                     "WHERE TransportID=? ORDER BY TransportUbicacionID)",
                                     {Variant(id)})
                      .text(),
                  QString("%1,%2").arg(ownCopy).arg(catalogueCopy));
        EXPECT_EQ(dl().ExecuteScalar("SELECT AddressDetailID FROM docTransportFigura WHERE TransportID=?", {Variant(id)}).toLong(),
                  ownCopy);
        EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", QString("AddressDetailID=%1").arg(ownCopy)).text(), "Propia");
        EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", QString("AddressDetailID=%1").arg(catalogueCopy)).text(),
                  QString::fromUtf8("Del catálogo"));
        EXPECT_EQ(dl().ExecuteScalar("SELECT AddressDetailID FROM cEstrava WHERE UbicacionID=?", {Variant(id)}).toLong(), catalogue);
        TransactionScope tx(dl());
        for (const int row : {own, catalogue, ownCopy}) ClaimRow(dl(), "orgAddressDetail", row);
        EXPECT_FALSE(refusal(arg("UPDATE orgAddressDetail SET Street='Nueva' WHERE AddressDetailID IN (%2, %3)")));
        const auto refused = refusal(QString("UPDATE orgAddressDetail SET Street='Nueva' WHERE AddressDetailID=%1").arg(ownCopy));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->rule, RuleError::Rule::Stamped);
        tx.Commit();
        ++n;
    }
}

// Another program's statements: a stamped waybill's copy is refused, claimed or not; a shared
// row is taken once claimed as this program claims it (its token and claim written, its
// version moved on); no record but its own waybill names a copy; a sale delivers to a live
// address row.
TEST_F(RowRules, AnotherProgramTakesASharedAddressUnderItsClaimButNeverACopy) {
    Foreign writer(db_.path());
    const auto claimed = [](const QString& table, const QString& key, int id, const QString& statement) {
        return QStringLiteral("BEGIN; INSERT OR REPLACE INTO engRowClaimToken (Only, Token) VALUES (1, 77); INSERT INTO "
                              "engRowClaim (Token, TableName, RowID) VALUES (77, '%1', %3); UPDATE %1 SET "
                              "RowVersion=RowVersion+1 WHERE %2=%3; %4; DELETE FROM engRowClaim; DELETE FROM engRowClaimToken; "
                              "COMMIT;")
            .arg(table, key)
            .arg(id)
            .arg(statement);
    };
    const auto address = [&](int id, const QString& statement) {
        return claimed("orgAddressDetail", "AddressDetailID", id, statement);
    };
    struct Case {
        const char* what;
        QString statement;
        const char* refused;  // the start of the refusal; empty: taken
    };
    const Case cases[] = {
        {"la copia, reclamada", address(906, "UPDATE orgAddressDetail SET Street='x' WHERE AddressDetailID=906"),
         "corvane-regla:timbrado:orgAddressDetail"},
        {"la copia, borrada", address(907, "DELETE FROM orgAddressDetail WHERE AddressDetailID=907"),
         "corvane-regla:timbrado:orgAddressDetail"},
        {"la copia, sin reclamarla", "UPDATE orgAddressDetail SET Street='x' WHERE AddressDetailID=908", "corvane-regla:"},
        {"la fila compartida, reclamada", address(901, "UPDATE orgAddressDetail SET Street='Calle nueva' WHERE AddressDetailID=901"),
         ""},
        {"una ubicación del catálogo en la copia", "INSERT INTO cEstrava (UbicacionNombre, AddressDetailID) VALUES ('x', 906)",
         "corvane-regla:copia:cEstrava:AddressDetailID"},
        {"la lista de direcciones de una empresa", "INSERT INTO orgAddress (BusinessEntityID, AddressDetailID) VALUES (902, 907)",
         "corvane-regla:copia:orgAddress:AddressDetailID"},
        {"otra carta porte",
         claimed("docTransport", "TransportID", 902,
                 "UPDATE docTransportUbicacion SET AddressDetailID=906 WHERE TransportUbicacionID=902"),
         "corvane-regla:copia:docTransportUbicacion:AddressDetailID"},
        {"la entrega de una venta en la copia",
         claimed("docDocument", "DocumentID", 902, "UPDATE docDocument SET DeliverToAddressID=908 WHERE DocumentID=902"),
         "corvane-regla:copia:docDocument:DeliverToAddressID"},
        {"la entrega de una venta en una dirección eliminada",
         claimed("docDocument", "DocumentID", 902, "UPDATE docDocument SET DeliverToAddressID=903 WHERE DocumentID=902"),
         "corvane-regla:eliminado:docDocument:DeliverToAddressID:orgAddressDetail"},
        {"la entrega de una venta en una dirección vigente",
         claimed("docDocument", "DocumentID", 902, "UPDATE docDocument SET DeliverToAddressID=902 WHERE DocumentID=902"), ""},
    };
    const QStringList tables{"orgAddressDetail", "cEstrava", "orgAddress", "docTransportUbicacion", "docDocument"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = writer.rows(tables);
        const std::string result = writer.run(c.statement);
        writer.run("ROLLBACK");  // what a refusal left open
        if (QString(c.refused).isEmpty()) {
            EXPECT_EQ(result, "");
        } else {
            EXPECT_EQ(result.rfind(c.refused, 0), 0u) << "ran: " << result;
            EXPECT_EQ(writer.rows(tables), before);
        }
    }
    EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=901").text(), "Calle nueva");
    EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=906").text(), "Uno");
    EXPECT_EQ(dl().ExecuteScalar("SELECT DeliverToAddressID FROM docDocument WHERE DocumentID=902").toLong(), 902);
}

// The marks of a copy (the waybill it belongs to, the row it was made of) are the stamp's alone.
// Another program's statement that would add a row carrying them, set them on a stored row or
// change them is refused, under whatever claims it writes for itself: a planted copy would be
// taken for the waybill's own at its stamp, and a shared row marked so would be sealed from every
// editor of it. A listed CFDI (or a stamp's CFDI row) given its document afterwards stamps that
// document as any stamp does: under its claim its waybill gets its copies, and without one it is
// refused. The open waybill 902 states the address 902 (its location's and its figure's).
TEST_F(RowRules, TheMarksOfACopyAreWrittenOnlyByTheStamp) {
    // As another program claims on purpose: its own token, the claims, the versions moved on.
    const auto claim = [](std::initializer_list<std::pair<const char*, int>> records) {
        QString out = QStringLiteral("INSERT OR REPLACE INTO engRowClaimToken (Only, Token) VALUES (1, 77);");
        for (const auto& [table, id] : records)
            out += QStringLiteral(" INSERT INTO engRowClaim (Token, TableName, RowID) VALUES (77, '%1', %2); UPDATE %1 SET "
                                  "RowVersion=RowVersion+1 WHERE %3=%2;")
                       .arg(table)
                       .arg(id)
                       .arg(corvane::RowRules::VersionedKey(table));
        return out;
    };
    const QString marks = "StampedTransportID, StampedFromAddressDetailID";
    const QString planted = "INSERT INTO orgAddressDetail (Street, " + marks + ") VALUES ('Calle Plantada', 902, 902)";
    const QString marked = "UPDATE orgAddressDetail SET StampedTransportID=902, StampedFromAddressDetailID=902, "
                           "RowVersion=RowVersion+1 WHERE AddressDetailID=902";
    const QString registered = "INSERT INTO docDocumentCFDiSAT (DocSATID, XMLFileName) VALUES (950, 'R.xml');";
    const QString stampedRow = "INSERT INTO docDocumentCFD (DocumentCFDID, CFDStatusID) VALUES (950, 3);";
    struct Form {
        const char* what;
        QString before, statement;  // `before` runs, and stays, in the same transaction
        const char* refused;        // the start of the refusal; empty: a stamp made whole
    };
    const char* const mark = "corvane-regla:marca:orgAddressDetail";
    const Form forms[] = {
        {"una copia plantada", {}, planted, mark},
        {"una copia plantada, bajo el reclamo de su carta porte", claim({{"docTransport", 902}}), planted, mark},
        {"una copia fiel, sin el reclamo de su carta porte", {},
         "INSERT INTO orgAddressDetail (Street, " + marks + ") VALUES ('Dos', 902, 902)", mark},
        {"una sola de las marcas", claim({{"docTransport", 902}}),
         "INSERT INTO orgAddressDetail (Street, StampedFromAddressDetailID) VALUES ('Dos', 902)", mark},
        {"la copia de una dirección que la carta porte no dice", claim({{"docTransport", 902}}),
         "INSERT INTO orgAddressDetail (Street, " + marks + ") VALUES ('Cinco', 902, 905)", mark},
        {"una segunda copia para una carta porte timbrada", claim({{"docTransport", 901}}),
         "INSERT INTO orgAddressDetail (Street, " + marks + ") VALUES ('Uno', 901, 901)", mark},
        {"INSERT OR REPLACE de la fila compartida con las marcas", claim({{"docTransport", 902}, {"orgAddressDetail", 902}}),
         "INSERT OR REPLACE INTO orgAddressDetail (AddressDetailID, Street, " + marks + ") VALUES (902, 'Dos', 902, 902)", mark},
        {"las marcas puestas en la fila compartida", {}, marked, mark},
        {"las marcas puestas en la fila compartida, reclamada", claim({{"orgAddressDetail", 902}}), marked, mark},
        {"UPDATE OR REPLACE de las marcas", claim({{"orgAddressDetail", 902}}),
         "UPDATE OR REPLACE orgAddressDetail SET StampedTransportID=901, StampedFromAddressDetailID=901 WHERE "
         "AddressDetailID=902",
         mark},
        {"las marcas quitadas a una copia", {},
         "UPDATE orgAddressDetail SET StampedTransportID=NULL, StampedFromAddressDetailID=NULL, RowVersion=RowVersion+1 "
         "WHERE AddressDetailID=906",
         "corvane-regla:timbrado:orgAddressDetail"},
        {"un CFDI registrado al que después se le da su documento", registered,
         "UPDATE docDocumentCFDiSAT SET DocumentID=902 WHERE DocSATID=950", "corvane-regla:"},
        {"un CFDI registrado al que después se le da su documento, reclamado", registered + claim({{"docDocument", 902}}),
         "UPDATE docDocumentCFDiSAT SET DocumentID=902 WHERE DocSATID=950", ""},
        {"un CFDI timbrado al que después se le da su documento", stampedRow,
         "UPDATE docDocumentCFD SET DocumentID=902 WHERE DocumentCFDID=950", "corvane-regla:"},
        {"un CFDI timbrado al que después se le da su documento, reclamado", stampedRow + claim({{"docDocument", 902}}),
         "UPDATE docDocumentCFD SET DocumentID=902 WHERE DocumentCFDID=950", ""},
    };
    const QStringList tables{"orgAddressDetail", "docTransportUbicacion", "docTransportFigura", "docDocumentCFD",
                             "docDocumentCFDiSAT"};
    // What waybill 902 states, each address as street/waybill/source of its marks, and how many
    // rows it names; whether its document has its CFDI; the shared row's marks.
    const QString states =
        "SELECT (SELECT group_concat(a.Street || '/' || IFNULL(a.StampedTransportID, '-') || '/' || "
        "IFNULL(a.StampedFromAddressDetailID, '-'), ' ') || ' ' || COUNT(DISTINCT a.AddressDetailID) FROM (SELECT "
        "AddressDetailID FROM docTransportUbicacion WHERE TransportID=902 UNION ALL SELECT AddressDetailID FROM "
        "docTransportFigura WHERE TransportID=902) n JOIN orgAddressDetail a ON a.AddressDetailID = n.AddressDetailID) || ' | ' "
        "|| " + DocumentStampedSql(dl(), "902") +
        " || ' | ' || (SELECT IFNULL(StampedTransportID, '-') FROM orgAddressDetail WHERE AddressDetailID=902)";
    Foreign writer(db_.path());
    ASSERT_EQ(writer.value(states), "Dos/-/- Dos/-/- 1 | 0 | -");
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        ASSERT_EQ(writer.run("BEGIN"), "");
        if (!f.before.isEmpty()) ASSERT_EQ(writer.run(f.before), "");
        const std::string before = writer.rows(tables);
        const std::string result = writer.run(f.statement);
        if (*f.refused) {
            EXPECT_EQ(result.rfind(f.refused, 0), 0u) << "ran: " << result;
            EXPECT_EQ(writer.rows(tables), before);
        } else {
            // Stamped as any stamp: one copy, which says what the shared row says and is named by both rows.
            EXPECT_EQ(result, "");
            EXPECT_EQ(writer.value(states), "Dos/902/902 Dos/902/902 1 | 1 | -");
        }
        ASSERT_EQ(writer.run("ROLLBACK"), "");
    }
    EXPECT_EQ(writer.value(states), "Dos/-/- Dos/-/- 1 | 0 | -");
    // This program's stamp still makes the copy.
    TransactionScope tx(dl());
    ClaimRow(dl(), "docDocument", 902);
    dl().ExecuteNonQuery("UPDATE docDocumentCFD SET CFDStatusID=3 WHERE DocumentID=902");
    tx.Commit();
    EXPECT_EQ(writer.value(states), "Dos/902/902 Dos/902/902 1 | 1 | -");
}

// Whether a column names an address row (orgAddressDetail) by its name: an address's detail
// ("…AddressDetailID", "AddressDeliveryDetailID") or an address a document delivers to
// ("DeliverToAddressID"); a table's own key names none.
bool namesAnAddressRow(const QString& column) {
    return column.contains("Address") && (column.endsWith("DetailID") || column.endsWith("AddressID"));
}

// The census of references is the schema's: every column whose name ends in the key of a
// table whose rows are deleted by marking names such a row, and each is in the rules' table,
// kept by the rule or left out of it for a reason; each reference kept is a column there is.
TEST_F(RowRules, TheCensusOfReferencesNamesEveryColumnThatNamesADeletableRow) {
    const auto column = [&](const QString& table, const QString& name) {
        return dl().TableColumns(table).contains(name, Qt::CaseInsensitive);
    };
    QStringList tables;
    RecordsetPtr rs = dl().GetRecordset("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'");
    for (; !rs->Eof(); rs->MoveNext()) tables << rs->Fields(0).Value().text();
    dl().Dispose(rs);
    // Tables with DeletedOn and a key of their own name (a catalogue keyed "ID" is by code).
    QHash<QString, QString> keyOf;
    for (const QString& t : tables) {
        rs = dl().GetRecordset("SELECT name FROM pragma_table_info(?) WHERE pk > 0", true, {Variant(t)});
        QStringList key;
        for (; !rs->Eof(); rs->MoveNext()) key << rs->Fields(0).Value().text();
        dl().Dispose(rs);
        if (key.size() == 1 && key[0] != "ID" && column(t, "DeletedOn")) keyOf.insert(t, key[0]);
    }
    const QList<corvane::RowRules::Reference> census = corvane::RowRules::Census();
    int derived = 0;
    for (const QString& t : tables) {
        rs = dl().GetRecordset("SELECT name, pk FROM pragma_table_info(?)", true, {Variant(t)});
        QList<std::pair<QString, bool>> columns;
        for (; !rs->Eof(); rs->MoveNext()) columns.append({rs->Fields(0).Value().text(), rs->Fields(1).Value().toLong() > 0});
        dl().Dispose(rs);
        for (const auto& [c, ownKey] : columns) {
            // An address row's: the census of those below.
            if (!c.endsWith("ID") || (!ownKey && namesAnAddressRow(c))) continue;
            QString target;
            for (auto it = keyOf.cbegin(); it != keyOf.cend(); ++it)
                if (c.endsWith(it.value()) && !(it.key() == t && c == it.value()) &&
                    (target.isEmpty() || it.value().size() > keyOf.value(target).size()))
                    target = it.key();
            // A key of its own that only ends like another table's names no other row.
            if (target.isEmpty() || (ownKey && c != keyOf.value(target))) continue;
            ++derived;
            const bool listed = std::any_of(census.cbegin(), census.cend(), [&](const corvane::RowRules::Reference& r) {
                return (r.table == t || r.table == "*") && r.column == c && (r.target.isEmpty() || r.target == target);
            });
            EXPECT_TRUE(listed) << (t + "." + c + " names " + target + " and is not in the census").toStdString();
        }
    }
    EXPECT_GT(derived, 50);
    for (const corvane::RowRules::Reference& r : census)
        if (!r.target.isEmpty()) {
            EXPECT_TRUE(column(r.table, r.column)) << (r.table + "." + r.column).toStdString();
            EXPECT_TRUE(keyOf.contains(r.target)) << r.target.toStdString();
        }
}

// One census of the columns that name an address row, every table's, under the address table
// (a sale's delivery address is an address row, not an owner's link to one): the seal of the
// stamped copies reads it, and a column that names an address row outside it fails here.
TEST_F(RowRules, TheCensusNamesEveryColumnThatNamesAnAddressRowUnderTheAddressTable) {
    const QList<corvane::RowRules::Reference> census = corvane::RowRules::Census();
    QStringList tables, found;
    RecordsetPtr rs = dl().GetRecordset("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'");
    for (; !rs->Eof(); rs->MoveNext()) tables << rs->Fields(0).Value().text();
    dl().Dispose(rs);
    for (const QString& t : tables) {
        rs = dl().GetRecordset("SELECT name FROM pragma_table_info(?) WHERE pk = 0", true, {Variant(t)});
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString c = rs->Fields(0).Value().text();
            if (!namesAnAddressRow(c)) continue;
            found << t + "." + c;
            const bool listed = std::any_of(census.cbegin(), census.cend(), [&](const corvane::RowRules::Reference& r) {
                return r.table == t && r.column == c && (r.target == "orgAddressDetail" || (r.target.isEmpty() && !r.why.isEmpty()));
            });
            EXPECT_TRUE(listed) << (t + "." + c + " names an address row and is not in the census under it").toStdString();
        }
        dl().Dispose(rs);
    }
    for (const char* column : {"docTransportUbicacion.AddressDetailID", "docTransportFigura.AddressDetailID",
                               "cEstrava.AddressDetailID", "orgAddress.AddressDetailID", "orgDepot.AddressDetailID",
                               "orgBusinessEntityMainInfo.AddressDeliveryDetailID",
                               "orgBusinessEntityMainInfo.AddressFiscalDetailID", "docDocument.DeliverToAddressID",
                               "orgAddressDetail.StampedFromAddressDetailID"})
        EXPECT_TRUE(found.contains(column)) << column;
}

// The census of belongings names every column by which a row names the record, or the part of
// one, it belongs to: every part's parent column the claims know, every column the census of
// references leaves out as a part's, and every column that names a row of a table rows belong
// to, unless the census of references has it as a reference to another record or leaves it out
// for its reason. Each names a column and a key the database has.
TEST_F(RowRules, TheCensusOfBelongingsNamesEveryColumnThatNamesTheRowARowBelongsTo) {
    // The waybill's extra fields, whose table the extra-fields window makes.
    dl().ExecuteNonQuery("CREATE TABLE docTransportExt ([IDExtra] int NOT NULL)");
    const QList<corvane::RowRules::Reference> belongings = corvane::RowRules::Belongings(), census = corvane::RowRules::Census();
    const auto belongs = [&](const QString& table, const QString& column) {
        return std::any_of(belongings.cbegin(), belongings.cend(),
                           [&](const corvane::RowRules::Reference& b) { return b.table == table && b.column == column; });
    };
    const auto key = [&](const QString& table) {
        return dl().ExecuteScalar("SELECT group_concat(name) FROM pragma_table_info(?) WHERE pk > 0", {Variant(table)}).text();
    };
    QStringList tables;
    RecordsetPtr rs = dl().GetRecordset("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'");
    for (; !rs->Eof(); rs->MoveNext()) tables << rs->Fields(0).Value().text();
    dl().Dispose(rs);
    QHash<QString, QString> keyOf;  // the tables rows belong to, by their key
    for (const corvane::RowRules::Reference& b : belongings) {
        EXPECT_TRUE(dl().TableColumns(b.table).contains(b.column)) << (b.table + "." + b.column).toStdString();
        EXPECT_TRUE(tables.contains(b.target)) << b.target.toStdString();
        keyOf.insert(b.target, key(b.target));
    }
    for (const QString& t : tables)
        if (const QString parent = PartParentColumn(t); !parent.isEmpty()) EXPECT_TRUE(belongs(t, parent)) << t.toStdString();
    for (const corvane::RowRules::Reference& r : census)
        if (r.why == QLatin1String("parte")) EXPECT_TRUE(belongs(r.table, r.column)) << (r.table + "." + r.column).toStdString();
    int derived = 0;
    for (const QString& t : tables)
        for (const QString& c : dl().TableColumns(t)) {
            QString target;
            for (auto it = keyOf.cbegin(); it != keyOf.cend(); ++it)
                if (c.endsWith(it.value()) && (target.isEmpty() || it.value().size() > keyOf.value(target).size()))
                    target = it.key();
            if (target.isEmpty() || (target == t && c == keyOf.value(t))) continue;
            ++derived;
            const bool accounted =
                belongs(t, c) || std::any_of(census.cbegin(), census.cend(), [&](const corvane::RowRules::Reference& r) {
                    return (r.table == t || r.table == "*") && r.column == c && r.why != QLatin1String("parte");
                });
            EXPECT_TRUE(accounted) << (t + "." + c + " names a row of " + target + " and is in neither census").toStdString();
        }
    EXPECT_GT(derived, 40);
}

// Rows another program writes around the windows, each refused and leaving the tables as they
// were: a link or a location naming an address not made yet (the next one, which the program
// would make for another owner) or none at all; a link moved to another owner or address without
// a claim; extra-field values of a waybill not made yet or of a stamped one; a company or contact
// whose name is blank by any blank (no-break, ideographic, zero-width spaces, a vertical tab or
// form feed), empty, or none. Beside them, what the rules let through.
TEST_F(RowRules, AnotherProgramsRowNamesARowThereIsAndAName) {
    const QStringList tables{"orgAddress", "cEstrava", "orgDepot", "orgBusinessEntityMainInfo", "docDocument",
                             "docTransportExt", "orgBusinessEntity", "orgContact"};
    dl().ExecuteNonQuery("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, AddressName, "
                         "IsMainAddress) VALUES (902, 0, 902, 1, 'Bodega', -1), (0, 902, 902, 1, 'Casa', -1)");
    // The open waybill's extra fields, and the stamped one's as a file written before the rules held them.
    // The waybill's extra fields, their table made as the window makes it (and the rules with it).
    dl().ExecuteNonQuery("CREATE TABLE docTransportExt ([IDExtra] int NOT NULL, Sello TEXT)");
    corvane::RowRules::Install(dl());
    dl().ExecuteNonQuery("INSERT INTO docTransportExt (IDExtra, Sello) VALUES (902, 'abierta')");
    leaveAsBefore("INSERT INTO docTransportExt (IDExtra, Sello) VALUES (901, 'timbrada')");
    const QString next =
        QString::number(dl().ExecuteScalar("SELECT seq + 1 FROM sqlite_sequence WHERE name='orgAddressDetail'").toLong());
    const QString companyLink = "(SELECT MIN(AddressID) FROM orgAddress WHERE BusinessEntityID=902)";
    const struct {
        QString statement;
        const char* rule;  // the refusal's start; empty: it runs
    } cases[] = {
        {"INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
         "VALUES (902, 0, " + next + ", 1, 'PLANTADA', 0)",
         "falta:orgAddress:AddressDetailID:orgAddressDetail"},
        {"INSERT INTO orgAddress (ContactID, AddressDetailID) VALUES (902, 99999)", "falta:orgAddress:AddressDetailID"},
        {"UPDATE orgAddress SET AddressDetailID=" + next + " WHERE AddressID=" + companyLink, "enlace:orgAddress"},
        {"INSERT INTO cEstrava (UbicacionNombre, AddressDetailID) VALUES ('Plantada', " + next + ")",
         "falta:cEstrava:AddressDetailID"},
        {"UPDATE cEstrava SET AddressDetailID=99999, RowVersion=RowVersion+1 WHERE UbicacionID=902", "falta:cEstrava"},
        {"INSERT INTO orgDepot (DepotName, AddressDetailID) VALUES ('Plantado', " + next + ")", "falta:orgDepot"},
        {"UPDATE orgBusinessEntityMainInfo SET AddressFiscalDetailID=99999 WHERE BusinessEntityID=902",
         "falta:orgBusinessEntityMainInfo:AddressFiscalDetailID"},
        {"INSERT INTO docDocument (Title, DeliverToAddressID) VALUES ('Venta', " + next + ")", "falta:docDocument"},
        // A company's address moved to another company, to a contact, or the link to another address.
        {"UPDATE orgAddress SET BusinessEntityID=901 WHERE AddressID=" + companyLink, "enlace:orgAddress"},
        {"UPDATE orgAddress SET BusinessEntityID=0, ContactID=901 WHERE AddressID=" + companyLink, "enlace:orgAddress"},
        {"UPDATE orgAddress SET AddressDetailID=901 WHERE AddressID=" + companyLink, "enlace:orgAddress"},
        {"INSERT OR REPLACE INTO orgAddress (AddressID, BusinessEntityID, AddressDetailID) VALUES (" + companyLink +
             ", 901, 902)",
         "enlace:orgAddress"},
        // Extra fields of a waybill not made yet, of none, and of the stamped one.
        {"INSERT INTO docTransportExt (IDExtra, Sello) VALUES ((SELECT MAX(TransportID) + 1 FROM docTransport), 'x')",
         "falta:docTransportExt:IDExtra:docTransport"},
        {"UPDATE docTransportExt SET IDExtra=99999 WHERE IDExtra=902", "falta:docTransportExt"},
        {"INSERT INTO docTransportExt (IDExtra, Sello) VALUES (901, 'otra')", "timbrado:docTransportExt"},
        {"UPDATE docTransportExt SET Sello='cambiada' WHERE IDExtra=901", "timbrado:docTransportExt"},
        {"DELETE FROM docTransportExt WHERE IDExtra=901", "timbrado:docTransportExt"},
        {"UPDATE docTransportExt SET IDExtra=901 WHERE IDExtra=902", "timbrado:docTransportExt"},
        // Names of no name.
        {"INSERT INTO orgBusinessEntity (OfficialName) VALUES (char(160, 160))", "nombre:orgBusinessEntity"},
        {"INSERT INTO orgBusinessEntity (OfficialName) VALUES (char(12288))", "nombre:orgBusinessEntity"},
        {"INSERT INTO orgBusinessEntity (OfficialName) VALUES (char(8203))", "nombre:orgBusinessEntity"},
        {"INSERT INTO orgBusinessEntity (OfficialName) VALUES (char(11, 12))", "nombre:orgBusinessEntity"},
        {"INSERT INTO orgBusinessEntity (OfficialName) VALUES (char(65279, 32, 8288, 9))", "nombre:orgBusinessEntity"},
        {"INSERT INTO orgBusinessEntity (OfficialName) VALUES ('')", "nombre:orgBusinessEntity"},
        {"INSERT INTO orgBusinessEntity (CountryID) VALUES (412)", "nombre:orgBusinessEntity"},
        {"UPDATE orgBusinessEntity SET OfficialName='', RowVersion=RowVersion+1 WHERE BusinessEntityID=902",
         "nombre:orgBusinessEntity"},
        {"UPDATE orgBusinessEntity SET OfficialName=char(160), RowVersion=RowVersion+1 WHERE BusinessEntityID=902",
         "nombre:orgBusinessEntity"},
        {"INSERT INTO orgContact (FirstName) VALUES (char(160, 160))", "nombre:orgContact"},
        {"INSERT INTO orgContact (FirstName, LastNameFather) VALUES (char(12288), char(8203))", "nombre:orgContact"},
        {"INSERT INTO orgContact (FirstName, LastNameFather) VALUES ('', '')", "nombre:orgContact"},
        {"INSERT INTO orgContact (CountryCityzenshipID) VALUES (412)", "nombre:orgContact"},
        {"UPDATE orgContact SET FirstName=char(11, 12), RowVersion=RowVersion+1 WHERE ContactID=902", "nombre:orgContact"},
        // What the rules let through: rows that name rows there are, or none; names with a letter.
        {"INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID) VALUES (902, 0, 901)", ""},
        {"INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID) VALUES (902, 0, 0)", ""},
        {"INSERT INTO cEstrava (UbicacionNombre, AddressDetailID) VALUES ('Sin dirección', NULL)", ""},
        {"UPDATE orgAddress SET AddressName='Bodega Sur', IsMainAddress=0 WHERE AddressID=" + companyLink, ""},
        {"INSERT INTO docTransportExt (IDExtra, Sello) VALUES (902, 'otra')", ""},
        {"UPDATE docTransportExt SET Sello='cambiada' WHERE IDExtra=902", ""},
        {"INSERT INTO orgBusinessEntity (OfficialName) VALUES (char(160) || 'Ñ' || char(8203))", ""},
        {"INSERT INTO orgContact (LastNameFather) VALUES ('Ruiz')", ""},
        {"INSERT INTO orgContact (FirstName, LastNameMother) VALUES (char(8203), 'López')", ""},
        {"UPDATE orgContact SET FirstName=NULL, RowVersion=RowVersion+1 WHERE ContactID=902", "nombre:orgContact"},
        {"UPDATE orgContact SET FirstName=NULL, LastNameFather='Ruiz', RowVersion=RowVersion+1 WHERE ContactID=902", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        Foreign writer(db_.path());
        ASSERT_EQ(writer.run("BEGIN"), "");
        const std::string was = writer.rows(tables);
        const std::string result = writer.run(c.statement);
        if (QString(c.rule).isEmpty()) {
            EXPECT_EQ(result, "");
        } else {
            EXPECT_EQ(result.rfind("corvane-regla:" + std::string(c.rule), 0), 0u) << "ran: " << result;
            EXPECT_EQ(writer.rows(tables), was);
        }
        ASSERT_EQ(writer.run("ROLLBACK"), "");
    }
    // Told in words through the data layer.
    const std::optional<RuleError> plantada = refusal(cases[0].statement);
    ASSERT_TRUE(plantada);
    EXPECT_EQ(plantada->rule, RuleError::Rule::Missing);
    EXPECT_TRUE(plantada->Description().contains(QString::fromUtf8("una dirección que no existe"))) << plantada->Description().toStdString();
    const std::optional<RuleError> nameless = refusal("INSERT INTO orgContact (FirstName) VALUES (char(8203))");
    ASSERT_TRUE(nameless);
    EXPECT_TRUE(nameless->Description().startsWith("Un contacto sin nombre no se guarda")) << nameless->Description().toStdString();
    // Under the claim of the address, or of the owner it leaves, the program moves a link.
    {
        TransactionScope tx(dl());
        ClaimRow(dl(), "orgBusinessEntity", 902);
        dl().ExecuteNonQuery("UPDATE orgAddress SET BusinessEntityID=901 WHERE AddressID=" + companyLink);
        tx.Commit();
    }
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddress WHERE BusinessEntityID=901").toLong(), 1);
}

// A file written before these rules may hold a company or contact of a blank name, a link to an
// address not made, extra fields of no waybill: the upgrade opens it, and those rows are written
// as ever but for their name (a nameless company is still deleted, marked and versioned).
TEST_F(RowRules, RowsStoredBeforeTheRulesStayAndTakeTheirOtherChanges) {
    for (const char* st : {"INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (99960, char(160, 8203))",
                           "INSERT INTO orgContact (ContactID, FirstName) VALUES (99960, '')",
                           "INSERT INTO orgAddress (BusinessEntityID, AddressDetailID) VALUES (99960, 99999)"})
        leaveAsBefore(st);
    // The table as the extra-fields window made it before the rules kept it, and the first rule of
    // a company's name; the step run over them as its start runs it, and the rules made again.
    dl().ExecuteNonQuery("CREATE TABLE docTransportExt ([IDExtra] int NOT NULL, Nota TEXT)");
    dl().ExecuteNonQuery(QString::fromUtf8("INSERT INTO docTransportExt (IDExtra, Nota) VALUES (99999, 'huérfana')"));
    dl().ExecuteNonQuery("CREATE TRIGGER empresa_con_nombre BEFORE INSERT ON orgBusinessEntity WHEN "
                         "TRIM(IFNULL(NEW.OfficialName, ''), ' ') = '' BEGIN SELECT RAISE(ABORT, 'sin nombre'); END");
    ASSERT_TRUE(HostDatabase::SchemaFiles().contains("338_names_of_the_rules.sql"));
    QFile step(":/schema/338_names_of_the_rules.sql");
    ASSERT_TRUE(step.open(QIODevice::ReadOnly));
    {
        TransactionScope tx(dl());
        corvane::RowRules::WithoutRules(dl(), [&] {
            QStringList lines = QString::fromUtf8(step.readAll()).split('\n');
            lines.removeIf([](const QString& l) { return l.startsWith("--"); });
            for (const QString& st : lines.join('\n').split(';'))
                if (!st.trimmed().isEmpty()) dl().ExecuteNonQuery(st);
        });
        tx.Commit();
    }
    HostDatabase::ApplySchema(dl(), HostDatabase::LargeCatalogues::LeaveOut);
    EXPECT_TRUE(intact());
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM sqlite_master WHERE name='empresa_con_nombre'").toLong(), 0);
    EXPECT_EQ(dl().ExecuteScalar("SELECT Nota FROM docTransportExt WHERE IDExtra=99999").text(), QString::fromUtf8("huérfana"));
    Foreign writer(db_.path());
    for (const char* st : {"UPDATE orgBusinessEntity SET DeletedOn='2026-01-01', RowVersion=RowVersion+1 WHERE "
                           "BusinessEntityID=99960",
                           "UPDATE orgContact SET CountryCityzenshipID=412, RowVersion=RowVersion+1 WHERE ContactID=99960",
                           "UPDATE orgAddress SET AddressName='Vieja' WHERE BusinessEntityID=99960"})
        EXPECT_EQ(writer.run(st), "") << st;
    EXPECT_EQ(writer.run("UPDATE orgContact SET FirstName=char(12288), RowVersion=RowVersion+1 WHERE ContactID=99960")
                  .rfind("corvane-regla:nombre:orgContact", 0),
              0u);
}

// The windows' blank and the rules' are one: every character QChar::isSpace calls white space is
// blank (the windows trimmed names by it), and SQLite, through the rules' expression, calls blank
// exactly the characters IsBlankText does, over the whole basic plane.
TEST(BlankText, TheRulesAndTheWindowsCallTheSameCharactersBlank) {
    QStringList cpp;
    for (int c = 1; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const QString text = QString(QChar(char16_t(c)));
        if (QChar(char16_t(c)).isSpace()) EXPECT_TRUE(IsBlankText(text)) << c;
        if (IsBlankText(text)) cpp << QString::number(c);
    }
    for (const int c : {0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, 0x00A0, 0x3000}) EXPECT_TRUE(cpp.contains(QString::number(c)));
    for (const int c : {0x00AD, 0x0041, 0x00F1, 0x2061}) EXPECT_FALSE(cpp.contains(QString::number(c))) << c;
    TestDatabase db;
    const QString sql = "WITH RECURSIVE n(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM n WHERE c < 65535) SELECT "
                        "group_concat(c) FROM (SELECT c FROM n WHERE (c < 55296 OR c > 57343) AND " +
                        BlankTextSql("char(c)") + " ORDER BY c)";
    EXPECT_EQ(db.dl().ExecuteScalar(sql).text(), cpp.join(','));
    EXPECT_TRUE(IsBlankText(QString()));
    EXPECT_TRUE(IsBlankText(QString::fromUtf8("\u00A0\u00A0\u200B\t\v\f")));
    EXPECT_FALSE(IsBlankText(QString::fromUtf8("\u00A0Ñ\u200B")));
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT " + BlankTextSql("NULL")).toLong(), 1);
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT " + BlankTextSql("char(160) || 'a' || char(8203)")).toLong(), 0);
}

// A database of the previous version: without the copies' columns, and its rules made for that
// schema. Its stamped waybill 1 states the address 70 (a location's own and its figure's) and 71
// (the catalogue location's another location reads), the waybill 3 of a listed CFDI states 72,
// and the open waybill 2 states 70 and 71 as well; 70 and 72 are a company's addresses.
void makePreviousVersion(DataLayer& dl) {
    RecordsetPtr rs = dl.GetRecordset("SELECT type, name FROM sqlite_master WHERE name LIKE 'regla!_%' ESCAPE '!' ORDER BY type");
    QStringList drops;
    for (; !rs->Eof(); rs->MoveNext()) drops << "DROP " + rs->Value("type").text().toUpper() + " IF EXISTS " + rs->Value("name").text();
    dl.Dispose(rs);
    for (const QString& d : drops) dl.ExecuteNonQuery(d);
    for (const char* st : {"DROP INDEX ixOrgAddressDetailStamped", "ALTER TABLE orgAddressDetail DROP COLUMN StampedTransportID",
                           "ALTER TABLE orgAddressDetail DROP COLUMN StampedFromAddressDetailID",
                           "DELETE FROM engSchemaVersion WHERE Version >= 321"})
        dl.ExecuteNonQuery(st);
    corvane::RowRules::Install(dl);
    // Its rows, added in one transaction as a migration adds them.
    TransactionScope tx(dl);
    for (const char* st : {
             "INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (7, 'Aceros')",
             "INSERT INTO orgAddressDetail (AddressDetailID, Street) VALUES (70, 'Av. Juárez'), (71, 'Patio'), "
             "(72, 'Hecha para un editor')",
             "INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, IsMainAddress) VALUES (7, 70, -1), (7, 72, 0)",
             "INSERT INTO cEstrava (UbicacionID, UbicacionNombre, AddressDetailID) VALUES (1, 'Patio Común', 71)",
             "INSERT INTO docDocument (DocumentID, Title) VALUES (1, 'Timbrado'), (2, 'Abierto'), (3, 'Registrado')",
             "INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (1, 3), (2, 1)",
             "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName) VALUES (3, 'R.xml')",
             "INSERT INTO docTransport (TransportID, DocumentID) VALUES (1, 1), (2, 2), (3, 3)",
             "INSERT INTO docTransportUbicacion (TransportID, AddressDetailID) VALUES (1, 70), (2, 70), (3, 72)",
             "INSERT INTO docTransportUbicacion (TransportID, UbicacionID) VALUES (1, 1), (2, 1)",
             "INSERT INTO docTransportFigura (TransportID, AddressDetailID) VALUES (1, 70), (2, 70)",
         })
        dl.ExecuteNonQuery(QString::fromUtf8(st));
    tx.Commit();
}

// Each stamped waybill of makePreviousVersion's names its own copies, made once each and saying
// what their rows say, and the open one the shared rows; the copy of 70 that waybill 1 names.
int expectCopied(DataLayer& dl) {
    const auto copy = [&](int waybill, int source) {
        return int(dl.ExecuteScalar("SELECT IFNULL(MAX(AddressDetailID), 0) FROM orgAddressDetail WHERE StampedTransportID=? AND "
                                    "StampedFromAddressDetailID=?",
                                    {Variant(waybill), Variant(source)})
                       .toLong());
    };
    const auto named = [&](int waybill) {
        return dl.ExecuteScalar("SELECT group_concat(IFNULL(AddressDetailID, 0)) FROM (SELECT AddressDetailID FROM "
                                "docTransportUbicacion WHERE TransportID=? ORDER BY TransportUbicacionID)",
                                {Variant(waybill)})
                     .text() +
               "|" +
               dl.ExecuteScalar("SELECT IFNULL(group_concat(AddressDetailID), '') FROM docTransportFigura WHERE TransportID=?",
                                {Variant(waybill)})
                   .text();
    };
    const int c70 = copy(1, 70), c71 = copy(1, 71), c72 = copy(3, 72);
    EXPECT_GT(c70, 72);
    EXPECT_GT(c71, 72);
    EXPECT_GT(c72, 72);
    EXPECT_EQ(named(1), QString("%1,%2|%1").arg(c70).arg(c71));
    EXPECT_EQ(named(3), QString("%1|").arg(c72));
    EXPECT_EQ(named(2), "70,0|70");
    EXPECT_EQ(dl.ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail").toLong(), 6);
    EXPECT_EQ(dl.ExecuteScalar("SELECT group_concat(Street, '|') FROM (SELECT Street FROM orgAddressDetail WHERE "
                               "StampedTransportID IS NOT NULL ORDER BY StampedTransportID, StampedFromAddressDetailID)")
                  .text(),
              QString::fromUtf8("Av. Juárez|Patio|Hecha para un editor"));
    return c70;
}

// A database of the previous version, whose stamped waybills named the shared rows: its first
// start gives each stamped waybill its own copies (a location's own address, the catalogue
// location's another location reads, a figure's), in the schema's transaction; the waybills not
// stamped, the catalogue and the owners keep the shared rows, which take a change, and a row
// the previous version made for an editor stays an ordinary row. The rules then seal the copies.
TEST(StampedAddressCopies, TheFirstStartOfThePreviousVersionGivesEachStampedWaybillItsCopies) {
    TestDatabase old;
    DataLayer& dl = old.dl();
    makePreviousVersion(dl);
    const QStringList applied = HostDatabase::ApplySchema(dl, HostDatabase::LargeCatalogues::LeaveOut);
    EXPECT_EQ(applied.first(), "321_stamped_address_copies.sql");
    const int c70 = expectCopied(dl);
    EXPECT_EQ(dl.ExecuteScalar("SELECT AddressDetailID FROM cEstrava WHERE UbicacionID=1").toLong(), 71);
    EXPECT_EQ(dl.ExecuteScalar("SELECT group_concat(AddressDetailID) FROM orgAddress").text(), "70,72");
    TransactionScope tx(dl);
    for (const int row : {70, 71, 72, c70}) ClaimRow(dl, "orgAddressDetail", row);
    dl.ExecuteNonQuery("UPDATE orgAddressDetail SET Street='Nueva' WHERE AddressDetailID IN (70, 71, 72)");
    try {
        dl.ExecuteNonQuery(QString("UPDATE orgAddressDetail SET Street='Nueva' WHERE AddressDetailID=%1").arg(c70));
        ADD_FAILURE() << "a copy was changed";
    } catch (const RuleError& e) {
        EXPECT_EQ(e.rule, RuleError::Rule::Stamped);
    }
    tx.Commit();
}

// That first start cut short, as a killed process leaves it: the transaction that makes the
// copies puts the rules back before it commits, so the file holds them whether that transaction
// was lost (the previous version's file, rules and all) or committed before the start failed
// (the copies, and the rules made for them). Another program then changes neither a copy nor a
// stamped document, and the next start finishes the upgrade, each copy made once.
TEST(StampedAddressCopies, AFirstStartCutShortLeavesTheFileWithItsRules) {
    const struct {
        const char* what;
        const char* failing;  // which schema file's record fails
        bool copied;          // the copies' transaction committed
    } cases[] = {
        {"the copies' own transaction fails", "NEW.Version = 321", false},
        {"the start fails after the copies' transaction", "NEW.Version > 321", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase old;
        DataLayer& dl = old.dl();
        makePreviousVersion(dl);
        dl.ExecuteNonQuery(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON engSchemaVersion WHEN %1 BEGIN "
                                          "SELECT RAISE(ABORT, 'falla inyectada'); END")
                               .arg(c.failing));
        EXPECT_THROW(HostDatabase::ApplySchema(dl, HostDatabase::LargeCatalogues::LeaveOut), RuntimeError);
        EXPECT_EQ(dl.ExecuteScalar("SELECT MAX(Version) FROM engSchemaVersion").toLong() >= 321, c.copied);
        EXPECT_EQ(dl.TableColumns("orgAddressDetail").contains("StampedTransportID"), c.copied);
        EXPECT_TRUE(rulesIntact(dl));
        Foreign writer(old.path());
        QStringList statements{"UPDATE docDocumentCFD SET CFDStatusID=1 WHERE DocumentID=1",
                               "DELETE FROM docDocumentCFDiSAT WHERE DocumentID=3",
                               "UPDATE docTransportUbicacion SET AddressDetailID=71 WHERE TransportID=1"};
        if (c.copied)
            statements << "UPDATE orgAddressDetail SET Street='Calle Plantada', RowVersion=RowVersion+1 WHERE "
                          "StampedTransportID=1";
        for (const QString& st : statements) {
            SCOPED_TRACE(st.toStdString());
            const std::string refused = writer.run(st);
            EXPECT_EQ(refused.rfind("corvane-regla:", 0), 0u) << "ran: " << refused;
        }
        dl.ExecuteNonQuery("DROP TRIGGER falla");
        const QStringList applied = HostDatabase::ApplySchema(dl, HostDatabase::LargeCatalogues::LeaveOut);
        EXPECT_EQ(applied.contains("321_stamped_address_copies.sql"), !c.copied);
        expectCopied(dl);
        EXPECT_TRUE(rulesIntact(dl));
    }
}

}  // namespace
}  // namespace corvane
