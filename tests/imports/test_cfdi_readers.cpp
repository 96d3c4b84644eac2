// The complement readers on their own: what each element and attribute becomes.
#include <QLocale>

#include "CfdiFixture.h"
#include "CfdiReaders.h"
#include "XmlDom.h"

using namespace transport;
using cfditest::Cfdi;

namespace {

// Reads the whole complement of a CFDI text as the run does.
std::shared_ptr<clsCartaPorte> read(const QString& text) {
    auto xml = corvane::XmlDocument::create();
    // A failed parse is reported with the parser's reason, but read does not return early: the
    // lookups below still run on the document.
    EXPECT_TRUE(xml->loadXML(text)) << xml->parseError().reason.toStdString();
    auto doc = std::make_shared<clsCartaPorte>();
    QString problem;
    // Both lookups write into the one problem string, and the complement is looked for only when a
    // comprobante was found. Every call expects the string to be empty afterwards, so a missing
    // comprobante or complement fails the calling test right here.
    const auto comprobante = cfdi::FindComprobante(*xml, &problem);
    const auto complemento = comprobante ? cfdi::FindComplement(*comprobante, &problem) : nullptr;
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    // LeerComplemento fills doc in place. Any exception it throws passes out of read to the
    // caller, and the test on unreadable numbers and dates relies on that. With no complement, the
    // document is returned as make_shared built it.
    if (complemento) cfdi::LeerComplemento(*complemento, *doc);
    return doc;
}

// Builds expected date-times from an explicit pattern, so the comparison does not depend on the
// default locale's date format.
QDateTime at(const char* text) { return corvane::CivilFromString(text, "yyyy-MM-dd HH:mm:ss"); }

}  // namespace

