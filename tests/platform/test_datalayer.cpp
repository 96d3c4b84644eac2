#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <cstring>
#include <memory>
#include <thread>

#include "Bookkeeping.h"
#include "DataLayer.h"
#include "SqlDialect.h"
#include "TextSearch.h"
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
    rs->Fields("CreatedOn") = Variant(corvane::CivilDateTime(QDate(2021, 1, 2), QTime(3, 4, 5)));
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

// After an added row is written its fields read as a new read of the row would: texts in
// text columns as written, everything else as the column's type reads it.
TEST_F(DataLayerTest, AnAddedRowReadsAsStored) {
    const QString longText(200'000, QLatin1Char('x'));
    const struct {
        const char* column;
        Variant written;
        Variant read;
    } cases[] = {
        {"Name", Variant(longText), Variant(longText)},
        {"Name", Variant(""), Variant("")},
        {"Name", Variant(QString::fromUtf8("Cañada del Ñandú \xF0\x9F\x9A\x9A")),
         Variant(QString::fromUtf8("Cañada del Ñandú \xF0\x9F\x9A\x9A"))},
        // A text already in UTF-8 is stored as the same text.
        {"Name", Variant::Utf8("Cañada del Ñandú \xF0\x9F\x9A\x9A"),
         Variant(QString::fromUtf8("Cañada del Ñandú \xF0\x9F\x9A\x9A"))},
        {"Name", Variant::Utf8(QByteArray()), Variant("")},
        {"Qty", Variant("2.5"), Variant(2.5)},
        {"Small", Variant("7"), Variant(int16_t(7))},
        {"CreatedOn", Variant("2021-01-02 03:04:05"), Variant(corvane::CivilDateTime(QDate(2021, 1, 2), QTime(3, 4, 5)))},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.column);
        RecordsetPtr rs = dl().GetRecordset("SELECT * FROM tItem WHERE ItemID=0", false);
        rs->AddNew();
        rs->Fields(k.column) = k.written;
        rs->Update();
        EXPECT_EQ(rs->Value(k.column).type(), k.read.type());
        EXPECT_EQ(rs->Value(k.column), k.read);
        EXPECT_GT(rs->Value("ItemID").toLong(), 0);
        const Variant stored = dl().Dlookup(k.column, "tItem", "ItemID=" + rs->Value("ItemID").toString());
        EXPECT_EQ(stored.type(), k.read.type());
        EXPECT_EQ(stored, k.read);
        EXPECT_EQ(rs->Value("Note"), Variant("nota"));
        dl().Dispose(rs);
    }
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
        {"SELECT * FROM t WHERE cast(Custom2 as date)>='2024-05-01'", "SELECT * FROM t WHERE cast(Custom2 as TEXT)>='2024-05-01'"},
        {"SELECT CAST(d AS DateTime) AS date FROM t", "SELECT CAST(d AS TEXT) AS date FROM t"},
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
    // An expiry date still ahead passes the filter the sea authorisations use.
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM (SELECT '2031-12-31' AS Custom2) WHERE cast(Custom2 as date)>='2026-01-01'")
                  .toLong(),
              1);
    EXPECT_EQ(dl().DBEngine(), DataLayer::kDBEngineSqlServer);
}

