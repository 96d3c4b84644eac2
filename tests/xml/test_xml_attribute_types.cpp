// What the SAT's type of each attribute says of its value: how its white space is read (by
// the schema's check and by every reader of a file alike), and how many decimals the
// complement keeps of a number, whatever the value came from.
#include "SatSchema.h"
#include "XmlFixture.h"

using namespace xmltest;
using namespace transport;

// Each attribute by the rule of its type: stated on its own type, or on a named type it
// takes (and that one's base); a plain string without a rule preserves.
TEST(SatAttributeTypes, EachAttributeIsReadByTheRuleOfItsType) {
    using D = SatSchema::Document;
    using W = SatWhitespace;
    struct Case {
        D document;
        QString path, attribute, text;
        W rule;
        QString read;
        int fractionDigits;
    };
    const Case cases[] = {
        {D::Complement, "CartaPorte", "TranspInternac", "No ", W::Collapse, "No", -1},
        {D::Complement, "CartaPorte/Ubicaciones/Ubicacion", "TipoUbicacion", " Origen ", W::Collapse, "Origen", -1},
        {D::Complement, "CartaPorte/Ubicaciones/Ubicacion", "IDUbicacion", " OR000001", W::Collapse, "OR000001", -1},
        // A named type of the data types (t_RFC) and catalogue types (c_Estado).
        {D::Complement, "CartaPorte/Ubicaciones/Ubicacion", "RFCRemitenteDestinatario", " CACX7605101P8 ", W::Collapse,
         "CACX7605101P8", -1},
        {D::Complement, "CartaPorte/Ubicaciones/Ubicacion/Domicilio", "Estado", " CMX", W::Collapse, "CMX", -1},
        {D::Complement, "CartaPorte/Ubicaciones/Ubicacion/Domicilio", "CodigoPostal", " 06600 ", W::Collapse, "06600", -1},
        {D::Complement, "CartaPorte/Mercancias/Mercancia", "MaterialPeligroso", " Sí", W::Collapse, "Sí", -1},
        {D::Complement, "CartaPorte/Mercancias/Mercancia", "Descripcion", "\tCajas  de\n cartón ", W::Collapse,
         "Cajas de cartón", -1},
        // The same name in another place is another declaration.
        {D::Complement, "CartaPorte/FiguraTransporte/TiposFigura/Domicilio", "Estado", " CMX", W::Collapse, "CMX", -1},
        // Plain strings: the customs document's spaces are part of it.
        {D::Complement, "CartaPorte/Mercancias/Mercancia/Pedimentos", "Pedimento", "21  47  3807  8003832", W::Preserve,
         "21  47  3807  8003832", -1},
        {D::Complement, "CartaPorte/Mercancias/TransporteMaritimo", "NombreEmbarc", " Estrella ", W::Preserve,
         " Estrella ", -1},
        // Numbers: their built-in type collapses; the decimals a type takes.
        {D::Complement, "CartaPorte/Ubicaciones/Ubicacion", "DistanciaRecorrida", " 12.345 ", W::Collapse, "12.345", -1},
        {D::Complement, "CartaPorte/Mercancias/Autotransporte/Seguros", "PrimaSeguro", "1", W::Collapse, "1", 6},
        {D::Complement, "CartaPorte/Mercancias/Mercancia/CantidadTransporta", "Cantidad", "1", W::Collapse, "1", 6},
        {D::Complement, "CartaPorte/Mercancias/TransporteMaritimo", "Eslora", "1", W::Collapse, "1", 2},
        // The CFDI's own elements.
        {D::Cfdi, "Comprobante", "TipoDeComprobante", " P ", W::Collapse, "P", -1},
        {D::Cfdi, "Comprobante/Conceptos/Concepto", "ClaveUnidad", " H87", W::Collapse, "H87", -1},
        {D::Cfdi, "Comprobante/Conceptos/Concepto", "Cantidad", "2.5 ", W::Collapse, "2.5", 6},
        {D::Cfdi, "Comprobante/Conceptos/Concepto/InformacionAduanera", "NumeroPedimento", " 21  47", W::Preserve,
         " 21  47", -1},
        // Nothing declared: as written.
        {D::Complement, "CartaPorte/Ubicaciones/Ubicacion", "Otro", " x ", W::Preserve, " x ", -1},
        {D::Complement, "CartaPorte/Otra", "TipoUbicacion", " x ", W::Preserve, " x ", -1},
        {D::Cfdi, "CartaPorte", "TranspInternac", "No ", W::Preserve, "No ", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.path + "@" + c.attribute).toStdString());
        const QStringList names = c.path.split('/');
        const SatAttributes declared =
            SatSchema::Instance().Attributes(c.document, QList<QStringView>(names.cbegin(), names.cend()));
        EXPECT_EQ(declared.Whitespace(c.attribute), c.rule);
        EXPECT_EQ(declared.Read(c.attribute, c.text), c.read);
        EXPECT_EQ(declared.FractionDigits(c.attribute), c.fractionDigits);
    }
}

