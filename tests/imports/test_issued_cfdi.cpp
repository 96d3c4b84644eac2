// The stand-in host's list of issued CFDIs: registering a folder's files, and running the
// import over the rows the user selects in its window.
#include <QDir>
#include <QFile>
#include <QTableWidget>

#include "CfdiFixture.h"
#include "CfdiStamping.h"
#include "IssuedCfdi.h"
#include "frmCfdiEmitidos.h"

using namespace corvane;
using cfditest::Cfdi;
using cfditest::CfdiTest;

namespace {

class IssuedList : public CfdiTest {
protected:
    void SetUp() override {
        CfdiTest::SetUp();
        exec("DELETE FROM orgBusinessEntityCFD");
    }
};

}  // namespace

TEST_F(IssuedList, RegisteringAFolderListsItsProcessedFilesOnce) {
    writeFile("B.xml", Cfdi());
    Cfdi invoice;
    invoice.complemento = false;
    QString text = invoice.text();
    text.replace(R"(TipoDeComprobante="T" Serie="T" Folio="101")", R"(TipoDeComprobante="I" Serie="F" Folio="7" Total="1160.00")");
    writeFile("A.xml", text.toUtf8());
    writeFile("roto.xml", QByteArray("<no"));
    writeFile("nota.txt", QByteArray("no es xml"));

    // The folder chosen with a separator at the end, or its "Procesado" subfolder: the same setting.
    for (const QString& chosen : {dir.filePath("emitidos") + "/", dir.filePath("emitidos/Procesado")}) {
        SCOPED_TRACE(chosen.toStdString());
        EXPECT_EQ(IssuedCfdi::IssuedFolderFor(chosen), dir.filePath("emitidos"));
    }
    const IssuedCfdi::Registration r = IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos/Procesado"));
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.known, 0);
    EXPECT_EQ(IssuedCfdi::Folder(engine), QDir::toNativeSeparators(dir.filePath("emitidos")));
    EXPECT_EQ(transport::CarpetaXMLProcesados(), QDir::toNativeSeparators(dir.filePath("emitidos/Procesado/")));

    RecordsetPtr rs = engine.dataLayer()->GetRecordset(
        "SELECT s.XMLFileName, s.Folio, s.TipoDeComprobante, s.Total, d.DocumentTypeID, d.ModuleID, d.DateDocument "
        "FROM docDocumentCFDiSAT s JOIN docDocument d ON d.DocumentID = s.DocumentID ORDER BY s.DocSATID");
    QStringList rows;
    for (; !rs->Eof(); rs->MoveNext())
        rows << QStringList{rs->Value("XMLFileName").text(), rs->Value("Folio").text(),
                            rs->Value("TipoDeComprobante").text(), rs->Value("Total").text(),
                            rs->Value("DocumentTypeID").text(), rs->Value("ModuleID").text()}
                    .join('|');
    engine.dataLayer()->Dispose(rs);
    // In name order; a transfer CFDI belongs to a transfer document (the fixture's module 30).
    EXPECT_EQ(rows, QStringList({"A.xml|7|I|1160|1|0", "B.xml|101|T||44|30", "roto.xml||||1|0"}));
    EXPECT_EQ(scalar("SELECT DateDocument FROM docDocument d JOIN docDocumentCFDiSAT s ON s.DocumentID = d.DocumentID "
                     "WHERE s.XMLFileName='B.xml'")
                  .text(),
              "2022-03-01 08:00:00");

    // A second registration adds only what is new.
    writeFile("C.xml", Cfdi());
    const IssuedCfdi::Registration again = IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos"));
    EXPECT_EQ(again.added, 1);
    EXPECT_EQ(again.known, 3);
    EXPECT_EQ(count("orgBusinessEntityCFD"), 1);
}

TEST_F(IssuedList, AFileIsListedWithItsDataWhateverPrefixItsElementsHave) {
    QString text = Cfdi().text();
    text.replace("cfdi:", "c:").replace("xmlns:cfdi=", "xmlns:c=");
    ASSERT_FALSE(text.contains("cfdi:"));
    writeFile("P.xml", text.toUtf8());
    const IssuedCfdi::Registration r = IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos"));
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(scalar("SELECT s.Folio || '|' || s.TipoDeComprobante || '|' || d.DocumentTypeID || '|' || d.DateDocument "
                     "FROM docDocumentCFDiSAT s JOIN docDocument d ON d.DocumentID = s.DocumentID "
                     "WHERE s.XMLFileName='P.xml'")
                  .text(),
              "101|T|44|2022-03-01 08:00:00");
}