// Reads the fixture's CFDI with only the root attributes replaced, then checks field by field what
// the readers put into the locations, the goods, the road transport and the figures.
TEST(CfdiReaders, RoadComplementFillsEveryField) {
    // Read under a regional format with a decimal comma: the file's numbers keep their point.
    const QLocale before;
    // German uses a comma as its decimal separator. If the readers went through the default
    // locale, values such as 150.5 or 2.5 would be misread. The previous default is restored
    // straight after the read, before any assertion runs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Cfdi c;
    // These root attributes come back as the document's own fields, checked just below, from
    // TranspInternac through ViaEntradaSalida.
    c.root = R"(Version="2.0" TranspInternac="Sí" EntradaSalidaMerc="Salida" PaisOrigenDestino="USA" ViaEntradaSalida="01")";
    const auto doc = read(c.text());
    QLocale::setDefault(before);

    EXPECT_EQ(doc->TranspInternac, "Sí");
    EXPECT_EQ(doc->EntradaSalidaMerc, "Salida");
    EXPECT_EQ(doc->PaisOrigenDestino, "USA");
    EXPECT_EQ(doc->ViaEntradaSalida, "01");

    const auto locations = doc->Ubicaciones();
    // Items are addressed by 1-based position. The reader gives them negative IDs in file order,
    // -1 then -2, and the first is also keyed "id-1".
    ASSERT_EQ(locations->Count(), 2);
    const auto origen = locations->Item(1);
    EXPECT_EQ(origen->ID, -1);
    EXPECT_EQ(locations->KeyAt(1), "id-1");
    EXPECT_EQ(locations->Item(2)->ID, -2);
    EXPECT_EQ(origen->TipoUbicacion, "Origen");
    EXPECT_EQ(origen->IDUbicacion, "OR000001");
    EXPECT_EQ(origen->RFCRemitenteDestinatario, "EKU9003173C9");
    EXPECT_EQ(origen->NombreRemitenteDestinatario, "Origen del Bajío SA");
    EXPECT_EQ(origen->FechaHoraSalidaLlegada, at("2022-03-01 08:30:00"));
    // 150.5 coming back whole, though it was read under the German locale, shows that the file's
    // decimal point was kept.
    EXPECT_EQ(locations->Item(2)->DistanciaRecorrida, 150.5);
    // A location's address takes the SAT codes into the code fields; the names stay empty.
    const auto d = origen->Domicilio();
    EXPECT_EQ(d->Calle, "Av. Juárez");
    EXPECT_EQ(d->NumeroExterior, "10");
    EXPECT_EQ(d->ColoniaCode, "0001");
    EXPECT_EQ(d->LocalidadCode, "01");
    EXPECT_EQ(d->MunicipioCode, "014");
    EXPECT_EQ(d->EstadoCode, "QUE");
    EXPECT_EQ(d->Pais, "MEX");
    EXPECT_EQ(d->CodigoPostal, "76000");
    EXPECT_TRUE(d->Colonia.isEmpty() && d->Estado.isEmpty() && d->Municipio.isEmpty() && d->Localidad.isEmpty());
    // A location's address leaves CountryCode empty and CountryID at 0; a figure's address,
    // checked further down, does get a CountryCode.
    EXPECT_TRUE(d->CountryCode.isEmpty());
    EXPECT_EQ(d->CountryID, 0);

    const auto goods = doc->Mercancias();
    EXPECT_EQ(goods->UnidadPeso, "KGM");
    ASSERT_EQ(goods->Count(), 1);
    const auto m = goods->Item(1);
    // Goods are numbered from -1 in their own collection, independently of the locations.
    EXPECT_EQ(m->ID, -1);
    EXPECT_EQ(m->BienesTransp, "10101500");
    EXPECT_EQ(m->Descripcion, "Vacas");
    EXPECT_EQ(m->Cantidad, 2.5);
    EXPECT_EQ(m->ClaveUnidad, "H87");
    EXPECT_EQ(m->Unidad, "Pieza");
    EXPECT_EQ(m->MaterialPeligroso, "No");
    EXPECT_EQ(m->PesoEnKg, 500);
    EXPECT_EQ(m->FraccionArancelaria, "0102290100");
    // The reader binds no product, so ProductID keeps 0.
    EXPECT_EQ(m->ProductID, 0);
    ASSERT_EQ(m->Pedimentos()->Count(), 1);
    // The pedimento text keeps the inner spaces exactly as written.
    EXPECT_EQ(m->Pedimentos()->Item(1)->Pedimento, "21  47  3807  8003832");
    EXPECT_EQ(m->Pedimentos()->Item(1)->ID, -1);
    const auto guia = m->GuiasIdentificacion()->Item(1);
    // Item(1) can be null, so the assert stops the test before that pointer is dereferenced.
    ASSERT_TRUE(guia);
    EXPECT_EQ(guia->NumeroGuiaIdentificacion, "G000000001");
    EXPECT_EQ(guia->DescripGuiaIdentificacion, "Guía de embarque");
    EXPECT_EQ(guia->PesoGuiaIdentificacion, 1.5);
    const auto cantidad = m->CantidadesTransporta()->Item(1);
    ASSERT_TRUE(cantidad);
    EXPECT_EQ(cantidad->Cantidad, 2.5);
    // The quantity points at the locations by their IDUbicacion text: "OR000001" is the origin
    // read above. OrigenUbicacionID stays 0, so no row link is made by the reader.
    EXPECT_EQ(cantidad->IDOrigen(), "OR000001");
    EXPECT_EQ(cantidad->IDDestino(), "DE000002");
    EXPECT_EQ(cantidad->CvesTransporte, 1);
    EXPECT_EQ(cantidad->OrigenUbicacionID, 0);
    const auto detalle = m->DetalleMercancia();
    EXPECT_EQ(detalle->UnidadPesoMerc, "KGM");
    EXPECT_EQ(detalle->PesoBruto, 510);
    EXPECT_EQ(detalle->PesoNeto, 500);
    EXPECT_EQ(detalle->PesoTara, 10);
    EXPECT_EQ(detalle->NumPiezas, 3);

    // The transport kind is flagged on the document itself, while the details are read under
    // Mercancias.
    EXPECT_TRUE(doc->Autotransporte);
    EXPECT_FALSE(doc->TransporteMaritimo);
    const auto road = goods->Autotransporte();
    EXPECT_EQ(road->PermSCT, "TPAF01");
    EXPECT_EQ(road->NumPermisoSCT, "0X2XTXZ0X5X0X3X2X1X0");
    EXPECT_EQ(road->IdentificacionVehicular()->ConfigVehicular, "T3S1");
    EXPECT_EQ(road->IdentificacionVehicular()->PlacaVM, "ABC1234");
    EXPECT_EQ(road->IdentificacionVehicular()->AnioModeloVM, "2015");
    EXPECT_EQ(road->Seguros()->AseguraRespCivil, "Seguros del Centro");
    EXPECT_EQ(road->Seguros()->PolizaRespCivil, "RC-100");
    EXPECT_EQ(road->Seguros()->PrimaSeguro, 100.5);
    const auto trailers = road->Remolques();
    ASSERT_EQ(trailers->Count(), 2);
    // Trailers are keyed by position as "ID1", "ID2" and so on.
    EXPECT_EQ(trailers->Item("ID1")->SubTipoRem, "CTR004");
    EXPECT_EQ(trailers->Item("ID1")->Placa, "REM1111");
    EXPECT_EQ(trailers->Item("ID2")->SubTipoRem, "CTR005");
    EXPECT_EQ(trailers->Item("ID2")->Placa, "REM2222");

    const auto figures = doc->FigurasTransporte();
    ASSERT_EQ(figures->Count(), 1);
    const auto f = figures->Item(1);
    EXPECT_EQ(f->ID, -1);
    EXPECT_EQ(f->TipoFigura, "01");
    EXPECT_EQ(f->TipoFiguraID, 1);  // an operator: the reconciliation binds it as a contact
    EXPECT_EQ(f->RFCFigura, "VAAM130719H60");
    EXPECT_EQ(f->NumLicencia, "a234567890");
    EXPECT_EQ(f->NombreFigura, "Juan Pérez López");
    // A figure's address gives SAT codes, as a location's: the names are the reconciliation's
    // to look up, never the codes in their place.
    EXPECT_EQ(f->Domicilio()->ColoniaCode, "Centro");
    EXPECT_EQ(f->Domicilio()->MunicipioCode, "Cuauhtémoc");
    EXPECT_EQ(f->Domicilio()->EstadoCode, "CMX");
    EXPECT_EQ(f->Domicilio()->Colonia, "");
    EXPECT_EQ(f->Domicilio()->Municipio, "");
    EXPECT_EQ(f->Domicilio()->Estado, "");
    EXPECT_EQ(f->Domicilio()->Pais, "MEX");
    // Unlike a location's address, a figure's address gets a CountryCode along with Pais.
    EXPECT_EQ(f->Domicilio()->CountryCode, "MEX");
    EXPECT_EQ(f->Domicilio()->CodigoPostal, "06000");
}

