// "CrearTransporteDesdeXML": the rows, their reasons, the saves and the closing box.
#include <QCryptographicHash>
#include <QMap>
#include <QRegularExpression>

#include "CfdiConceptos.h"
#include "CfdiFixture.h"
#include "HostEngine.h"
#include "RowRules.h"
#include "clsDocument.h"

using namespace transport;
using cfditest::Cfdi;
using cfditest::CfdiTest;
using corvane::Boxes;
using corvane::Variant;

namespace {

class CfdiRun : public CfdiTest {
protected:
    // Rows of every table a file's import writes.
    QMap<QString, int> rowCounts() {
        QMap<QString, int> m;
        for (const char* t : {"docTransport", "docTransportUbicacion", "docTransportMercancia", "docTransportFigura",
                              "docTransportAutotransporte", "orgBusinessEntity", "orgAddressDetail", "orgAddress",
                              "cEstrava", "orgVehicle", "orgContact", "orgProduct"})
            m[t] = count(t);
        return m;
    }
    int32_t transportOf(int32_t documentId) {
        return scalar("SELECT IFNULL(MAX(TransportID), 0) FROM docTransport WHERE DocumentID=?", {Variant(documentId)})
            .toLong();
    }
    int32_t documentOf(int32_t docSatId) {
        return scalar("SELECT DocumentID FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(docSatId)}).toLong();
    }
};

}  // namespace

TEST_F(CfdiRun, OneFileBecomesASavedWaybillBoundToTheHostAndOpened) {
    Cfdi c;
    c.root = R"(Version="2.0" TranspInternac="No" PaisOrigenDestino="USA")";
    const int32_t row = issuedFile("A1.xml", c);
    const int32_t documentId = documentOf(row);

    const CfdiCorrida result = CrearTransportes({row});
    ASSERT_EQ(result.Resultados.size(), 1u);
    EXPECT_EQ(result.Resultados[0].Comments, "");
    EXPECT_EQ(result.Resultados[0].DocumentID, documentId);
    EXPECT_EQ(result.Resultados[0].XMLFileName, "A1.xml");
    const int32_t id = result.Resultados[0].TransportID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(result.Creados(), 1);

    const auto doc = result.CartaPortes->Item("ID1");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->DocID, 1);
    EXPECT_EQ(doc->TranspInternac, "No");
    EXPECT_EQ(doc->PaisOrigenDestino, "USA");
    EXPECT_EQ(doc->PaisOrigenDestinoID, 412);  // whatever the file says
    EXPECT_EQ(doc->Document()->DocumentID, documentId);
    EXPECT_EQ(doc->Fecha, corvane::CivilDateTime(QDate(2022, 3, 1), QTime(8, 0)));

    EXPECT_EQ(scalar("SELECT DocumentID FROM docTransport WHERE TransportID=?", {Variant(id)}).toLong(), documentId);
    EXPECT_EQ(count("docTransportUbicacion", "TransportID=?", {Variant(id)}), 2);
    EXPECT_EQ(count("docTransportMercancia", "TransportID=?", {Variant(id)}), 1);
    EXPECT_EQ(count("docTransportFigura", "TransportID=?", {Variant(id)}), 1);
    EXPECT_EQ(count("docTransportAutotransporte", "TransportID=?", {Variant(id)}), 1);
    // The operator (figure type "01") is bound as a host contact, not as a business entity.
    const auto figure = doc->FigurasTransporte()->Item(1);
    EXPECT_GT(figure->ContactID, 0);
    EXPECT_EQ(figure->BusinessEntityID, 0);
    EXPECT_EQ(count("orgContact"), 1);
    EXPECT_EQ(count("orgBusinessEntity", "OfficialName=?", {Variant("Juan Pérez López")}), 0);
    // The locations are bound to business entities of their own.
    EXPECT_GT(doc->Ubicaciones()->Item(1)->BusinessEntityID, 0);
}

TEST_F(CfdiRun, TheCommandOpensTheOnlyWaybillThenSaysSo) {
    const int32_t row = issuedFile("A1.xml", Cfdi());
    run({row});
    EXPECT_EQ(boxes(), QStringList({"Generar transporte: 1 documento creado"}));
    const int32_t id = transportOf(documentOf(row));
    bool opened = false;
    for (const auto& w : engine.OpenWindows()) opened = opened || (w.id == id && w.window);
    EXPECT_TRUE(opened);
}