namespace {

// A second connection to the same file, outside the data layer, as another program holds it.
class OtherConnection {
public:
    explicit OtherConnection(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db_); }
    ~OtherConnection() {
        if (reading_) sqlite3_finalize(reading_);
        sqlite3_close(db_);
    }
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    // Keeps a read open (a SHARED lock) until Finish.
    void StartReading(const char* sql) {
        ASSERT_EQ(sqlite3_prepare_v2(db_, sql, -1, &reading_, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(reading_), SQLITE_ROW);
    }
    void Finish() {
        sqlite3_finalize(reading_);
        reading_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* reading_ = nullptr;
};

// Ways a COMMIT fails after every statement of the transaction ran.
enum class CommitFailure { DeferredForeignKey, LockedByReader };

class FailedCommitTest : public ::testing::TestWithParam<CommitFailure> {};

}  // namespace

TEST_P(FailedCommitTest, RollsBackAndLeavesTheConnectionUsable) {
    QTemporaryDir dir;
    const QString path = dir.filePath("commit.sqlite");
    {
        DataLayer dl(path);
        dl.ExecuteNonQuery("CREATE TABLE tParent (ParentID INTEGER PRIMARY KEY)");
        dl.ExecuteNonQuery("CREATE TABLE tChild (ChildID INTEGER PRIMARY KEY, Name TEXT, ParentID INTEGER "
                           "REFERENCES tParent(ParentID) DEFERRABLE INITIALLY DEFERRED)");
        dl.ExecuteNonQuery("INSERT INTO tParent (ParentID) VALUES (1)");
        OtherConnection other(path);
        if (GetParam() == CommitFailure::LockedByReader) {
            // A rollback journal: a reader blocks the commit (a WAL file would let it through).
            dl.ExecuteScalar("PRAGMA journal_mode = DELETE");
            dl.ExecuteScalar("PRAGMA busy_timeout = 0");
            other.StartReading("SELECT * FROM tParent");
        }
        {
            TransactionScope tx(dl);
            dl.ExecuteNonQuery("INSERT INTO tChild (Name, ParentID) VALUES ('perdido', ?)",
                               {Variant(GetParam() == CommitFailure::DeferredForeignKey ? 99 : 1)});
            try {
                tx.Commit();
                FAIL() << "the commit should fail";
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.Number(), kDatabaseErrorNumber);
                EXPECT_TRUE(e.Description().startsWith("No se pudieron guardar los cambios")) << e.what();
            }
        }
        EXPECT_EQ(dl.TransactionDepth(), 0);
        if (GetParam() == CommitFailure::LockedByReader) other.Finish();

        // The next save starts its own transaction and is kept.
        TransactionScope tx(dl);
        dl.ExecuteNonQuery("INSERT INTO tChild (Name, ParentID) VALUES ('guardado', 1)");
        tx.Commit();
    }
    DataLayer reopened(path);
    EXPECT_EQ(reopened.ExecuteScalar("SELECT group_concat(Name) FROM tChild").text(), "guardado");
}

INSTANTIATE_TEST_SUITE_P(Ways, FailedCommitTest,
                         ::testing::Values(CommitFailure::DeferredForeignKey, CommitFailure::LockedByReader));

TEST(DataLayerJournal, WriteAheadWhereTheFileAllowsItElseTheRollbackJournal) {
    QTemporaryDir dir;
    EXPECT_EQ(DataLayer(dir.filePath("wal.sqlite")).JournalMode(), "wal");
    EXPECT_EQ(DataLayer(":memory:").JournalMode(), "memory");

    // Another program holds the file locked while it opens: the journal cannot change,
    // and the database still opens and saves once the lock is gone.
    const QString path = dir.filePath("locked.sqlite");
    OtherConnection other(path);
    other.exec("PRAGMA journal_mode = DELETE");
    other.exec("CREATE TABLE tItem (Name TEXT)");
    other.exec("BEGIN EXCLUSIVE");
    std::unique_ptr<DataLayer> dl;
    ASSERT_NO_THROW(dl = std::make_unique<DataLayer>(path));
    EXPECT_NE(dl->JournalMode(), "wal");
    other.exec("COMMIT");
    dl->ExecuteNonQuery("INSERT INTO tItem (Name) VALUES ('uno')");
    EXPECT_EQ(dl->ExecuteScalar("SELECT COUNT(*) FROM tItem").toLong(), 1);
}

