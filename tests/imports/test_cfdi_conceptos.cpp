// "ImportarXML": goods lines from a CFDI's concepts and the product they match.
#include "CfdiConceptos.h"

#include <QFileInfo>

#include "CfdiFixture.h"
#include "Dispatcher.h"
#include "Imports.h"
#include "UnboundGrid.h"
#include "frmMain.h"
#include "ucGeneral.h"

using namespace transport;
using cfditest::CfdiTest;
using corvane::Boxes;
using corvane::Variant;

namespace {

class CfdiConceptos : public CfdiTest {
protected:
    QString conceptosFile(const QString& conceptos) {
        const QString text = R"(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Version="3.3">
  <cfdi:Conceptos>)" + conceptos + R"(
  </cfdi:Conceptos>
</cfdi:Comprobante>
)";
        writeFile("conceptos.xml", text.toUtf8());
        return processed("conceptos.xml");
    }
    int32_t product(const QString& key, const QString& name, const QString& prodServ, const QString& unidad,
                    const Variant& peligroso = Variant::Null()) {
        exec("INSERT INTO orgProduct (ProductKey, ProductName, ClaveProdServ, ClaveUnidad, Unit, ProductWeight, "
             "CurrencyID, MaterialPeligroso, CveMaterialPeligroso, Embalaje, DescripEmbalaje, ProductHeight, "
             "ProductWidth, ProductLength) VALUES (?, ?, ?, ?, 'Pieza', 2.5, 3, ?, 'M0001', '4G', 'Cajas', 20, 10, 30)",
             {key.isNull() ? Variant::Null() : Variant(key), Variant(name), Variant(prodServ), Variant(unidad), peligroso});
        return lastId();
    }
};

}  // namespace

TEST_F(CfdiConceptos, EachConceptBecomesALineMatchedToItsProduct) {
    const int32_t tarima = product("TAR-1", "Tarima", "24112700", "H87");
    product("TAR-1", "Tarima usada", "24112700", "H87");  // same key, another name
    const int32_t tubo = product(QString(), "Tubo 1/2' acero", "40142000", "H87");
    const QString path = conceptosFile(R"(
    <cfdi:Concepto NoIdentificacion="TAR-1" ClaveProdServ="24112700" ClaveUnidad="H87" Descripcion="Tarima" Cantidad="4"/>
    <cfdi:Concepto NoIdentificacion="TAR-1" ClaveProdServ="24112700" ClaveUnidad="H87" Descripcion="Tarima nueva" Cantidad="1"/>
    <!-- un comentario -->
    <cfdi:Concepto ClaveProdServ="40142000" ClaveUnidad="H87" Descripcion="Tubo 1/2' acero" Cantidad="2.5"/>
    <cfdi:Concepto NoIdentificacion="" ClaveProdServ="40142000" ClaveUnidad="KGM" Descripcion="Tubo 1/2' acero" Cantidad="1"/>
    <cfdi:Otro Descripcion="no es concepto"/>)");
    clsCartaPorte doc;
    doc.Mercancias()->Add(QStringLiteral("IDNew"))->Descripcion = "ya estaba";
    const int outstanding = engine.dataLayer()->OutstandingRecordsets();
    ASSERT_TRUE(ImportarConceptos(doc, path));
    EXPECT_EQ(engine.dataLayer()->OutstandingRecordsets(), outstanding);  // each match's recordset handed back
    EXPECT_TRUE(Boxes::Shown().isEmpty());

    const auto goods = doc.Mercancias();
    ASSERT_EQ(goods->Count(), 5);
    struct Expect { int position; int32_t productId; QString key; double cantidad; double peso; };
    const Expect expected[] = {
        {2, tarima, "TAR-1", 4, 10},  // key and name: the product's weight times the quantity
        {3, 0, "TAR-1", 1, 0},        // same key, another name: no match, and no try by name
        {4, tubo, "", 2.5, 6.25},     // no key: name and both SAT keys, apostrophe included
        {5, 0, "", 1, 0},             // another unit key
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.position);
        const auto m = goods->Item(e.position);
        EXPECT_EQ(m->ID, -e.position);
        EXPECT_EQ(m->ProductID, e.productId);
        EXPECT_EQ(m->ProductKey, e.key);
        EXPECT_EQ(m->Cantidad, e.cantidad);
        EXPECT_DOUBLE_EQ(m->PesoEnKg, e.peso);
    }
    const auto m = goods->Item(2);
    EXPECT_EQ(m->Descripcion, "Tarima");
    EXPECT_EQ(m->BienesTransp, "24112700");
    EXPECT_EQ(m->ClaveUnidad, "H87");
    EXPECT_EQ(m->Unidad, "Pieza");
    EXPECT_EQ(m->Moneda, "MXN");
    EXPECT_EQ(m->CveMaterialPeligroso, "M0001");
    EXPECT_EQ(m->Embalaje, "4G");
    EXPECT_EQ(m->DescripEmbalaje, "Cajas");
    EXPECT_EQ(m->DimensionUnidad, "cm");
    EXPECT_EQ(m->DimensionLongitud, 30);
    EXPECT_EQ(m->DimensionAltura, 20);
    EXPECT_EQ(m->DimensionAnchura, 10);
    EXPECT_EQ(m->Dimensiones, "30/20/10cm");
    const auto unmatched = goods->Item(3);
    EXPECT_EQ(unmatched->Descripcion, "Tarima nueva");
    EXPECT_TRUE(unmatched->Unidad.isEmpty() && unmatched->Dimensiones.isEmpty() && unmatched->MaterialPeligroso.isEmpty());
}

