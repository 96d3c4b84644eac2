// Complete waybills of each transport mode give a complement that the SAT schema accepts
// and no diagnostics; the stored form is the same complement without its declarations.
#include <QFile>
#include <QMap>
#include <QXmlStreamReader>

#include "BoxService.h"
#include "SatSchema.h"
#include "XmlFixture.h"

using namespace xmltest;
using transport::clsCartaPorte;

class SchemaValid : public XmlTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(SchemaValid, CompleteWaybillValidatesWithoutDiagnostics) {
    auto doc = Waybill(GetParam());
    const QString xml = doc->GetXML(true);
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(Entries(*doc), std::vector<E>{});
    EXPECT_EQ(SchemaErrors(xml), QStringList{});
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());

    // The stored form: the same text without the four declarations, from the root on.
    const QString stored = doc->GetXML(false);
    EXPECT_TRUE(stored.startsWith("<cartaporte20:CartaPorte "));
    for (const char* declaration : {"xmlns:cfdi=", "xmlns:xsi=", "xsi:schemaLocation=", "xmlns:cartaporte20="})
        EXPECT_FALSE(stored.contains(declaration)) << declaration;
    EXPECT_TRUE(stored.contains("cartaporte20:Mercancias"));
    EXPECT_EQ(Entries(*doc), std::vector<E>{});
}

