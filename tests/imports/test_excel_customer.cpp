// The customer of a workbook's document: found as every party a file names is (never a
// deleted one, a generic RFC only with its name, a name never for a record of another
// RFC), and never written into a document once deleted.
#include "ExcelRunFixture.h"
#include "ForeignWriter.h"
#include "HostDatabase.h"
#include "PartyNames.h"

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

// A record that names its customer gets that customer, or is refused naming the cell that
// names it and its text: the document is never made to another company in silence. Only a
// record that names none is left to the destination's company.
TEST_F(RunTest, TheDocumentsCustomerIsTheOneTheRecordNamesOrTheRecordIsRefused) {
    QMap<QString, int32_t> host;
    host["Cliente Borrado"] = hostEntity(dl(), "Cliente Borrado", "CBO010101AA1");
    exec("UPDATE orgBusinessEntity SET DeletedOn='2024-01-01' WHERE BusinessEntityID=?",
         {corvane::Variant(host["Cliente Borrado"])});
    host["Buyer USA"] = hostEntity(dl(), "Buyer USA", "XEXX010101000", "USA");
    host["Comprador GT"] = hostEntity(dl(), "Comprador GT", "XEXX010101000", "GTM");
    host["Fletes Norte"] = hostEntity(dl(), "Fletes Norte", "FNO010101AA1");
    host["Sin RFC"] = hostEntity(dl(), "Sin RFC SA", "");
    host["Mostrador"] = hostEntity(dl(), "Público en General", "XAXX010101000");
    host["Bodega Guadalajara"] = hostEntity(dl(), "Bodega Guadalajara", "BBB010101BB1");
    struct Case {
        const char* what;
        const char* rfc;
        const char* name;
        const char* customer;  // empty: none
        const char* refused;   // the cell named when the record is refused ("D" RFCReceptor, "E" RazonSocial)
        const char* text;      // the text the refusal quotes
        const char* destino = "";  // the destination's RFC and name ("RFC|Nombre"), when it has one
    };
    const Case cases[] = {
        {"a customer's own RFC", "FNO010101AA1", "", "Fletes Norte", "", ""},
        {"a customer's own RFC in lower case", "fno010101aa1", "FLETES  NORTE", "Fletes Norte", "", ""},
        {"a customer's own RFC with another name", "FNO010101AA1", "Otro nombre", "", "E", "Otro nombre"},
        {"a customer's name and no RFC", "", "Fletes Norte", "Fletes Norte", "", ""},
        {"an RFC in no record, named as a customer without RFC", "ZZZ010101ZZZ", "Sin RFC SA", "", "D", "ZZZ010101ZZZ"},
        {"an RFC in no record, without a name", "ZZZ010101ZZZ", "", "", "D", "ZZZ010101ZZZ"},
        {"an RFC in no record, named as a customer of another RFC", "ZZZ010101ZZZ", "Fletes Norte", "", "D",
         "ZZZ010101ZZZ"},
        {"an RFC in no record and a name in none", "ZZZ010101ZZZ", "Nadie SA", "", "D", "ZZZ010101ZZZ"},
        {"the RFC of a deleted customer", "CBO010101AA1", "Cliente Borrado", "", "D", "CBO010101AA1"},
        {"the name of a deleted customer", "", "Cliente Borrado", "", "E", "Cliente Borrado"},
        {"a name in no record", "", "Nadie SA", "", "E", "Nadie SA"},
        {"no customer at all", "", "", "", "", ""},
        {"sales to the public, by the name on file", "XAXX010101000", "PÚBLICO EN GENERAL", "Mostrador", "", ""},
        {"sales to the public, a name not on file", "XAXX010101000", "Mostrador Centro", "", "E", "Mostrador Centro"},
        {"sales to the public, named as a company of its own RFC", "XAXX010101000", "Bodega Guadalajara", "", "E",
         "Bodega Guadalajara"},
        {"sales to the public without a name", "XAXX010101000", "", "", "D", "XAXX010101000"},
        {"a foreign customer by its name", "XEXX010101000", "Comprador GT", "Comprador GT", "", ""},
        {"a foreign customer the host does not know", "XEXX010101000", "Extranjero Nuevo", "", "E", "Extranjero Nuevo"},
        // A customer not on file that is the record's destination: the binding makes it, and the document is its.
        {"a new customer that is its destination, by RFC", "NUE010101AA1", "Nuevo SA", "", "", "", "NUE010101AA1|Nuevo SA"},
        {"a new foreign customer that is its destination, by name", "XEXX010101000", "Otro Extranjero", "", "", "",
         "XEXX010101000|OTRO  EXTRANJERO"},
        {"a new customer whose destination is another", "NUF010101AA1", "Nuevo Dos SA", "", "D", "NUF010101AA1",
         "BBB010101BB1|Bodega Guadalajara"},
        {"the public, sent to a company on file", "XAXX010101000", "Mostrador Centro", "", "E", "Mostrador Centro",
         "BBB010101BB1|Bodega Guadalajara"},
    };
    const QString llegada = "Ubicaciones|Ubicacion Destino|Fecha Llegada", rfcDestino = "Ubicaciones|Ubicacion Destino|RFC Destinatario",
                  nombreDestino = "Ubicaciones|Ubicacion Destino|Nombre Destinatario";
    const QStringList header = {"Documento|General|ID", "Documento|General|Modulo", "Documento|General|Serie", kRfc, kName,
                                llegada, rfcDestino, nombreDestino};
    QList<Row> rows;
    int id = 0;
    for (const Case& c : cases) {
        Row row{{"ID", QString::number(++id)}, {header[1], "Documentos"}, {header[2], "A"}, {kRfc, c.rfc},
                {kName, QString::fromUtf8(c.name)}};
        if (const QString destino = QString::fromUtf8(c.destino); !destino.isEmpty())
            row.insert({{llegada, "06/03/2024"}, {rfcDestino, destino.section('|', 0, 0)}, {nombreDestino, destino.section('|', 1)}});
        rows << row;
    }
    QMap<QString, QString> fallidos;
    auto docs = read(header, rows, &fallidos);
    ASSERT_TRUE(docs);
    ASSERT_EQ(docs->Count(), int(std::size(cases)));
    for (int i = 0; i < docs->Count(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const auto doc = docs->Item(i + 1);
        const QString why = fallidos.value(doc->Key);
        if (QString(c.refused).isEmpty()) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            EXPECT_EQ(doc->Document()->BusinessEntityID, host.value(QString::fromUtf8(c.customer)));
            continue;
        }
        const QString cell = QString("Hoja 'Plantilla', fila %1, columna %2 '%3' (Documento / General): el texto '%4' ")
                                 .arg(i + 4)
                                 .arg(c.refused, QString(c.refused) == "D" ? "RFCReceptor" : "RazonSocial",
                                      QString::fromUtf8(c.text));
        EXPECT_TRUE(why.startsWith(cell)) << why.toStdString();
        EXPECT_EQ(doc->Document()->BusinessEntityID, 0);
    }
}

