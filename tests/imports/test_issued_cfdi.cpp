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