// A concept's attributes are read as the SAT's types read them, as the complement's are:
// the blanks they collapse are no part of the key, unit or description, so the line still
// finds its product. A CFDI 4.0's the same.
TEST_F(CfdiConceptos, BlanksTheSatsTypesCollapseAreNoPartOfAConcept) {
    const int32_t tarima = product("TAR-1", "Tarima nueva", "24112700", "H87");
    const QString concepto = R"(<c:Concepto NoIdentificacion=" TAR-1 " ClaveProdServ=" 24112700" ClaveUnidad="H87 " )"
                            R"(Descripcion=" Tarima  nueva " Cantidad=" 4 "/>)";
    for (const auto& [ns, version] : {std::pair{"http://www.sat.gob.mx/cfd/3", "3.3"},
                                      std::pair{"http://www.sat.gob.mx/cfd/4", "4.0"}}) {
        SCOPED_TRACE(version);
        writeFile("blancos.xml", QString(R"(<c:Comprobante xmlns:c="%1" Version="%2"><c:Conceptos>%3</c:Conceptos>)"
                                         R"(</c:Comprobante>)")
                                     .arg(ns, version, concepto)
                                     .toUtf8());
        clsCartaPorte doc;
        ASSERT_TRUE(ImportarConceptos(doc, processed("blancos.xml")));
        ASSERT_EQ(doc.Mercancias()->Count(), 1);
        const auto m = doc.Mercancias()->Item(1);
        EXPECT_EQ(m->ProductKey, "TAR-1");
        EXPECT_EQ(m->BienesTransp, "24112700");
        EXPECT_EQ(m->ClaveUnidad, "H87");
        EXPECT_EQ(m->Descripcion, "Tarima nueva");
        EXPECT_EQ(m->Cantidad, 4);
        EXPECT_EQ(m->ProductID, tarima);
    }
}