// The key by which a company or a contact is looked up by RFC is its RFC's, whoever writes the
// row: another program that gives it another RFC's key, none, or its RFC's in lower case leaves
// it found by its own RFC, as a workbook's record names it, and by no other; a file whose rows a
// writer gave another key before is mended at its upgrade.
TEST_F(RunTest, TheKeyOfAnRfcIsTheRfcsWhoeverWritesTheRow) {
    struct Case {
        const char* what;
        const char* write;  // another program's statement on the RFC row (%1: its table, %2: the owner's column, %3: its id)
    };
    const Case cases[] = {
        {"another RFC's key", "UPDATE %1 SET OfficialNumberKey='ZZZ010101ZZZ' WHERE %2=%3"},
        {"no key", "UPDATE %1 SET OfficialNumberKey=NULL WHERE %2=%3"},
        {"its RFC in lower case", "UPDATE %1 SET OfficialNumberKey=' ' || lower(OfficialNumber) WHERE %2=%3"},
    };
    corvane::test::ForeignWriter writer(file("excel.sqlite"));
    QList<int32_t> companies, contacts;
    QStringList rfcs;
    const auto write = [&](const char* statement, int n) {
        for (const auto& [table, owner, id] : {std::tuple{"orgBusinessEntityMainInfo", "BusinessEntityID", companies[n]},
                                               std::tuple{"orgContactMainInfo", "ContactID", contacts[n]}}) {
            ASSERT_EQ(writer.run(QString(statement).arg(table, owner).arg(id)), "");
            EXPECT_EQ(writer.value(QString("SELECT OfficialNumberKey FROM %1 WHERE %2=%3").arg(table, owner).arg(id)),
                      rfcs[n].toStdString());
        }
    };
    for (int n = 0; n <= int(std::size(cases)); ++n) {
        rfcs << QString("KEY0101%1AA1").arg(n, 2, 10, QChar('0'));
        companies << hostEntity(dl(), QString("Empresa %1").arg(n), rfcs[n]);
        dl().ExecuteNonQuery("INSERT INTO orgContact (FirstName) VALUES (?)", {corvane::Variant(QString("Persona %1").arg(n))});
        contacts << dl().LastInsertID();
        exec("INSERT INTO orgContactMainInfo (ContactID, OfficialNumber) VALUES (?, ?)",
             {corvane::Variant(contacts[n]), corvane::Variant(rfcs[n])});
    }
    for (int n = 0; n < int(std::size(cases)); ++n) {
        SCOPED_TRACE(cases[n].what);
        write(cases[n].write, n);
    }
    const auto contactOf = [&](const QString& rfc) {
        return corvane::Parties::FindContact(dl(), {rfc, QString(), 0, QString()}, corvane::Parties::ByName::No);
    };
    const auto records = [&](int upTo) {
        const QStringList header = {"Documento|General|ID", "Documento|General|Modulo", "Documento|General|Serie", kRfc, kName};
        QList<Row> rows;
        for (int n = 0; n <= upTo; ++n)
            rows << Row{
                {"ID", QString::number(n + 1)}, {header[1], "Documentos"}, {header[2], "A"}, {kRfc, rfcs[n]}, {kName, ""}};
        rows << Row{
            {"ID", QString::number(upTo + 2)}, {header[1], "Documentos"}, {header[2], "A"}, {kRfc, "ZZZ010101ZZZ"}, {kName, ""}};
        QMap<QString, QString> fallidos;
        auto docs = read(header, rows, &fallidos);
        EXPECT_TRUE(docs);
        if (!docs) return;
        ASSERT_EQ(docs->Count(), upTo + 2);
        for (int n = 0; n <= upTo; ++n) {
            SCOPED_TRACE(rfcs[n].toStdString());
            EXPECT_EQ(fallidos.value(docs->Item(n + 1)->Key), "");
            EXPECT_EQ(docs->Item(n + 1)->Document()->BusinessEntityID, companies[n]);
            EXPECT_EQ(contactOf(rfcs[n]), contacts[n]);
        }
        // The RFC another program keyed them by names no one.
        EXPECT_EQ(docs->Item(upTo + 2)->Document()->BusinessEntityID, 0);
        EXPECT_TRUE(fallidos.value(docs->Item(upTo + 2)->Key).contains("'ZZZ010101ZZZ'"))
            << fallidos.value(docs->Item(upTo + 2)->Key).toStdString();
        EXPECT_EQ(contactOf("ZZZ010101ZZZ"), 0);
    };
    records(int(std::size(cases)) - 1);

    // A file of the previous version, whose rows another program keyed by another RFC.
    const int last = int(std::size(cases));
    for (const char* t : {"orgBusinessEntityMainInfo", "orgContactMainInfo"})
        for (const QString& trigger : {QString("clave_rfc_%1").arg(t), QString("clave_rfc_%1_alta").arg(t)})
            ASSERT_EQ(writer.run("DROP TRIGGER " + trigger), "");
    ASSERT_EQ(
        writer.run(QString("UPDATE orgBusinessEntityMainInfo SET OfficialNumberKey='ZZZ010101ZZZ' WHERE BusinessEntityID=%1")
                       .arg(companies[last])),
        "");
    ASSERT_EQ(
        writer.run(
            QString("UPDATE orgContactMainInfo SET OfficialNumberKey='ZZZ010101ZZZ' WHERE ContactID=%1").arg(contacts[last])),
        "");
    ASSERT_EQ(writer.run("DELETE FROM engSchemaVersion WHERE Version >= 331"), "");
    const QStringList applied = corvane::HostDatabase::ApplySchema(dl(), corvane::HostDatabase::LargeCatalogues::LeaveOut);
    ASSERT_FALSE(applied.isEmpty());
    EXPECT_EQ(applied.first(), "331_rfc_keys_of_their_rfc.sql");
    records(last);
    // And the triggers are back.
    write(cases[0].write, last);
}