TEST(CfdiReaders, SeaComplementFillsVesselAndContainers) {
    // SeaCfdi supplies a complement with maritime transport, in place of the road transport of the
    // default fixture.
    const auto doc = read(cfditest::SeaCfdi().text());
    // Exactly one of the two flags is set for this file.
    EXPECT_TRUE(doc->TransporteMaritimo);
    EXPECT_FALSE(doc->Autotransporte);
    const auto sea = doc->Mercancias()->TransporteMaritimo();
    EXPECT_EQ(sea->PermSCT, "TPTM01");
    EXPECT_EQ(sea->TipoEmbarcacion, "B01");
    EXPECT_EQ(sea->AnioEmbarcacion, 2015);
    EXPECT_EQ(sea->UnidadesDeArqBruto, 1200.5);
    EXPECT_EQ(sea->Eslora, 120.25);
    EXPECT_EQ(sea->Manga, 20.5);
    EXPECT_EQ(sea->Calado, 8.75);
    EXPECT_EQ(sea->NacionalidadEmbarc, "MEX");
    EXPECT_EQ(sea->NumAutorizacionNaviero, "SCT418/020/2016");
    EXPECT_EQ(sea->NumConocEmbarc, "BL-555");
    const auto containers = sea->Contenedores();
    ASSERT_EQ(containers->Count(), 2);
    // Containers are numbered -1, -2 in file order, as locations and goods are.
    EXPECT_EQ(containers->Item(1)->ID, -1);
    EXPECT_EQ(containers->Item(2)->ID, -2);
    EXPECT_EQ(containers->Item(2)->MatriculaContenedor, "ABCU7654321");
    EXPECT_EQ(containers->Item(2)->TipoContenedor, "CM002");
    EXPECT_EQ(containers->Item(2)->NumPrecinto, "PR-002");
    // Maritime location fields are read onto the location itself.
    EXPECT_EQ(doc->Ubicaciones()->Item(1)->NavegacionTrafico, "Cabotaje");
    EXPECT_EQ(doc->Ubicaciones()->Item(1)->NumEstacion, "PM001");
}