std::string modeName(const ::testing::TestParamInfo<Mode>& info) {
    static const char* names[] = {"Road", "Sea", "Air", "Rail", "RoadRail"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Modes, SchemaValid,
                         ::testing::Values(Mode::Road, Mode::Sea, Mode::Air, Mode::Rail, Mode::RoadRail), modeName);

TEST_F(XmlTest, ValuesReadBackFromTheComplementAsTheModelHoldsThem) {
    auto doc = Waybill(Mode::RoadRail);
    doc->Mercancias()->Item(2)->Unidad = "Tambor\t200 l\r\n";
    doc->Mercancias()->Item(1)->DescripEmbalaje = "Caja";  // goods not hazardous: no packaging written
    doc->FigurasTransporte()->Item(1)->NombreFigura = QString::fromUtf8("José Ñúñez \xF0\x9F\x9A\x9A");
    const QByteArray written = doc->GetXMLUtf8(true);
    EXPECT_EQ(QString::fromUtf8(written), doc->GetXML(true));
    auto dom = Parse(QString::fromUtf8(written));
    const QString root = "cartaporte20:CartaPorte/";
    const QString goods = root + "cartaporte20:Mercancias/";
    struct Case {
        QString path;
        QString value;
    };
    const Case cases[] = {
        {root + "@TotalDistRec", "502.50"},
        {goods + "cartaporte20:Mercancia[1]/@Descripcion", "Perros & gatos <de peluche>"},
        {goods + "cartaporte20:Mercancia[2]/@Descripcion", "Solvente \"industrial\""},
        {goods + "cartaporte20:Mercancia[2]/@MaterialPeligroso", "Sí"},
        {root + "cartaporte20:FiguraTransporte/cartaporte20:TiposFigura[1]/@NombreFigura",
         QString::fromUtf8("José Ñúñez \xF0\x9F\x9A\x9A")},
        {goods + "cartaporte20:Mercancia[2]/@Unidad", "Tambor\t200 l\r\n"},
        {goods + "cartaporte20:Mercancia[2]/@Embalaje", "1A1"},
        {goods + "cartaporte20:Mercancia[2]/@DescripEmbalaje", "Tambores de acero & tapa"},
        {goods + "cartaporte20:Mercancia[1]/@DescripEmbalaje", "<none>"},
        {goods + "cartaporte20:Mercancia[1]/@Cantidad", "2.000000"},
        {goods + "cartaporte20:Mercancia[1]/cartaporte20:CantidadTransporta/@IDOrigen", "OR000001"},
        {goods + "cartaporte20:Mercancia[1]/cartaporte20:CantidadTransporta/@CvesTransporte", "04"},
        {goods + "cartaporte20:Autotransporte/@NumPermisoSCT", "PERM & 123"},
        {goods + "cartaporte20:Autotransporte/cartaporte20:Remolques/cartaporte20:Remolque/@Placa", "REM123"},
        // The net load of a rail car from its containers' kilograms, in tonnes.
        {goods + "cartaporte20:TransporteFerroviario/cartaporte20:Carro/@ToneladasNetasCarro", "3.500"},
        // The goods' net total is in the unit of UnidadPeso ("KGM"), like the gross total.
        {goods + "@UnidadPeso", "KGM"},
        {goods + "@PesoNetoTotal", "3500.000"},
        {root + "cartaporte20:Ubicaciones/cartaporte20:Ubicacion[1]/@FechaHoraSalidaLlegada", "2023-05-11T08:00:00"},
        {root + "cartaporte20:FiguraTransporte/cartaporte20:TiposFigura[2]/cartaporte20:PartesTransporte[2]/@ParteTransporte",
         "PT05"},
    };
    for (const Case& c : cases) EXPECT_EQ(Attr(dom, c.path), c.value) << c.path.toStdString();
    // The model keeps its own texts: nothing was escaped in place.
    EXPECT_EQ(doc->Mercancias()->Item(1)->Descripcion, "Perros & gatos <de peluche>");
    EXPECT_EQ(doc->Mercancias()->Autotransporte()->NumPermisoSCT, "PERM & 123");
    // And the store holds the complement as written.
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(db.dl().Dlookup("XMLComplemento", "docTransport", "TransportID=" + QString::number(doc->TransportID)),
              corvane::Variant(doc->GetXML(false)));
}

TEST_F(XmlTest, WhatTheDiagnosticsReportTheSchemaRejectsToo) {
    struct Case {
        const char* name;
        Mode mode;
        std::function<void(clsCartaPorte&)> change;
    };
    const Case cases[] = {
        {"destination without distance", Mode::Road,
         [](clsCartaPorte& d) { d.Ubicaciones()->Item(2)->DistanciaRecorrida = 0; }},
        {"name of 60 characters", Mode::Air,
         [](clsCartaPorte& d) { d.Ubicaciones()->Item(1)->NombreEstacion = QString(60, 'e'); }},
        {"guide number with a bar", Mode::Sea,
         [](clsCartaPorte& d) {
             d.Mercancias()->Item(1)->GuiasIdentificacion()->Item(1)->NumeroGuiaIdentificacion = "GUIA|000001";
         }},
    };
    for (const Case& c : cases) {
        auto doc = Waybill(c.mode);
        c.change(*doc);
        const QString xml = doc->GetXML(true);
        EXPECT_EQ(Entries(*doc).size(), 1u) << c.name;
        EXPECT_FALSE(SchemaErrors(xml).isEmpty()) << c.name;
    }
}

// What the rule and pattern checks do not look at, the SAT schema does: each of these
// waybills breaks one schema rule and gets exactly one entry, named as the rules name
// their entries, with the value the SAT rejects.
TEST_F(XmlTest, SchemaRulesTheChecksDoNotCoverGiveOneEntryEach) {
    const QString L1 = "Bodega Guadalajara";
    const QString L2 = "Cliente Monterrey";
    const QString G1 = "Perros & gatos <de peluche>";
    const char* u = "Ubicaciones:Ubicacion";
    struct Case {
        const char* name;
        Mode mode;
        std::function<void(clsCartaPorte&)> change;
        E expected;
    };
    const Case cases[] = {
        {"location dated before the SAT's dates", Mode::Road,
         [](clsCartaPorte& d) {
             d.Ubicaciones()->Item(1)->FechaHoraSalidaLlegada = corvane::CivilDateTime(QDate(2009, 12, 31), QTime(8, 0));
         },
         Sch("El valor no tiene la forma que pide el SAT: se espera una fecha y hora AAAA-MM-DDThh:mm:ss que exista, "
             "del año 2010 en adelante",
             u, "FechaHoraSalidaLlegada", L1, "2009-12-31T08:00:00")},
        {"RFC with no day 99", Mode::Road,
         [](clsCartaPorte& d) { d.Ubicaciones()->Item(2)->RFCRemitenteDestinatario = "AAA010199AAA"; },
         Sch("El valor no tiene la forma que pide el SAT: se espera un RFC de 12 caracteres (persona moral) o 13 "
             "(persona física): 3 o 4 letras, una fecha AAMMDD que exista y 3 de homoclave",
             u, "RFCRemitenteDestinatario", L2, "AAA010199AAA")},
        {"RFC too short", Mode::Air, [](clsCartaPorte& d) { d.Ubicaciones()->Item(1)->RFCRemitenteDestinatario = "AAA01"; },
         Sch("El valor tiene 5 caracteres; el SAT pide al menos 12", u, "RFCRemitenteDestinatario", L1, "AAA01")},
        {"product key of eight digits that the SAT does not list", Mode::Road,
         [](clsCartaPorte& d) { d.Mercancias()->Item(1)->BienesTransp = "99999999"; },
         Sch("No existe en el catálogo c_ClaveProdServCP del SAT", "Mercancias", "BienesTransp", G1, "99999999")},
        {"unit of a goods line that the SAT does not list", Mode::Rail,
         [](clsCartaPorte& d) { d.Mercancias()->Item(1)->ClaveUnidad = "ZZZ"; },
         Sch("No existe en el catálogo c_ClaveUnidad del SAT", "Mercancias", "ClaveUnidad", G1, "ZZZ")},
        {"unknown station, reported with the value the model holds", Mode::Air,
         [](clsCartaPorte& d) { d.Ubicaciones()->Item(2)->NumEstacion = "XX&99"; },
         Sch("No existe en el catálogo c_Estaciones del SAT", u, "NumEstacion", L2, "XX&99")},
        {"small catalogue in the schema itself", Mode::Road,
         [](clsCartaPorte& d) { d.Mercancias()->Autotransporte()->PermSCT = "TPXX99"; },
         Sch("No existe en el catálogo c_TipoPermiso del SAT", "Autotransporte", "PermSCT", "", "TPXX99")},
        {"three trailers", Mode::Road,
         [](clsCartaPorte& d) {
             auto trailers = d.Mercancias()->Autotransporte()->Remolques();
             for (const char* key : {"ID2", "ID3"}) {
                 auto r = trailers->Add(key);
                 r->SubTipoRem = "CTR004";
                 r->Placa = "REM456";
             }
         },
         Sch("El SAT admite como máximo 2 elementos 'Remolque'", "Autotransporte:Remolques", "Remolque", "", "3")},
        {"rail car guide with a bar", Mode::Rail,
         [](clsCartaPorte& d) { d.Mercancias()->TransporteFerroviario()->Carros()->Item(1)->GuiaCarro = "G|1"; },
         // the pattern check reports the bar; the schema does not report it again
         Pat("[^|]{1,15}", "TransporteFerroviario:Carro", "GuiaCarro", "CARRO01", "G|1")},
        {"station name of 60 characters: the pattern check reports it, the schema does not again", Mode::Air,
         [](clsCartaPorte& d) { d.Ubicaciones()->Item(1)->NombreEstacion = QString(60, 'e'); },
         Pat("[^|]{1,50}", u, "NombreEstacion", L1, QString(60, 'e'))},
    };
    for (const Case& c : cases) {
        auto doc = Waybill(c.mode);
        c.change(*doc);
        const QString xml = doc->GetXML(true);
        ASSERT_FALSE(xml.isEmpty()) << c.name;
        EXPECT_EQ(Entries(*doc), std::vector<E>{c.expected}) << c.name;
        // The published schema, unmodified, rejects the complement too.
        EXPECT_FALSE(SchemaErrors(xml).isEmpty()) << c.name;
        // The stored form is checked alike.
        doc->GetXML(false);
        EXPECT_EQ(Entries(*doc), std::vector<E>{c.expected}) << c.name;
    }
}

// The catalogues taken out of the compiled schema hold exactly the SAT's codes: every
// enumeration of the published files that is longer than a few hundred values.
TEST(SatSchemaSets, HoldEveryLongEnumerationOfThePublishedCatalogues) {
    QMap<QString, QSet<QString>> published;
    for (const char* file : {"/catalogos/catCFDI.xsd", "/catalogos/CartaPorte/catCartaPorte.xsd",
                             "/catalogos/ComExt/catComExt.xsd"}) {
        QFile f(QByteArray(XML_SAT_DIR) + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        QXmlStreamReader r(&f);
        QString type;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("simpleType"))
                type = r.attributes().value("name").toString();
            else if (r.isStartElement() && r.name() == QLatin1String("enumeration"))
                published[type].insert(r.attributes().value("value").toString());
        }
        ASSERT_FALSE(r.hasError()) << file;
    }
    QList<QPair<QString, int>> expected;
    for (auto it = published.constBegin(); it != published.constEnd(); ++it)
        if (it->size() > 300) expected.append({it.key(), int(it->size())});
    EXPECT_EQ(transport::SatSchema::Instance().CatalogueSets(), expected);
    for (const char* type : {"c_ClaveProdServCP", "c_FraccionArancelaria", "c_Estaciones", "c_MaterialPeligroso",
                             "c_ClaveUnidad", "c_NumAutorizacionNaviero"})
        EXPECT_GT(published.value(type).size(), 300) << type;
}