TEST_F(CfdiRun, EachSkippedRowKeepsItsReason) {
    // A waybill of another document stored as 57, and one deleted, which blocks nothing.
    const int32_t stored = document();
    exec("INSERT INTO docTransport (TransportID, DocumentID) VALUES (57, ?)", {Variant(stored)});
    const int32_t deleted = document();
    exec("INSERT INTO docTransport (TransportID, DocumentID, DeletedOn) VALUES (58, ?, '2022-01-01 00:00:00')",
         {Variant(deleted)});
    // A waybill of no document is no waybill of a row without one.
    exec("INSERT INTO docTransport (TransportID, DocumentID) VALUES (6, 0)");
    writeFile("ya.xml", Cfdi());
    writeFile("borrado.xml", Cfdi());
    writeFile("roto.xml", QByteArray("<cfdi:Comprobante xmlns:cfdi=\"x\"><sin cerrar>"));
    Cfdi sin;
    sin.complemento = false;
    writeFile("sin.xml", sin);
    writeFile("ok.xml", Cfdi());
    QDir(dir.path()).mkpath("emitidos/otra");
    QFile::copy(processed("ok.xml"), dir.filePath("emitidos/otra/fuera.xml"));

    // The only row's box names its file, unless the reason does.
    struct Case { const char* what; int32_t documentId; QString file; QString reason; };
    const Case cases[] = {
        {"no administrative document", 0, "ok.xml", "'ok.xml': Debe existir un documento administrativo relacionado"},
        {"no file", document(), "falta.xml", "'falta.xml': No se encuentra el archivo XML"},
        {"no file name", document(), "", "CFDI sin nombre de archivo: No se encuentra el archivo XML"},
        {"a name that leaves the folder", document(), "../otra/fuera.xml",
         "'../otra/fuera.xml': No se encuentra el archivo XML"},
        {"a waybill exists", stored, "ya.xml", "'ya.xml': Transporte ya creado (ID57)"},
        {"a file that cannot be read", document(), "roto.xml", "El archivo 'roto.xml' no es un XML válido: "},
        {"no complement", document(), "sin.xml", "'sin.xml': XML sin complemento de carta porte"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Boxes::Reset();
        const int before = count("docTransport");
        run({issued(k.documentId, k.file)});
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_EQ(Boxes::Last().title, "Generar transporte");
        EXPECT_TRUE(Boxes::Last().text.startsWith(k.reason)) << Boxes::Last().text.toStdString();
        EXPECT_FALSE(Boxes::Last().text.isEmpty());
        EXPECT_EQ(count("docTransport"), before);
    }
    // The parser's own words follow the file's name.
    Boxes::Reset();
    run({issued(document(), "roto.xml")});
    EXPECT_GT(Boxes::Last().text.size(), QString("El archivo 'roto.xml' no es un XML válido: ").size());

    // The deleted waybill does not count as one.
    Boxes::Reset();
    run({issued(deleted, "borrado.xml")});
    EXPECT_EQ(boxes(), QStringList({"Generar transporte: 1 documento creado"}));
}

#ifndef Q_OS_WIN
// Where the backslash separates no folders, it is a character of the file's name.
TEST_F(CfdiRun, ANameWithABackslashIsAFileOfTheFolder) {
    const int32_t row = issuedFile("marzo\\A1.xml", Cfdi());
    run({row});
    EXPECT_EQ(boxes(), QStringList({"Generar transporte: 1 documento creado"}));
    EXPECT_GT(transportOf(documentOf(row)), 0);
}
#endif

TEST_F(CfdiRun, TheFolderSettingWithOrWithoutItsEndingSeparator) {
    const QString base = dir.filePath("emitidos");
    int n = 0;
    for (const QString& setting : {base, base + "/", base + "\\"}) {
        SCOPED_TRACE(setting.toStdString());
        // A CFDI of its own each time: a registered CFDI's waybill is kept, and made once.
        const int32_t row = issuedFile(QString("A%1.xml").arg(++n), Cfdi());
        setFolder(setting);
        EXPECT_EQ(CarpetaXMLProcesados(), QDir::toNativeSeparators(base + "/Procesado/"));
        Boxes::Reset();
        run({row});
        EXPECT_EQ(boxes(), QStringList({"Generar transporte: 1 documento creado"}));
    }
    exec("DELETE FROM orgBusinessEntityCFD");
    EXPECT_EQ(CarpetaXMLProcesados(), QDir::toNativeSeparators("/Procesado/"));
}

TEST_F(CfdiRun, SectionsThatAreMissing) {
    // Locations and goods are required by the SAT: a file without them is refused whole.
    const QString refused = "Generar transporte: El archivo 'f%1.xml' no se importó: su complemento Carta Porte no "
                            "cumple el esquema del SAT en el elemento 'cartaporte20:%2': El SAT no admite el elemento "
                            "'%3' en este lugar; espera: %4.";
    struct Case { const char* what; bool ubicaciones, mercancias, figuras; QString box; };
    const Case cases[] = {
        {"without locations", false, true, true, refused.arg(1).arg("Mercancias", "Mercancias", "Ubicaciones")},
        {"without goods", true, false, true, refused.arg(2).arg("FiguraTransporte", "FiguraTransporte", "Mercancias")},
        {"without figures: saved and counted all the same", true, true, false,
         "Generar transporte: 1 documento creado"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Cfdi c;
        if (!k.ubicaciones) c.ubicaciones.clear();
        if (!k.mercancias) c.mercancias.clear();
        if (!k.figuras) c.figuras.clear();
        const int32_t row = issuedFile(QString("f%1.xml").arg(++n), c);
        Boxes::Reset();
        run({row});
        EXPECT_EQ(boxes(), QStringList({k.box}));
        const int32_t id = transportOf(documentOf(row));
        if (!k.ubicaciones || !k.mercancias) {
            EXPECT_EQ(id, 0);
            continue;
        }
        ASSERT_GT(id, 0);
        EXPECT_EQ(count("docTransportUbicacion", "TransportID=?", {Variant(id)}), 2);
        EXPECT_EQ(count("docTransportMercancia", "TransportID=?", {Variant(id)}), 1);
        EXPECT_EQ(count("docTransportFigura", "TransportID=?", {Variant(id)}), 0);
        EXPECT_NE(scalar("SELECT ViaTranspNacAutotransporte FROM docTransport WHERE TransportID=?", {Variant(id)}).toLong(),
                  0);
    }
}

TEST_F(CfdiRun, TheSummaryBox) {
    Cfdi sin;
    sin.complemento = false;
    struct Case { const char* what; int good, skipped; QString box; };
    const Case cases[] = {
        // The files without a waybill are named with their reason, so none is lost among the saved.
        {"three rows, two skipped", 1, 2,
         "1 documento creado\n\nArchivos no importados (2):\n's2.xml': XML sin complemento de carta porte\n"
         "'s3.xml': XML sin complemento de carta porte"},
        {"three rows, all skipped", 0, 3,
         "Ningun documento creado\n\nArchivos no importados (3):\n's4.xml': XML sin complemento de carta porte\n"
         "'s5.xml': XML sin complemento de carta porte\n's6.xml': XML sin complemento de carta porte"},
        {"three created", 3, 0, "3 documentos creados"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QList<int32_t> rows;
        for (int i = 0; i < k.good; ++i) rows << issuedFile(QString("g%1.xml").arg(++n), Cfdi());
        for (int i = 0; i < k.skipped; ++i) rows << issuedFile(QString("s%1.xml").arg(++n), sin);
        Boxes::Reset();
        run(rows);
        ASSERT_FALSE(Boxes::Shown().isEmpty());
        EXPECT_EQ(Boxes::Last().text, k.box);
        EXPECT_EQ(Boxes::Shown().size(), 1);
    }
    Boxes::Reset();
    run({});
    EXPECT_EQ(boxes(), QStringList({"Generar transporte: Tiene que seleccionar un documento"}));
}

TEST_F(CfdiRun, ASecondImportOfTheSameFilesCreatesNothing) {
    const int32_t a = issuedFile("A1.xml", Cfdi());
    const int32_t b = issuedFile("B1.xml", Cfdi());
    // A second CFDI of A1's document in the same run.
    const int32_t again = issued(documentOf(a), "B1.xml");
    const CfdiCorrida first = CrearTransportes({a, b, again});
    ASSERT_EQ(first.Resultados.size(), 3u);
    EXPECT_EQ(first.Creados(), 2);
    const int32_t idA = transportOf(documentOf(a));
    EXPECT_EQ(first.Resultados[2].Comments, QString("Transporte ya creado (ID%1)").arg(idA));

    const int before = count("docTransport");
    const CfdiCorrida second = CrearTransportes({a, b});
    EXPECT_EQ(second.Creados(), 0);
    EXPECT_EQ(second.Resultados[0].Comments, QString("Transporte ya creado (ID%1)").arg(idA));
    EXPECT_EQ(second.Resultados[1].Comments,
              QString("Transporte ya creado (ID%1)").arg(transportOf(documentOf(b))));
    EXPECT_EQ(count("docTransport"), before);
}

// A value that cannot be read no longer reaches the readers: the SAT's schema refuses its
// file first, and the run goes on; a row whose document is missing still ends it.
TEST_F(CfdiRun, AFileWithAValueThatCannotBeReadIsRefusedAndAMissingDocumentEndsTheRun) {
    Cfdi bad;
    bad.mercancias.replace("Cantidad=\"2.5\" ClaveUnidad", "Cantidad=\"\" ClaveUnidad");
    const int32_t first = issuedFile("A1.xml", Cfdi());
    const int32_t broken = issuedFile("B1.xml", bad);
    const int32_t last = issuedFile("C1.xml", Cfdi());
    const int outstanding = engine.dataLayer()->OutstandingRecordsets();
    const CfdiCorrida result = CrearTransportes({first, broken, last});
    EXPECT_EQ(engine.dataLayer()->OutstandingRecordsets(), outstanding);
    ASSERT_EQ(result.Resultados.size(), 3u);
    EXPECT_FALSE(result.Detenido);
    EXPECT_EQ(result.Resultados[1].Comments,
              "El archivo 'B1.xml' no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento "
              "'cartaporte20:Mercancia' de la mercancía 1, atributo 'Cantidad': El valor no es del tipo de dato que "
              "pide el SAT.");
    EXPECT_GT(transportOf(documentOf(first)), 0);
    EXPECT_EQ(transportOf(documentOf(broken)), 0);
    EXPECT_GT(transportOf(documentOf(last)), 0);

    // A row whose administrative document has no row ends it the same way: one a previous version
    // left (the database's rules refuse it now).
    Boxes::Reset();
    int32_t orphan = 0;
    {
        corvane::TransactionScope tx(*engine.dataLayer());
        corvane::RowRules::WithoutRules(*engine.dataLayer(), [&] { orphan = issued(9999, "C1.xml"); });
        tx.Commit();
    }
    run({orphan});
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_EQ(Boxes::Last().title, "ImportarXML");
    EXPECT_TRUE(Boxes::Last().text.startsWith("La importación se detuvo en el archivo 'C1.xml'"));
    EXPECT_TRUE(Boxes::Last().text.endsWith("Archivos con transporte guardado: ninguno.\nArchivos sin leer: ninguno."))
        << Boxes::Last().text.toStdString();
}

TEST_F(CfdiRun, AFailedReconciliationOrSaveLeavesNothingOfItsFileAndTheRunGoesOn) {
    // The host refuses one business entity name, and the waybill's goods refuse one description.
    exec("CREATE TRIGGER refuse_entity BEFORE INSERT ON orgBusinessEntity WHEN NEW.OfficialName = 'Rechazada SA' "
         "BEGIN SELECT RAISE(ABORT, 'entidad rechazada'); END");
    exec("CREATE TRIGGER refuse_goods BEFORE INSERT ON docTransportMercancia WHEN NEW.Descripcion = 'Rechazada' "
         "BEGIN SELECT RAISE(ABORT, 'mercancía rechazada'); END");
    Cfdi reconcileFails;
    reconcileFails.ubicaciones.replace("Destino del Norte SA", "Rechazada SA");
    Cfdi saveFails;
    saveFails.mercancias.replace("Descripcion=\"Vacas\"", "Descripcion=\"Rechazada\"");
    const int32_t a = issuedFile("A1.xml", reconcileFails);
    const int32_t b = issuedFile("B1.xml", saveFails);
    const int32_t c = issuedFile("C1.xml", Cfdi());

    const auto before = rowCounts();
    Boxes::Reset();
    const int outstanding = engine.dataLayer()->OutstandingRecordsets();
    const CfdiCorrida result = CrearTransportes({a, b});
    EXPECT_EQ(engine.dataLayer()->OutstandingRecordsets(), outstanding);
    EXPECT_EQ(rowCounts(), before);  // neither file left a row anywhere
    ASSERT_EQ(result.Resultados.size(), 2u);
    EXPECT_EQ(result.Creados(), 0);
    EXPECT_TRUE(result.Resultados[0].Comments.startsWith("No se pudo completar el transporte con los datos del sistema: "));
    EXPECT_TRUE(result.Resultados[0].Comments.contains("entidad rechazada")) << result.Resultados[0].Comments.toStdString();
    EXPECT_TRUE(result.Resultados[1].Comments.startsWith("No se pudo guardar el transporte: "));
    EXPECT_TRUE(result.Resultados[1].Comments.contains("mercancía rechazada")) << result.Resultados[1].Comments.toStdString();
    // Each failing operation showed its own box.
    QStringList titles;
    for (const auto& box : Boxes::Shown()) titles << box.title;
    EXPECT_TRUE(titles.contains("ReconstruirDatosFaltante"));

    // In one run with a good file after them: only the good one counts, and is opened.
    Boxes::Reset();
    run({a, b, c});
    EXPECT_TRUE(Boxes::Last().text.startsWith("1 documento creado\n\nArchivos no importados (2):\n'A1.xml': No se "
                                              "pudo completar el transporte"))
        << Boxes::Last().text.toStdString();
    EXPECT_GT(transportOf(documentOf(c)), 0);
    EXPECT_EQ(transportOf(documentOf(a)), 0);
    EXPECT_EQ(transportOf(documentOf(b)), 0);

    // Alone, the failed row's reason is the closing box, after its file's name.
    Boxes::Reset();
    run({b});
    EXPECT_TRUE(Boxes::Last().text.startsWith("'B1.xml': No se pudo guardar el transporte: "))
        << Boxes::Last().text.toStdString();
}

TEST_F(CfdiRun, TheSelectionMustBeWholeNumbers) {
    const int32_t row = issuedFile("A1.xml", Cfdi());
    const QString bad[] = {"1,abc", QString::number(row) + ") OR (1=1", "1;DROP TABLE docTransport", "1,,2", "1.5",
                           "99999999999"};
    for (const QString& selection : bad) {
        SCOPED_TRACE(selection.toStdString());
        Boxes::Reset();
        Module().allIDs = selection;
        CrearTransporteDesdeXML(nullptr);
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_EQ(Boxes::Last().title, "Generar transporte");
        EXPECT_TRUE(Boxes::Last().text.startsWith("La selección no es válida")) << Boxes::Last().text.toStdString();
        EXPECT_EQ(count("docTransport"), 0);
    }
    QList<int32_t> ids;
    EXPECT_TRUE(LeerSeleccion(" 3, 4 ,-5", &ids));
    EXPECT_EQ(ids, QList<int32_t>({3, 4, -5}));
}

TEST_F(CfdiRun, TheLoaderRefusesADoctypeAndReadsTheDeclaredEncoding) {
    // A DOCTYPE (an entity that would read a local file) is refused: a reason, nothing saved.
    QString withDoctype = Cfdi().text();
    withDoctype.replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>");
    writeFile("doctype.xml", withDoctype.toUtf8());
    const int32_t refused = issued(document(), "doctype.xml");
    // A file written in Latin-1, as its declaration says.
    QString latin = Cfdi().text();
    latin.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
    writeFile("latin1.xml", latin.toLatin1());
    const int32_t latin1 = issued(document(), "latin1.xml");

    const CfdiCorrida result = CrearTransportes({refused, latin1});
    ASSERT_EQ(result.Resultados.size(), 2u);
    EXPECT_TRUE(result.Resultados[0].Comments.startsWith(
        "El archivo 'doctype.xml' no es un XML válido: trae una declaración DOCTYPE"))
        << result.Resultados[0].Comments.toStdString();
    EXPECT_EQ(result.Resultados[0].TransportID, 0);
    ASSERT_GT(result.Resultados[1].TransportID, 0) << result.Resultados[1].Comments.toStdString();
    const auto doc = result.CartaPortes->Item(1);
    EXPECT_EQ(doc->FigurasTransporte()->Item(1)->NombreFigura, "Juan Pérez López");
    EXPECT_EQ(doc->Ubicaciones()->Item(1)->Domicilio()->Calle, "Av. Juárez");
}

// A CFDI written in UTF-8 under a windows-1252 declaration would give "Origen del BajÃ­o": the
// waybill import and the concepts import refuse it, naming the file and the place.
TEST_F(CfdiRun, AFileDeclaringWindows1252ButHoldingUtf8IsRefusedByEachReader) {
    QString text = Cfdi().text();
    text.replace("encoding=\"UTF-8\"", "encoding=\"windows-1252\"");
    writeFile("bajio.xml", text.toUtf8());
    const QString reason = QString::fromUtf8(
        "El archivo «bajio.xml» declara la codificación «windows-1252», pero tiene texto escrito en UTF-8 (línea 3, "
        "columna 59: «í», que en windows-1252 se leería «Ã\xc2\xad»)");

    const CfdiCorrida result = CrearTransportes({issued(document(), "bajio.xml")});
    ASSERT_EQ(result.Resultados.size(), 1u);
    EXPECT_TRUE(result.Resultados[0].Comments.startsWith(reason)) << result.Resultados[0].Comments.toStdString();
    EXPECT_EQ(count("docTransport"), 0);

    clsCartaPorte doc;
    EXPECT_FALSE(ImportarConceptos(doc, processed("bajio.xml")));
    EXPECT_TRUE(Boxes::Last().text.contains(reason)) << Boxes::Last().text.toStdString();
    EXPECT_EQ(doc.Mercancias()->Count(), 0);
}

namespace {

// The file's text with the stamp of the PAC, which holds the CFDI's UUID.
QByteArray stamped(const Cfdi& c, const QString& uuid) {
    return c.text()
        .replace("</cfdi:Complemento>",
                 "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" Version=\"1.1\" "
                 "UUID=\"" + uuid + "\" FechaTimbrado=\"2022-03-01T08:05:00\"/></cfdi:Complemento>")
        .toUtf8();
}

}  // namespace

// A CFDI is one shipment whatever the files' names: a copy under another issued row, in the
// same run or a later one, is refused naming the file whose waybill it is.
TEST_F(CfdiRun, AFileOfAStampAlreadyImportedIsTheSameCfdi) {
    const QString uuid = "6F1B6A5E-1234-4ABC-9DEF-0123456789AB";
    const auto row = [&](const QString& file, const QString& stamp) {
        writeFile(file, stamped(Cfdi(), stamp));
        return issued(document(), file);
    };
    const int32_t a = row("A.xml", uuid);
    const int32_t copy = row("copia de A.xml", uuid.toLower());
    const int32_t other = row("B.xml", "11111111-2222-4333-8444-555555555555");
    const CfdiCorrida first = CrearTransportes({a, copy, other});
    ASSERT_EQ(first.Resultados.size(), 3u);
    const int32_t idA = first.Resultados[0].TransportID;
    ASSERT_GT(idA, 0) << first.Resultados[0].Comments.toStdString();
    const QString same = QString("El archivo '%1' es el mismo CFDI (UUID %2) que el archivo 'A.xml', del que ya se "
                                 "creó el transporte ID%3; no se importó");
    EXPECT_EQ(first.Resultados[1].Comments, same.arg("copia de A.xml", uuid).arg(idA));
    EXPECT_EQ(first.Resultados[1].TransportID, 0);
    EXPECT_GT(first.Resultados[2].TransportID, 0);

    const int32_t later = row("A otra vez.xml", uuid);
    const CfdiCorrida second = CrearTransportes({later});
    EXPECT_EQ(second.Resultados[0].Comments, same.arg("A otra vez.xml", uuid).arg(idA));
    EXPECT_EQ(count("docTransport"), 2);
}

// A customer's second file at another address, imported later, leaves the first waybill as
// it was saved: its location, stored address and stored complement.
TEST_F(CfdiRun, ALaterImportNeverChangesASavedWaybill) {
    const int32_t first = issuedFile("uno.xml", Cfdi());
    ASSERT_EQ(CrearTransportes({first}).Creados(), 1);
    const int32_t id = transportOf(documentOf(first));
    clsCartaPorte before;
    before.Load(id);
    const QString complement = scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(id)}).text();

    Cfdi otra;
    otra.ubicaciones.replace(R"(Calle="Hidalgo" NumeroExterior="2")",
                             R"(Calle="Av. Universidad" NumeroExterior="300" NumeroInterior="B")");
    const int32_t second = issuedFile("dos.xml", otra);
    ASSERT_EQ(CrearTransportes({second}).Creados(), 1);

    clsCartaPorte after;
    after.Load(id);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        auto& was = *before.Ubicaciones()->Item(i);
        auto& is = *after.Ubicaciones()->Item(i);
        EXPECT_EQ(is.AddressDetailID, was.AddressDetailID);
        EXPECT_EQ(is.IDUbicacion, was.IDUbicacion);
        EXPECT_EQ(is.Domicilio()->Calle, was.Domicilio()->Calle);
        EXPECT_EQ(is.Domicilio()->NumeroExterior, was.Domicilio()->NumeroExterior);
        EXPECT_EQ(is.Domicilio()->NumeroInterior, was.Domicilio()->NumeroInterior);
    }
    EXPECT_EQ(after.Ubicaciones()->Item(2)->Domicilio()->Calle, "Hidalgo");
    EXPECT_EQ(scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(id)}).text(), complement);
    EXPECT_EQ(after.GetXML(false), before.GetXML(false));
    clsCartaPorte nuevo;
    nuevo.Load(transportOf(documentOf(second)));
    EXPECT_EQ(nuevo.Ubicaciones()->Item(2)->Domicilio()->Calle, "Av. Universidad");
    EXPECT_EQ(nuevo.Ubicaciones()->Item(2)->Domicilio()->NumeroInterior, "B");
    // Another catalogue location of the customer's; each waybill names it as its file does.
    EXPECT_NE(nuevo.Ubicaciones()->Item(2)->UbicacionID, after.Ubicaciones()->Item(2)->UbicacionID);
    EXPECT_EQ(nuevo.Ubicaciones()->Item(2)->IDUbicacion, "DE000002");
}