// Feeds elements and attributes the reader must pass over, next to ones that repeat, and checks
// which ones count and which repeated value wins.
TEST(CfdiReaders, WhatIsPassedOverAndWhatRepeats) {
    Cfdi c;
    c.root = R"(Version="2.0")";
    // The first location carries a lowercase duplicate attribute, an XML comment and an unknown
    // child element. A Nota element carrying a TipoUbicacion sits beside the two Ubicacion
    // elements.
    c.ubicaciones = R"(<cartaporte20:Ubicaciones>
        <cartaporte20:Ubicacion TipoUbicacion="Origen" tipoubicacion="x" FechaHoraSalidaLlegada="2022-03-01T08:30:00"><!-- nota --><cartaporte20:Domicilio Calle="Uno"/><cartaporte20:Otro Calle="Dos"/></cartaporte20:Ubicacion>
        <cartaporte20:Ubicacion TipoUbicacion="Destino" FechaHoraSalidaLlegada="2022-03-01T09:30:00" DistanciaRecorrida="1"/>
        <cartaporte20:Nota TipoUbicacion="Destino"/>
      </cartaporte20:Ubicaciones>)";
    // This goods text holds a lowercase "cantidad", two DetalleMercancia elements, a stray
    // Pedimentos outside any Mercancia, air and rail elements, a trailer list with a comment
    // inside, and an empty TransporteMaritimo.
    c.mercancias = R"(<cartaporte20:Mercancias PesoBrutoTotal="9" NumTotalMercancias="9">
        <cartaporte20:Mercancia Descripcion="A" cantidad="7" ValorMercancia="12.5" Moneda="USD" ClaveSTCC="123456" Dimensiones="30/40/50cm" CveMaterialPeligroso="M0001" Embalaje="4G" DescripEmbalaje="Cajas" UUIDComercioExt="abc">
          <cartaporte20:DetalleMercancia PesoBruto="5" PesoNeto="4"/>
          <cartaporte20:DetalleMercancia PesoBruto="6" NumPiezas="2"/>
          <cartaporte20:Pedimentos Pedimento="P1"/><cartaporte20:Pedimentos Pedimento="P2"/>
        </cartaporte20:Mercancia>
        <cartaporte20:Mercancia Descripcion="B"><cartaporte20:Pedimentos Pedimento="P3"/></cartaporte20:Mercancia>
        <cartaporte20:Pedimentos Pedimento="fuera de lugar"/>
        <cartaporte20:TransporteAereo PermSCT="TPAF09"/>
        <cartaporte20:TransporteFerroviario TipoDeServicio="TS01"/>
        <cartaporte20:Autotransporte><cartaporte20:Remolques><!-- r --><cartaporte20:Remolque Placa="R1"/><cartaporte20:Remolque Placa="R2"/><cartaporte20:Remolque Placa="R3"/></cartaporte20:Remolques></cartaporte20:Autotransporte>
        <cartaporte20:TransporteMaritimo/>
      </cartaporte20:Mercancias>)";
    // One figure with three PartesTransporte and two Domicilio elements, whose attributes only
    // partly overlap.
    c.figuras = R"(<cartaporte20:FiguraTransporte>
        <cartaporte20:TiposFigura TipoFigura="02" NombreFigura="Dueño SA">
          <cartaporte20:PartesTransporte ParteTransporte="PT01"/><cartaporte20:PartesTransporte ParteTransporte="PT02"/><cartaporte20:PartesTransporte ParteTransporte="PT03"/>
          <cartaporte20:Domicilio Calle="Primera" Estado="JAL"/><cartaporte20:Domicilio Calle="Segunda" CodigoPostal="44100"/>
        </cartaporte20:TiposFigura>
      </cartaporte20:FiguraTransporte>)";
    const auto doc = read(c.text());

    // When the attribute is absent, TranspInternac reads as "No".
    EXPECT_EQ(doc->TranspInternac, "No");  // absent
    const auto locations = doc->Ubicaciones();
    // Only the two Ubicacion elements count; the Nota element adds no location.
    ASSERT_EQ(locations->Count(), 2);
    EXPECT_EQ(locations->Item(1)->TipoUbicacion, "Origen");  // "tipoubicacion" differs in case: passed over
    EXPECT_EQ(locations->Item(1)->Domicilio()->Calle, "Uno");  // the comment is no address; the second element neither
    // The destination has no Domicilio child, so the check accepts either no address or an address
    // with an empty Calle.
    EXPECT_FALSE(locations->Item(2)->HasDomicilio() && !locations->Item(2)->Domicilio()->Calle.isEmpty());

    const auto goods = doc->Mercancias();
    ASSERT_EQ(goods->Count(), 2);
    const auto a = goods->Item(1);
    EXPECT_EQ(a->Cantidad, 0);  // "cantidad" is not "Cantidad"
    EXPECT_EQ(a->ValorMercancia, 12.5);
    EXPECT_EQ(a->Moneda, "USD");
    EXPECT_EQ(a->ClaveSTCC, "123456");
    EXPECT_EQ(a->Dimensiones, "30/40/50cm");
    EXPECT_EQ(a->DimensionLongitud, 0);  // the parts are not set by the reader
    EXPECT_EQ(a->CveMaterialPeligroso, "M0001");
    EXPECT_EQ(a->Embalaje, "4G");
    EXPECT_EQ(a->DescripEmbalaje, "Cajas");
    EXPECT_EQ(a->UUIDComercioExt, "abc");
    // Across the two DetalleMercancia elements, each attribute takes the last one that carries it.
    // PesoBruto is 6 from the second, PesoNeto is 4 because only the first has it, and NumPiezas
    // is 2 from the second.
    EXPECT_EQ(a->DetalleMercancia()->PesoBruto, 6);  // the last one that carries it
    EXPECT_EQ(a->DetalleMercancia()->PesoNeto, 4);
    EXPECT_EQ(a->DetalleMercancia()->NumPiezas, 2);
    // The stray pedimento is attached to neither line: the first keeps its own 2 and the second
    // its own 1.
    ASSERT_EQ(a->Pedimentos()->Count(), 2);
    EXPECT_EQ(a->Pedimentos()->Item(2)->ID, -2);
    ASSERT_EQ(goods->Item(2)->Pedimentos()->Count(), 1);
    EXPECT_EQ(goods->Item(2)->Pedimentos()->Item(1)->ID, -1);  // numbered within each line
    EXPECT_EQ(goods->Item(2)->ID, -2);

    // Air and rail are read as the others.
    EXPECT_TRUE(doc->TransporteAereo);
    EXPECT_TRUE(doc->TransporteFerroviario);
    // Air and rail details are found under Mercancias, like the road details.
    EXPECT_EQ(goods->TransporteAereo()->PermSCT, "TPAF09");
    EXPECT_EQ(goods->TransporteFerroviario()->TipoDeServicio, "TS01");
    EXPECT_TRUE(doc->Autotransporte);
    const auto trailers = goods->Autotransporte()->Remolques();
    ASSERT_EQ(trailers->Count(), 3);  // the comment is no trailer
    // The comment takes no position, so the third trailer is still keyed "ID3".
    EXPECT_EQ(trailers->Item("ID3")->Placa, "R3");
    EXPECT_TRUE(doc->TransporteMaritimo);  // an empty element still turns the flag on
    // An empty maritime element yields no containers.
    EXPECT_EQ(goods->TransporteMaritimo()->Contenedores()->Count(), 0);

    const auto f = doc->FigurasTransporte()->Item(1);
    // TipoFigura "02" becomes TipoFiguraID 2, just as "01" became 1 in the road test.
    EXPECT_EQ(f->TipoFiguraID, 2);
    ASSERT_EQ(f->PartesTransporte()->Count(), 3);
    EXPECT_EQ(f->PartesTransporte()->Item(3)->ID, -3);
    EXPECT_EQ(f->PartesTransporte()->Item(3)->ParteTransporte, "PT03");
    // The two Domicilio elements merge like the DetalleMercancia elements. Calle and CodigoPostal
    // come from the second, while EstadoCode "JAL" comes from the first, the only one carrying
    // Estado.
    EXPECT_EQ(f->Domicilio()->Calle, "Segunda");
    EXPECT_EQ(f->Domicilio()->EstadoCode, "JAL");
    EXPECT_EQ(f->Domicilio()->CodigoPostal, "44100");
}