// The hazardous-material flags of all the lines' keys come from one reading per pass:
// each line gets its own key's flag.
TEST_F(XmlTest, EachLineGetsTheHazardousFlagOfItsOwnKey) {
    auto doc = Waybill(Mode::Road);
    auto goods = doc->Mercancias();
    goods->Item(1)->BienesTransp = "10302762";  // "0,1": may or may not be hazardous
    goods->Item(1)->MaterialPeligroso = "No";
    const struct {
        const char* key;
        const char* material;
    } more[] = {{"10101501", "Sí"}, {"10202368", "No"}, {"24112700", "Sí"}};  // "0", "1", not in the host's list
    for (const auto& m : more) {
        auto line = goods->Add("IDNew");
        line->CopyValuesFrom(*goods->Item(2));
        line->BienesTransp = m.key;
        line->MaterialPeligroso = m.material;
    }
    auto dom = Parse(doc->GetXML(true));
    const QString path = "cartaporte20:CartaPorte/cartaporte20:Mercancias/cartaporte20:Mercancia[%1]/@MaterialPeligroso";
    // A key the host's list does not cover is written as its line says.
    const char* expected[] = {"No", "Sí", "<none>", "No", "Sí"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Attr(dom, QString(path).arg(i + 1)), expected[i]) << i + 1;
}

