// "Generar Documentos" makes each record of a workbook once, whichever session presses
// it and when: a record generated before is made again only when the clerk says so.
#include <sqlite3.h>

#include <QDir>
#include <QSqlDriver>

#include "ExcelRunFixture.h"
#include "ModuleEngine.h"
#include "RunProgress.h"
#include "SessionsFixture.h"

namespace exceltest {
namespace {

using corvane::test::touch;
using corvane::test::waitForFile;

constexpr const char* kOtherDb = "CORVANE_EXCEL_OTHER_DB";
constexpr const char* kOtherBook = "CORVANE_EXCEL_OTHER_BOOK";
constexpr const char* kOtherDir = "CORVANE_EXCEL_OTHER_DIR";
constexpr const char* kOtherAnswer = "CORVANE_EXCEL_OTHER_ANSWER";

class GenerateTest : public RunTest {
protected:
    ~GenerateTest() override { RunProgress::OnStep() = nullptr; }
    static QList<Row> waybills(int n) {
        QList<Row> rows;
        for (int i = 1; i <= n; ++i) rows << Waybill(QString::number(i), "Embarque " + QString::number(i));
        return rows;
    }
    // Imports the workbook and presses "Generar Documentos"; whether the window went.
    bool importAndGenerate(const QString& book) {
        choose(book);
        ImportarExcel(nullptr, 0);
        EXPECT_TRUE(frmImportExcelStatus::IsLoaded());
        if (!frmImportExcelStatus::IsLoaded()) return false;
        frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !frmImportExcelStatus::IsLoaded();
    }
    // How the closing box and the question name the document made of a record.
    QString made(const QString& title) {
        const auto id = dl().ExecuteScalar("SELECT DocumentID FROM docDocument WHERE Title = ?", {corvane::Variant(title)});
        const QString folio =
            dl().ExecuteScalar("SELECT IFNULL(FolioPrefix, '') || IFNULL(Folio, '') FROM docDocument WHERE Title = ?",
                               {corvane::Variant(title)})
                .text();
        return QString("documento %1").arg(id.text()) + (folio.isEmpty() ? QString() : " (" + folio + ")");
    }
    QString boxesText() {
        QStringList t;
        for (const auto& b : corvane::Boxes::Shown()) t << b.title + ": " + b.text;
        return t.join("\n---\n");
    }
};

// Another host session on the parent test's database: imports the workbook, says so
// ("listed"), waits for "go", presses "Generar Documentos" answering its question with
// the button given, and leaves the boxes it showed in "done".
TEST_F(GenerateTest, DISABLED_OtherSessionGenerates) {
    if (qEnvironmentVariableIsEmpty(kOtherDb)) GTEST_SKIP() << "run by the two-session test";
    const QString folder = qEnvironmentVariable(kOtherDir);
    ChoosingEngine other(qEnvironmentVariable(kOtherDb), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    transport::SetEngine(&other);
    transport::InitModuleConstants();
    other.LoadModule(1);
    other.chosen = qEnvironmentVariable(kOtherBook);
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded()) << boxesText().toStdString();
    touch(folder + "/listed");
    ASSERT_TRUE(waitForFile(folder + "/go"));
    corvane::Boxes::Reset();
    corvane::Boxes::ScriptAnswer(qEnvironmentVariableIntValue(kOtherAnswer));
    frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
    touch(folder + "/done", boxesText().toUtf8());
    frmImportExcelStatus::Unload();
    transport::SetEngine(&engine);
}

// Both sessions have the five records listed; this one presses first, and the other
// presses while this one is at its third record. The other is asked about the two
// already made, naming their documents, and makes only the other three; this one finds
// those made meanwhile and skips them. Five documents in all, never ten.
TEST_F(GenerateTest, TwoSessionsGeneratingOneWorkbookAtOnceMakeEachRecordOnce) {
    const QString book = workbook(waybills(5));
    choose(book);
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    const QString folder = file("otra");
    QDir().mkpath(folder);
    auto child = corvane::test::StartChildTest(
        "GenerateTest.DISABLED_OtherSessionGenerates",
        {{kOtherDb, file("excel.sqlite")}, {kOtherBook, book}, {kOtherDir, folder}, {kOtherAnswer, "2"}});
    ASSERT_TRUE(waitForFile(folder + "/listed")) << child->readAll().toStdString();
    int steps = 0;
    RunProgress::OnStep() = [&](RunProgress&) {
        if (++steps != 3) return;
        touch(folder + "/go");
        waitForFile(folder + "/done");
    };
    corvane::Boxes::Reset();
    frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
    child->waitForFinished(120000);
    const QString other = corvane::test::readFile(folder + "/done");
    ASSERT_FALSE(other.isEmpty()) << child->readAll().toStdString();

    EXPECT_EQ(count("docDocument"), 5);
    EXPECT_EQ(count("docTransport"), 5);
    EXPECT_EQ(count("docTransport t JOIN docDocument d ON d.DocumentID = t.DocumentID"), 5);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(DISTINCT Title) FROM docDocument").toLong(), 5);
    // The other session was asked, naming the documents this one had made, and made the rest.
    EXPECT_TRUE(other.contains("Del libro 'carga.xlsx' ya se generaron 2 de estos registros, con los documentos:\n"
                               "Documento ID1: " + made("Embarque 1") + "\nDocumento ID2: " + made("Embarque 2") + "\n"))
        << other.toStdString();
    EXPECT_TRUE(other.contains("Generar documentos: 3 documentos creados\n\nYa generados, no se crearon de nuevo:\n"
                               "Documento ID1: " + made("Embarque 1") + "\nDocumento ID2: " + made("Embarque 2")))
        << other.toStdString();
    // This one names those the other made meanwhile.
    const corvane::ShownBox summary = corvane::Boxes::Last();
    EXPECT_EQ(summary.text, "2 documentos creados\n\nYa generados, no se crearon de nuevo:\nDocumento ID3: " + made("Embarque 3") +
                                ", generado por otra sesión\nDocumento ID4: " + made("Embarque 4") +
                                ", generado por otra sesión\nDocumento ID5: " + made("Embarque 5") + ", generado por otra sesión");
}

// Another host session that imports the workbook, presses "Generar Documentos" and dies
// while storing the third record's mark, its transaction open.
TEST_F(GenerateTest, DISABLED_SessionDiesWhileGenerating) {
    if (qEnvironmentVariableIsEmpty(kOtherDb)) GTEST_SKIP() << "run by the test below";
    ChoosingEngine other(qEnvironmentVariable(kOtherDb), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    transport::SetEngine(&other);
    transport::InitModuleConstants();
    other.LoadModule(1);
    other.chosen = qEnvironmentVariable(kOtherBook);
    const QVariant h = other.dataLayer()->database().driver()->handle();
    sqlite3_create_function(
        *static_cast<sqlite3* const*>(h.data()), "die_here", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context*, int, sqlite3_value**) { _exit(3); }, nullptr, nullptr);
    other.dataLayer()->ExecuteNonQuery("CREATE TEMP TRIGGER dieAtTheThird AFTER INSERT ON main.docExcelRecord "
                                       "WHEN (SELECT COUNT(*) FROM main.docExcelRecord) = 3 BEGIN SELECT die_here(); END");
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded()) << boxesText().toStdString();
    frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
    ADD_FAILURE() << "the session lived on";
}

// A run that dies half way leaves each record stored whole (its document, its waybill and
// its mark) or not at all; pressing again makes only the rest, each record once.
TEST_F(GenerateTest, ARunThatDiesLeavesEachRecordWholeOrNotAtAllAndTheNextMakesTheRest) {
    const QString book = workbook(waybills(5));
    auto child = corvane::test::StartChildTest("GenerateTest.DISABLED_SessionDiesWhileGenerating",
                                               {{kOtherDb, file("excel.sqlite")}, {kOtherBook, book}});
    ASSERT_TRUE(child->waitForFinished(120000));
    ASSERT_EQ(child->exitCode(), 3) << child->readAll().toStdString();

    const int made = count("docDocument");
    EXPECT_LT(made, 3);  // the third record's transaction never ended
    EXPECT_EQ(count("docTransport"), made);
    EXPECT_EQ(count("docExcelRecord"), made);
    EXPECT_EQ(count("docTransport t JOIN docExcelRecord r ON r.DocumentID = t.DocumentID"), made);

    corvane::Boxes::Reset();
    if (made > 0) corvane::Boxes::ScriptAnswer(2);  // "Generar sólo los demás"
    ASSERT_TRUE(importAndGenerate(book));
    EXPECT_EQ(count("docDocument"), 5) << boxesText().toStdString();
    EXPECT_EQ(count("docTransport"), 5);
    EXPECT_EQ(count("docExcelRecord"), 5);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(DISTINCT Title) FROM docDocument").toLong(), 5);
}

// A rerun of many records: the question and the closing box list the first 20 records made
// before and say how many more, so that their buttons stay on the screen.
TEST_F(GenerateTest, ARerunOfManyRecordsListsTwentyOfThemInEachBox) {
    ASSERT_TRUE(importAndGenerate(workbook(waybills(23))));
    ASSERT_EQ(count("docTransport"), 23);
    corvane::Boxes::Reset();
    corvane::Boxes::ScriptAnswer(2);  // "Generar sólo los demás"
    ASSERT_TRUE(importAndGenerate(workbook(waybills(24), "copia.xlsx")));
    EXPECT_EQ(count("docTransport"), 24);
    QStringList listed;
    for (int i = 1; i <= 20; ++i) listed << QString("Documento ID%1: %2").arg(i).arg(made("Embarque " + QString::number(i)));
    const QList<corvane::ShownBox> shown = corvane::Boxes::Shown();
    ASSERT_EQ(shown.size(), 2) << boxesText().toStdString();
    EXPECT_TRUE(shown.first().text.contains("con los documentos:\n" + listed.join('\n') + "\n… y 3 más.\n\n"))
        << shown.first().text.toStdString();
    EXPECT_EQ(shown.last().text, "1 documentos creados\n\nYa generados, no se crearon de nuevo:\n" + listed.join('\n') +
                                     "\n… y 3 más.");
}

// The same workbook imported again, here as a copy under another name with record 2's
// title corrected and a record 3 added: record 1 is known, records 2 and 3 are new. The
// clerk is asked first, naming record 1's document; what each answer makes.
struct AgainCase {
    const char* name;
    int answer;           // button of the question; 0: the first document was deleted, no question
    int documents;        // in all afterwards
    bool windowStays;     // the clerk cancelled: nothing done, the list still open
    const char* summary;  // the closing box's start; empty: none
};

class GenerateAgainTest : public GenerateTest, public ::testing::WithParamInterface<AgainCase> {};

TEST_P(GenerateAgainTest, AskingBeforeGeneratingAgain) {
    const AgainCase& c = GetParam();
    ASSERT_TRUE(importAndGenerate(workbook(waybills(2))));
    ASSERT_EQ(count("docTransport"), 2);
    const QString first = made("Embarque 1");
    if (c.answer == 0) exec("UPDATE docDocument SET DeletedOn = GetDate() WHERE Title = 'Embarque 1'");
    QList<Row> again = waybills(3);
    again[1]["Documento|General|Titulo"] = "Embarque 2 corregido";
    corvane::Boxes::Reset();
    if (c.answer) corvane::Boxes::ScriptAnswer(c.answer);
    const bool gone = importAndGenerate(workbook(again, "copia.xlsx"));

    const QList<corvane::ShownBox> shown = corvane::Boxes::Shown();
    if (c.answer) {
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first().title, "Generar documentos");
        EXPECT_EQ(shown.first().text, QString("Del libro 'copia.xlsx' ya se generaron 1 de estos registros, con los "
                                              "documentos:\nDocumento ID1: %1\n\nGenerarlos de nuevo crea "
                                              "otro documento y otra carta porte por cada uno.")
                                          .arg(first));
        EXPECT_EQ(shown.first().buttons,
                  QStringList({"Generarlos de nuevo", "Generar sólo los demás (2)", "Cancelar"}));
    }
    EXPECT_EQ(count("docTransport"), c.documents) << boxesText().toStdString();
    EXPECT_EQ(count("docDocument"), c.documents);
    EXPECT_EQ(gone, !c.windowStays);
    if (c.windowStays) { EXPECT_TRUE(frmImportExcelStatus::Instance()->isVisible()); }
    if (*c.summary) {
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.last().text.startsWith(QString(c.summary).arg(first))) << shown.last().text.toStdString();
    } else {
        EXPECT_EQ(shown.size(), 1) << boxesText().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GenerateAgainTest,
    ::testing::Values(AgainCase{"Cancelled", 3, 2, true, ""},
                      AgainCase{"AllAgain", 1, 5, false, "3 documentos creados"},
                      AgainCase{"OnlyTheOthers", 2, 4, false,
                                "2 documentos creados\n\nYa generados, no se crearon de nuevo:\n"
                                "Documento ID1: %1"},
                      AgainCase{"EarlierDocumentDeleted", 0, 5, false, "3 documentos creados"}),
    [](const ::testing::TestParamInfo<AgainCase>& i) { return std::string(i.param.name); });