// The air data are read into the waybill's rows: the closing box asks nothing of the clerk,
// and the stamped waybill has nothing left to complete.
TEST_F(CfdiRun, TheAirDataAreReadAndNothingIsLeftToComplete) {
    Cfdi aereo;
    aereo.mercancias.replace(QRegularExpression("<cartaporte20:Autotransporte.*</cartaporte20:Autotransporte>",
                                                QRegularExpression::DotMatchesEverythingOption),
                             R"(<cartaporte20:TransporteAereo PermSCT="TPTA01" NumPermisoSCT="AER-1" NumeroGuia="123456789012" CodigoTransportista="CA001"/>)");
    aereo.root.remove(R"( TotalDistRec="150.5")");  // a distance goes by road or rail only
    const QList<int32_t> rows{issuedFile("aereo.xml", aereo), issuedFile("camion.xml", Cfdi())};
    Boxes::Reset();
    run(rows);
    const int32_t id = transportOf(documentOf(rows[0]));
    ASSERT_GT(id, 0);
    EXPECT_EQ(Boxes::Last().text, QString("2 documentos creados"));
    clsCartaPorte doc;
    doc.Load(id);
    EXPECT_TRUE(doc.TransporteAereo);
    EXPECT_FALSE(doc.Autotransporte);
    const clsTransporteAereo& air = *doc.Mercancias()->TransporteAereo();
    EXPECT_EQ(air.PermSCT, "TPTA01");
    EXPECT_EQ(air.NumPermisoSCT, "AER-1");
    EXPECT_EQ(air.NumeroGuia, "123456789012");
    EXPECT_EQ(air.CodigoTransportista, "CA001");
    doc.GetXML(false);
    EXPECT_EQ(doc.Errores()->Count(), 0);
}