// A file's values are listed as the SAT reads them: the blanks their types collapse are no
// part of them.
TEST_F(IssuedList, AFilesValuesAreListedAsTheSatReadsThem) {
    QString text = Cfdi().text();
    text.replace(R"(Rfc="EKU9003173C9" Nombre="Origen del Bajío SA")",
                 QString::fromUtf8("Rfc=\" EKU9003173C9 \" Nombre=\"  Origen   del Bajío SA \""));
    text.replace(R"(Folio="101")", R"(Folio=" 101 ")");
    ASSERT_TRUE(text.contains(" EKU9003173C9 "));
    writeFile("B.xml", text.toUtf8());
    EXPECT_EQ(IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos")).added, 1);
    EXPECT_EQ(scalar("SELECT RFCReceptor || '|' || NombreReceptor || '|' || Folio FROM docDocumentCFDiSAT").text(),
              QString::fromUtf8("EKU9003173C9|Origen del Bajío SA|101"));
}

TEST_F(IssuedList, TheWindowRunsTheImportOverTheSelectedRows) {
    test::UsePluginsFromBuild();
    writeFile("A.xml", Cfdi());
    Cfdi sin;
    sin.complemento = false;
    writeFile("B.xml", sin);
    frmCfdiEmitidos w(engine, [this](int id) { return engine.LoadModule(id); });
    w.Register(dir.filePath("emitidos"));
    EXPECT_TRUE(Boxes::Last().text.startsWith("2 archivos registrados")) << Boxes::Last().text.toStdString();
    ASSERT_EQ(w.List()->rowCount(), 2);

    Boxes::Reset();
    w.List()->selectRow(1);
    w.CrearTransportes();
    EXPECT_EQ(Boxes::Last().text, "'B.xml': XML sin complemento de carta porte");
    EXPECT_EQ(count("docTransport"), 0);

    Boxes::Reset();
    w.List()->selectAll();
    w.CrearTransportes();
    EXPECT_TRUE(Boxes::Last().text.startsWith("1 documento creado\n\nArchivos no importados (1):"))
        << Boxes::Last().text.toStdString();
    EXPECT_EQ(count("docTransport"), 1);
    // The list shows the waybill made from the first row.
    const int column = [&] {
        for (int c = 0; c < w.List()->columnCount(); ++c)
            if (w.List()->horizontalHeaderItem(c)->text() == "Transporte") return c;
        return -1;
    }();
    ASSERT_GE(column, 0);
    EXPECT_EQ(w.List()->item(0, column)->text(), scalar("SELECT MAX(TransportID) FROM docTransport").text());
}

// "Ver archivo" (or a double click on the row) shows the selected row's file, "Abrir
// carpeta" its folder; without one selected row, or with its file gone, the window says so.
TEST_F(IssuedList, TheWindowShowsTheSelectedRowsFileOrItsFolder) {
    writeFile("A.xml", Cfdi());
    writeFile("B.xml", Cfdi());
    frmCfdiEmitidos w(engine, [](int) { return nullptr; });
    w.Register(dir.filePath("emitidos"));
    ASSERT_EQ(w.List()->rowCount(), 2);
    QStringList shown;
    auto& presenter = CfdiStamping::Presenter();
    const auto real = presenter;
    presenter = [&](const QString& path, bool folder) { shown << (folder ? "carpeta " : "archivo ") + path; };
    const QString processed = dir.filePath("emitidos/Procesado");
    struct Case {
        const char* what;
        std::function<void()> act;
        QString shown;    // empty: nothing shown
        QString box;      // the box instead
    };
    const Case cases[] = {
        {"Ver archivo", [&] { w.List()->selectRow(1); w.VerArchivo(); }, "archivo " + processed + "/B.xml", ""},
        {"a double click", [&] { emit w.List()->cellDoubleClicked(0, 1); }, "archivo " + processed + "/A.xml", ""},
        {"Abrir carpeta", [&] { w.List()->selectRow(0); w.AbrirCarpeta(); }, "carpeta " + processed, ""},
        {"no row", [&] { w.List()->clearSelection(); w.VerArchivo(); }, "", "Seleccione un CFDI de la lista."},
        {"a file gone",
         [&] {
             QFile::remove(processed + "/A.xml");
             w.List()->selectRow(0);
             w.VerArchivo();
         },
         "", QString::fromUtf8("No se encontró el archivo «%1» del CFDI seleccionado.")
                 .arg(QDir::toNativeSeparators(processed + "/A.xml"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        Boxes::Reset();
        c.act();
        EXPECT_EQ(shown, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
        EXPECT_EQ(Boxes::Last().text, c.box);
    }
    // Nothing was made from a row by looking at it.
    EXPECT_EQ(count("docTransport"), 0);
    presenter = real;
}

// "Registrar carpeta..." on another folder: every file listed before is still read where
// it is, by the list's "Ver archivo" and by "Crear transporte desde XML"; a file of the
// new folder named as one of the old is another file, and is listed too.
TEST_F(IssuedList, AnotherFolderRegisteredLeavesEveryListedFileWhereItIs) {
    writeFile("A.xml", Cfdi());
    ASSERT_EQ(IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos")).added, 1);
    QDir(dir.path()).mkpath("otra/Procesado");
    QString sea = cfditest::SeaCfdi().text();
    sea.replace(R"(Folio="101")", R"(Folio="202")");
    {
        QFile f(dir.filePath("otra/Procesado/A.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sea.toUtf8());
    }
    const IssuedCfdi::Registration r = IssuedCfdi::RegisterFolder(engine, dir.filePath("otra"));
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.known, 0);
    ASSERT_EQ(count("docDocumentCFDiSAT"), 2);
    const int32_t first = scalar("SELECT MIN(DocSATID) FROM docDocumentCFDiSAT").toLong();
    const int32_t second = scalar("SELECT MAX(DocSATID) FROM docDocumentCFDiSAT").toLong();
    EXPECT_EQ(scalar("SELECT Folio FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(second)}).text(), "202");
    // Registering either folder again lists nothing twice.
    EXPECT_EQ(IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos")).known, 1);
    EXPECT_EQ(IssuedCfdi::RegisterFolder(engine, dir.filePath("otra")).known, 1);
    EXPECT_EQ(count("docDocumentCFDiSAT"), 2);

    // The company's folder is the last one registered; each row's file is where it was listed from.
    EXPECT_EQ(IssuedCfdi::Folder(engine), QDir::toNativeSeparators(dir.filePath("otra")));
    frmCfdiEmitidos w(engine, [this](int id) { return engine.LoadModule(id); });
    ASSERT_EQ(w.List()->rowCount(), 2);
    QStringList shown;
    auto& presenter = CfdiStamping::Presenter();
    const auto real = presenter;
    presenter = [&](const QString& path, bool) { shown << path; };
    for (int row : {0, 1}) {
        w.List()->selectRow(row);
        w.VerArchivo();
    }
    presenter = real;
    EXPECT_EQ(shown, QStringList({dir.filePath("emitidos/Procesado/A.xml"), dir.filePath("otra/Procesado/A.xml")}));
    EXPECT_EQ(Boxes::Shown().size(), 0) << Boxes::Last().text.toStdString();

    // Each waybill is made from its own row's file: the road one and the sea one.
    run({first, second});
    EXPECT_EQ(count("docTransport"), 2) << boxes().join('\n').toStdString();
    EXPECT_EQ(count("docTransport t JOIN docDocumentCFDiSAT s ON s.DocumentID = t.DocumentID",
                    "s.DocSATID=? AND t.XMLComplemento LIKE '%Vacas%'", {Variant(first)}),
              1);
    EXPECT_EQ(count("docTransport t JOIN docDocumentCFDiSAT s ON s.DocumentID = t.DocumentID",
                    "s.DocSATID=? AND t.XMLComplemento LIKE '%Granos%'", {Variant(second)}),
              1);
}

// A database from before each row kept its folder: its rows are where the company's
// folder was when it was brought up to date, and stay there when another is registered.
TEST_F(IssuedList, RowsListedBeforeFoldersWereKeptStayInTheFolderOfThatTime) {
    writeFile("A.xml", Cfdi());
    setFolder(QDir::toNativeSeparators(dir.filePath("emitidos")) + "/");
    // The table and list as they were, with a row listed then.
    exec("DROP VIEW vwQELDocumentCFDiSATList");
    exec("ALTER TABLE docDocumentCFDiSAT DROP COLUMN XMLFolder");
    exec("CREATE VIEW vwQELDocumentCFDiSATList AS SELECT DocSATID, XMLFileName FROM docDocumentCFDiSAT");
    const int32_t old = issued(document(), "A.xml");
    // Then the schema file that keeps the folders. It holds no trigger: its statements
    // end at each semicolon.
    QFile schema(":/schema/294_issued_file_folder.sql");
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    QString text;
    for (const QString& line : QString::fromUtf8(schema.readAll()).split('\n'))
        if (!line.trimmed().startsWith("--")) text += line + '\n';
    for (const QString& statement : text.split(';'))
        if (!statement.trimmed().isEmpty()) exec(statement);

    EXPECT_EQ(scalar("SELECT XMLFolder FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(old)}).text(),
              QDir::toNativeSeparators(dir.filePath("emitidos")) + "/Procesado");
    QDir(dir.path()).mkpath("otra/Procesado");
    IssuedCfdi::RegisterFolder(engine, dir.filePath("otra"));
    EXPECT_EQ(IssuedCfdi::FileOfRow(engine, old), dir.filePath("emitidos/Procesado/A.xml"));
    run({old});
    EXPECT_EQ(count("docTransport"), 1) << boxes().join('\n').toStdString();
}
