#include <gtest/gtest.h>

#include "DataLayer.h"
#include "SqlDialect.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

class DataLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dl().ExecuteNonQuery(
            "CREATE TABLE tItem (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Qty DOUBLE, Small SMALLINT, "
            "Flag BIT, CreatedOn DATETIME, Note TEXT DEFAULT 'nota')");
    }
    DataLayer& dl() { return db.dl(); }
    test::TestDatabase db;
};

}  // namespace

TEST_F(DataLayerTest, UpsertRoundTripWithGeneratedKeys) {
    // Open on a key that finds nothing, add, update: the key comes back in the field.
    RecordsetPtr rs = dl().GetRecordset("SELECT * FROM tItem WHERE ItemID=0", false);
    ASSERT_TRUE(rs->Eof());
    rs->AddNew();
    rs->Fields("Name") = Variant("Tornillo");
    rs->Fields("Qty") = Variant(2.5);
    rs->Fields("Small") = Variant(int16_t(3));
    rs->Fields("Flag") = Variant(true);
    rs->Fields("CreatedOn") = Variant(QDateTime(QDate(2021, 1, 2), QTime(3, 4, 5)));
    rs->Update();
    const int32_t id = rs->Fields("ItemID").Value().toLong();
    EXPECT_GT(id, 0);
    EXPECT_EQ(rs->Fields("Note").Value().text(), "nota");  // defaults are read back
    dl().Dispose(rs);
    EXPECT_FALSE(rs);

    rs = dl().GetRecordset("SELECT * FROM tItem WHERE ItemID=" + QString::number(id), false);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Value("Name").toString(), "Tornillo");
    EXPECT_EQ(rs->Value("Qty").type(), VarType::Double);
    EXPECT_EQ(rs->Value("Small").type(), VarType::Integer);
    EXPECT_EQ(rs->Value("Flag"), Variant(true));
    EXPECT_EQ(rs->Value("CreatedOn").type(), VarType::Date);
    EXPECT_EQ(dl().ExecuteScalar("SELECT Flag FROM tItem").toLong(), -1);  // True is stored as -1
    EXPECT_EQ(dl().ExecuteScalar("SELECT CreatedOn FROM tItem").toString(), "2021-01-02 03:04:05");

    rs->Fields("Name") = Variant("Tuerca");
    rs->Update();
    dl().Dispose(rs);
    EXPECT_EQ(dl().Dlookup("Name", "tItem", "ItemID=" + QString::number(id)).toString(), "Tuerca");
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM tItem").toLong(), 1);

    // Keys are never reused after a delete.
    rs = dl().GetRecordset("SELECT * FROM tItem WHERE ItemID=" + QString::number(id), false);
    rs->Delete();
    rs = dl().GetRecordset("SELECT * FROM tItem WHERE ItemID is Null", false);
    rs->AddNew();
    rs->Fields("Name") = Variant("Otro");
    rs->Update();
    EXPECT_GT(rs->Value("ItemID").toLong(), id);
}

TEST_F(DataLayerTest, NullAndEmptyTextStayApart) {
    dl().ExecuteNonQuery("INSERT INTO tItem (Name, Note) VALUES (?, ?)", {Variant::Null(), Variant("")});
    RecordsetPtr rs = dl().GetRecordset("SELECT Name, Note FROM tItem");
    EXPECT_TRUE(rs->Value("Name").isNull());
    EXPECT_EQ(rs->Value("Note"), Variant(""));
    EXPECT_TRUE(dl().Dlookup("Name", "tItem", "ItemID=999").isNull());  // no row: Null
}

TEST_F(DataLayerTest, ReadOnlyRecordsetRefusesWritesAndUnknownFieldsFail) {
    RecordsetPtr rs = dl().GetRecordset("SELECT * FROM tItem");
    EXPECT_THROW(rs->AddNew(), RuntimeError);
    EXPECT_THROW(rs->Fields("Nope"), RuntimeError);
    EXPECT_THROW(rs->Value("Name"), RuntimeError);  // EOF: no current record
    EXPECT_THROW(dl().GetRecordset("SELECT * FROM tItem a JOIN tItem b ON a.ItemID=b.ItemID", false), RuntimeError);
    EXPECT_THROW(dl().ExecuteNonQuery("INSERT INTO nowhere VALUES (1)"), RuntimeError);
}

TEST_F(DataLayerTest, QuotedAndBoundTextCannotChangeTheStatement) {
    const QString hostile = "O'Higgins'); DROP TABLE tItem; --";
    dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES (?)", {Variant(hostile)});
    dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES (" + DataLayer::Quote(hostile) + ")");
    EXPECT_EQ(DataLayer::Quote("O'Higgins"), "'O''Higgins'");
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM tItem WHERE Name=?", {Variant(hostile)}).toLong(), 2);
    EXPECT_EQ(dl().Dlookup("COUNT(*)", "tItem", "Name=" + DataLayer::Quote(hostile)).toLong(), 2);
}