// A quantity is taken as the concept states it, or refused naming it: the SAT's type of a
// concept's quantity, and of the goods line it becomes, takes 6 decimals, and a seventh
// would be rounded away on the way to the complement.
TEST_F(CfdiConceptos, AQuantityBeyondTheSatsDecimalsIsRefusedNeverRounded) {
    struct Case {
        const char* cantidad;
        double taken;        // the line's quantity when taken
        const char* refused; // the error's text, or nullptr
    } cases[] = {
        {"1.123456", 1.123456, nullptr},
        {"1.1234560", 1.123456, nullptr},
        {"1.1234567", 0, "El atributo 'Cantidad' de 'Concepto' no se puede guardar como está: el texto '1.1234567' tiene "
                         "7 decimales, más de los 6 que el SAT admite en 'Cantidad'"},
        {"0.0000001", 0, "El atributo 'Cantidad' de 'Concepto' no se puede guardar como está: el texto '0.0000001' tiene "
                         "7 decimales, más de los 6 que el SAT admite en 'Cantidad'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cantidad);
        const QString path = conceptosFile(QString(R"(<cfdi:Concepto Descripcion="A" Cantidad="%1"/>)").arg(k.cantidad));
        clsCartaPorte doc;
        if (!k.refused) {
            ASSERT_TRUE(ImportarConceptos(doc, path));
            EXPECT_EQ(doc.Mercancias()->Item(1)->Cantidad, k.taken);
            continue;
        }
        try {
            ImportarConceptos(doc, path);
            ADD_FAILURE() << "taken";
        } catch (const corvane::RuntimeError& e) {
            EXPECT_EQ(e.Description(), QString::fromUtf8(k.refused));
        }
    }
}

TEST_F(CfdiConceptos, HazardousMaterialOfTheProductReadsSiOrNo) {
    struct Case { Variant stored; const char* expected; };
    const Case cases[] = {{Variant::Null(), "No"}, {Variant("No"), "No"},   {Variant("0"), "No"},
                          {Variant("Sí"), "Sí"},   {Variant("1"), "Sí"},    {Variant("-1"), "Sí"},
                          {Variant(""), "No"},     {Variant("False"), "No"}};
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored.isNull() ? std::string("Null") : k.stored.text().toStdString());
        const QString name = QString("Producto %1").arg(++n);
        product(QString("P%1").arg(n), name, "10101500", "H87", k.stored);
        clsCartaPorte doc;
        ASSERT_TRUE(ImportarConceptos(doc, conceptosFile(QString(R"(<cfdi:Concepto NoIdentificacion="P%1" Descripcion="%2" Cantidad="1"/>)")
                                                          .arg(n)
                                                          .arg(name))));
        EXPECT_EQ(doc.Mercancias()->Item(1)->MaterialPeligroso, k.expected);
    }
}

