// The database's own rules, written around every caller: plain statements through the data
// layer, as a forgetful caller would write them, are refused for each table a rule covers.
#include <gtest/gtest.h>

#include <functional>

#include "RowRules.h"
#include "TestDatabase.h"

namespace corvane {
namespace {

using test::TestDatabase;

// Two of everything: the rows of 901 belong to a stamped document, those of 902 to an open
// one; 903 is a row to be deleted, 904 and 905 addresses a stamped figure and a stamped
// waybill's catalogue location name.
const char* const kFixture[] = {
    "INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (901, 'Uno'), (902, 'Dos'), (903, 'Tres')",
    "INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (902, 'AAA010101AAA')",
    "INSERT INTO orgBusinessEntityCFD (BusinessEntityID, LugarExpedicion) VALUES (902, '64000')",
    "INSERT INTO orgContact (ContactID, FirstName) VALUES (901, 'Uno'), (902, 'Dos'), (903, 'Tres')",
    "INSERT INTO orgVehicle (VehicleID, VehicleName) VALUES (901, 'Uno'), (902, 'Dos'), (903, 'Tres')",
    "INSERT INTO orgProduct (ProductID, ProductName) VALUES (901, 'Uno'), (902, 'Dos'), (903, 'Tres')",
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
};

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
};

TEST_F(RowRules, ThePartsOfAVersionedRecordAreWrittenOnlyUnderItsClaim) {
    for (const PartTable& p : kParts) {
        SCOPED_TRACE(p.table);
        const QString t = p.table, key = p.key, col = p.update;
        const QString row = QString(" WHERE %1=%2").arg(key).arg(p.ownerId);
        const QString update = "UPDATE " + t + " SET " + col + "=" + col + row;
        const qint64 before = version(p.owner, p.ownerId);
        for (const QString& st : {update, QString(p.insert ? p.insert : ""), "DELETE FROM " + t + row}) {
            if (st.isEmpty() || (st.startsWith("DELETE") && t.startsWith("orgBusinessEntity"))) continue;
            const auto refused = refusal(st);
            ASSERT_TRUE(refused) << st.toStdString();
            EXPECT_EQ(refused->rule, RuleError::Rule::Version);
        }
        TransactionScope tx(dl());
        ClaimRow(dl(), p.owner, p.ownerId, before);
        EXPECT_FALSE(refusal(update));
        if (p.insert) EXPECT_FALSE(refusal(p.insert));
        tx.Commit();
        EXPECT_EQ(version(p.owner, p.ownerId), before + 1);
    }
}

TEST_F(RowRules, WhatAStampedCfdiSaysIsNeitherChangedNorDeleted) {
    // Every row of the stamped document and its waybill, even under a claim of its record.
    for (const PartTable& p : kParts) {
        const QString t = p.table;
        if (t.startsWith("orgBusinessEntity")) continue;
        SCOPED_TRACE(p.table);
        const QString row = QString(" WHERE %1=901").arg(p.key);
        TransactionScope tx(dl());
        ClaimRow(dl(), p.owner, 901);
        QStringList statements{"UPDATE " + t + " SET " + p.update + "=" + p.update + row, "DELETE FROM " + t + row};
        if (p.insert) statements << QString(p.insert).replace("902", "901");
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
        // The addresses the stamped complement names: a location's, a figure's, and the
        // catalogue location's of a location without one of its own.
        {"UPDATE orgAddressDetail SET ZipCode='06600' WHERE AddressDetailID=901", "La dirección es la de una carta porte"},
        {"UPDATE orgAddressDetail SET CityCode='0002' WHERE AddressDetailID=904", "La dirección es la de una carta porte"},
        {"UPDATE orgAddressDetail SET Street='x' WHERE AddressDetailID=905", "La dirección es la de una carta porte"},
        {"DELETE FROM orgAddressDetail WHERE AddressDetailID=901", "La dirección es la de una carta porte"},
    };
    for (const Case& c : records) {
        SCOPED_TRACE(c.statement);
        TransactionScope tx(dl());
        for (const char* t : {"docDocument", "docTransport", "orgAddressDetail"})
            for (int id : {901, 902, 904, 905})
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
    TransactionScope tx(dl());
    ClaimOwnersOfParts(dl(), "orgDepot", "DepotID", 903);
    EXPECT_EQ(claims(), "");
    tx.Commit();
}

}  // namespace
}  // namespace corvane