// A row keeps the hash of the file it listed: a file changed since (one byte of a street)
// is no longer that CFDI, and no waybill is made of it; the file as listed still makes one.
// A row an earlier version listed without the hash, its file never proved its own, proves no
// file: nothing is made of it, and the clerk is told it cannot be proved.
TEST_F(CfdiRun, AFileChangedSinceItWasListedIsNotImported) {
    const struct {
        const char* what;
        bool changed;
        bool hashed;  // the row keeps the hash of the file as listed
    } cases[] = {{"as listed", false, true}, {"one byte changed", true, true}, {"listed without its hash", false, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString("H%1.xml").arg(++n);
        const QByteArray text = Cfdi().text().toUtf8();
        const int32_t row = issuedFile(name, Cfdi());
        // The header as a listing keeps it; the hash when it has one.
        exec("UPDATE docDocumentCFDiSAT SET Serie='T', Folio='101', ContentHash=? WHERE DocSATID=?",
             {c.hashed ? Variant(QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()))
                       : Variant::Null(),
              Variant(row)});
        // As the upgrade leaves an earlier version's row it could not prove: named with why.
        if (!c.hashed)
            exec("INSERT INTO engStampUnproven (IssuedRow, Reason) VALUES (?, 'no se encontró el archivo')", {Variant(row)});
        if (c.changed) {
            QByteArray bytes = text;
            const qsizetype at = bytes.indexOf("Calle=\"") + 7;
            ASSERT_GT(at, 7);
            bytes[at] = bytes[at] == 'X' ? 'Y' : 'X';
            writeFile(name, bytes);
        }
        const CfdiCorrida result = CrearTransportes({row});
        ASSERT_EQ(result.Resultados.size(), 1u);
        const QString comments = result.Resultados[0].Comments;
        if (!c.hashed)
            EXPECT_TRUE(comments.startsWith(QString::fromUtf8("No se puede comprobar que el archivo '%1' sea el CFDI de la "
                                                              "lista de CFDI emitidos: no se puede comprobar que el archivo "
                                                              "sea el CFDI que se timbró o se registró")
                                                .arg(name)) &&
                        comments.endsWith(QString::fromUtf8("; no se importó")))
                << comments.toStdString();
        else
            EXPECT_EQ(comments, c.changed ? QString::fromUtf8("El archivo '%1' no es el CFDI de la lista de CFDI emitidos: su "
                                                              "contenido ya no es el que se timbró o se registró (se cambió "
                                                              "o se reemplazó después); no se importó")
                                                .arg(name)
                                          : QString());
        EXPECT_EQ(result.Resultados[0].TransportID > 0, c.hashed && !c.changed);
    }
}

