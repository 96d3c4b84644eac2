// Complete waybills of each transport mode give a complement that the SAT schema accepts
// and no diagnostics; the stored form is the same complement without its declarations.
#include "BoxService.h"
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
    auto dom = Parse(doc->GetXML(true));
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
        {goods + "cartaporte20:Mercancia[2]/@Unidad", "Tambor\t200 l\r\n"},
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