// The company a generated document bills has the RFC and the name its record gives: the
// name chooses among the companies of one RFC, and a record that names a company otherwise
// than "Empresas" has it is refused naming its cells. A customer the workbook makes as a
// destination is billed by every record that names it, whichever of the two comes first;
// the workbook makes it once.
TEST_F(RunTest, TheCompanyBilledHasTheRfcAndTheNameTheRecordGives) {
    hostEntity(dl(), "Cliente del Norte SA de CV", "CNO010101AA1");
    hostEntity(dl(), "Cliente del Norte Sucursal Sur", "CNO010101AA1");
    hostEntity(dl(), "Sin RFC SA", "");
    struct Case {
        const char* what;
        const char* rfc;
        const char* name;
        const char* destino;  // "RFC|Nombre"; empty: the workbook's usual one (BBB010101BB1, "Cliente <ID>")
        QString billed;       // "Name|RFC" of the document's company; or, after "!", the refusal's cell and text
    };
    const Case cases[] = {
        {"the name chooses among the companies of one RFC", "CNO010101AA1", "Cliente del Norte Sucursal Sur", "",
         "Cliente del Norte Sucursal Sur|CNO010101AA1"},
        {"the other one, named in another case", "cno010101aa1", "cliente del norte sa de cv", "",
         "Cliente del Norte SA de CV|CNO010101AA1"},
        {"an RFC on file with another name", "CNO010101AA1", "Otro Nombre SA", "",
         "!columna AL 'RazonSocial' (Documento / General): el texto 'Otro Nombre SA' no es la razón social de la "
         "empresa del RFC CNO010101AA1 (columna AK 'RFCReceptor')"},
        {"an RFC of two companies without a name", "CNO010101AA1", "", "",
         "!columna AK 'RFCReceptor' (Documento / General): el texto 'CNO010101AA1' es el RFC de 2 empresas"},
        {"a name not on file delivered to a company on file", "", "Solo Nombre SA", "CNO010101AA1|Solo Nombre SA",
         "!columna AL 'RazonSocial' (Documento / General): el texto 'Solo Nombre SA' no es la razón social de ninguna"},
        {"a new RFC whose destination bears another name", "DNB010101AA1", "Nombre A SA", "DNB010101AA1|Nombre B SA",
         "!columna AK 'RFCReceptor' (Documento / General): el texto 'DNB010101AA1' no es el RFC de ninguna"},
        {"a new customer that is its own destination", "DNC010101AA1", "Nombre C SA", "DNC010101AA1|Nombre C SA",
         "Nombre C SA|DNC010101AA1"},
        {"a new RFC with the name of a company without RFC", "NOF030303CC3", "Sin RFC SA", "",
         "!columna AK 'RFCReceptor' (Documento / General): el texto 'NOF030303CC3' no es el RFC de ninguna empresa de "
         "«Empresas», y 'Sin RFC SA' (columna AL 'RazonSocial') es una empresa que «Empresas» tiene sin RFC"},
        // The first record makes the customer as its destination, the next bills it and delivers elsewhere.
        {"a destination made by a record", "", "", "URE180429TM6|Distribuidora Regional SA de CV", "NONE"},
        {"billed by the next record", "URE180429TM6", "Distribuidora Regional SA de CV", "",
         "Distribuidora Regional SA de CV|URE180429TM6"},
        // The other way round.
        {"billed before the record that makes it", "URF180429TM7", "Distribuidora Oriente SA", "",
         "Distribuidora Oriente SA|URF180429TM7"},
        {"made by the record after", "URF180429TM7", "Distribuidora Oriente SA", "URF180429TM7|Distribuidora Oriente SA",
         "Distribuidora Oriente SA|URF180429TM7"},
        {"a new customer no destination makes", "NUE010101AA1", "Nadie SA", "",
         "!columna AK 'RFCReceptor' (Documento / General): el texto 'NUE010101AA1' no es el RFC de ninguna"},
    };
    QStringList header = FullHeader();
    header << kRfc << kName;
    QList<Row> rows;
    for (const Case& c : cases) {
        const QString id = QString::number(&c - cases + 1);
        Row r = Waybill(id, "Caso " + id);
        if (*c.rfc) r[kRfc] = c.rfc;
        if (*c.name) r[kName] = QString::fromUtf8(c.name);
        if (const QString destino = QString::fromUtf8(c.destino); !destino.isEmpty()) {
            r["Ubicaciones|Ubicacion Destino|RFC Destinatario"] = destino.section('|', 0, 0);
            r["Ubicaciones|Ubicacion Destino|Nombre Ubicacion"] = destino.section('|', 1);
        }
        rows << r;
    }
    choose(WriteTemplate(file("clientes.xlsx"), header, rows));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* status = frmImportExcelStatus::Instance();
    const QStringList reasons = rowTexts(status->List(), 4);
    status->cmdGenerarDocumentos->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = int(&c - cases);
        const QString billed =
            dl().ExecuteScalar("SELECT e.OfficialName || '|' || IFNULL(m.OfficialNumber, '') FROM docDocument d JOIN "
                               "orgBusinessEntity e ON e.BusinessEntityID = d.BusinessEntityID LEFT JOIN "
                               "orgBusinessEntityMainInfo m ON m.BusinessEntityID = e.BusinessEntityID WHERE d.Title=?",
                               {corvane::Variant("Caso " + QString::number(n + 1))})
                .text();
        if (c.billed == "NONE") continue;  // a record that names no customer
        if (!c.billed.startsWith('!')) {
            EXPECT_EQ(billed, c.billed) << reasons.value(n).toStdString();
            continue;
        }
        EXPECT_TRUE(reasons.value(n).startsWith(QString("Hoja 'Plantilla', fila %1, ").arg(n + 4) + c.billed.mid(1)))
            << reasons.value(n).toStdString();
        EXPECT_EQ(billed, QString());
    }
    // The workbook made each of its customers once.
    for (const char* rfc : {"URE180429TM6", "URF180429TM7"})
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgBusinessEntityMainInfo WHERE OfficialNumber=?",
                                     {corvane::Variant(rfc)})
                      .toLong(),
                  1)
            << rfc;
}