// The SAT's flag of a line's key decides what is written of its hazardous material: "0"
// nothing, "0,1" what the line says, "1" what it says and that it must say "Sí"; for a
// key the list does not cover (no flag, or no entry) the line's own "Sí", with its checks.
TEST_F(XmlTest, TheHazardousMaterialFollowsTheSatFlagOfTheLinesKey) {
    db.dl().ExecuteNonQuery("INSERT INTO engRefClaveProdServ (Clave, Descripcion, MaterialPeligroso) "
                            "VALUES (10102001, 'sin bandera', Null)");
    const QString G2 = QString::fromUtf8("Solvente \"industrial\"");
    const char* m = "Mercancias";
    const E sinClave = Rule("Se tiene que definir una clave de material peligroso", m, "CveMaterialPeligroso", G2);
    const E sinEmbalaje = Rule("Se tiene que definir el embalaje de la mercancia", m, "Embalaje", G2);
    struct Case {
        const char* what;
        const char* key;
        const char* material;
        bool codes;  // the line has its hazardous-material key and packaging
        const char* written[3];  // MaterialPeligroso, CveMaterialPeligroso, Embalaje
        std::vector<E> expected;
    };
    const Case cases[] = {
        {"always", "10202368", "Sí", true, {"Sí", "0004", "1A1"}, {}},
        {"always, said no", "10202368", "No", true, {"No", "<none>", "<none>"},
         {Rule("La clave de producto y servicio es de material peligroso según el catálogo del SAT: el material "
               "peligroso tiene que ser 'Sí'",
               m, "MaterialPeligroso", G2, "No")}},
        {"may be, said no", "10302762", "No", true, {"No", "<none>", "<none>"}, {}},
        {"may be, said yes without codes", "10302762", "Sí", false, {"Sí", "<none>", "<none>"}, {sinClave, sinEmbalaje}},
        {"never", "10101501", "Sí", true, {"<none>", "<none>", "<none>"}, {}},
        {"no flag, said yes", "10102001", "Sí", true, {"Sí", "0004", "1A1"}, {}},
        {"no flag, said yes without codes", "10102001", "Sí", false, {"Sí", "<none>", "<none>"}, {sinClave, sinEmbalaje}},
        {"no flag, said no", "10102001", "No", true, {"<none>", "<none>", "<none>"}, {}},
        {"no entry, said yes", "10122001", "Sí", true, {"Sí", "0004", "1A1"}, {}},
    };
    const QString path = "cartaporte20:CartaPorte/cartaporte20:Mercancias/cartaporte20:Mercancia[2]/@";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = Waybill(Mode::Road);
        auto line = doc->Mercancias()->Item(2);
        line->BienesTransp = c.key;
        line->MaterialPeligroso = QString::fromUtf8(c.material);
        if (!c.codes) {
            line->CveMaterialPeligroso.clear();
            line->Embalaje.clear();
        }
        auto dom = Parse(doc->GetXML(true));
        EXPECT_EQ(Attr(dom, path + "MaterialPeligroso"), QString::fromUtf8(c.written[0]));
        EXPECT_EQ(Attr(dom, path + "CveMaterialPeligroso"), c.written[1]);
        EXPECT_EQ(Attr(dom, path + "Embalaje"), c.written[2]);
        EXPECT_EQ(Entries(*doc), c.expected);
    }
}

