#include <gtest/gtest.h>

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include "HostDatabase.h"
#include "HostEngine.h"
#include "HostWindow.h"
#include "ObjectRegistry.h"
#include "TestDatabase.h"

using namespace corvane;

TEST(Host, NewDatabaseLoadsBothModulesAndListsAnEmptyModule) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    QTemporaryDir dir;
    const QString path = dir.filePath("nuevo.sqlite");
    ASSERT_FALSE(QFile::exists(path));
    HostEngine engine(path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(engine.UserID(), 1);
    EXPECT_EQ(engine.GroupID(), 1);
    EXPECT_EQ(engine.OwnedBusinessEntityID(), 1);
    EXPECT_EQ(engine.Dlookup("ISO3", "engRefCountry", "CountryID=412").toString(), "MEX");

    HostWindow window(engine);
    for (const auto& [moduleId, table, view] : {std::tuple{1, "docTransport", "vwQELDocTransportList"},
                                                std::tuple{2, "cEstrava", "vwQELUbicacionList"}}) {
        auto main = window.Module(moduleId);
        ASSERT_TRUE(main) << moduleId;
        EXPECT_EQ(main->TableName(), table);
        EXPECT_EQ(main->QuerySummary(), view);
    }
    window.RefreshList();
    EXPECT_GT(window.RecordList()->columnCount(), 0);
    EXPECT_EQ(window.RecordList()->rowCount(), 0);
    // Each plug-in keeps its own library-wide state.
    window.Module(1)->SetMustRefreshList(5);
    EXPECT_EQ(window.Module(2)->MustRefreshList(), 0);
}

TEST(Host, SchemaIsAppliedOnceAndDefaultsRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("db.sqlite");
    { HostEngine first(path); }
    HostEngine engine(path);
    EXPECT_TRUE(HostDatabase::ApplySchema(*engine.dataLayer()).isEmpty());
    EXPECT_EQ(engine.dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engModule").toLong(), 2);

    EXPECT_EQ(engine.GetDefaultvalue("CFDI_DLL"), Variant(""));
    engine.saveDefaultvalue("CFDI_DLL", Variant("CFDI3"));
    engine.saveDefaultvalue("CFDI_DLL", Variant("CFDI3"));
    EXPECT_EQ(engine.GetDefaultvalue("CFDI_DLL").toString(), "CFDI3");
    EXPECT_EQ(engine.dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engDefaultValue").toLong(), 1);
}

TEST(Host, LookupRules) {
    test::TestDatabase db;
    HostEngine& e = db.engine();
    EXPECT_EQ(e.getValue(Variant::Null()), Variant(int32_t(0)));
    EXPECT_EQ(e.getValue(Variant("")), Variant(int32_t(0)));
    EXPECT_EQ(e.getValue(Variant("01000")), Variant("01000"));  // postal codes keep their zeros
    EXPECT_EQ(e.DlookupValue("CountryID", "engRefCountry", "ISO3='XXX'"), Variant(int32_t(0)));
    EXPECT_TRUE(e.Dlookup("CountryID", "engRefCountry", "ISO3='XXX'").isNull());
    EXPECT_EQ(e.DlookupValue("CountryID", "engRefCountry", "ISO3=?", {Variant("MEX")}).toLong(), 412);
    EXPECT_EQ(e.GetValueString("a|b|c", 2, "|"), "b");
    EXPECT_EQ(e.GetValueString("a|b|c", 4, "|"), "");
    e.dataLayer()->ExecuteNonQuery("INSERT INTO engModuleParameter (ModuleID, ParameterKey, Value) VALUES (1, 'ShowPanel', '1')");
    EXPECT_EQ(e.getValue(e.getModuleParameter(1, "ShowPanel")).toLong(), 1);
    EXPECT_EQ(e.getValue(e.getModuleParameter(1, "Nada")).toLong(), 0);
}