// The workbook's invoice to a customer "Empresas" does not hold, sent to a company on file:
// the run's list says it was not imported and why; nothing is generated for it. A record
// that names no customer still goes to its destination's company.
TEST_F(RunTest, AnInvoiceToACustomerNotOnFileIsListedAsNotImported) {
    const int32_t bodega = hostEntity(dl(), "Bodega Guadalajara", "BBB010101BB1");
    QStringList header = FullHeader();
    header << kRfc << kName;
    Row nuevo = Waybill("7", "Venta mostrador");
    nuevo[kRfc] = "XAXX010101000";
    nuevo[kName] = "Mostrador Centro";
    Row sinCliente = Waybill("8", "Sin cliente");
    choose(WriteTemplate(file("clientes.xlsx"), header, {nuevo, sinCliente}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    QTreeWidget* lv = frmImportExcelStatus::Instance()->List();
    ASSERT_EQ(lv->topLevelItemCount(), 2);
    EXPECT_EQ(rowTexts(lv, 2), QStringList({"No importado", "0 Errores"}));
    EXPECT_TRUE(lv->topLevelItem(0)->text(4).contains(
        "columna AL 'RazonSocial' (Documento / General): el texto 'Mostrador Centro' no es la razón social de ninguna "
        "empresa de «Empresas» con el RFC genérico XAXX010101000"))
        << lv->topLevelItem(0)->text(4).toStdString();
    frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("1 documentos creados")) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(dl().ExecuteScalar("SELECT BusinessEntityID FROM docDocument WHERE Title='Sin cliente'").toLong(), bodega);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docDocument WHERE Title='Venta mostrador'").toLong(), 0);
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

// A customer not on file stands while another waybill the read keeps has the destination
// that makes it. A waybill refused makes no destination: a customer only it made is refused
// in turn, and so on down the chain; a waybill's own destination never counts for it.
TEST_F(RunTest, ACustomerMadeOnlyByARefusedWaybillsDestinationIsRefusedInTurn) {
    QStringList header = FullHeader();
    header << kRfc << kName;
    const QString destRfc = "Ubicaciones|Ubicacion Destino|RFC Destinatario",
                  destName = "Ubicaciones|Ubicacion Destino|Nombre Ubicacion";
    struct Case {
        const char* id;
        const char* customer;  // "RFC|Name" the record bills, not on file; empty: none
        const char* destino;   // "RFC|Name" of its destination; empty: the usual one
        bool refused;
        const char* why;  // what the refusal says
    };
    const Case cases[] = {
        // 2 makes 1's customer, but 2's goods line fails after its destination was read.
        {"1", "NCA010101AA1|Nuevo A SA", "NCD010101AA1|Nuevo D SA", true, "el texto 'NCA010101AA1' no es el RFC de ninguna"},
        {"2", "", "NCA010101AA1|Nuevo A SA", true, "Cantidad"},
        // 4 stands, and so does the customer it makes.
        {"3", "NCB010101AA1|Nuevo B SA", "", false, ""},
        {"4", "", "NCB010101AA1|Nuevo B SA", false, ""},
        // 5's customer is made by 6, whose customer only 1 made: both fall with 1.
        {"5", "NCC010101AA1|Nuevo C SA", "", true, "el texto 'NCC010101AA1' no es el RFC de ninguna"},
        {"6", "NCD010101AA1|Nuevo D SA", "NCC010101AA1|Nuevo C SA", true, "el texto 'NCD010101AA1' no es el RFC de ninguna"},
        // 7 makes its own customer on its second row only, which does not count; 8 billed it.
        {"7", "NCE010101AA1|Nuevo E SA", "NCE010101AA1|Nuevo E SA", true, "el texto 'NCE010101AA1' no es el RFC de ninguna"},
        {"8", "NCE010101AA1|Nuevo E SA", "", true, "el texto 'NCE010101AA1' no es el RFC de ninguna"},
    };
    QList<Row> rows;
    for (const Case& c : cases) {
        Row r = Waybill(c.id, QString("Caso ") + c.id);
        if (*c.customer) {
            r[kRfc] = QString(c.customer).section('|', 0, 0);
            r[kName] = QString(c.customer).section('|', 1);
        }
        if (QString(c.id) == "2") r["Mercancias|Mercancia|Cantidad"] = "dos";
        if (QString(c.id) == "7") {
            // The destination comes on the waybill's second row.
            Row second = Waybill(c.id, QString(), 2);
            for (auto it = r.begin(); it != r.end();)
                if (it.key().startsWith("Ubicaciones|Ubicacion Destino|") || it.key().startsWith("Ubicaciones|Domicilio Destino|")) {
                    second.insert(it.key(), it.value());
                    it = r.erase(it);
                } else {
                    ++it;
                }
            second[destRfc] = QString(c.destino).section('|', 0, 0);
            second[destName] = QString(c.destino).section('|', 1);
            rows << r << second;
            continue;
        }
        if (*c.destino) {
            r[destRfc] = QString(c.destino).section('|', 0, 0);
            r[destName] = QString(c.destino).section('|', 1);
        }
        rows << r;
    }
    auto book = excel::OpenWorkbook(WriteTemplate(file("cadena.xlsx"), header, rows));
    QMap<QString, QString> fallidos;
    QHash<QString, excel::ClienteDelLibro> clientes;
    ASSERT_TRUE(excel::LeerCartaPortes(*book, &fallidos, nullptr, {}, nullptr, &clientes));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString key = QString("ID") + c.id;
        EXPECT_EQ(fallidos.contains(key), c.refused) << fallidos.value(key).toStdString();
        EXPECT_TRUE(fallidos.value(key).contains(QString::fromUtf8(c.why))) << fallidos.value(key).toStdString();
    }
    ASSERT_EQ(clientes.keys(), QStringList{"ID3"});
    EXPECT_EQ(clientes["ID3"].rfc, "NCB010101AA1");
    EXPECT_EQ(clientes["ID3"].razon, "Nuevo B SA");
}

// A customer deleted in "Empresas" is never written into a generated document: deleted
// before the import, it is not found (the record is refused, as for any customer the host
// does not know); deleted between the import and the generation,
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
            // Not on file when the import read it: the record is refused, never made to another company.
            EXPECT_EQ(count("docDocument"), documents);
            EXPECT_TRUE(corvane::Boxes::Last().text.startsWith(
                "Ningún documento creado\n\nNo se crearon:\nDocumento único: Hoja 'Plantilla', fila 4, columna AK "
                "'RFCReceptor' (Documento / General): el texto 'CUN010101AA1' no es el RFC de ninguna empresa"))
                << corvane::Boxes::Last().text.toStdString();
        }
    }
}

}  // namespace
}  // namespace exceltest