TEST_F(XmlTest, ANumberKeepsItsDecimalsUpToThoseItsSatTypeTakes) {
    struct Case {
        const char* what;
        Mode mode;
        std::function<void(clsCartaPorte&)> set;
        const char* path;
        QString written;
    };
    const auto destino = [](clsCartaPorte& d) { return d.Ubicaciones()->Item(2); };
    const auto seguros = [](clsCartaPorte& d) { return d.Mercancias()->Autotransporte()->Seguros(); };
    const Case cases[] = {
        // No limit of the type: every decimal the value has; the total says the same sum.
        {"a distance of a workbook", Mode::Road, [&](clsCartaPorte& d) { destino(d)->DistanciaRecorrida = 215.555; },
         "//cartaporte20:Ubicacion[@TipoUbicacion='Destino']/@DistanciaRecorrida", "215.555"},
        {"its total", Mode::Road, [&](clsCartaPorte& d) { destino(d)->DistanciaRecorrida = 215.555; },
         "/cartaporte20:CartaPorte/@TotalDistRec", "215.555"},
        {"two decimals or fewer, as ever", Mode::Road, [&](clsCartaPorte& d) { destino(d)->DistanciaRecorrida = 12.3; },
         "//cartaporte20:Ubicacion[@TipoUbicacion='Destino']/@DistanciaRecorrida", "12.30"},
        {"its total, as ever", Mode::Road, [&](clsCartaPorte& d) { destino(d)->DistanciaRecorrida = 12.3; },
         "/cartaporte20:CartaPorte/@TotalDistRec", "12.30"},
        // Amounts (t_Importe): up to six decimals.
        {"an insurance premium", Mode::Road, [&](clsCartaPorte& d) { seguros(d)->PrimaSeguro = 4321.123456; },
         "//cartaporte20:Seguros/@PrimaSeguro", "4321.123456"},
        {"a computation's last digits are none of its decimals", Mode::Road,
         [&](clsCartaPorte& d) { seguros(d)->PrimaSeguro = 0.1 * 3; }, "//cartaporte20:Seguros/@PrimaSeguro", "0.30"},
        {"a goods value", Mode::Air, [](clsCartaPorte& d) { d.Mercancias()->Item(1)->ValorMercancia = 10.123456; },
         "//cartaporte20:Mercancia[1]/@ValorMercancia", "10.123456"},
        {"an air appraisal charge", Mode::Air, [](clsCartaPorte& d) { d.Mercancias()->CargoPorTasacion = 10.125; },
         "//cartaporte20:Mercancias/@CargoPorTasacion", "10.125"},
        // A distance as typed, and its total at every decimal (no rounding of each at six).
        {"a distance of seven decimals", Mode::Road,
         [&](clsCartaPorte& d) { destino(d)->DistanciaRecorrida = 1.0000004; },
         "//cartaporte20:Ubicacion[@TipoUbicacion='Destino']/@DistanciaRecorrida", "1.0000004"},
        {"its total", Mode::Road, [&](clsCartaPorte& d) { destino(d)->DistanciaRecorrida = 1.0000004; },
         "/cartaporte20:CartaPorte/@TotalDistRec", "1.0000004"},
        {"the largest distance's total", Mode::Road, [&](clsCartaPorte& d) { destino(d)->DistanciaRecorrida = 99999; },
         "/cartaporte20:CartaPorte/@TotalDistRec", "99999.00"},
        {"the least distance's total", Mode::Road, [&](clsCartaPorte& d) { destino(d)->DistanciaRecorrida = 0.01; },
         "/cartaporte20:CartaPorte/@TotalDistRec", "0.01"},
        // The last decimal each type takes, as ever.
        {"a length", Mode::Sea, [](clsCartaPorte& d) { d.Mercancias()->TransporteMaritimo()->Eslora = 120.25; },
         "//cartaporte20:TransporteMaritimo/@Eslora", "120.25"},
        {"a weight", Mode::Road, [](clsCartaPorte& d) { d.Mercancias()->Item(1)->PesoEnKg = 10.501; },
         "//cartaporte20:Mercancia[1]/@PesoEnKg", "10.501"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = Waybill(c.mode);
        c.set(*doc);
        const QString xml = doc->GetXML(true);
        EXPECT_EQ(Attr(Parse(xml), c.path), c.written);
        EXPECT_EQ(SchemaErrors(xml), QStringList());
    }
}

// A stored value with more decimals than its SAT type takes (older data, another program) is
// written as stored, never rounded into the CFDI, and the check before stamping names it: the
// record, the attribute, the value and the decimals the SAT admits.
TEST_F(XmlTest, AStoredValueBeyondItsSatTypeIsNamedNotRounded) {
    const QString G1 = "Perros & gatos <de peluche>";
    struct Case {
        Mode mode;
        std::function<void(clsCartaPorte&)> set;
        const char* path;
        const char* written;
        E named;
    };
    const auto seguros = [](clsCartaPorte& d) { return d.Mercancias()->Autotransporte()->Seguros(); };
    const auto line = [](clsCartaPorte& d) { return d.Mercancias()->Item(1); };
    const Case cases[] = {
        {Mode::Road, [&](clsCartaPorte& d) { line(d)->PesoEnKg = 10.5555; }, "//cartaporte20:Mercancia[1]/@PesoEnKg",
         "10.5555", Sch("El valor tiene más decimales de los que admite el SAT (3)", "Mercancias", "PesoEnKg", G1,
                        "10.5555")},
        {Mode::Road, [&](clsCartaPorte& d) { line(d)->PesoEnKg = 10.5004; }, "//cartaporte20:Mercancia[1]/@PesoEnKg",
         "10.5004", Sch("El valor tiene más decimales de los que admite el SAT (3)", "Mercancias", "PesoEnKg", G1,
                        "10.5004")},
        {Mode::Road, [&](clsCartaPorte& d) { seguros(d)->PrimaSeguro = 1234.5678915; }, "//cartaporte20:Seguros/@PrimaSeguro",
         "1234.5678915",
         Sch("El valor tiene más decimales de los que admite el SAT (6)", "Autotransporte", "PrimaSeguro", "", "1234.5678915")},
        {Mode::Air, [&](clsCartaPorte& d) { line(d)->ValorMercancia = 0.0000001; },
         "//cartaporte20:Mercancia[1]/@ValorMercancia", "0.0000001",
         Sch("El valor tiene más decimales de los que admite el SAT (6)", "Mercancias", "ValorMercancia", G1,
             "0.0000001")},
        {Mode::Sea, [](clsCartaPorte& d) { d.Mercancias()->TransporteMaritimo()->Eslora = 120.255; },
         "//cartaporte20:TransporteMaritimo/@Eslora", "120.255",
         Sch("El valor tiene más decimales de los que admite el SAT (2)", "TransporteMaritimo", "Eslora", "",
             "120.255")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        auto doc = Waybill(c.mode);
        c.set(*doc);
        const QString xml = doc->GetXML(true);
        EXPECT_EQ(Attr(Parse(xml), c.path), c.written);
        EXPECT_EQ(Entries(*doc), std::vector<E>{c.named});
    }
}

// A decimal attribute is written from the value's decimal digits, never from a fixed
// count of the binary double's: amounts of 10^11 to 10^15, each type's last decimal, and a
// total summed in decimal.
TEST_F(XmlTest, ADecimalAttributeIsWrittenFromItsDigitsAtAnySize) {
    struct Case {
        Mode mode;
        std::function<void(clsCartaPorte&)> set;
        const char* path;
        const char* written;
    };
    const auto seguros = [](clsCartaPorte& d) { return d.Mercancias()->Autotransporte()->Seguros(); };
    const auto line = [](clsCartaPorte& d, int i) { return d.Mercancias()->Item(i); };
    const char* prima = "//cartaporte20:Seguros/@PrimaSeguro";
    const char* valor = "//cartaporte20:Mercancia[1]/@ValorMercancia";
    const Case cases[] = {
        {Mode::Road, [&](clsCartaPorte& d) { seguros(d)->PrimaSeguro = 123456789012.34; }, prima, "123456789012.34"},
        {Mode::Road, [&](clsCartaPorte& d) { seguros(d)->PrimaSeguro = 1234567890123.45; }, prima, "1234567890123.45"},
        {Mode::Road, [&](clsCartaPorte& d) { seguros(d)->PrimaSeguro = 12345678901234.56; }, prima, "12345678901234.56"},
        {Mode::Road, [&](clsCartaPorte& d) { seguros(d)->PrimaSeguro = 123456789012345.6; }, prima, "123456789012345.60"},
        {Mode::Road, [&](clsCartaPorte& d) { seguros(d)->PrimaSeguro = 1000000000000000.5; }, prima, "1000000000000000.50"},
        {Mode::Road, [&](clsCartaPorte& d) { seguros(d)->PrimaSeguro = 0.000001; }, prima, "0.000001"},
        {Mode::Air, [&](clsCartaPorte& d) { line(d, 1)->ValorMercancia = 987654321098.76; }, valor, "987654321098.76"},
        {Mode::Air, [&](clsCartaPorte& d) { line(d, 1)->ValorMercancia = 0.000001; }, valor, "0.000001"},
        {Mode::Road, [&](clsCartaPorte& d) { line(d, 1)->PesoEnKg = 0.001; }, "//cartaporte20:Mercancia[1]/@PesoEnKg",
         "0.001"},
        {Mode::Road, [&](clsCartaPorte& d) { line(d, 1)->Cantidad = 0.000001; }, "//cartaporte20:Mercancia[1]/@Cantidad",
         "0.000001"},
        // The goods' weights summed as decimals: ten lines of 0.1 kg and one of 123456789.012 kg.
        {Mode::Road,
         [&](clsCartaPorte& d) {
             for (const auto& m : *d.Mercancias()) m->PesoEnKg = 0.1;
             while (d.Mercancias()->Count() < 11) d.Mercancias()->Add("IDNew")->PesoEnKg = 0.1;
             line(d, 1)->PesoEnKg = 123456789.012;
         },
         "//cartaporte20:Mercancias/@PesoBrutoTotal", "123456790.012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        auto doc = Waybill(c.mode);
        c.set(*doc);
        const QString xml = doc->GetXML(true);
        EXPECT_EQ(Attr(Parse(xml), c.path), c.written);
    }
}
