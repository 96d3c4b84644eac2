// What the folder run tells about each file and how it stores it: the complement's
// version, the reason a file does not parse (in Spanish, with where), one transaction
// per file with no box shown inside one, and the progress with its Cancel.
#include <QRegularExpression>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "CfdiFixture.h"
#include "ChildRuns.h"
#include "Imports.h"
#include "RunProgress.h"

using namespace transport;
using cfditest::Cfdi;
using corvane::Boxes;
using corvane::Variant;

namespace {

class CfdiFiles : public cfditest::CfdiTest {
protected:
    void TearDown() override {
        RunProgress::OnStep() = nullptr;
        Boxes::SetObserver(nullptr);
        CfdiTest::TearDown();
    }
    // Rows written by another connection to the database file, as another process sees them.
    int committedTransports() {
        int n = -1;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "otro");
            other.setDatabaseName(dir.filePath("cfdi.sqlite"));
            if (other.open()) {
                QSqlQuery q("SELECT COUNT(*) FROM docTransport", other);
                if (q.next()) n = q.value(0).toInt();
            }
            other.close();
        }
        QSqlDatabase::removeDatabase("otro");
        return n;
    }
};

TEST_F(CfdiFiles, OnlyACartaPorte20ComplementIsImportedAndTheVersionFoundIsNamed) {
    const QString ns20 = "xmlns:cartaporte20=\"http://www.sat.gob.mx/CartaPorte20\"";
    struct Case {
        const char* name;
        QString version;  // the root's Version attribute, as written
        QString prefix, ns;
        QString reason;
    } cases[] = {
        {"3.0 inside the 2.0 namespace", "Version=\"3.0\"", "cartaporte20", "http://www.sat.gob.mx/CartaPorte20",
         "El complemento Carta Porte del XML es de la versión '3.0'; solo se importa la versión 2.0"},
        {"no version", "", "cartaporte20", "http://www.sat.gob.mx/CartaPorte20",
         "El complemento Carta Porte del XML no indica su versión; solo se importa la versión 2.0"},
        {"the 3.0 namespace", "Version=\"3.0\"", "cartaporte30", "http://www.sat.gob.mx/CartaPorte30",
         "El complemento Carta Porte del XML es de la versión '3.0' (espacio de nombres "
         "http://www.sat.gob.mx/CartaPorte30); solo se importa la versión 2.0"},
        {"the 1.0 namespace", "Version=\"1.0\"", "cartaporte", "http://www.sat.gob.mx/CartaPorte",
         "El complemento Carta Porte del XML es de la versión '1.0' (espacio de nombres http://www.sat.gob.mx/CartaPorte); "
         "solo se importa la versión 2.0"},
        // The file contradicts itself: the box says so, without contradicting itself.
        {"the 2.0 prefix bound to 3.1", "Version=\"2.0\"", "cartaporte20", "http://www.sat.gob.mx/CartaPorte31",
         "El complemento Carta Porte del XML dice Version 2.0, pero su espacio de nombres es "
         "http://www.sat.gob.mx/CartaPorte31 y el de la versión 2.0 es http://www.sat.gob.mx/CartaPorte20; no se importó"},
        {"a prefix bound to 3.0 with the version 2.0", "Version=\"2.0\"", "cartaporte30",
         "http://www.sat.gob.mx/CartaPorte30",
         "El complemento Carta Porte del XML dice Version 2.0, pero su espacio de nombres es "
         "http://www.sat.gob.mx/CartaPorte30 y el de la versión 2.0 es http://www.sat.gob.mx/CartaPorte20; no se importó"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Boxes::Reset();
        Cfdi c;
        c.root = k.version + " TranspInternac=\"No\"";
        QString text = c.text();
        text.replace(ns20, QString("xmlns:%1=\"%2\"").arg(k.prefix, k.ns)).replace("cartaporte20:", k.prefix + ":");
        const QString name = QString("v%1.xml").arg(&k - cases);
        writeFile(name, text.toUtf8());
        run({issued(document(), name)});
        // The only file of the run is named with its reason.
        EXPECT_EQ(boxes(), QStringList({"Generar transporte: '" + name + "': " + k.reason}));
        EXPECT_EQ(count("docTransport"), 0);
        EXPECT_EQ(count("orgBusinessEntity", "OfficialName=?", {corvane::Variant("Origen del Bajío SA")}), 0);
    }
}

// Each reason is the Spanish sentence alone, naming what is wrong and where: the parser's own
// English message never follows it.
TEST_F(CfdiFiles, AFileThatDoesNotParseIsToldInSpanishWithWhere) {
    struct Case {
        const char* file;
        QByteArray bytes;
        QString reason;  // whole; a reason ending in "(línea n" is compared up to there
    } cases[] = {
        {"vacio.xml", "", "El archivo 'vacio.xml' no es un XML válido: el archivo está vacío."},
        {"comillas.xml", "<cfdi:Comprobante xmlns:cfdi=\"x\"\n Version=3.3/>",
         "El archivo 'comillas.xml' no es un XML válido: un atributo está mal escrito (falta una comilla o su valor) "
         "(línea 2, columna 10)."},
        {"cierre.xml", "<a>\n<b></a>",
         "El archivo 'cierre.xml' no es un XML válido: una etiqueta de cierre no corresponde al elemento que está "
         "abierto (línea 2"},
        {"cortado.xml", "<a>\n<b c=\"1\"",
         "El archivo 'cortado.xml' no es un XML válido: el archivo está incompleto: termina en la línea 2, columna 8, sin "
         "cerrar el elemento 'b'."},
        {"doctype.xml", "<!DOCTYPE x [<!ENTITY e \"x\">]>\n<x/>",
         "El archivo 'doctype.xml' no es un XML válido: trae una declaración DOCTYPE, que un CFDI nunca lleva (línea 1"},
        // Not blank, yet no XML: an image, and a zip archive (whose header holds zero bytes).
        {"imagen.xml", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xd8", 18),
         "El archivo 'imagen.xml' no es un archivo XML ni un CFDI: su contenido no empieza con una etiqueta XML."},
        {"comprimido.xml", QByteArray("\x00PK\x03\x04\x14\x00\x00\x00\x08\x00", 11),
         "El archivo 'comprimido.xml' no es un archivo XML ni un CFDI: su contenido no empieza con una etiqueta XML."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        writeFile(k.file, k.bytes);
        const CfdiCorrida r = CrearTransportes({issued(document(), k.file)});
        ASSERT_EQ(r.Resultados.size(), 1u);
        const QString reason = r.Resultados[0].Comments;
        if (k.reason.endsWith(QString::fromUtf8("(línea 2")) || k.reason.endsWith(QString::fromUtf8("(línea 1"))) {
            EXPECT_TRUE(reason.startsWith(k.reason) && reason.endsWith(").")) << reason.toStdString();
        } else {
            EXPECT_EQ(reason, k.reason);
        }
        EXPECT_FALSE(reason.contains("Detalle")) << reason.toStdString();
    }
    // Adding goods from a file that does not parse says the same after its own words.
    engine.chosenFile = processed("comillas.xml");
    Boxes::Reset();
    ImportarXML(nullptr);
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_EQ(Boxes::Last().title, "Error");
    EXPECT_EQ(Boxes::Last().text, "No se pudo cargar el archivo XML '" + processed("comillas.xml") +
                                      "'\n\nEl archivo 'comillas.xml' no es un XML válido: un atributo está mal escrito "
                                      "(falta una comilla o su valor) (línea 2, columna 10).")
        << Boxes::Last().text.toStdString();
}

TEST_F(CfdiFiles, EachFileIsCommittedBeforeTheNextOneIsRead) {
    const QList<int32_t> ids = {issuedFile("A1.xml", Cfdi()), issuedFile("A2.xml", Cfdi()), issuedFile("A3.xml", Cfdi())};
    QList<int> seen;
    RunProgress::OnStep() = [&](RunProgress&) { seen << committedTransports(); };
    RunProgress progress("Generar transporte", 3);
    EXPECT_EQ(CrearTransportes(ids, &progress).Creados(), 3);
    EXPECT_EQ(seen, QList<int>({0, 1, 2}));  // another process sees each file's waybill at once
}

TEST_F(CfdiFiles, NoTransactionIsOpenWhileABoxIsShown) {
    exec("CREATE TRIGGER refuse_goods BEFORE INSERT ON docTransportMercancia WHEN NEW.Descripcion = 'Rechazada' "
         "BEGIN SELECT RAISE(ABORT, 'mercancía rechazada'); END");
    Cfdi saveFails;
    saveFails.mercancias.replace("Descripcion=\"Vacas\"", "Descripcion=\"Rechazada\"");
    const QList<int32_t> ids = {issuedFile("A1.xml", saveFails), issuedFile("B1.xml", Cfdi())};
    QStringList shown;
    Boxes::SetObserver([&](const corvane::ShownBox& b) {
        shown << b.title + " @" + QString::number(engine.dataLayer()->TransactionDepth());
    });
    run(ids);
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown.contains("Mercancia.Save @0")) << shown.join(" | ").toStdString();  // the failing save's own box
    for (const QString& s : shown) EXPECT_TRUE(s.endsWith(" @0")) << s.toStdString();
    EXPECT_EQ(count("docTransport"), 1);
}

TEST_F(CfdiFiles, CancelStopsBeforeTheNextFileAndKeepsWhatWasSaved) {
    const QList<int32_t> ids = {issuedFile("F1.xml", Cfdi()), issuedFile("F2.xml", Cfdi()), issuedFile("F3.xml", Cfdi())};
    QStringList labels;
    RunProgress::OnStep() = [&](RunProgress& p) {
        ASSERT_TRUE(p.Dialog());
        labels << p.Dialog()->labelText();
        if (labels.size() == 2) p.Dialog()->findChild<QPushButton*>()->click();
    };
    run(ids);
    EXPECT_EQ(labels, QStringList({"Documento 1 de 3: F1.xml", "Documento 2 de 3: F2.xml"}));
    EXPECT_EQ(count("docTransport"), 1);
    EXPECT_EQ(boxes(), QStringList({"Generar transporte: Se canceló la importación después de 1 de 3 archivos; los "
                                    "transportes creados (1) se conservan y los 2 archivos restantes no se importaron."}));
}

// What a PAC would refuse is refused, naming the file and the rule: the complement in a
// CFDI of a type the SAT does not admit it in, and two locations with one identifier (the
// quantities carried could not tell them apart). Each value read as the SAT reads it.
TEST_F(CfdiFiles, WhatAPacWouldRefuseIsRefusedNamingTheFileAndTheRule) {
    const QString type = R"(TipoDeComprobante="T")";
    const QString origin = R"(<cartaporte20:Ubicacion TipoUbicacion="Origen")";
    const QString destination = R"(<cartaporte20:Ubicacion TipoUbicacion="Destino")";
    const QString rule = ", y el SAT admite el complemento Carta Porte solo en los CFDI de tipo I (ingreso) y T (traslado).";
    // The file's location of one kind written twice, the second time with another RFC.
    const auto twice = [](const QString& text, const QString& start, const QString& id) {
        const qsizetype from = text.indexOf(start);
        const qsizetype to = text.indexOf("</cartaporte20:Ubicacion>", from) + int(strlen("</cartaporte20:Ubicacion>"));
        QString copy = text.mid(from, to - from);
        copy.replace(QRegularExpression(R"(IDUbicacion="[^"]*")"), "IDUbicacion=\"" + id + "\"")
            .replace(QRegularExpression(R"(RFCRemitenteDestinatario="[^"]*")"), R"(RFCRemitenteDestinatario="MAG041126GT8")");
        return QString(text).insert(to, copy);
    };
    const QString base = Cfdi().text();
    struct Case {
        const char* file;
        QString text;
        QString reason;  // empty: a waybill is saved
    } cases[] = {
        {"pago.xml", QString(base).replace(type, R"(TipoDeComprobante="P")"),
         "El archivo 'pago.xml' no se importó: es un CFDI de tipo P (pago)" + rule},
        {"egreso.xml", QString(base).replace(type, R"(TipoDeComprobante="E")"),
         "El archivo 'egreso.xml' no se importó: es un CFDI de tipo E (egreso)" + rule},
        {"sin_tipo.xml", QString(base).remove(type),
         "El archivo 'sin_tipo.xml' no se importó: no indica su tipo (TipoDeComprobante)" + rule},
        {"ingreso.xml", QString(base).replace(type, R"(TipoDeComprobante="I")"), ""},
        {"traslado.xml", QString(base).replace(type, R"(TipoDeComprobante=" T ")"), ""},
        {"dos_destinos.xml", twice(base, destination, " DE000002"),
         "El archivo 'dos_destinos.xml' no se importó: las ubicaciones 2 y 3 tienen el mismo IDUbicacion 'DE000002', y "
         "cada ubicación lleva el suyo: las cantidades transportadas nombran su origen y su destino por él."},
        {"dos_origenes.xml", twice(base, origin, "OR000001"),
         "El archivo 'dos_origenes.xml' no se importó: las ubicaciones 1 y 2 tienen el mismo IDUbicacion 'OR000001', y "
         "cada ubicación lleva el suyo: las cantidades transportadas nombran su origen y su destino por él."},
        {"otro_destino.xml", twice(base, destination, "DE000003").replace(R"(TotalDistRec="150.5")", R"(TotalDistRec="301")"),
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        writeFile(k.file, k.text.toUtf8());
        const CfdiCorrida r = CrearTransportes({issued(document(), k.file)});
        ASSERT_EQ(r.Resultados.size(), 1u);
        EXPECT_EQ(r.Resultados[0].Comments, k.reason);
        EXPECT_EQ(r.Resultados[0].TransportID > 0, k.reason.isEmpty());
    }
    EXPECT_EQ(count("docTransport"), 3);
}

// The waybill keeps the sum of its destinations' distances as its total: a file whose
// TotalDistRec is that sum is stored with it, any other is refused saying why, and no
// waybill ever stores a total the file does not state.
TEST_F(CfdiFiles, AFilesTotalDistanceIsKeptOrTheFileRefusedSayingWhy) {
    const QString distance = R"( DistanciaRecorrida="150.5")";
    const QString total = R"(TotalDistRec="150.5")";
    // A second destination, of its own identifier and distance.
    const auto twoDestinations = [](Cfdi c, const QString& second) {
        const qsizetype from = c.ubicaciones.indexOf(R"(<cartaporte20:Ubicacion TipoUbicacion="Destino")");
        const qsizetype to = c.ubicaciones.indexOf("</cartaporte20:Ubicacion>", from) + int(strlen("</cartaporte20:Ubicacion>"));
        QString copy = c.ubicaciones.mid(from, to - from);
        copy.replace("DE000002", "DE000003").replace(R"(DistanciaRecorrida="150.5")", second);
        c.ubicaciones.insert(to, copy);
        return c;
    };
    const QString refused = "no se importó: el atributo 'TotalDistRec' es ";
    struct Case {
        const char* file;
        Cfdi cfdi;
        QString reason;  // empty: saved, with `stored` as its total
        QString stored;
    } cases[] = {
        {"sin_distancias.xml",
         [&] {
             Cfdi c;
             c.root.replace(total, R"(TotalDistRec="215.5")");
             c.ubicaciones.remove(distance);
             return c;
         }(),
         "'215.5', pero la suma de la 'DistanciaRecorrida' de sus destinos es 0.00 (su destino no la indica); el SAT "
         "pide que sean iguales, y el transporte guarda esa suma, no la distancia total del archivo.",
         ""},
        {"otra_suma.xml",
         [&] {
             Cfdi c;
             c.root.replace(total, R"(TotalDistRec="215.5")");
             return twoDestinations(c, R"(DistanciaRecorrida="60")");
         }(),
         "'215.5', pero la suma de la 'DistanciaRecorrida' de sus destinos es 210.50 (la indican 2 de sus 2 destinos); "
         "el SAT pide que sean iguales, y el transporte guarda esa suma, no la distancia total del archivo.",
         ""},
        {"por_mar.xml",
         [] {
             Cfdi c = cfditest::SeaCfdi();
             c.root += R"( TotalDistRec="100")";
             return c;
         }(),
         "'100', pero el complemento no tiene Autotransporte ni TransporteFerroviario, los únicos transportes con "
         "distancia recorrida: el transporte no la guardaría.",
         ""},
        {"la_suma.xml",
         [&] {
             Cfdi c;
             c.root.replace(total, R"(TotalDistRec="215.50")");
             return twoDestinations(c, R"(DistanciaRecorrida="65")");
         }(),
         "", "215.50"},
        {"sin_total.xml",
         [&] {
             Cfdi c;
             c.root.remove(" " + total);
             return c;
         }(),
         "", "150.50"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        writeFile(k.file, k.cfdi);
        const CfdiCorrida r = CrearTransportes({issued(document(), k.file)});
        ASSERT_EQ(r.Resultados.size(), 1u);
        const CfdiResultado& out = r.Resultados[0];
        if (k.reason.isEmpty()) {
            ASSERT_GT(out.TransportID, 0) << out.Comments.toStdString();
            EXPECT_EQ(scalar("SELECT TotalDistRec FROM docTransport WHERE TransportID=?", {Variant(out.TransportID)}).text(),
                      k.stored);
            // The stored complement is the file's: one without a total states none.
            EXPECT_EQ(scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(out.TransportID)})
                          .text()
                          .contains("TotalDistRec=\"" + k.stored + "\""),
                      k.cfdi.root.contains("TotalDistRec="));
        } else {
            EXPECT_EQ(out.Comments, "El archivo '" + QString(k.file) + "' " + refused + k.reason);
            EXPECT_EQ(out.TransportID, 0);
        }
    }
    EXPECT_EQ(count("docTransport"), 2);
    EXPECT_EQ(count("docTransport", "TotalDistRec='0.00'"), 0);
}

// A refusal quotes the value as the file has it and names what of it does not print.
TEST_F(CfdiFiles, ARefusalNamesTheCharactersThatDoNotPrint) {
    struct Case {
        const char* file;
        Cfdi cfdi;
        QString said;
    } cases[] = {
        {"rfc_duro.xml",
         [] {
             Cfdi c;
             c.ubicaciones.replace(R"(RFCRemitenteDestinatario="CACX7605101P8")",
                                   QString::fromUtf8("RFCRemitenteDestinatario=\"CACX7605101P8\u00A0\""));
             return c;
         }(),
         QString::fromUtf8("valor 'CACX7605101P8\u00A0' (lleva un espacio duro U+00A0 al final): ")},
        {"rfc_bom.xml",
         [] {
             Cfdi c;
             c.ubicaciones.replace(R"(RFCRemitenteDestinatario="CACX7605101P8")",
                                   QString::fromUtf8("RFCRemitenteDestinatario=\"\uFEFFCACX7605101P8\""));
             return c;
         }(),
         QString::fromUtf8("valor '\uFEFFCACX7605101P8' (lleva una marca de orden de bytes (BOM) U+FEFF al principio): ")},
        {"version.xml",
         [] {
             Cfdi c;
             c.root.replace(R"(Version="2.0")", R"(Version=" 2.0")");
             return c;
         }(),
         "El complemento Carta Porte del XML es de la versión ' 2.0' (lleva un espacio al principio); solo se importa la "
         "versión 2.0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        writeFile(k.file, k.cfdi);
        const CfdiCorrida r = CrearTransportes({issued(document(), k.file)});
        ASSERT_EQ(r.Resultados.size(), 1u);
        EXPECT_TRUE(r.Resultados[0].Comments.contains(k.said)) << r.Resultados[0].Comments.toStdString();
        EXPECT_EQ(r.Resultados[0].TransportID, 0);
    }
}

const char* kTwoRunsDb = "CORVANE_CFDI_TWO_RUNS_DB";
const char* kTwoRunsIds = "CORVANE_CFDI_TWO_RUNS_IDS";
const char* kTwoRunsGo = "CORVANE_CFDI_TWO_RUNS_GO";

// Two users run the command over the same registered files at once, each in a process of
// its own on the one database file: every document gets one waybill, and whichever run
// comes second to a document says so.
TEST_F(CfdiFiles, TwoRunsAtOnceOverTheSameFilesSaveEachWaybillOnce) {
    if (!qEnvironmentVariableIsEmpty(kTwoRunsDb)) GTEST_SKIP() << "a child of this test";
    constexpr int kFiles = 40;
    QStringList ids;
    for (int i = 1; i <= kFiles; ++i) ids << QString::number(issuedFile(QString("D%1.xml").arg(i), Cfdi()));
    corvane::test::ChildRuns children(2, "CfdiTwoRuns.DISABLED_OneOfTwo",
                                      {{kTwoRunsDb, dir.filePath("cfdi.sqlite")}, {kTwoRunsIds, ids.join(',')}},
                                      kTwoRunsGo, dir.filePath("ya"));
    ASSERT_TRUE(children.Started());
    children.Go();
    int created = 0, reported = 0;
    for (const QString& out : children.Outputs()) {
        const auto m = QRegularExpression("creados=(\\d+) ya=(\\d+) otros=(\\d+)").match(out);
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        EXPECT_EQ(m.captured(3).toInt(), 0) << out.toStdString();
        created += m.captured(1).toInt();
        reported += m.captured(2).toInt();
    }
    EXPECT_EQ(count("docTransport"), kFiles);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT DocumentID FROM docTransport GROUP BY DocumentID HAVING COUNT(*) > 1)")
                  .toLong(),
              0);
    EXPECT_EQ(created, kFiles);
    EXPECT_EQ(reported, kFiles);  // each file the other run had saved: "Transporte ya creado"
}

// Disabled in the suite's own list: it runs only as a child of the test above.
TEST(CfdiTwoRuns, DISABLED_OneOfTwo) {
    const QString path = qEnvironmentVariable(kTwoRunsDb);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as a child of TwoRunsAtOnceOverTheSameFilesSaveEachWaybillOnce";
    corvane::test::EnsureApplication();
    corvane::HostEngine engine(path, 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    SetEngine(&engine);
    QList<int32_t> ids;
    ASSERT_TRUE(LeerSeleccion(qEnvironmentVariable(kTwoRunsIds), &ids));
    corvane::test::ChildRuns::WaitToGo(kTwoRunsGo);
    const CfdiCorrida r = CrearTransportes(ids);
    int ya = 0, otros = 0;
    for (const CfdiResultado& out : r.Resultados)
        if (out.Comments.startsWith("Transporte ya creado (ID")) ++ya;
        else if (!out.Comments.isEmpty()) ++otros;
    std::printf("creados=%d ya=%d otros=%d\n", r.Creados(), ya, otros);
    SetEngine(nullptr);
}

}  // namespace