namespace {

// The attributes of the first element named `element` (with its prefix) after `from` in an
// XML text, as written.
QMap<QString, QString> attributesOf(const QString& xml, const QString& element, const QString& from = QString()) {
    const qsizetype start = from.isEmpty() ? 0 : xml.indexOf(from);
    QMap<QString, QString> out;
    if (start < 0) return out;
    const QRegularExpression tag("<" + QRegularExpression::escape(element) + R"(\s([^>]*?)/?>)");
    const QRegularExpressionMatch m = tag.match(xml, start);
    if (!m.hasMatch()) return out;
    static const QRegularExpression attribute(R"re(([\w:]+)="([^"]*)")re");
    for (auto it = attribute.globalMatch(m.captured(1)); it.hasNext();) {
        const auto a = it.next();
        out.insert(a.captured(1), a.captured(2));
    }
    return out;
}

}  // namespace

// A waybill made from a registered CFDI states what the file states, column by column: where
// the company's stored address at that place says it otherwise (another case, a reference or
// codes the file leaves out), the waybill names a row of its own that says what the file
// says, and the stamp's copy is made of that row. The stored address is not written, and the
// catalogue location stays bound to it.
TEST_F(CfdiRun, AWaybillFromAFileStatesTheFilesAddressNotTheStoredOne) {
    const QString stored =
        R"(Calle="Av. Juarez Nueva" NumeroExterior="100" Colonia="0001" Localidad="01" Municipio="014" Estado="QUE" )"
        R"(Referencia="Porton azul" Pais="MEX" CodigoPostal="76000")";
    struct Case {
        const char* what;
        QString file;  // the origin's Domicilio attributes
        bool own;      // the waybill names a row of its own
    };
    const Case cases[] = {
        {"the stored address itself", stored, false},
        {"another case", QString(stored).replace("Av. Juarez Nueva", "AV. JUAREZ NUEVA"), true},
        {"no reference", QString(stored).replace(R"(Referencia="Porton azul" )", ""), true},
        {"no codes of colonia, locality and municipality",
         QString(stored).remove(R"(Colonia="0001" Localidad="01" Municipio="014" )"), true},
        {"all three",
         R"(Calle="AV. JUAREZ NUEVA" NumeroExterior="100" Estado="QUE" Pais="MEX" CodigoPostal="76000")", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        // The company of the origin's RFC, with its address at that place.
        const QString rfc = QString("EKU9003%1AA1").arg(n + 10);
        exec("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('Origen del Bajío SA', 412)");
        const int32_t company = lastId();
        exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, ?)",
             {Variant(company), Variant(rfc)});
        exec("INSERT INTO orgAddressDetail (Street, ExtNumber, CityCode, ProvinceCode, MunicipalityCode, StateProvinceCode, "
             "Comments, CountryID, CountryCode, ZipCode) VALUES ('Av. Juarez Nueva', '100', '0001', '01', '014', 'QUE', "
             "'Porton azul', 412, 'MEX', '76000')");
        const int32_t master = lastId();
        exec("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) VALUES "
             "(?, ?, 2, 'Dirección Entrega', -1)",
             {Variant(company), Variant(master)});
        const QString columns = "SELECT Street || '|' || IFNULL(Comments, '') || '|' || IFNULL(CityCode, '') || '|' || "
                                "RowVersion FROM orgAddressDetail WHERE AddressDetailID=?";
        const QString masterBefore = scalar(columns, {Variant(master)}).text();

        Cfdi file;
        const QString origin = R"(<cartaporte20:Domicilio Calle="Av. Juárez" NumeroExterior="10" Colonia="0001" Localidad="01" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/>)";
        ASSERT_TRUE(file.ubicaciones.contains(origin));
        file.ubicaciones.replace(origin, "<cartaporte20:Domicilio " + c.file + "/>");
        file.ubicaciones.replace(R"(RFCRemitenteDestinatario="EKU9003173C9")", "RFCRemitenteDestinatario=\"" + rfc + "\"");
        const int32_t row = issuedFile(QString("estado%1.xml").arg(n), file);
        const CfdiCorrida result = CrearTransportes({row});
        ASSERT_EQ(result.Creados(), 1) << (result.Resultados.empty() ? QString() : result.Resultados[0].Comments).toStdString();
        const int32_t id = result.Resultados[0].TransportID;

        // The origin names the stamp's copy, made of a row that says what the file says.
        const Variant waybill(id);
        const int32_t copy =
            scalar("SELECT AddressDetailID FROM docTransportUbicacion WHERE TransportID=? AND TipoUbicacion='Origen'",
                   {waybill})
                .toLong();
        EXPECT_EQ(scalar("SELECT StampedTransportID FROM orgAddressDetail WHERE AddressDetailID=?", {Variant(copy)}).toLong(),
                  id);
        const int32_t source =
            scalar("SELECT StampedFromAddressDetailID FROM orgAddressDetail WHERE AddressDetailID=?", {Variant(copy)}).toLong();
        EXPECT_EQ(source != master, c.own) << source << " " << master;
        clsCartaPorte loaded;
        loaded.Load(id);
        const auto& d = *loaded.Ubicaciones()->Item(1)->Domicilio();
        const QMap<QString, QString> said = attributesOf("<x " + c.file + "/>", "x");
        const std::pair<const char*, const QString*> fields[] = {
            {"Calle", &d.Calle},          {"NumeroExterior", &d.NumeroExterior}, {"Colonia", &d.ColoniaCode},
            {"Localidad", &d.LocalidadCode}, {"Municipio", &d.MunicipioCode},   {"Estado", &d.EstadoCode},
            {"Referencia", &d.Referencia}, {"Pais", &d.CountryCode},             {"CodigoPostal", &d.CodigoPostal},
        };
        for (const auto& [attribute, value] : fields) EXPECT_EQ(*value, said.value(attribute)) << attribute;

        // The stored complement states the file's origin attribute by attribute.
        const QString complement =
            scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {waybill}).text();
        EXPECT_EQ(attributesOf(complement, "cartaporte20:Domicilio", "TipoUbicacion=\"Origen\""), said);

        // The master data: the stored address as it was, the catalogue location bound to it.
        EXPECT_EQ(scalar(columns, {Variant(master)}).text(), masterBefore);
        EXPECT_EQ(scalar("SELECT AddressDetailID FROM cEstrava WHERE UbicacionID=?",
                         {Variant(loaded.Ubicaciones()->Item(1)->UbicacionID)})
                      .toLong(),
                  master);
    }
}