// A later pass over the same waybill sees the catalogue as it is then, whichever way it
// changed in between; a pass inside a transaction sees that transaction's changes.
TEST_F(XmlTest, APassReadsTheHazardousFlagsTheCatalogueHoldsThen) {
    const QString update = "UPDATE engRefClaveProdServ SET MaterialPeligroso = '1' WHERE Clave = 10101501";
    const QString path = "cartaporte20:CartaPorte/cartaporte20:Mercancias/cartaporte20:Mercancia[1]/@MaterialPeligroso";
    const struct {
        const char* name;
        std::function<void(corvane::DataLayer&, clsCartaPorte&)> change;
        const char* expected;
    } cases[] = {
        {"this connection", [&](corvane::DataLayer& dl, clsCartaPorte&) { dl.ExecuteNonQuery(update); }, "Sí"},
        {"another connection",
         [&](corvane::DataLayer& dl, clsCartaPorte&) { corvane::DataLayer(dl.path()).ExecuteNonQuery(update); }, "Sí"},
        {"the table replaced without a row written",
         [](corvane::DataLayer& dl, clsCartaPorte&) {
             dl.ExecuteNonQuery("ALTER TABLE engRefClaveProdServ RENAME TO engRefClaveProdServAnterior");
             dl.ExecuteNonQuery("CREATE TABLE engRefClaveProdServ AS SELECT Clave, '1' AS MaterialPeligroso "
                                "FROM engRefClaveProdServAnterior");
         },
         "Sí"},
        {"rolled back after a pass inside the transaction",
         [&](corvane::DataLayer& dl, clsCartaPorte& doc) {
             dl.BeginTrans();
             dl.ExecuteNonQuery(update);
             EXPECT_EQ(Attr(Parse(doc.GetXML(true)), path), "Sí");
             dl.RollbackTrans();
         },
         "<none>"},
    };
    // The table replaced goes last: the others start from the flag as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.dl().ExecuteNonQuery("UPDATE engRefClaveProdServ SET MaterialPeligroso = '0' WHERE Clave = 10101501");
        auto doc = Waybill(Mode::Road);
        doc->Mercancias()->Item(1)->BienesTransp = "10101501";
        doc->Mercancias()->Item(1)->MaterialPeligroso = "Sí";
        EXPECT_EQ(Attr(Parse(doc->GetXML(true)), path), "<none>");
        c.change(db.dl(), *doc);
        EXPECT_EQ(Attr(Parse(doc->GetXML(true)), path), QString::fromUtf8(c.expected));
    }
}

// The validator cuts a message that quotes a value of tens of thousands of characters
// before its numbers and its pattern: what the SAT asks is said all the same, the length
// counted as the schema counts it (characters, blanks collapsed).
TEST_F(XmlTest, AValueTooLongForTheValidatorsMessageIsDescribedWhole) {
    auto doc = Waybill(Mode::Road);
    const QString xml = doc->GetXML(true);
    const QString text = "  " + QString(70000, QChar(u'ñ')) + " \t ";
    const struct {
        const char* attribute;
        QString expected;
    } cases[] = {
        {"Descripcion", "El valor tiene 70000 caracteres; el SAT admite como máximo 1000"},
        {"RFCRemitenteDestinatario", "El valor tiene 70000 caracteres; el SAT admite como máximo 13"},
        {"Placa", "El valor no tiene la forma que pide el SAT: se espera de 5 a 7 caracteres, sin espacios ni guiones"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        QString written = xml;
        const QString name = QString(" %1=\"").arg(c.attribute);
        const qsizetype at = written.indexOf(name) + name.size();
        ASSERT_GE(at, name.size());
        written.replace(at, written.indexOf('"', at) - at, text);
        const auto r = transport::SatSchema::Instance().Check(written.toUtf8(), transport::SchemaNamer(*doc));
        ASSERT_EQ(r.violations.size(), 1u);
        EXPECT_EQ(r.violations[0].atributo, c.attribute);
        EXPECT_EQ(r.violations[0].descripcion, c.expected);
    }
}
