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
    int32_t modules = 0;
    {
        HostEngine first(path);
        modules = first.dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engModule").toLong();
    }
    HostEngine engine(path);
    EXPECT_TRUE(HostDatabase::ApplySchema(*engine.dataLayer()).isEmpty());
    EXPECT_GE(modules, 2);
    EXPECT_EQ(engine.dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engModule").toLong(), modules);

    EXPECT_EQ(engine.GetDefaultvalue("CFDIAnexo20"), Variant(""));
    const int32_t defaults = engine.dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engDefaultValue").toLong();
    engine.saveDefaultvalue("CFDIAnexo20", Variant("3.3"));
    engine.saveDefaultvalue("CFDIAnexo20", Variant("4.0"));
    EXPECT_EQ(engine.GetDefaultvalue("CFDIAnexo20").toString(), "4.0");
    EXPECT_EQ(engine.dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engDefaultValue").toLong(), defaults + 1);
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

// A stored record passes only when each mandatory extra field holds a value in the
// module's extra-fields table; the table name from configuration must be a plain name.
TEST(Host, MandatoryExtraFieldsOfAStoredRecord) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    QTemporaryDir dir;
    HostEngine engine(dir.filePath("db.sqlite"));
    engine.LoadModule(1);
    DataLayer& dl = *engine.dataLayer();
    dl.ExecuteNonQuery("INSERT INTO engModuleExtraField (ModuleID, FieldName, Label, FieldMandatory) VALUES "
                       "(1, 'Referencia', 'Referencia', 1), (1, 'Nota', 'Nota', 0)");
    EXPECT_FALSE(engine.ExtraFieldsMandatoryOK(1, 7));  // no values table yet
    dl.ExecuteNonQuery("CREATE TABLE docTransportExt (IDExtra INTEGER PRIMARY KEY, Referencia TEXT, Nota TEXT)");
    dl.ExecuteNonQuery("INSERT INTO docTransportExt VALUES (7, 'R-1', NULL), (8, '  ', 'x')");
    struct Case { int id; bool ok; };
    for (const Case c : {Case{7, true}, Case{8, false}, Case{9, false}}) EXPECT_EQ(engine.ExtraFieldsMandatoryOK(1, c.id), c.ok) << c.id;
    EXPECT_TRUE(engine.ExtraFieldsMandatoryOK(2, 9));  // a module without mandatory fields
    dl.ExecuteNonQuery("UPDATE engModuleParameter SET Value='docTransportExt; DROP TABLE x' WHERE ModuleID=1 AND "
                       "ParameterKey='TableExtraFields'");
    EXPECT_FALSE(engine.ExtraFieldsMandatoryOK(1, 7));
}