TEST_F(DataLayerTest, NestedRollbackUndoesOnlyTheInnerLevel) {
    dl().BeginTrans();
    dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES ('outer')");
    dl().BeginTrans();
    dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES ('inner')");
    EXPECT_EQ(dl().TransactionDepth(), 2);
    dl().RollbackTrans();
    dl().CommitTrans();
    EXPECT_EQ(dl().TransactionDepth(), 0);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM tItem").toLong(), 1);
    EXPECT_EQ(dl().ExecuteScalar("SELECT Name FROM tItem").toString(), "outer");

    // Leaving a scope without Commit (an exception, say) rolls everything back.
    try {
        TransactionScope tx(dl());
        dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES ('lost')");
        TransactionScope inner(dl());
        dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES ('lost too')");
        inner.Commit();
        throw std::runtime_error("falla");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM tItem").toLong(), 1);
    EXPECT_THROW(dl().CommitTrans(), RuntimeError);
}

TEST_F(DataLayerTest, ForeignKeysAreEnforced) {
    dl().ExecuteNonQuery("CREATE TABLE tChild (ChildID INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "ItemID INTEGER REFERENCES tItem(ItemID))");
    EXPECT_THROW(dl().ExecuteNonQuery("INSERT INTO tChild (ItemID) VALUES (77)"), RuntimeError);
}

TEST(SqlDialect, Rewrites) {
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT TOP 5 * FROM t WHERE a=1", "SELECT * FROM t WHERE a=1 LIMIT 5"},
        {"SELECT DISTINCT TOP 1 a FROM t;", "SELECT DISTINCT a FROM t LIMIT 1;"},
        {"SELECT a, (SELECT TOP 1 b FROM u) AS c FROM t", "SELECT a, (SELECT b FROM u LIMIT 1) AS c FROM t"},
        {"UPDATE t SET Flag=True WHERE Other=False", "UPDATE t SET Flag=-1 WHERE Other=0"},
        {"SELECT 'True' AS x, [True] FROM t", "SELECT 'True' AS x, [True] FROM t"},
        {"SELECT * FROM t WHERE d > #2021-05-01 10:00:00#", "SELECT * FROM t WHERE d > '2021-05-01 10:00:00'"},
        {"SELECT * FROM t WHERE d > #5/1/2021#", "SELECT * FROM t WHERE d > '2021-05-01 00:00:00'"},
        {"SELECT @@IDENTITY", "SELECT last_insert_rowid()"},
        {"SELECT dbo.t.a FROM dbo.t", "SELECT t.a FROM t"},
        {"SELECT IsNull(a, 0), Left(b, 2) FROM t LEFT JOIN u ON x IsNull", "SELECT cv_isnull(a, 0), cv_left(b, 2) FROM t LEFT JOIN u ON x IsNull"},
        {"SELECT 'it''s TOP 3 True' FROM t", "SELECT 'it''s TOP 3 True' FROM t"},
        {"SELECT * FROM t WHERE a is Null AND b<>2 AND c like 'x%'", "SELECT * FROM t WHERE a is Null AND b<>2 AND c like 'x%'"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(SqlDialect::Rewrite(in), QString(out)) << in;
}

TEST_F(DataLayerTest, HostFunctionsRunOnSqlite) {
    const QString now = dl().ExecuteScalar("SELECT Now()").toString();
    EXPECT_EQ(now.size(), 19);
    EXPECT_EQ(dl().ExecuteScalar("SELECT GetDate()").toString().size(), 19);
    EXPECT_EQ(dl().ExecuteScalar("SELECT IsNull(NULL, 'x')").toString(), "x");
    EXPECT_EQ(dl().ExecuteScalar("SELECT IsNull(NULL)").toLong(), -1);
    EXPECT_EQ(dl().ExecuteScalar("SELECT IIf(1=1, 'si', 'no')").toString(), "si");
    EXPECT_EQ(dl().ExecuteScalar("SELECT Left('Jalisco', 3) || Right('Jalisco', 2)").toString(), "Jalco");
    EXPECT_EQ(dl().ExecuteScalar("SELECT Len('Ñandú')").toLong(), 5);
    EXPECT_EQ(dl().ExecuteScalar("SELECT TOP 1 Name FROM (SELECT 'a' AS Name UNION SELECT 'b') ORDER BY Name DESC")
                  .toString(),
              "b");
    EXPECT_EQ(dl().DBEngine(), DataLayer::kDBEngineSqlServer);
}