TEST_F(DataLayerTest, StatementsRunAgainWithNewValuesAndKeysComeBackWithoutAQuery) {
    // One text, many rows: each run binds its own values.
    for (int i = 1; i <= 3; ++i) {
        dl().ExecuteNonQuery("INSERT INTO tItem (Name, Qty) VALUES (?, ?)", {Variant(QString("n%1").arg(i)), Variant(i * 1.5)});
        EXPECT_EQ(dl().LastInsertID(), dl().ExecuteScalar("SELECT MAX(ItemID) FROM tItem").toLong());
    }
    EXPECT_EQ(dl().ExecuteScalar("SELECT group_concat(Name || ':' || Qty) FROM tItem").text(), "n1:1.5,n2:3.0,n3:4.5");
    // A value left out is an error, not a silent Null.
    EXPECT_THROW(dl().ExecuteNonQuery("INSERT INTO tItem (Name, Qty) VALUES (?, ?)", {Variant("x")}), RuntimeError);
    // Two statements in one text are refused, as the engine's data layer refuses them.
    EXPECT_THROW(dl().ExecuteNonQuery("DELETE FROM tItem; DROP TABLE tItem"), RuntimeError);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM tItem").toLong(), 3);
    // A reader's statement is done when the call returns: the table can change at once.
    dl().ExecuteScalar("SELECT Name FROM tItem");
    dl().ExecuteNonQuery("DROP TABLE tItem");
    EXPECT_FALSE(dl().TableExists("tItem"));
}

// Two connections on one new file, as two processes of the program have it.
class TwoConnections : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const QString path = dir.filePath("compartida.sqlite");
    DataLayer mine{path}, other{path};
};
using DataLayerBusy = TwoConnections;
using DataLayerSchemaChange = TwoConnections;

// A statement that waited in vain for another process that is writing says so in Spanish,
// and the connection stays usable; whatever it was, nothing of it was written.
TEST_F(DataLayerBusy, AStatementThatWaitedInVainSaysSoInSpanish) {
    mine.ExecuteNonQuery("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    mine.ExecuteNonQuery("PRAGMA busy_timeout = 100");
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a transaction", [&] { mine.BeginTrans(); }},
        {"a write on its own", [&] { mine.ExecuteNonQuery("INSERT INTO t (v) VALUES ('x')"); }},
    };
    other.BeginTrans();
    other.ExecuteNonQuery("INSERT INTO t (v) VALUES ('del otro')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no failure";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), kDatabaseErrorNumber);
            EXPECT_EQ(e.Description(), kBusyMessage);
        }
        EXPECT_EQ(mine.TransactionDepth(), 0);
        EXPECT_EQ(DataLayer::OpenWriteTransactions(), 1);  // the other's only
    }
    other.CommitTrans();
    EXPECT_EQ(DataLayer::OpenWriteTransactions(), 0);
    mine.BeginTrans();
    mine.ExecuteNonQuery("INSERT INTO t (v) VALUES ('mío')");
    mine.CommitTrans();
    EXPECT_EQ(mine.ExecuteScalar("SELECT group_concat(v, ',') FROM t").text(), "del otro,mío");
}