// A file's goods line that states no hazard mark (the attribute is optional for its key)
// leaves the product's mark, key and packaging as stored, and its row as it was; a line that
// states "No" makes the product "No", without key or packaging.
TEST_F(CfdiRun, AGoodsLineWithoutAHazardMarkLeavesTheProductsMark) {
    const struct {
        const char* what;
        const char* mark;  // the goods line's attribute
        const char* after;  // the product's mark|key|packaging|description
        int versions;       // how far the product's version moves
    } cases[] = {
        {"no mark", "", "Sí|1075|1A1|Bidón", 0},
        {"No", R"(MaterialPeligroso="No" )", "No|||", 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString("Acido %1").arg(++n);
        exec("INSERT INTO orgProduct (ProductName, ClaveProdServ, ClaveUnidad, Unit, ProductWeight, MaterialPeligroso, "
             "CveMaterialPeligroso, Embalaje, DescripEmbalaje) VALUES (?, '10101500', 'H87', 'Pieza', 200, ?, '1075', "
             "'1A1', ?)",
             {Variant(name), Variant(QString::fromUtf8("Sí")), Variant(QString::fromUtf8("Bidón"))});
        const Variant product(lastId());
        const qint64 version = scalar("SELECT RowVersion FROM orgProduct WHERE ProductID=?", {product}).toLong();
        Cfdi file;
        ASSERT_TRUE(file.mercancias.contains(R"(Descripcion="Vacas")"));
        file.mercancias.replace(R"(Descripcion="Vacas")", "Descripcion=\"" + name + "\"");
        file.mercancias.replace(R"(MaterialPeligroso="No" )", QString::fromUtf8(c.mark));
        const CfdiCorrida result = CrearTransportes({issuedFile(QString("peligro%1.xml").arg(n), file)});
        ASSERT_EQ(result.Creados(), 1) << (result.Resultados.empty() ? QString() : result.Resultados[0].Comments).toStdString();
        EXPECT_EQ(scalar("SELECT ProductID FROM docTransportMercancia WHERE TransportID=?",
                         {Variant(result.Resultados[0].TransportID)}),
                  product);
        EXPECT_EQ(scalar("SELECT MaterialPeligroso || '|' || IFNULL(CveMaterialPeligroso, '') || '|' || IFNULL(Embalaje, '') "
                         "|| '|' || IFNULL(DescripEmbalaje, '') FROM orgProduct WHERE ProductID=?",
                         {product})
                      .text(),
                  QString::fromUtf8(c.after));
        EXPECT_EQ(scalar("SELECT RowVersion FROM orgProduct WHERE ProductID=?", {product}).toLong(), version + c.versions);
    }
}

// Files whose driver has no address, imported one after another, add no address nobody
// stated: the driver's contact (made by the first, found by the others) stays without one and
// each waybill's figure names none. A company's address at another place than its stored
// one is named apart from it and is not a second main address; a later file at that place
// finds it.
TEST_F(CfdiRun, ImportsAddNoAddressNobodyStatedNorASecondMainAddress) {
    const char* origins[] = {"10", "20", "20"};  // the origin's outside number in each file
    std::vector<int32_t> waybills;
    int n = 0;
    for (const char* number : origins) {
        Cfdi file;
        const int at = file.figuras.indexOf("<cartaporte20:Domicilio");
        ASSERT_GE(at, 0);
        file.figuras.remove(at, file.figuras.indexOf("/>", at) + 2 - at);
        file.ubicaciones.replace(R"(Calle="Av. Juárez" NumeroExterior="10")",
                                 QString(R"(Calle="Av. Juárez" NumeroExterior="%1")").arg(number));
        const CfdiCorrida result = CrearTransportes({issuedFile(QString("chofer%1.xml").arg(++n), file)});
        ASSERT_EQ(result.Creados(), 1) << (result.Resultados.empty() ? QString() : result.Resultados[0].Comments).toStdString();
        waybills.push_back(result.Resultados[0].TransportID);
    }
    EXPECT_EQ(count("orgContact"), 1);
    const Variant driver = scalar("SELECT ContactID FROM orgContact");
    EXPECT_EQ(count("orgAddress", "ContactID=?", {driver}), 0);
    for (int32_t id : waybills)
        EXPECT_EQ(scalar("SELECT IFNULL(AddressDetailID, 0) FROM docTransportFigura WHERE TransportID=?", {Variant(id)})
                      .toLong(),
                  0);
    const Variant company =
        scalar("SELECT BusinessEntityID FROM docTransportUbicacion WHERE TransportID=? AND TipoUbicacion='Origen'",
               {Variant(waybills[0])});
    EXPECT_EQ(scalar("SELECT group_concat(AddressName || ':' || (IFNULL(IsMainAddress, 0)<>0), ';') FROM (SELECT "
                     "a.AddressName, a.IsMainAddress FROM orgAddress a JOIN orgAddressDetail d ON d.AddressDetailID = "
                     "a.AddressDetailID WHERE a.BusinessEntityID=? AND d.StampedTransportID IS NULL ORDER BY a.AddressID)",
                     {company})
                  .text(),
              QString::fromUtf8("Dirección Entrega:1;Dirección Entrega (2):0"));
}