// The complement a generated waybill stores is the one its state says when it is saved:
// the import's check wrote it already, and it is stored as written only while nothing it
// read changed since. A setting of the company's or an address another window changes
// between the import and "Generar Documentos" reaches the stored text.
struct StoredComplementCase {
    const char* name;
    std::function<void(corvane::DataLayer&, transport::clsCartaPorte&)> meanwhile;
    const char* stored;  // a piece the stored complement holds
};

class StoredComplementTest : public GenerateTest, public ::testing::WithParamInterface<StoredComplementCase> {};

int32_t destinationAddress(transport::clsCartaPorte& doc) {
    for (const auto& u : *doc.Ubicaciones())
        if (u->TipoUbicacion == "Destino") return u->AddressDetailID;
    return 0;
}

TEST_P(StoredComplementTest, TheStoredComplementIsWhatTheSavedWaybillWrites) {
    const StoredComplementCase& c = GetParam();
    choose(workbook(waybills(2)));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    const auto docs = s->CartaPortes();
    ASSERT_EQ(docs->Count(), 2);
    QList<int> checked;
    for (const auto& doc : *docs) {
        EXPECT_TRUE(doc->HoldsKeptComplement());  // the check's, for the save
        checked << doc->Errores()->Count();
    }
    if (c.meanwhile) c.meanwhile(dl(), *docs->Item(1));
    s->GenerarDocumentos(false);
    ASSERT_EQ(count("docTransport"), 2) << boxesText().toStdString();
    for (int i = 1; i <= 2; ++i) {
        auto doc = docs->Item(i);
        EXPECT_FALSE(doc->HoldsKeptComplement());
        const QByteArray stored =
            dl().ExecuteScalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {corvane::Variant(doc->TransportID)})
                .text()
                .toUtf8();
        if (i == 1) EXPECT_TRUE(stored.contains(c.stored)) << stored.toStdString();
        // Byte for byte what the waybill writes now, with the same diagnostics as its check.
        const int kept = doc->Errores()->Count();
        EXPECT_EQ(stored, doc->GetXMLUtf8(false)) << c.name << " " << i;
        EXPECT_EQ(doc->Errores()->Count(), kept);
        if (!c.meanwhile) EXPECT_EQ(kept, checked[i - 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, StoredComplementTest,
    ::testing::Values(
        StoredComplementCase{"Nothing", nullptr, "Calle=\"Reforma\""},
        // Annex 20 version 3.3 names Mexico City "DIF": a setting no waybill holds.
        StoredComplementCase{"Setting",
                             [](corvane::DataLayer&, transport::clsCartaPorte&) {
                                 transport::Engine()->saveDefaultvalue("CFDIAnexo20", corvane::Variant("3.3"));
                             },
                             "Estado=\"DIF\""},
        StoredComplementCase{"AddressOfAnotherWindow",
                             [](corvane::DataLayer& dl, transport::clsCartaPorte& doc) {
                                 dl.ExecuteNonQuery("UPDATE orgAddressDetail SET Street='Insurgentes', RowVersion=RowVersion+1 WHERE AddressDetailID=?",
                                                    {corvane::Variant(destinationAddress(doc))});
                             },
                             "Calle=\"Insurgentes\""}),
    [](const ::testing::TestParamInfo<StoredComplementCase>& i) { return std::string(i.param.name); });

// The waybill's own save lets the kept complement go when it reads a stored address again:
// the address another save of the run changed reaches the text it stores.
TEST_F(GenerateTest, ASaveThatReadsAnAddressAgainWritesTheComplementAfresh) {
    choose(workbook(waybills(1)));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    auto doc = frmImportExcelStatus::Instance()->CartaPortes()->Item(1);
    ASSERT_TRUE(doc->HoldsKeptComplement());
    dl().ExecuteNonQuery("UPDATE orgAddressDetail SET Street='Insurgentes', RowVersion=RowVersion+1 WHERE AddressDetailID=?",
                         {corvane::Variant(destinationAddress(*doc))});
    ASSERT_TRUE(doc->Save()) << boxesText().toStdString();
    const QByteArray stored =
        dl().ExecuteScalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {corvane::Variant(doc->TransportID)})
            .text()
            .toUtf8();
    EXPECT_TRUE(stored.contains("Calle=\"Insurgentes\"")) << stored.toStdString();
    EXPECT_EQ(stored, doc->GetXMLUtf8(false));
}

}  // namespace
}  // namespace exceltest