TEST_F(CfdiConceptos, FilesThatGiveNoConcepts) {
    clsCartaPorte doc;
    EXPECT_FALSE(ImportarConceptos(doc, processed("no-existe.xml")));
    EXPECT_EQ(Boxes::Last().title, "Error");
    // The box's own words first, then why, in Spanish.
    EXPECT_TRUE(Boxes::Last().text.startsWith("No se pudo cargar el archivo XML '" + processed("no-existe.xml") +
                                              "'\n\nNo se pudo leer el archivo 'no-existe.xml'."))
        << Boxes::Last().text.toStdString();

    struct Refused { const char* what; QByteArray file; QString box; };
    const Refused refused[] = {
        {"no concepts", R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Version="3.3"/>)",
         "Error al cargar XML. Este XML no contiene información de conceptos"},
        {"no CFDI", R"(<cfdi:Comprobante xmlns:cfdi="x" Version="3.3"><cfdi:Conceptos><cfdi:Concepto Cantidad="1"/></cfdi:Conceptos></cfdi:Comprobante>)",
         "El XML no es un CFDI 3.3 ni 4.0: su elemento raíz es 'Comprobante' del espacio de nombres 'x' y Version '3.3'"},
        {"more concepts than a waybill takes",
         R"(<c:Comprobante xmlns:c="http://www.sat.gob.mx/cfd/4" Version="4.0"><c:Conceptos>)" +
             QByteArray(R"(<c:Concepto Descripcion="A" Cantidad="1"/>)").repeated(10'000) + "</c:Conceptos></c:Comprobante>",
         "El XML tiene 10,000 conceptos; con las 1 mercancías del transporte serían 10,001 y un transporte admite a lo "
         "más 10,000. No se agregó ninguna."},
    };
    clsCartaPorte oneLine;
    oneLine.Mercancias()->Add(QStringLiteral("IDNew"));
    for (const Refused& k : refused) {
        SCOPED_TRACE(k.what);
        writeFile("sin.xml", k.file);
        EXPECT_FALSE(ImportarConceptos(oneLine, processed("sin.xml")));
        EXPECT_EQ(Boxes::Last().text, k.box);
        EXPECT_EQ(oneLine.Mercancias()->Count(), 1);
    }
    // The CFDI namespace under another prefix.
    writeFile("c.xml", QByteArray(R"(<c:Comprobante xmlns:c="http://www.sat.gob.mx/cfd/3" Version="3.3"><c:Conceptos>)"
                                  R"(<c:Concepto Descripcion="A" Cantidad="2"/><x:Concepto xmlns:x="urn:x" Cantidad="9"/>)"
                                  R"(</c:Conceptos></c:Comprobante>)"));
    ASSERT_TRUE(ImportarConceptos(oneLine, processed("c.xml")));
    ASSERT_EQ(oneLine.Mercancias()->Count(), 2);
    EXPECT_EQ(oneLine.Mercancias()->Item(2)->Cantidad, 2);

    // A quantity that is not a number stops there, and nothing of the file is taken.
    const QString path = conceptosFile(R"(<cfdi:Concepto Descripcion="A" Cantidad="1"/><cfdi:Concepto Descripcion="B" Cantidad=""/><cfdi:Concepto Descripcion="C" Cantidad="1"/>)");
    EXPECT_THROW(ImportarConceptos(doc, path), corvane::RuntimeError);
    EXPECT_EQ(doc.Mercancias()->Count(), 0);
}

TEST_F(CfdiConceptos, TheCommandAsksForTheFileAndNeedsAWindow) {
    // Cancelled: nothing at all.
    engine.chosenFile.clear();
    ImportarXML(nullptr);
    EXPECT_EQ(engine.dialogs, QStringList({"Importar archivo XML||Archivo XML (*.xml)|*.xml"}));
    EXPECT_TRUE(Boxes::Shown().isEmpty());

    // From the host's list there is no window: the file is read, then the command stops.
    engine.chosenFile = conceptosFile(R"(<cfdi:Concepto Descripcion="A" Cantidad="1"/>)");
    ImportarXML(nullptr);
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_EQ(Boxes::Last().title, "ImportarXML");

    // A file that does not load is said so before the window is looked at.
    Boxes::Reset();
    engine.chosenFile = processed("no-existe.xml");
    ImportarXML(nullptr);
    EXPECT_EQ(Boxes::Last().title, "Error");
}