// Only a statement that reads runs as a read: one that writes is refused before it runs.
TEST_F(DataLayerTest, AReadRunsOnlyAStatementThatReads) {
    dl().ExecuteNonQuery("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    dl().ExecuteNonQuery("INSERT INTO t (v) VALUES ('a'), ('b')");
    struct Case {
        const char* sql;
        bool runs;
    };
    const Case cases[] = {
        {"SELECT v FROM t WHERE id>?", true},
        {"WITH x AS (SELECT v FROM t) SELECT v FROM x WHERE ?=0", true},
        {"DELETE FROM t WHERE id>?", false},
        {"UPDATE t SET v='z' WHERE id>?", false},
        {"INSERT INTO t (v) SELECT v FROM t WHERE id>?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        if (c.runs) {
            RecordsetPtr rs = dl().ReadRecordset(c.sql, {Variant(int32_t(0))});
            EXPECT_FALSE(rs->Eof());
            dl().Dispose(rs);
        } else {
            EXPECT_THROW(dl().ReadRecordset(c.sql, {Variant(int32_t(0))}), RuntimeError);
        }
        EXPECT_EQ(dl().ExecuteScalar("SELECT group_concat(v, ',') FROM t").text(), "a,b");
    }
}

// A column added while statements are kept prepared, on this connection or by another
// process on the same file: a kept "SELECT *" reads the new column, and an updatable
// recordset of it writes back only what was changed, never Null over the new value.
TEST_F(DataLayerSchemaChange, AKeptSelectAllReadsAColumnAddedHereOrByAnotherProcess) {
    mine.ExecuteNonQuery("CREATE TABLE tExt (IDExtra INTEGER PRIMARY KEY, Placa TEXT)");
    mine.ExecuteNonQuery("INSERT INTO tExt (IDExtra, Placa) VALUES (5, 'P-1')");
    struct Case {
        const char* who;
        DataLayer& adds;
        const char* column;
        const char* type;
        Variant value;
    };
    const Case cases[] = {
        {"this connection", mine, "Color", "TEXT", Variant("Rojo")},
        {"another process", other, "Urgente", "BIT", Variant(true)},
    };
    const QString all = "SELECT * FROM tExt WHERE IDExtra=?";
    QStringList columns{"IDExtra", "Placa"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        RecordsetPtr before = mine.GetRecordset(all, true, {Variant(int32_t(5))});  // kept prepared
        EXPECT_EQ(before->FieldNames(), columns);
        mine.Dispose(before);
        c.adds.ExecuteNonQuery(QString("ALTER TABLE tExt ADD COLUMN %1 %2").arg(c.column, c.type));
        c.adds.ExecuteNonQuery(QString("UPDATE tExt SET %1=? WHERE IDExtra=5").arg(c.column), {c.value});
        columns << c.column;

        RecordsetPtr rs = mine.GetRecordset(all, true, {Variant(int32_t(5))});
        EXPECT_EQ(rs->FieldNames(), columns);
        ASSERT_TRUE(rs->HasField(c.column));
        EXPECT_EQ(rs->Value(c.column), c.value);  // read as its declared type says
        mine.Dispose(rs);
        EXPECT_EQ(mine.ExecuteScalar("SELECT * FROM tExt WHERE IDExtra=?", {Variant(int32_t(5))}), Variant(int32_t(5)));

        RecordsetPtr edit = mine.GetRecordset("SELECT * FROM tExt WHERE IDExtra=5", false);
        ASSERT_EQ(edit->FieldNames(), columns);
        edit->Fields("Placa") = Variant("P-2");
        edit->Update();
        mine.Dispose(edit);
        EXPECT_EQ(other.ExecuteScalar(QString("SELECT %1 FROM tExt WHERE IDExtra=5").arg(c.column)), c.value);
    }
    EXPECT_EQ(other.ExecuteScalar("SELECT Placa FROM tExt WHERE IDExtra=5").text(), "P-2");
}

// A table's columns are read once and kept while the schema stays as it is: a column
// added here or by another process is seen at once, and one added inside a transaction
// that was rolled back is gone, even when another process's change then brings the
// schema's version number back to the one it had while the column stood.
TEST_F(DataLayerSchemaChange, TheColumnsOfATableFollowEveryChangeOfTheSchema) {
    mine.ExecuteNonQuery("CREATE TABLE tExt (IDExtra INTEGER PRIMARY KEY, Placa TEXT)");
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList columns;
    };
    const Case cases[] = {
        {"added here", [&] { mine.ExecuteNonQuery("ALTER TABLE tExt ADD COLUMN Color TEXT"); },
         {"IDExtra", "Placa", "Color"}},
        {"added by another process", [&] { other.ExecuteNonQuery("ALTER TABLE tExt ADD COLUMN Urgente BIT"); },
         {"IDExtra", "Placa", "Color", "Urgente"}},
        {"added, read and rolled back, then another column added elsewhere",
         [&] {
             {
                 TransactionScope tx(mine);
                 mine.ExecuteNonQuery("ALTER TABLE tExt ADD COLUMN Perdida TEXT");
                 EXPECT_TRUE(mine.TableColumns("tExt").contains("Perdida"));
             }
             other.ExecuteNonQuery("ALTER TABLE tExt ADD COLUMN Peso REAL");
         },
         {"IDExtra", "Placa", "Color", "Urgente", "Peso"}},
        // Inside a transaction the columns are read once, not once a row written: a change
        // made in it, by this layer or by any other statement on its connection, is seen.
        {"added here inside a transaction after they were read in it",
         [&] {
             TransactionScope tx(mine);
             EXPECT_FALSE(mine.TableColumns("tExt").contains("Dentro"));
             mine.ExecuteNonQuery("ALTER TABLE tExt ADD COLUMN Dentro TEXT");
             EXPECT_TRUE(mine.TableColumns("tExt").contains("Dentro"));
             tx.Commit();
         },
         {"IDExtra", "Placa", "Color", "Urgente", "Peso", "Dentro"}},
        {"added inside a transaction by another statement of the same connection",
         [&] {
             TransactionScope tx(mine);
             EXPECT_FALSE(mine.TableColumns("tExt").contains("Aparte"));
             QSqlQuery q(mine.database());
             EXPECT_TRUE(q.exec("ALTER TABLE tExt ADD COLUMN Aparte TEXT"));
             q.finish();
             EXPECT_TRUE(mine.TableColumns("tExt").contains("Aparte"));
             tx.Commit();
         },
         {"IDExtra", "Placa", "Color", "Urgente", "Peso", "Dentro", "Aparte"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsetPtr kept = mine.GetRecordset("SELECT * FROM tExt WHERE IDExtra is Null", false);  // read and kept
        mine.Dispose(kept);
        c.change();
        EXPECT_EQ(mine.TableColumns("tExt"), c.columns);
        EXPECT_EQ(mine.TableColumns("TEXT"), c.columns);  // names in any letter case
        EXPECT_EQ(mine.TableColumns("tNoHay"), QStringList());
    }
}

// The searches' folding and escaping, in C++ and in SQL alike: a typed text is found with
// or without its accents, in any letter case, and "%", "_" and "\" only as themselves.
TEST_F(DataLayerTest, ASearchFindsTheTypedTextAccentsAndCaseAsideAndWildcardsAsThemselves) {
    struct Fold {
        const char* text;
        const char* folded;
    };
    const Fold folds[] = {{"Lázaro CÁRDENAS", "lazaro cardenas"}, {"Peña Ñandú", "pena nandu"},
                          {"Über Çedilla", "uber cedilla"},       {"50% a_b \\", "50% a_b \\"},
                          {"", ""}};
    for (const Fold& f : folds) {
        EXPECT_EQ(TextSearch::Fold(QString::fromUtf8(f.text)), QString::fromUtf8(f.folded)) << f.text;
        EXPECT_EQ(dl().ExecuteScalar("SELECT cv_fold(?)", {Variant(QString::fromUtf8(f.text))}).text(),
                  QString::fromUtf8(f.folded))
            << f.text;
    }
    EXPECT_TRUE(dl().ExecuteScalar("SELECT cv_fold(NULL)").isNull());
    EXPECT_EQ(TextSearch::ContainsPattern("50%_\\"), "%50\\%\\_\\\\%");

    for (const char* name : {"Lázaro Cárdenas", "Descuento 50%", "Descuento 500", "a_b", "axb", "C:\\tmp", "C:tmp"})
        dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES (?)", {Variant(QString::fromUtf8(name))});
    dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES (NULL)");
    struct Case {
        const char* typed;
        QString found;
    };
    const Case cases[] = {
        {"lazaro", "Lázaro Cárdenas"}, {"CÁRDENAS", "Lázaro Cárdenas"}, {"50%", "Descuento 50%"},
        {"a_b", "a_b"},                {":\\", "C:\\tmp"},               {"lazaro  cardenas", ""},
    };
    for (const Case& c : cases) {
        const QString found =
            dl().ExecuteScalar("SELECT group_concat(Name, '|') FROM tItem WHERE " + TextSearch::ContainsSql("Name"),
                               {TextSearch::ContainsValue(QString::fromUtf8(c.typed))})
                .text();
        EXPECT_EQ(found, c.found) << c.typed;
    }
}

// A list ordered by COLLATE cv_es reads in Spanish order: accents and letter case do not
// move a name, "ñ" comes after "n", and a letter from another alphabet is not put last.
TEST_F(DataLayerTest, NamesSortInSpanishOrder) {
    const QStringList names = {"Islas Åland", "Antigua y Barbuda", "Ñandú", "antártida", "Nueva Zelanda",
                               "México", "Mónaco", "Malta", "Islas Cook"};
    for (const QString& n : names) dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES (?)", {Variant(n)});
    QStringList sorted;
    RecordsetPtr rs = dl().GetRecordset("SELECT Name FROM tItem ORDER BY Name COLLATE cv_es");
    for (; !rs->Eof(); rs->MoveNext()) sorted << rs->Value("Name").text();
    dl().Dispose(rs);
    EXPECT_EQ(sorted, QStringList({"antártida", "Antigua y Barbuda", "Islas Åland", "Islas Cook", "Malta", "México",
                                   "Mónaco", "Nueva Zelanda", "Ñandú"}));
}

// A write of the session's own bookkeeping leaves the stamp as it was; any other write, even
// one to the same table, moves it.
TEST_F(DataLayerTest, TheSessionsBookkeepingLeavesTheStampAsItWas) {
    dl().ExecuteNonQuery("CREATE TABLE tMark (MarkID INTEGER PRIMARY KEY, Seen DOUBLE)");
    dl().ExecuteNonQuery("INSERT INTO tMark (MarkID, Seen) VALUES (1, 0)");
    const auto before = dl().Stamp();
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(BookkeepingWrite(dl(), "UPDATE tMark SET Seen=? WHERE MarkID=1", {Variant(1.5)}), 1);
    EXPECT_EQ(dl().Stamp(), before);
    dl().ExecuteNonQuery("UPDATE tMark SET Seen=2 WHERE MarkID=1");
    const auto after = dl().Stamp();
    EXPECT_NE(after, before);
    EXPECT_EQ(BookkeepingWrite(dl(), "UPDATE tMark SET Seen=3 WHERE MarkID=1"), 1);
    EXPECT_EQ(dl().Stamp(), after);
}

// The mark of a transaction's writes to some tables moves with every row of them written here,
// by a statement or by a trigger of another table, with a rollback and with the next
// transaction; reads and writes of other tables leave it. None outside a transaction.
TEST_F(DataLayerTest, TheMarkOfATransactionsWritesMovesWithEveryRowOfItsTables) {
    dl().ExecuteNonQuery("CREATE TABLE tOther (OtherID INTEGER PRIMARY KEY, Name TEXT)");
    dl().ExecuteNonQuery("CREATE TRIGGER tOtherWrites AFTER INSERT ON tOther BEGIN UPDATE tItem SET Name = NEW.Name; END");
    dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES ('Tuerca')");
    EXPECT_FALSE(dl().WritesTo({"tItem"}).has_value());
    TransactionScope tx(dl());
    struct Step {
        const char* what;
        std::function<void()> run;
        bool moves;
    };
    const Step steps[] = {
        {"a read", [&] { dl().ExecuteScalar("SELECT COUNT(*) FROM tItem"); }, false},
        {"a row of another table, no trigger", [&] { dl().ExecuteNonQuery("DELETE FROM tOther"); }, false},
        {"a row added", [&] { dl().ExecuteNonQuery("INSERT INTO tItem (Name) VALUES ('Perno')"); }, true},
        {"a row changed", [&] { dl().ExecuteNonQuery("UPDATE tItem SET Name='Clavo' WHERE Name='Perno'"); }, true},
        {"a row deleted", [&] { dl().ExecuteNonQuery("DELETE FROM tItem WHERE Name='Clavo'"); }, true},
        {"a row changed by another table's trigger",
         [&] { dl().ExecuteNonQuery("INSERT INTO tOther (Name) VALUES ('Arandela')"); }, true},
        {"a savepoint rolled back that wrote nothing",
         [&] {
             TransactionScope inner(dl());
             dl().ExecuteScalar("SELECT COUNT(*) FROM tItem");
         },
         true},
        {"a savepoint released", [&] {
             TransactionScope inner(dl());
             inner.Commit();
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const auto before = dl().WritesTo({"tItem"});
        ASSERT_TRUE(before.has_value());
        step.run();
        EXPECT_EQ(dl().WritesTo({"tItem"}) != before, step.moves);
    }
    const auto last = dl().WritesTo({"tItem"});
    tx.Commit();
    TransactionScope next(dl());
    EXPECT_NE(dl().WritesTo({"tItem"}), last);
}

// SQLite's blocks (the process's allocation policy, set as the suite starts): each holds at
// least what was asked, keeps its bytes when it grows or shrinks, and a block freed and
// handed out again never overlaps one still in use, on the thread that freed it or another.
TEST(SqliteMemory, BlocksHoldWhatWasAskedAndNeverOverlap) {
    const auto fill = [](void* p, int n, int seed) {
        for (int i = 0; i < n; ++i) static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>(seed + i * 7);
    };
    const auto holds = [](const void* p, int n, int seed) {
        for (int i = 0; i < n; ++i)
            if (static_cast<const unsigned char*>(p)[i] != static_cast<unsigned char>(seed + i * 7)) return false;
        return true;
    };
    for (const int n : {1, 15, 16, 17, 1000, 1024, 1025, 2048, 5000, 65536, 65537, 1 << 20}) {
        SCOPED_TRACE(n);
        void* p = sqlite3_malloc(n);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(sqlite3_msize(p), sqlite3_uint64(n));
        fill(p, n, n);
        void* grown = sqlite3_realloc(p, 2 * n + 1);
        ASSERT_NE(grown, nullptr);
        EXPECT_GE(sqlite3_msize(grown), sqlite3_uint64(2 * n + 1));
        EXPECT_TRUE(holds(grown, n, n));
        void* shrunk = sqlite3_realloc(grown, n / 2 + 1);
        ASSERT_NE(shrunk, nullptr);
        EXPECT_TRUE(holds(shrunk, n / 2 + 1, n));
        sqlite3_free(shrunk);
    }
    // Sizes a save's journals and trigger frames take, kept live, freed by halves, taken again.
    std::vector<std::pair<void*, int>> live;
    for (int i = 0; i < 3000; ++i) {
        const int n = 16 + (i * 37) % 5000;
        live.emplace_back(sqlite3_malloc(n), n);
        fill(live.back().first, n, i);
    }
    for (size_t i = 1; i < live.size(); i += 4) sqlite3_free(live[i].first);
    std::thread([&] {
        // Freed on another thread, and taken and freed there; its blocks go back as it ends.
        for (size_t i = 3; i < live.size(); i += 4) sqlite3_free(live[i].first);
        std::vector<void*> other;
        for (int i = 0; i < 2000; ++i) other.push_back(sqlite3_malloc(16 + (i * 53) % 5000));
        for (void* p : other) std::memset(p, 0xEE, 16);
        for (void* p : other) sqlite3_free(p);
    }).join();
    for (size_t i = 1; i < live.size(); i += 2) {
        const int n = live[i].second;
        live[i].first = sqlite3_malloc(n);
        fill(live[i].first, n, int(i));
    }
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_TRUE(holds(live[i].first, live[i].second, int(i))) << i;
        sqlite3_free(live[i].first);
    }
}
