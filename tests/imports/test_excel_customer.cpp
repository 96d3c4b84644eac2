// The customer of a workbook's document: found as every party a file names is (never a
// deleted one, a generic RFC only with its name, a name never for a record of another
// RFC), and never written into a document once deleted.
#include "ExcelRunFixture.h"

namespace exceltest {
namespace {

int32_t hostEntity(corvane::DataLayer& dl, const QString& name, const QString& rfc, const char* iso3 = "MEX") {
    dl.ExecuteNonQuery("INSERT INTO orgBusinessEntity (OfficialName, CountryID) SELECT ?, CountryID FROM engRefCountry "
                       "WHERE ISO3=?",
                       {corvane::Variant(name), corvane::Variant(iso3)});
    const int32_t id = dl.LastInsertID();
    if (!rfc.isEmpty())
        corvane::test::FixtureSql(dl, "INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, ?)",
                                  {corvane::Variant(id), corvane::Variant(rfc)});
    return id;
}

const QString kRfc = "Documento|General|RFCReceptor";
const QString kName = "Documento|General|RazonSocial";

TEST_F(RunTest, TheDocumentsCustomerIsFoundOnlyByWhatNamesIt) {
    QMap<QString, int32_t> host;
    host["Cliente Borrado"] = hostEntity(dl(), "Cliente Borrado", "CBO010101AA1");
    exec("UPDATE orgBusinessEntity SET DeletedOn='2024-01-01' WHERE BusinessEntityID=?",
         {corvane::Variant(host["Cliente Borrado"])});
    host["Buyer USA"] = hostEntity(dl(), "Buyer USA", "XEXX010101000", "USA");
    host["Comprador GT"] = hostEntity(dl(), "Comprador GT", "XEXX010101000", "GTM");
    host["Fletes Norte"] = hostEntity(dl(), "Fletes Norte", "FNO010101AA1");
    host["Sin RFC"] = hostEntity(dl(), "Sin RFC SA", "");
    struct Case {
        const char* what;
        const char* rfc;
        const char* name;
        const char* customer;  // empty: none found (the destination's is taken later)
    };
    const Case cases[] = {
        {"the RFC of a deleted customer", "CBO010101AA1", "Cliente Borrado", ""},
        {"the name of a deleted customer", "", "Cliente Borrado", ""},
        {"a foreign customer by its name", "XEXX010101000", "Comprador GT", "Comprador GT"},
        {"a foreign customer the host does not know", "XEXX010101000", "Otro Extranjero", ""},
        {"a foreign customer without name", "XEXX010101000", "", ""},
        {"an RFC in no record, named as a customer of another RFC", "ZZZ010101ZZZ", "Fletes Norte", ""},
        {"an RFC in no record, named as a customer without RFC", "ZZZ010101ZZZ", "Sin RFC SA", "Sin RFC"},
        {"a customer's own RFC", "FNO010101AA1", "", "Fletes Norte"},
        {"a customer's name and no RFC", "", "Fletes Norte", "Fletes Norte"},
    };
    const QStringList header = {"Documento|General|ID", "Documento|General|Modulo", kRfc, kName};
    QList<Row> rows;
    int id = 0;
    for (const Case& c : cases)
        rows << Row{{"ID", QString::number(++id)}, {header[1], "Documentos"}, {kRfc, c.rfc},
                    {kName, QString::fromUtf8(c.name)}};
    auto docs = read(header, rows);
    ASSERT_TRUE(docs);
    ASSERT_EQ(docs->Count(), int(std::size(cases)));
    for (int i = 0; i < docs->Count(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(docs->Item(i + 1)->Document()->BusinessEntityID, host.value(QString::fromUtf8(cases[i].customer)));
    }
}

// Two foreign customers share the SAT's generic RFC: each shipment's document is filed
// under its own, and neither gets the other's address.
TEST_F(RunTest, TwoForeignCustomersOfTheGenericRfcStayApart) {
    QStringList header = FullHeader();
    header << kRfc << kName << "Ubicaciones|Ubicacion Destino|Nombre Destinatario"
           << "Ubicaciones|Domicilio Destino|Pais";
    auto foreign = [](const QString& id, const char* name, const char* country, const char* state, const char* zip) {
        Row r = Waybill(id, name);
        r[kRfc] = r["Ubicaciones|Ubicacion Destino|RFC Destinatario"] = "XEXX010101000";
        r[kName] = r["Ubicaciones|Ubicacion Destino|Nombre Destinatario"] = name;
        r["Ubicaciones|Domicilio Destino|Pais"] = country;
        r["Ubicaciones|Domicilio Destino|Estado"] = state;
        r["Ubicaciones|Domicilio Destino|CP"] = zip;
        return r;
    };
    choose(WriteTemplate(file("extranjeros.xlsx"), header,
                         {foreign("7", "Buyer USA", "USA", "TX", "75001"),
                          foreign("8", "Comprador GT", "GTM", "GU", "01001")}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
    ASSERT_TRUE(corvane::Boxes::Last().text.startsWith("2 documentos creados")) << corvane::Boxes::Last().text.toStdString();
    auto customerOf = [this](const char* folio) {
        return dl()
            .ExecuteScalar("SELECT e.OfficialName FROM docDocument d INNER JOIN orgBusinessEntity e ON e.BusinessEntityID = "
                           "d.BusinessEntityID WHERE d.Folio=?",
                           {corvane::Variant(folio)})
            .text();
    };
    EXPECT_EQ(customerOf("7"), "Buyer USA");
    EXPECT_EQ(customerOf("8"), "Comprador GT");
    // Each company's addresses are of its own country only.
    for (const char* name : {"Buyer USA", "Comprador GT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgBusinessEntity WHERE OfficialName=?", {corvane::Variant(name)})
                      .toLong(),
                  1);
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(DISTINCT d.CountryID) FROM orgAddress a INNER JOIN orgAddressDetail d ON "
                                     "d.AddressDetailID = a.AddressDetailID INNER JOIN orgBusinessEntity e ON "
                                     "e.BusinessEntityID = a.BusinessEntityID WHERE e.OfficialName=?",
                                     {corvane::Variant(name)})
                      .toLong(),
                  1);
    }
}

// A customer deleted in "Empresas" is never written into a generated document: deleted
// before the import, it is not found (the destination's company is the customer, as for
// any customer the host does not know); deleted between the import and the generation,
// the record is not generated and the clerk is told which customer.
TEST_F(RunTest, ADeletedCustomerIsNeverTheGeneratedDocumentsCustomer) {
    for (const bool afterImport : {false, true}) {
        SCOPED_TRACE(afterImport ? "deleted after the import" : "deleted before the import");
        corvane::Boxes::Reset();
        const int32_t deleted = hostEntity(dl(), "Cliente Uno", "CUN010101AA1");
        auto remove = [&] {
            exec("UPDATE orgBusinessEntity SET DeletedOn='2024-01-01' WHERE BusinessEntityID=?", {corvane::Variant(deleted)});
        };
        QStringList header = FullHeader();
        header << kRfc << kName;
        Row r = Waybill(afterImport ? "8" : "7", "Cliente borrado");
        r[kRfc] = "CUN010101AA1";
        r[kName] = "Cliente Uno";
        choose(WriteTemplate(file(afterImport ? "despues.xlsx" : "antes.xlsx"), header, {r}));
        if (!afterImport) remove();
        ImportarExcel(nullptr, 0);
        ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
        if (afterImport) remove();
        const int documents = count("docDocument");
        frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
        frmImportExcelStatus::Unload();
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docDocument WHERE BusinessEntityID=?", {corvane::Variant(deleted)})
                      .toLong(),
                  0);
        if (afterImport) {
            EXPECT_EQ(count("docDocument"), documents);
            EXPECT_EQ(corvane::Boxes::Last().text,
                      "Ningún documento creado\n\nNo se crearon:\nDocumento único: El cliente «Cliente Uno» se eliminó en "
                      "«Empresas»; el documento no se guardó.");
        } else {
            EXPECT_EQ(count("docDocument"), documents + 1);
            EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("1 documentos creados")) << corvane::Boxes::Last().text.toStdString();
        }
    }
}

}  // namespace
}  // namespace exceltest