TEST_F(CfdiConceptos, TheCommandFillsTheOpenWaybillAndItsGrid) {
    auto* w = new frmMain;
    w->ID = 0;
    w->ModuleID = 1;
    w->DefaultTab = 1;
    w->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->ucGeneral && w->ucGeneral->CartaPorte);
    product("TAR-1", "Tarima", "24112700", "H87");
    engine.chosenFile = conceptosFile(R"(<cfdi:Concepto NoIdentificacion="TAR-1" ClaveProdServ="24112700" ClaveUnidad="H87" Descripcion="Tarima" Cantidad="4"/><cfdi:Concepto Descripcion="Caja" Cantidad="1"/>)");
    auto noGoods = [&] {
        for (const auto& e : *w->ucGeneral->CartaPorte->Errores())
            if (e->Descripcion == "Debe de haber al menos una mercancia registrada en el documento") return true;
        return false;
    };
    ASSERT_TRUE(noGoods());
    const int32_t before = w->NumErrores;
    Boxes::Reset();
    // The ribbon's command: the window's diagnostics follow what it took.
    transport::ExecuteCommand(w, "ImportarXML");
    ASSERT_EQ(Boxes::Shown().size(), 1) << boxes().join("\n").toStdString();
    EXPECT_EQ(Boxes::Last().title, "Importar XML");
    EXPECT_EQ(Boxes::Last().text,
              QString::fromUtf8("Se agregaron 2 mercancías de los conceptos de «%1»: la cantidad, el número de "
                                "identificación, la clave de producto o servicio, la clave de unidad y la descripción "
                                "de cada concepto; 1 con los datos de su producto (unidad, peso, moneda, material "
                                "peligroso, embalaje y dimensiones).\n\nNo se tomaron del archivo el emisor, el "
                                "receptor, los importes ni los impuestos.")
                  .arg(QFileInfo(engine.chosenFile).fileName()));
    EXPECT_FALSE(noGoods());
    EXPECT_NE(w->NumErrores, before);
    const auto goods = w->ucGeneral->CartaPorte->Mercancias();
    ASSERT_EQ(goods->Count(), 2);
    EXPECT_GT(goods->Item(1)->ProductID, 0);
    EXPECT_EQ(w->ucGeneral->jgdItems->ItemCount(), 2);
    // Importing the same file again adds its concepts again; nothing is stored until saved.
    ImportarXML(w);
    EXPECT_EQ(goods->Count(), 4);
    EXPECT_EQ(w->ucGeneral->jgdItems->ItemCount(), 4);
    EXPECT_EQ(count("docTransportMercancia"), 0);
}

// A file refused at its second concept adds nothing to the open waybill: not the first
// concept, not the half-read second; the grid and the next save say the same.
TEST_F(CfdiConceptos, ARefusedImportLeavesTheWaybillAsItWas) {
    auto* w = new frmMain;
    w->ID = 0;
    w->ModuleID = 1;
    w->DefaultTab = 1;
    w->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->ucGeneral && w->ucGeneral->CartaPorte);
    const auto goods = w->ucGeneral->CartaPorte->Mercancias();
    struct Case {
        const char* what;
        const char* second;  // the second concept
        const char* refused;
    } cases[] = {
        {"a quantity of more digits than a line keeps",
         R"(<cfdi:Concepto ClaveProdServ="10202368" Cantidad="123456789012345678" Descripcion="Toros"/>)",
         "El atributo 'Cantidad' tiene más cifras de las que se pueden guardar exactamente: '123456789012345678'"},
        {"a quantity that is no number", R"(<cfdi:Concepto ClaveProdServ="10202368" Cantidad="doce"/>)",
         "El atributo 'Cantidad' no contiene un número válido: 'doce'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        engine.chosenFile = conceptosFile(QString(R"(<cfdi:Concepto ClaveProdServ="10101500" Cantidad="2" Descripcion="Vacas"/>)") +
                                          QString::fromUtf8(k.second));
        Boxes::Reset();
        transport::ExecuteCommand(w, "ImportarXML");
        ASSERT_EQ(Boxes::Shown().size(), 1) << boxes().join("\n").toStdString();
        EXPECT_EQ(Boxes::Last().title, "ImportarXML");
        EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8(k.refused))) << Boxes::Last().text.toStdString();
        EXPECT_EQ(goods->Count(), 0);
        EXPECT_EQ(w->ucGeneral->jgdItems->ItemCount(), 0);
    }
    // "Guardar": the waybill is stored without a goods line.
    engine.Save(w);
    ASSERT_GT(w->ID, 0);
    EXPECT_EQ(count("docTransportMercancia"), 0);
}