// Every unreadable value must throw corvane::RuntimeError, and the first group of cases also fixes
// the exact message naming the attribute and its text.
TEST(CfdiReaders, NumbersAndDatesThatCannotBeReadStopTheReading) {
    struct Case { const char* what; QString mercancia; QString ubicacion; QString message; };
    // A valid date, so that in the number cases only the goods attribute can fail.
    const QString okUbicacion = R"(FechaHoraSalidaLlegada="2022-03-01T08:30:00")";
    const Case cases[] = {
        {"empty quantity", R"(Cantidad="")", okUbicacion, "El atributo 'Cantidad' no contiene un número válido: ''"},
        {"quantity with a decimal comma", R"(Cantidad="2,5")", okUbicacion,
         "El atributo 'Cantidad' no contiene un número válido: '2,5'"},
        {"weight that is text", R"(PesoEnKg="mucho")", okUbicacion,
         "El atributo 'PesoEnKg' no contiene un número válido: 'mucho'"},
        {"empty date", R"(Cantidad="1")", R"(FechaHoraSalidaLlegada="")",
         "El atributo 'FechaHoraSalidaLlegada' no contiene una fecha válida: ''"},
        {"date in another form", R"(Cantidad="1")", R"(FechaHoraSalidaLlegada="ayer")",
         "El atributo 'FechaHoraSalidaLlegada' no contiene una fecha válida: 'ayer'"},
        {"distance that is text", R"(Cantidad="1")", okUbicacion + R"( DistanciaRecorrida="lejos")",
         "El atributo 'DistanciaRecorrida' no contiene un número válido: 'lejos'"},
        // Beyond its SAT type's decimals a number would be stored rounded, unlike the file.
        {"quantity with 7 decimals", R"(Cantidad="2.1234567")", okUbicacion,
         "El atributo 'Cantidad' de 'Mercancia' no se puede guardar como está: el texto '2.1234567' tiene 7 decimales, "
         "más de los 6 que el SAT admite en 'Cantidad'"},
        {"weight with 4 decimals", R"(Cantidad="1" PesoEnKg="500.0001")", okUbicacion,
         "El atributo 'PesoEnKg' de 'Mercancia' no se puede guardar como está: el texto '500.0001' tiene 4 decimales, "
         "más de los 3 que el SAT admite en 'PesoEnKg'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Cfdi c;
        c.root.remove(R"( TotalDistRec="150.5")");  // the goods alone: no road transport to go by
        // Each case has a single location and a single goods line. The date cases give
        // Cantidad="1", so that only the location's value is wrong.
        c.ubicaciones = "<cartaporte20:Ubicaciones><cartaporte20:Ubicacion " + k.ubicacion +
                        "/></cartaporte20:Ubicaciones>";
        c.mercancias = "<cartaporte20:Mercancias><cartaporte20:Mercancia " + k.mercancia + "/></cartaporte20:Mercancias>";
        // If read returns, ADD_FAILURE records it. Exceptions of any other type pass out of the
        // loop and fail the test.
        try {
            read(c.text());
            ADD_FAILURE() << "read";
        } catch (const corvane::RuntimeError& e) {
            EXPECT_EQ(e.Description(), k.message);
        }
    }
    // Integer attributes: fails says whether read must throw, and expected is the value to find
    // when it does not.
    struct Whole { const char* attribute; const char* text; bool fails; int expected; };
    // "01" reads as 1 and "3.0" as 3. The fractions 2.5 and 1.7 must throw, as must "40000" and
    // the empty text.
    const Whole wholes[] = {
        // A fraction would be stored rounded, unlike the file.
        {"CvesTransporte", "01", false, 1},  {"CvesTransporte", "3.0", false, 3},
        {"CvesTransporte", "2.5", true, 0},  {"CvesTransporte", "1.7", true, 0},
        {"CvesTransporte", "40000", true, 0}, {"CvesTransporte", "", true, 0},
    };
    for (const Whole& w : wholes) {
        SCOPED_TRACE(std::string(w.attribute) + "=" + w.text);
        Cfdi c;
        c.root.remove(R"( TotalDistRec="150.5")");  // the goods alone: no road transport to go by
        // Cantidad="1" is valid, so only the attribute under test can make the read fail.
        c.mercancias = QString("<cartaporte20:Mercancias><cartaporte20:Mercancia><cartaporte20:CantidadTransporta "
                               "Cantidad=\"1\" %1=\"%2\"/></cartaporte20:Mercancia></cartaporte20:Mercancias>")
                           .arg(w.attribute, w.text);
        if (w.fails) {
            // For these cases only the exception type is checked, not its message.
            EXPECT_THROW(read(c.text()), corvane::RuntimeError);
        } else {
            const auto doc = read(c.text());
            EXPECT_EQ(doc->Mercancias()->Item(1)->CantidadesTransporta()->Item(1)->CvesTransporte, w.expected);
        }
    }
}