// A product without its three measures gives its line no Dimensiones: a measure not known
// is not written as a 0 ("0/0/0cm" breaks the SAT's pattern).
TEST_F(CfdiConceptos, AProductWithoutItsThreeMeasuresGivesNoDimensions) {
    struct Case {
        const char* key;
        QVariant alto, ancho, largo;
        const char* dimensiones;
    };
    const Case cases[] = {
        {"M-1", 20, 10, 30, "30/20/10cm"},
        {"M-2", 0, 0, 0, ""},
        {"M-3", QVariant(), QVariant(), QVariant(), ""},
        {"M-4", 20, 0, 30, ""},
    };
    QString conceptos;
    for (const Case& c : cases) {
        product(c.key, QString("Producto ") + c.key, "24112700", "H87");
        exec("UPDATE orgProduct SET ProductHeight=?, ProductWidth=?, ProductLength=? WHERE ProductKey=?",
             {Variant::fromQVariant(c.alto), Variant::fromQVariant(c.ancho), Variant::fromQVariant(c.largo), Variant(c.key)});
        conceptos += QString("<cfdi:Concepto NoIdentificacion=\"%1\" ClaveProdServ=\"24112700\" ClaveUnidad=\"H87\" "
                             "Descripcion=\"Producto %1\" Cantidad=\"1\"/>")
                         .arg(c.key);
    }
    clsCartaPorte doc;
    ASSERT_TRUE(ImportarConceptos(doc, conceptosFile(conceptos)));
    ASSERT_EQ(doc.Mercancias()->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(doc.Mercancias()->Item(i + 1)->ProductID > 0, true);
        EXPECT_EQ(doc.Mercancias()->Item(i + 1)->Dimensiones, cases[i].dimensiones);
    }
}

// A product deleted in "Productos" is never the line's: a concept of its key and name (or,
// without a key, of its name and SAT keys) takes the live product of them when there is one,
// and otherwise none, as a concept the host has no product for; the waybill then saves, its
// line bound to a live product.
TEST_F(CfdiConceptos, ADeletedProductIsNeverTheLinesProduct) {
    struct Case {
        const char* name;
        const char* key;  // nullptr: a concept without NoIdentificacion
        bool live;        // a live product of the same concept, stored after the deleted one
    };
    const Case cases[] = {
        {"by key and name", "TAR-1", false},
        {"by key and name, a live one too", "TAR-2", true},
        {"by name and SAT keys", nullptr, false},
        {"by name and SAT keys, a live one too", nullptr, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes::Reset();
        const QString name = QString("Tarima %1").arg(++n);
        const QString key = c.key ? QString(c.key) : QString();
        const int32_t deleted = product(key, name, "24112700", "H87");
        exec("UPDATE orgProduct SET DeletedOn='2024-01-01', DeletedBy=1 WHERE ProductID=?", {Variant(deleted)});
        const int32_t live = c.live ? product(key, name, "24112700", "H87") : 0;
        const QString keyAttribute = c.key ? QString(" NoIdentificacion=\"%1\"").arg(key) : QString();
        clsCartaPorte doc;
        ASSERT_TRUE(ImportarConceptos(doc, conceptosFile(QString("<cfdi:Concepto%1 ClaveProdServ=\"24112700\" ClaveUnidad=\"H87\" "
                                                                  "Descripcion=\"%2\" Cantidad=\"2\"/>")
                                                              .arg(keyAttribute, name))));
        ASSERT_EQ(doc.Mercancias()->Count(), 1);
        const auto line = doc.Mercancias()->Item(1);
        EXPECT_EQ(line->ProductID, live);
        // Completed by the live product, or by none.
        EXPECT_DOUBLE_EQ(line->PesoEnKg, c.live ? 5 : 0);
        ASSERT_TRUE(doc.Save()) << Boxes::Last().text.toStdString();
        const int32_t stored =
            scalar("SELECT ProductID FROM docTransportMercancia WHERE TransportID=?", {Variant(doc.TransportID)}).toLong();
        EXPECT_NE(stored, deleted);
        EXPECT_EQ(count("orgProduct", "ProductID=? AND DeletedOn IS NULL", {Variant(stored)}), 1);
        if (c.live) EXPECT_EQ(stored, live);
        EXPECT_TRUE(Boxes::Shown().isEmpty());
    }
}
